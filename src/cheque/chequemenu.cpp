/*
 * Builds the cheque screen's Bank menu and runs its item handlers. The constructor calls build
 * once, which creates every item, names it so item() and submenu() can find it, and connects it to
 * its handler. Most handlers open another window by name through OpenForm; some refuse non-Admin
 * sessions first. Account items live in m_bankname, with "Bank Names" at index 0, a null
 * placeholder at index 1 and the accounts from index 2. They are added to Select Bank only when
 * that submenu is about to show or is asked for. New Cheque Design runs a switcher that is shared
 * by every menu and installed from outside.
 */
#include "cheque/chequemenu.h"
#include "widgets/formcontracts.h"
#include "widgets/stacking.h"

#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "printing/printhold.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "storage/accounts.h"
#include "storage/database.h"
#include "widgets/controls.h"
#include "widgets/forms.h"
#include "widgets/messages.h"
#include "widgets/pictures.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// Used as the application key when the stamp choice is written to the settings.
const QString App = ProgramName();

// A function-local static, so every ChequeMenu shares one switcher; it stays empty until
// SetDesignModeSwitcher installs one, and newbank_Click checks for that.
std::function<void(frmMain &)> &designSwitcher()
{
    static std::function<void(frmMain &)> f;
    return f;
}

} // namespace

// Matches a top-level widget by object name or by class name and returns the first match; nullptr
// when none is loaded.
QWidget *LoadedForm(const char *name)
{
    const QLatin1String n(name);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == n || QLatin1String(w->metaObject()->className()) == n)
            return w;
    return nullptr;
}

// The menu is a child of the screen, so it is destroyed with it; build runs here so that every
// item pointer is set before any other member is called.
ChequeMenu::ChequeMenu(frmMain *screen) : QObject(screen), m_screen(screen)
{
    build();
}

// Deletes the account items from the end down to index 2, which also takes them off Select Bank;
// "Bank Names" and the null placeholder stay.
void ChequeMenu::setAccounts(const QList<LaidOutAccount> &accounts)
{
    for (int i = int(m_bankname.size()) - 1; i >= 2; --i)
        delete m_bankname.takeAt(i);
    for (const LaidOutAccount &account : accounts) {
        // Each account's index is the list size at the time it is added. With three accounts, the
        // indices are 2, 3 and 4, and banknameCount then returns 4.
        const int index = int(m_bankname.size());
        // The text doubles each "&", so "A&B" becomes "A&&B" and is shown as "A&B". The undoubled
        // label is kept in the "label" property for AccountLabel.
        auto *a = new QAction(QString(account.label).replace(u'&', QStringLiteral("&&")), sssss);
        a->setObjectName(QStringLiteral("bankname"));
        a->setProperty("index", index);
        a->setProperty("label", account.label);
        a->setData(account.key);
        connect(a, &QAction::triggered, this,
                [this, a] {
                    // The screen is told the menu index, not the account key held in data().
                    m_screen->SelectAccountByMenuIndex(a->property("index").toInt());
                    // Chosen from the toolbar too: the screen comes back into view.
                    if (m_screen->isVisible())
                        m_screen->BringForward();
                });
        m_bankname.append(a);
    }
    // With accounts, this is false, so the next listAccounts adds them. With none, it is true, so
    // there is nothing to add.
    m_accountsListed = accounts.isEmpty();
}

// Is const so submenu() can call it; the flag is mutable. mid(2) skips "Bank Names", which is
// already on the menu, and the null placeholder.
void ChequeMenu::listAccounts() const
{
    if (m_accountsListed)
        return;
    m_accountsListed = true;
    sssss->addActions(m_bankname.mid(2));
}

QString ChequeMenu::AccountLabel(const QAction *item)
{
    const QVariant label = item->property("label");
    // Items without a label property, such as "Bank Names", fall back to their text.
    return label.isValid() ? label.toString() : item->text();
}

void ChequeMenu::ren_Click()
{
    m_screen->clearForNewCheque();
}

