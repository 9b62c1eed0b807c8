#pragma once
// The window "Contract Report": the register rows of the company whose
// cheque date lies in a range, with the contract data of received cheques,
// narrowed by account, payer, owner, customer, status and submitted flag;
// sorted by a header click, previewed through the report template
// Reports/rptCont.rpt and exported to a spreadsheet.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <QWidget>

class FlexGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;
struct ContractRow;

class frmContract : public Window, public SingleInstance<frmContract>
{
    Q_OBJECT
public:
    // The one window, created and loaded (with its own refresh) on first
    // use; the owner, when given, becomes its owner.
    static frmContract *instance(QWidget *owner = nullptr);

    // Rebuilds the list from the filters (the Refresh button).
    void RefreshContractReport();
    // Sorts the rows by a column; the same column again flips the order.
    void SortContractByColumn(int column);

    // The start-up reminder: loads the window, sets the range and refreshes;
    // shows it owned by `owner` when it lists a row. Returns whether it did.
    static bool OpenContractReminder(QWidget *owner, const QDate &from, const QDate &to);

protected:
    void Form_Resize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmContract(QWidget *owner);

    void Form_Load();
    void addBank();
    void addPayee();
    void addStatus();
    void addRef();
    void setfg();
    void adfg1(const QList<ContractRow> &rows);
    void printPreview();
    void toExcel();

    QFrame *m_filterFrame = nullptr;     // Frame1
    QDateEdit *m_fromBox = nullptr;      // dtFrom
    QDateEdit *m_toBox = nullptr;        // dtTo
    QComboBox *m_statusBox = nullptr;    // cmbStatus
    QComboBox *m_ownerBox = nullptr;     // txtRef
    QLineEdit *m_customerBox = nullptr;  // txtRef2
    QComboBox *m_payeeBox = nullptr;     // cmbPayee
    QComboBox *m_bankBox = nullptr;      // cmbBank
    QPushButton *m_refreshButton = nullptr; // Command1
    FlexGrid *m_grid = nullptr;          // FG
    QWidget *m_bottomBar = nullptr;      // Picture1
    QComboBox *m_submittedBox = nullptr; // chkSubmitted
    QPushButton *m_previewButton = nullptr; // Command2
    QPushButton *m_excelButton = nullptr;   // Command9
    QPushButton *m_closeButton = nullptr;   // Command4

    int m_sortedColumn = -1; // none before the first sort
    int m_sortOrder = 0;     // 1 ascending, 2 descending
    bool m_loading = false;
    QTimer *m_typingPause = nullptr; // Pay Against and Bank typed: the refresh waits for it
};

// Opener for the window list.
QWidget *OpenContractWindow(QWidget *owner, FormShow how);
