#pragma once
// The cheque screen's menu `bank`: popped up by a right click, the Menu
// button, Ctrl+M, the tray and the header bar. It owns its items (each named
// as the rest of the program addresses it) and their Click handlers; the
// account items `bankname` select an account on the screen it belongs to.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class frmMain;
struct LaidOutAccount;

// A window of another subsystem when it is loaded; never creates it.
QWidget *LoadedForm(const char *name);

class ChequeMenu : public QObject
{
    Q_OBJECT

public:
    // Where the menu pops up from; each place treats Exit and the account and
    // settings items in its own way.
    enum class MenuPlace { MenuButton, FreeArea, BottomBar, Stamp, CtrlM, Tray, HeaderBar, Preview };

    explicit ChequeMenu(frmMain *screen);

    // An item by the name the rest of the program knows it by ("impExcel",
    // "newbank"); nullptr when the menu has none of that name.
    QAction *item(const QString &name) const;
    // A submenu by its name ("sssss", "bpr"); "bank" is the menu itself.
    QMenu *submenu(const QString &name) const;


private:
    friend class frmMain;             // the screen the menu belongs to sets its items' states
    friend class ChequeDesignSurface; // and so does its design view

    QMenu *bank = nullptr;
    QMenu *sssss = nullptr;    // Select Bank: the account items
    QMenu *ins = nullptr;      // Insert: the stamps
    QMenu *mnuUser = nullptr;
    QMenu *bpr = nullptr;      // Batch Printing
    QAction *newbank = nullptr, *ren = nullptr, *addParty = nullptr, *chpv = nullptr, *findV = nullptr,
            *Receipts = nullptr, *ln1 = nullptr, *ln2 = nullptr, *createacc = nullptr, *upData = nullptr,
            *mnuSettings = nullptr, *chDate = nullptr, *backup = nullptr, *CompDet = nullptr, *apay = nullptr,
            *noneg = nullptr, *rpt = nullptr, *contReport = nullptr, *ln5 = nullptr, *chgpass = nullptr,
            *lnuser = nullptr, *addUser = nullptr, *cbatch = nullptr, *bprint = nullptr, *impExcel = nullptr,
            *mbatch = nullptr,
            *ln12 = nullptr, *hideTool = nullptr, *max = nullptr, *min = nullptr, *ln11 = nullptr, *ext = nullptr;
    QAction *chkAutoformat = nullptr; // "Select Cheque Design", never visible

public:
    // The account items: element 0 "Bank Names", elements 2.. the accounts.
    QAction *bankname(int index) const;
    int banknameCount() const;
    // Puts the accounts in, replacing the account items there were.
    void setAccounts(const QList<LaidOutAccount> &accounts);
    // The account label an account item stands for. Its text doubles each
    // "&" so that the menu shows the label as it is, not an access key.
    static QString AccountLabel(const QAction *item);

    void PopupBankMenu(MenuPlace place, const QPoint &globalPos);
    // True while `newbank` carries the design-mode caption.
    bool designMenuOn() const;
    // The designer installs the switch run by New Cheque Design.
    static void SetDesignModeSwitcher(std::function<void(frmMain &)> switcher);

    // Click handlers of the items.
    void newbank_Click();
    void ren_Click();
    void addParty_Click();
    void chpv_Click();
    void findV_Click();
    void Receipts_Click();
    void createacc_Click();
    void upData_Click();
    void chkAutoformat_Click();
    void OpenAccountSettings();
    void chDate_Click();
    void backup_Click();
    void CompDet_Click();
    void apay_Click();
    void noneg_Click();
    void OpenReports();
    void contReport_Click();
    void chgpass_Click();
    void OpenUserForm();
    void cbatch_Click();
    void bprint_Click();
    void impExcel_Click();
    void mbatch_Click();
    void hideTool_Click();
    void max_Click();
    void min_Click();
    void ConfirmAndExit();

private:
    void build();
    bool requireAdmin();

    // The account items go onto Select Bank when it is first opened or asked
    // for: a menu looks through the items it holds as it takes each one, so
    // thousands of accounts put on at every start cost more than the rest of
    // the screen's opening.
    void listAccounts() const;

    frmMain *m_screen;
    QList<QAction *> m_bankname; // by index; index 1 never exists
    mutable bool m_accountsListed = true;
};