void ChequeMenu::build()
{
    bank = new QMenu(QStringLiteral("Bank"), m_screen);
    bank->setObjectName(QStringLiteral("bank"));
    bank->menuAction()->setObjectName(QStringLiteral("bank"));

    // An item given a null slot is left unconnected, so its owner connects it separately.
    auto item = [this](QMenu *m, const char *name, const QString &caption, void (ChequeMenu::*slot)()) {
        QAction *a = m->addAction(QtCaption(caption));
        a->setObjectName(QLatin1String(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto separator = [](QMenu *m, const char *name) {
        QAction *a = m->addSeparator(); // no text: a style draws it beside the line
        a->setObjectName(QLatin1String(name));
        return a;
    };
    auto submenu = [](QMenu *m, const char *name, const QString &caption) {
        QMenu *s = m->addMenu(QtCaption(caption));
        s->setObjectName(QLatin1String(name));
        s->menuAction()->setObjectName(QLatin1String(name));
        return s;
    };

    newbank = item(bank, "newbank", QStringLiteral("New Cheque Design"), &ChequeMenu::newbank_Click);
    ren = item(bank, "ren", QStringLiteral("Clear"), &ChequeMenu::ren_Click);
    addParty = item(bank, "addParty", QStringLiteral("Add Party"), &ChequeMenu::addParty_Click);
    chpv = item(bank, "chpv", QStringLiteral("Print Cheque+ PV"), &ChequeMenu::chpv_Click);
    findV = item(bank, "findV", QStringLiteral("Find Voucher"), &ChequeMenu::findV_Click);
    Receipts = item(bank, "Receipts", QStringLiteral("Enter Receipts"), &ChequeMenu::Receipts_Click);
    ln1 = separator(bank, "ln1");
    sssss = submenu(bank, "sssss", QStringLiteral("Select Bank"));
    // "Bank Names" holds index 0 and selects menu index 0 itself. The nullptr stored after it
    // keeps index 1 empty, so accounts start at 2 and bankname(1) returns nullptr.
    QAction *names = item(sssss, "bankname", QStringLiteral("Bank Names"), nullptr);
    names->setProperty("index", 0);
    connect(names, &QAction::triggered, this, [this] { m_screen->SelectAccountByMenuIndex(0); });
    m_bankname = {names, nullptr};
    // The accounts are added on the first opening of Select Bank, not here.
    connect(sssss, &QMenu::aboutToShow, this, &ChequeMenu::listAccounts);
    ln2 = separator(bank, "ln2");
    createacc = item(bank, "createacc", QStringLiteral("Create Bank Accounts"), &ChequeMenu::createacc_Click);
    upData = item(bank, "upData", QStringLiteral("Upgrade Data"), &ChequeMenu::upData_Click);
    // Kept out of sight, as the menu always had it; reached by name.
    chkAutoformat = item(bank, "chkAutoformat", QStringLiteral("Select Cheque Design"), &ChequeMenu::chkAutoformat_Click);
    chkAutoformat->setVisible(false);
    mnuSettings = item(bank, "mnuSettings", QStringLiteral("Settings"), &ChequeMenu::OpenAccountSettings);
    chDate = item(bank, "chDate", QStringLiteral("Change Date Format"), &ChequeMenu::chDate_Click);
    backup = item(bank, "backup", QStringLiteral("Backup & Restore"), &ChequeMenu::backup_Click);
    CompDet = item(bank, "CompDet", QStringLiteral("Company Details"), &ChequeMenu::CompDet_Click);
    ins = submenu(bank, "ins", QStringLiteral("Insert"));
    apay = item(ins, "apay", QStringLiteral("Account Payee"), nullptr);
    noneg = item(ins, "noneg", QStringLiteral("Non Negotiable"), nullptr);
    for (QAction *a : {apay, noneg}) {
        a->setCheckable(true);
        // Shown in the menu; the keys themselves are handled by the window.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    apay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    noneg->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // The stamp toggles read the mark as it was before the click.
    connect(apay, &QAction::triggered, this, [this](bool checked) {
        apay->setChecked(!checked);
        apay_Click();
    });
    connect(noneg, &QAction::triggered, this, [this](bool checked) {
        noneg->setChecked(!checked);
        noneg_Click();
    });
    rpt = item(bank, "rpt", QStringLiteral("Reports"), &ChequeMenu::OpenReports);
    contReport = item(bank, "contReport", QStringLiteral("Contract Report"), &ChequeMenu::contReport_Click);
    ln5 = separator(bank, "ln5");
    mnuUser = submenu(bank, "mnuUser", QStringLiteral("Manage User"));
    chgpass = item(mnuUser, "chgpass", QStringLiteral("Change Password"), &ChequeMenu::chgpass_Click);
    lnuser = separator(mnuUser, "lnuser");
    addUser = item(mnuUser, "addUser", QStringLiteral("Add User"), &ChequeMenu::OpenUserForm);
    bpr = submenu(bank, "bpr", QStringLiteral("Batch Printing"));
    cbatch = item(bpr, "cbatch", QStringLiteral("Create Batch") + QString(17, QLatin1Char(' ')), &ChequeMenu::cbatch_Click);
    bprint = item(bpr, "bprint", QStringLiteral("Batch Print"), &ChequeMenu::bprint_Click);
    impExcel = item(bpr, "impExcel", QStringLiteral("Import From Excel"), &ChequeMenu::impExcel_Click);
    // The manual batch screen's item stays hidden: the screen is reached by this item's name only.
    mbatch = item(bpr, "mbatch", QStringLiteral("Manual Batch "), &ChequeMenu::mbatch_Click);
    mbatch->setVisible(false);
    ln12 = separator(bank, "ln12");
    hideTool = item(bank, "hideTool", QStringLiteral("Hide Toolbar"), &ChequeMenu::hideTool_Click);
    max = item(bank, "max", QStringLiteral("Maximize") + QString(9, QLatin1Char(' ')), &ChequeMenu::max_Click);
    min = item(bank, "min", QStringLiteral("Minimize"), &ChequeMenu::min_Click);
    ln11 = separator(bank, "ln11");
    ext = item(bank, "ext", QStringLiteral("Exit") + QString(51, QLatin1Char(' ')), &ChequeMenu::ConfirmAndExit);
}

// The menu's own action is returned directly for "bank". Other names are looked up among the
// menu's descendants, which includes submenu items and separators. When several objects share a
// name, as every account item shares "bankname", the first one found is returned.
QAction *ChequeMenu::item(const QString &name) const
{
    if (name == QLatin1String("bank"))
        return bank->menuAction();
    const QList<QAction *> found = bank->findChildren<QAction *>(name);
    return found.isEmpty() ? nullptr : found.first();
}

QMenu *ChequeMenu::submenu(const QString &name) const
{
    if (name == QLatin1String("bank"))
        return bank;
    // Asking for Select Bank lists the accounts first, so the caller sees the full menu.
    if (name == QLatin1String("sssss"))
        listAccounts();
    return bank->findChild<QMenu *>(name);
}

QAction *ChequeMenu::bankname(int index) const
{
    // Out-of-range indices give nullptr, and so does index 1, which holds the stored nullptr.
    return index >= 0 && index < m_bankname.size() ? m_bankname.at(index) : nullptr;
}

int ChequeMenu::banknameCount() const
{
    // For example, Bank Names, the placeholder and three accounts make a size of 5, which gives a
    // count of 4.
    return int(m_bankname.size()) - 1; // element 1 never exists
}

bool ChequeMenu::designMenuOn() const
{
    // Compares newbank's caption with the screen's design-mode caption label, so the caption
    // itself carries the mode.
    return newbank->text() == m_screen->m_designOnCaption->text();
}

void ChequeMenu::SetDesignModeSwitcher(std::function<void(frmMain &)> switcher)
{
    designSwitcher() = std::move(switcher);
}

bool ChequeMenu::requireAdmin()
{
    if (CurrentSession().isAdmin())
        return true;
    ShowMessage(QStringLiteral("Access denied  "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, m_screen);
    return false;
}

// Exit is enabled at the menu button, the free area, the bottom bar and the stamp, and disabled
// from the tray. At the other places it keeps whatever state it last had.
void ChequeMenu::PopupBankMenu(MenuPlace place, const QPoint &globalPos)
{
    switch (place) {
    case MenuPlace::MenuButton:
    case MenuPlace::FreeArea:
    case MenuPlace::BottomBar:
    case MenuPlace::Stamp:
        ext->setEnabled(true);
        break;
    case MenuPlace::Tray:
        ext->setEnabled(false);
        break;
    default:
        break;
    }
    // exec blocks until an item is chosen or the menu is dismissed, and the chosen item's handler
    // runs before it returns.
    bank->exec(globalPos);
    // Only for these two places: while design mode is on, Select Bank and Settings are disabled;
    // otherwise Settings is enabled for Admin only.
    if (place == MenuPlace::MenuButton || place == MenuPlace::FreeArea) {
        // The state the chosen item left decides; Settings stays an Admin item.
        const bool on = !designMenuOn();
        sssss->menuAction()->setEnabled(on);
        mnuSettings->setEnabled(on && CurrentSession().isAdmin());
    }
}

void ChequeMenu::newbank_Click()
{
    // Without an installed switcher, an Admin's click does nothing.
    if (!requireAdmin())
        return;
    if (designSwitcher())
        designSwitcher()(*m_screen);
}

void ChequeMenu::addParty_Click()
{
    OpenForm(QStringLiteral("frmPartyLst"), m_screen, FormShow::Modeless);
}

void ChequeMenu::chpv_Click()
{
    // The window is opened hidden first so its fraction label can be set from the account options;
    // the second call then shows it modeless.
    if (QWidget *w = OpenForm(QStringLiteral("frmPVCh"), nullptr, FormShow::Hidden)) {
        if (auto *l = w->findChild<QLabel *>(contract::ChequeVoucherFraction))
            l->setText(m_screen->accountOptions().fraction);
    }
    OpenForm(QStringLiteral("frmPVCh"), nullptr, FormShow::Modeless);
}

void ChequeMenu::findV_Click() {}

void ChequeMenu::Receipts_Click()
{
    // Parented to the frmMdi window when it is loaded, otherwise to nullptr.
    OpenForm(QStringLiteral("frmBPrint"), LoadedForm("frmMdi"), FormShow::Modeless);
}

void ChequeMenu::createacc_Click()
{
    // Opened hidden so its Command4 button can be disabled before the window is shown.
    if (QWidget *w = OpenForm(QStringLiteral("frmAccList"), m_screen, FormShow::Hidden)) {
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("Command4")))
            b->setEnabled(false);
    }
    OpenForm(QStringLiteral("frmAccList"), m_screen, FormShow::Modeless);
}

void ChequeMenu::upData_Click()
{
    if (!requireAdmin())
        return;
    OpenForm(QStringLiteral("frmUpgrade"), nullptr, FormShow::Modeless);
}

void ChequeMenu::chkAutoformat_Click()
{
    if (!requireAdmin())
        return;
    OpenForm(QStringLiteral("frmPSeries"), nullptr, FormShow::Modeless);
}

void ChequeMenu::OpenAccountSettings()
{
    // Every user may set this workstation's printers and theme; the dialog
    // itself keeps the account's options to Admin.
    if (!m_screen->m_accountLabel->text().isEmpty()) {
        if (QWidget *w = OpenForm(QStringLiteral("frmSettings"), m_screen, FormShow::Hidden))
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("lblRef")))
                l->setText(QString::number(m_screen->MBankauto));
    }
    OpenForm(QStringLiteral("frmSettings"), m_screen, FormShow::Modeless);
}

void ChequeMenu::chDate_Click()
{
    OpenForm(QStringLiteral("frmDate"), m_screen, FormShow::Modal);
}

void ChequeMenu::backup_Click()
{
    OpenForm(QStringLiteral("frmBackup"), m_screen, FormShow::Modal);
}

void ChequeMenu::CompDet_Click()
{
    // Checks the session itself rather than calling requireAdmin, so its refusal text is its own.
    if (!CurrentSession().isAdmin()) {
        ShowMessage(QStringLiteral("Sorry....No permission to access the Company Details"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, m_screen);
        return;
    }
    OpenForm(QStringLiteral("frmCompLst"), nullptr, FormShow::Modeless);
}

void ChequeMenu::apay_Click()
{
    // Reads the mark as it was before the click. If it was checked, the stamp is cleared and the
    // setting apy is stored as "A". If not, the Account Payee picture is shown at its own size,
    // Non Negotiable is unchecked, and apy is stored as "B".
    if (apay->isChecked()) {
        m_screen->m_stamp->setPixmap(QPixmap());
        apay->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    } else {
        m_screen->m_stamp->setPixmap(m_screen->m_accountPayeeSource->pixmap());
        m_screen->m_stamp->resize(m_screen->m_accountPayeeSource->pixmap().size());
        apay->setChecked(true);
        noneg->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("B"));
    }
}

void ChequeMenu::noneg_Click()
{
    // The stamp is cleared first in both branches. Unchecking leaves it empty and stores "A";
    // checking shows the Non Negotiable picture, unchecks Account Payee and stores "C".
    m_screen->m_stamp->setPixmap(QPixmap());
    if (noneg->isChecked()) {
        noneg->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    } else {
        noneg->setChecked(true);
        m_screen->m_stamp->setPixmap(m_screen->m_nonNegotiableSource->pixmap());
        m_screen->m_stamp->resize(m_screen->m_nonNegotiableSource->pixmap().size());
        apay->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("C"));
    }
}

