#pragma once
// The register of post-dated cheques: five tabs (day, interval, prepared,
// find, security cheques), each listing the company's cheques with sums
// brought forward, a running balance and totals; a bar of operations under
// the list (reprint of marked rows, vouchers, the cheque dialogs, delete,
// export). The lists come from storage/registerquery.h; this window only
// shows them. Opened modeless from the Reports command, and at start as a
// modal reminder, whose caption begins with "Reminder".
#include "storage/registerquery.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

class FlexGrid;
struct RegisterShownList;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTimer;
class QTabWidget;

class frmRep : public FormBase<QDialog>, public SingleInstance<frmRep>
{
    Q_OBJECT
public:
    // The one register window, created and loaded on first use.
    static frmRep *instance(QWidget *owner = nullptr);
    // The start-up reminder: dates from..to, payee and bank "All", the
    // Interval tab, the reminder caption; shown modally, returns once closed.
    static void OpenAsReminder(QWidget *owner, const QDate &from, const QDate &to, const QString &caption);

    // The tab queries (also run by the filters and the tabs).
    void RefreshDayWiseTab();
    void RefreshIntervalTab();
    void RefreshPreparedTab();
    void FindCheques();
    void RefreshSecurityTab();

    // The register operations of the bottom bar and the Prepared tab.
    void PrintSelectedCheques();
    void SelectAll();
    void DeselectAll();
    void OpenVoucherForCheque(bool payment);
    void EditCheque();
    void DeleteCheque();
    void EnterIssuedCheque();
    void EnterReceivedCheque();
    void ExportToExcel();

    bool isReminder() const;

protected:
    void Form_Activate() override;
    void Form_Resize() override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override; // Esc: the Close button
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit frmRep(QWidget *owner);
    void Form_Load();
    void buildControls();
    QWidget *buildTab(int index);
    void connectEvents();

    // Lists.
    void adbank();
    void adparty();
    void readPayees();
    void addStatus();
    void addRef();
    void setAccountFraction(const QComboBox *accounts);

    // Grid.
    void setfg();
    void showList(const RegisterIndex &list);
    // The filter's list read for showing, off the window's thread; nothing
    // when stopped (the list shown stays, or none where it no longer
    // stands, and a word says so) or asked for again meanwhile.
    std::optional<RegisterIndex> readList(const RegisterFilter &filter);
    bool m_readingList = false;
    bool m_readAgain = false;
    bool m_closeAsked = false; // a close came while the list was read

    std::weak_ptr<RegisterIndexRestReader> m_listReader;
    // The register no longer stands as the list shown was read: the list is
    // read again whole as it now stands and the user told, at once where an
    // operation needs the whole list (which then does nothing), else as soon
    // as the window is free.
    void listChanged();
    bool readAgainIfChanged();
    void clearMarks();
    bool m_listChanged = false;
    bool m_shownChanged = false; // the list shown is no longer one state of the register
    bool m_printingSelected = false;
    void setCol(int row, const QColor &colour);
    int places() const;
    void FG_Click(int row);
    void FG_DblClick(int row);
    int selectedRow() const;
    bool isDataRow(int row) const;
    bool isIssuedRow(int row) const;
    bool isMarked(int row) const;
    // The data row as the grid lists it, for a write from it to compare with.
    ListedCheque listedRow(int row) const;
    // The row as listed for a write from it: its texts where the grid holds
    // them (shown), else what the list's own read and conditions hold of it
    // (never its texts read now). Nothing, and why, when it no longer is the
    // row listed.
    struct RowAsListed
    {
        std::optional<ListedCheque> listed;
        QString refusal;
    };
    RowAsListed rowAsListed(int row) const;
    // The list shown was read from a file a restore has replaced since:
    // the list is read again and the user told.
    bool readAgainIfRestored();
    std::weak_ptr<RegisterShownList> m_shown;
    std::optional<RegisterFilter> m_shownFilter;
    QTimer *m_followReader = nullptr; // the grid takes the rows read while a list's rest is read
    // Whether the row still holds what the grid lists; false after saying
    // what changed (or that it went) and reading the list again.
    bool stillAsListed(int row);
    void setMark(int row, bool on);
    void tabChanged(int index);
    void runCurrentTab();
    RegisterFilter baseFilter(RegisterTab tab) const;

    // A date typed into a filter box refreshes its tab after a pause in
    // typing or when the box is left, not at every key.
    void dateChanged(QDateEdit *box, void (frmRep::*refresh)());
    void refreshPendingDate();

