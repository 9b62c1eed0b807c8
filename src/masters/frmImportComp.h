#pragma once
// The import "Import Party Names": payee names read from the first column of
// a worksheet of a spreadsheet file (.xlsx, .xls, .csv), listed for the user
// to prune, then stored as payees of the company or of all companies.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
struct PayeeImportResult;
class ImportNameList;

class frmImportComp : public FormBase<QWidget>, public SingleInstance<frmImportComp>
{
    Q_OBJECT
public:
    // The one import window, created on first use with the owner given then.
    static frmImportComp *instance(QWidget *owner = nullptr);

public slots:
    void chooseWorkbook();   // Command8: the file, and its worksheets listed
    void readWorksheet();    // Command7: the chosen worksheet's names appended to the list
    void ImportPartyNames(); // Command2, with a progress dialog whose Stop stores nothing

protected:
    void closeEvent(QCloseEvent *event) override;
    void Form_Activate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmImportComp(QWidget *owner);
    QString importReport(const PayeeImportResult &result) const;
    void removeSelectedEntries();

    QLineEdit *m_pathBox = nullptr;       // Text1
    QPushButton *m_openButton = nullptr;  // Command8
    QComboBox *m_sheetBox = nullptr;      // Combo1
    QPushButton *m_readButton = nullptr;  // Command7
    QCheckBox *m_sharedBox = nullptr;     // Check1
    QListView *m_nameList = nullptr;      // Lstcomp
    ImportNameList *m_names = nullptr;    // the entries Lstcomp shows
    QWidget *m_bottomBar = nullptr;       // Picture1
    QPushButton *m_importButton = nullptr; // Command2
    QPushButton *m_closeButton = nullptr; // Command1
    QLabel *m_addedText = nullptr;        // lbl1
    QLabel *m_questionText = nullptr;     // lbl2
    QLabel *m_skippedText = nullptr;      // lbl3
    QLabel *m_failedText = nullptr;       // lbl4
    QLabel *m_nothingText = nullptr;      // lbl5
    QLabel *m_emptySheetText = nullptr;   // lbl6
    QLabel *m_badCellsText = nullptr;     // lbl7
    QLabel *m_stoppedText = nullptr;      // lbl8
    QLabel *m_progressText = nullptr;     // lbl9
};

// Opener for the window list.
QWidget *OpenPayeeImport(QWidget *owner, FormShow how);