void ChequeMenu::OpenReports()
{
    OpenForm(QStringLiteral("frmRep"), LoadedForm("frmMdi"), FormShow::Modeless);
}

void ChequeMenu::contReport_Click()
{
    OpenForm(QStringLiteral("frmContract"), m_screen, FormShow::Modeless);
}

void ChequeMenu::chgpass_Click()
{
    OpenForm(QStringLiteral("frmPChange"), nullptr, FormShow::Modeless);
}

void ChequeMenu::OpenUserForm()
{
    if (!requireAdmin())
        return;
    OpenForm(QStringLiteral("frmUser"), nullptr, FormShow::Modeless);
}

void ChequeMenu::cbatch_Click()
{
    OpenForm(QStringLiteral("frmBatch"), m_screen, FormShow::Modal);
}

void ChequeMenu::bprint_Click()
{
    OpenForm(QStringLiteral("frmBPrint"), LoadedForm("frmMdi"), FormShow::Modeless);
}

void ChequeMenu::impExcel_Click()
{
    // The item is named for importing: the window opens with its import panel shown.
    InvokeContractRoutine(OpenForm(QStringLiteral("frmBPrint"), m_screen, FormShow::Hidden), contract::BatchShowImport);
    OpenForm(QStringLiteral("frmBPrint"), m_screen, FormShow::Modeless);
}