    bool m_loading = true;
    QString m_shownHeader;                 // the headings the grid shows
    // The sums warnings said while the window is open: each is said once, not
    // again at every filter change that lists the same rows.
    QSet<QString> m_sumsWarned;
    QDateEdit *m_keyIn = nullptr;          // the date box a key is being typed into
    QDateEdit *m_pendingDate = nullptr;    // the date box waiting for its pause
    void (frmRep::*m_pendingRefresh)() = nullptr;
    QTimer *m_datePause = nullptr;
    QStringListModel *m_payees = nullptr;          // sorted, "All" among them
    QStringListModel *m_securityPayees = nullptr;  // "All" first, as stored
    bool m_payeesRead = false; // the payee lists hold the payees, not "All" alone
    QStringListModel *m_accountsWithAll = nullptr;
    QStringListModel *m_accounts = nullptr;
    QStringListModel *m_securityAccounts = nullptr;

    QTabWidget *m_tabs = nullptr;          // FrameTab1
    FlexGrid *m_grid = nullptr;            // FG
    QLabel *m_note = nullptr;              // lblRef
    QWidget *m_bar = nullptr;              // Picture1
    QLabel *m_strip = nullptr;             // Image1
    QList<QLabel *> m_tabCaptions;         // cap(0..4)
    QLabel *m_headerFormat = nullptr;      // lbl1
    QLabel *m_deleteQuestion = nullptr;    // lblMsg
    QLabel *m_badNumber = nullptr;         // lblNumber

    // Day Wise
    QDateEdit *m_day = nullptr;            // dt
    QComboBox *m_dayPayee = nullptr;       // Combo1
    QComboBox *m_dayAccount = nullptr;     // Combo2
    QPushButton *m_dayRefresh = nullptr;   // cmd1
    // Interval
    QDateEdit *m_from = nullptr;           // dt1
    QDateEdit *m_to = nullptr;             // dt2
    QComboBox *m_status = nullptr;         // cmbStatus
    QComboBox *m_intervalPayee = nullptr;  // Combo3
    QComboBox *m_intervalAccount = nullptr; // Combo4
    QPushButton *m_intervalRefresh = nullptr; // cmd2
    QComboBox *m_owner = nullptr;          // txtRef
    QLineEdit *m_customer = nullptr;       // txtRef2
    // Prepared
    QDateEdit *m_entered = nullptr;        // PDt
    QComboBox *m_preparedStatus = nullptr; // cmbStat
    QComboBox *m_preparedPayee = nullptr;  // PcmbParty
    QComboBox *m_preparedAccount = nullptr; // pcmbBank
    QPushButton *m_preparedRefresh = nullptr; // cmd11
    QPushButton *m_printSelected = nullptr; // Command10
    QPushButton *m_selectAll = nullptr;    // Command11
    QPushButton *m_deselectAll = nullptr;  // Command13
    // Find
    QLineEdit *m_number = nullptr;         // txtCno
    QPushButton *m_find = nullptr;         // cmbFind
    QLineEdit *m_findRef = nullptr;        // txtFref
    QLineEdit *m_findCustomer = nullptr;   // txtFRef2
    // Security Cheque
    QComboBox *m_securityPayee = nullptr;  // cmbSComp
    QComboBox *m_securityAccount = nullptr; // cmbSbank
    QDateEdit *m_securityFrom = nullptr;   // DTS1
    QDateEdit *m_securityTo = nullptr;     // DTS2
    QPushButton *m_securityRefresh = nullptr; // Command7
    // Bottom bar, right to left.
    QPushButton *m_close = nullptr;        // Command4
    QPushButton *m_delete = nullptr;       // Command3
    QPushButton *m_entry = nullptr;        // Command5
    QPushButton *m_edit = nullptr;         // Command8
    QPushButton *m_excel = nullptr;        // Command9
    QPushButton *m_pv = nullptr;           // Command12
    QPushButton *m_rv = nullptr;           // Command2
    QPushButton *m_received = nullptr;     // Command1
    QPushButton *m_edgeClose = nullptr;    // Command6
};

// Tests: cheque rows read per page of a register list (0 restores the
// built-in number).
void SetRegisterPageRows(int rows);

// Opener for the window list: the one instance, modeless, owned as asked.
QWidget *OpenRegisterWindow(QWidget *owner, FormShow how);
