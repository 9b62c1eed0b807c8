#pragma once
// The upgrade window "Upgrade.": opens an older program's database file with
// its password, lists its designs and the register rows of one, lists the
// current company's accounts and the rows of one, and copies the old rows
// (Copy Data), the old payee names (Copy Company) or one design's layout and
// options (Copy Design). A hidden spot at its bottom-left corner leads to the
// template publisher. Admin only.
#include "importer/oldimport.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QMap>
#include <QWidget>
#include <memory>

class FlexGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmUpgrade : public FormBase<QWidget>, public SingleInstance<frmUpgrade>
{
    Q_OBJECT
public:
    static frmUpgrade *instance();

    // Opens the file named in the path box with the password in its box into
    // the window's connection and lists the designs; says so when it cannot.
    bool con1();
    // The connection of the last Connect (kept while the window is closed);
    // null when there is none.
    static std::shared_ptr<OldDatabase> connection();
    QString oldPath() const;
    // Tests: the limits a Connect first reads an Access file within.
    static void setReaderLimits(const OldReaderLimits &limits) { s_readerLimits = limits; }

protected:
    void Form_Activate() override;

private:
    explicit frmUpgrade();
    void chooseFile();   // Command1
    void connectClicked(); // Command2
    void addFG();        // cmbBank
    void chooseAccount(); // cmbBank1
    void addFG1();
    void copyData();     // Command4
    void copyCompany();  // Command6
    void copyDesign();   // Command5
    void openPublisher(); // Label3
    void fitPasswordBox();
    void setfg(FlexGrid *grid);
    bool allowed();
    bool connected();
    // The old file opened; a reading that took too long is offered again
    // with four times the time, as often as the user says Yes.
    OldOpening openOldFile(const QString &path);
    // The chosen account among the current company's; 0 when none.
    qint32 chosenAccount() const;

    QLineEdit *m_path = nullptr;       // txtPath
    QLineEdit *m_password = nullptr;   // txtPass
    QPushButton *m_browse = nullptr;   // Command1
    QPushButton *m_connect = nullptr;  // Command2
    QComboBox *m_designs = nullptr;    // cmbBank
    FlexGrid *m_oldGrid = nullptr;     // FG
    QComboBox *m_accounts = nullptr;   // cmbBank1
    FlexGrid *m_newGrid = nullptr;     // FG1
    QWidget *m_bar = nullptr;          // Picture1
    QLabel *m_gate = nullptr;          // Label3
    QList<OldCheque> m_oldRows;        // what FG lists
    QMap<QString, qint32> m_accountKeys; // the company's accounts by label

    inline static std::shared_ptr<OldDatabase> s_cco; // cco
    inline static qint32 s_bankAuto = 0;               // bankAuto
    inline static OldReaderLimits s_readerLimits;
};

QWidget *OpenUpgradeWindow(QWidget *owner, FormShow how);
// The publisher's gate: asks the access code (kept as a salted hash in the
// setting Settings/libraryCode) and opens the publisher for an Admin.
void OpenTemplatePublisher(QWidget *parent);
// Asks for the template library's access code (masked); true when it is the one kept.
bool LibraryCodeGiven(QWidget *parent);