void ChequeMenu::mbatch_Click()
{
    OpenForm(QStringLiteral("frmManual"), nullptr, FormShow::Modeless);
}

void ChequeMenu::hideTool_Click()
{
    // The item's own caption is the state: it reads "Hide Toolbar" while the toolbar is shown.
    if (hideTool->text() != QLatin1String("Hide Toolbar")) {
        // The toolbar comes back behind the cheque screen, which keeps the focus.
        ShowWithoutFocus(OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden));
        if (m_screen->isVisible())
            m_screen->BringForward();
        hideTool->setText(QStringLiteral("Hide Toolbar"));
    } else {
        // Hiding, not closing: closing the toolbar would ask whether to end the program.
        if (QWidget *mdi = LoadedForm("frmMdi"))
            mdi->hide();
        hideTool->setText(QStringLiteral("Show Toolbar"));
    }
}

void ChequeMenu::max_Click()
{
    m_screen->Tray_Restore();
}

void ChequeMenu::min_Click()
{
    // Without a notification area a hidden window could not be brought back.
    if (!frmMain::TrayAvailable())
        return;
    // The foil window, if one exists, is hidden together with the screen.
    if (frmFoil *foil = frmFoil::existing())
        foil->hide();
    m_screen->hide();
}

void ChequeMenu::ConfirmAndExit()
{
    // A cheque still waiting on the spooler is named.
    const QString question = ExitQuestionNamingWaiting(m_screen->m_exitQuestion->text());
    if (!AskYesNo(question, QString(), m_screen))
        return;
    // Each connection is closed only if open, the image connection before the main one, and the
    // program ends only after both.
    if (ImageConnection().isOpen())
        ImageConnection().close();
    if (MainConnection().isOpen())
        MainConnection().close();
    EndProgram(0);
}

