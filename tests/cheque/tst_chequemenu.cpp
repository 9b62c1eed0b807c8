// The cheque screen's menu: items and captions, rights by user type, where it
// pops up and what that enables, the windows its items open, the stamps with
// their keys, the security cheque, the toolbar switch, hiding and Exit.
#include "chequescreen.h"

#include "widgets/forms.h"
#include "base/settings.h"
#include "base/session.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace fixture;

namespace {
// One call made to a recorded window opener: the form's name, the owner widget passed and the way
// it was to be shown.
struct OpenCall
{
    QString form;
    QWidget *owner;
    FormShow how;
};
} // namespace

// Drives the real cheque screen with a recorder registered for every window its menu can open.
// Each test then reads which form was asked for, with which owner and mode, without that form
// opening.
class tst_ChequeMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // The cheque screen under test, created by openScreen or toolbarSwitch; cleanup closes it
    // through closeScreens.
    frmMain *w = nullptr;
    // A plain widget named "frmMdi", shown in init. It is the owner that code 2 in
    // itemsOpenTheirWindows expects, and the widget toolbarSwitch hides and passes to
    // frmMain::instance.
    QWidget *mdi = nullptr;
    // Every opener call, in the order made; cleared in cleanup.
    QList<OpenCall> calls;
    // One recorder widget per form name, returned by that form's opener; deleted in cleanup after
    // the screens close.
    QHash<QString, QWidget *> fakes;
    // Key of the company made in init.
    int company = 0;

    // Every form the menu can reach. recordOpeners registers an opener for each, and cleanup
    // removes the same list.
    const QStringList formNames{QStringLiteral("frmPartyLst"), QStringLiteral("frmPVCh"),   QStringLiteral("frmBPrint"),
                                QStringLiteral("frmAccList"),  QStringLiteral("frmUpgrade"), QStringLiteral("frmSettings"),
                                QStringLiteral("frmDate"),     QStringLiteral("frmBackup"), QStringLiteral("frmCompLst"),
                                QStringLiteral("frmRep"),      QStringLiteral("frmContract"), QStringLiteral("frmPChange"),
                                QStringLiteral("frmUser"),     QStringLiteral("frmBatch"),  QStringLiteral("frmMdi"), QStringLiteral("frmManual")};

    // Puts a recorder in the place of every window the menu reaches.
    void recordOpeners()
    {
        for (const QString &name : formNames) {
            auto *fake = new QWidget;
            fake->setObjectName(QStringLiteral("fake_") + name);
            // Each recorder gets labels "lbldec" and "lblRef" reading "before" and a button
            // "Command4". itemsOpenTheirWindows reads the fraction from lbldec, the account key
            // from lblRef and Command4's enabled state.
            for (const char *label : {"lbldec", "lblRef"}) {
                auto *l = new QLabel(QStringLiteral("before"), fake);
                l->setObjectName(QLatin1String(label));
            }
            auto *b = new QPushButton(fake);
            b->setObjectName(QStringLiteral("Command4"));
            fakes.insert(name, fake);
            // The opener looks the recorder up by name when called, records the call and returns
            // the recorder as the opened window.
            RegisterFormOpener(name, [this, name](QWidget *owner, FormShow how) -> QWidget * {
                calls.append({name, owner, how});
                return fakes.value(name);
            });
        }
    }

    // Loads the screen for the given user type, keeping the session's company key. It then waits
    // until the screen is exposed, so pop-ups and clicks reach it.
    void openScreen(const QString &userType)
    {
        SetSession({CurrentSession().companyKey, 0, {}, userType});
        w = new frmMain;
        ChequeScreenProbe::Form_Load(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    // The caption a menu item shows: "-" is a separator, which shows no text
    // beside its line; otherwise the text as drawn, and no blank as access key.
    static void expectCaption(QAction *a, const QString &caption)
    {
        if (caption == QLatin1String("-")) {
            QVERIFY2(a->isSeparator(), qPrintable(a->objectName()));
            QVERIFY2(a->text().isEmpty(), qPrintable(a->objectName()));
            return;
        }
        QVERIFY2(!a->isSeparator(), qPrintable(a->objectName()));
        // ShownCaption gives the text as drawn, without access-key markers; blanks at the end of a
        // caption are kept.
        QCOMPARE(ShownCaption(a->text()), caption);
        // An "&" before a blank would make Alt+Space the item's access key.
        QVERIFY2(QKeySequence::mnemonic(a->text()) != QKeySequence(Qt::ALT | Qt::Key_Space), qPrintable(a->text()));
    }

private slots:
    // Each test starts with new databases, a company "Alpha" in the session, and an active account
    // "A-1" with layout and options, so the screen has an account to show on load.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Alpha"));
        SetSession(CurrentSession().withCompany(company));
        // A non-empty Printer setting keeps the load from opening Settings;
        // settingsOpenAtFirstLoad writes it empty to see the opposite.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        const int acc = addAccount(company, QStringLiteral("A-1"), QStringLiteral("Able"), QStringLiteral("1"));
        addLayout(acc);
        addOptions(acc);
        // This widget lives until cleanup; openers that get the toolbar as owner receive this
        // pointer.
        mdi = new QWidget;
        mdi->setObjectName(QStringLiteral("frmMdi"));
        mdi->show();
        recordOpeners();
        // Ending the program now throws ProgramEnded, which exitAsksThenEnds catches, instead of
        // ending the test process.
        InstallThrowingEndHandler();
    }

    // Screens close first, then the openers are unregistered and the recorders deleted. The
    // design-mode switcher and tray override are reset so nothing carries into the next test, and
    // the final check fails if any window is still open.
    void cleanup()
    {
        closeScreens();
        w = nullptr;
        for (const QString &name : formNames)
            RegisterFormOpener(name, {});
        qDeleteAll(fakes);
        fakes.clear();
        calls.clear();
        delete mdi;
        ChequeMenu::SetDesignModeSwitcher({});
        frmMain::OverrideTrayAvailable(std::nullopt);
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    void everyItemWithItsCaption()
    {
        openScreen(QStringLiteral("Admin"));
        // Some captions end in blanks that are built here: 9 after "Maximize", 51 after "Exit" and
        // 17 after "Create Batch".
        const QString sp = QStringLiteral(" ");
        // Pairs of object name and caption in menu order, with "-" marking a separator.
        const QList<QPair<QString, QString>> top{
            {QStringLiteral("newbank"), QStringLiteral("New Cheque Design")}, {QStringLiteral("ren"), QStringLiteral("Clear")},
            {QStringLiteral("addParty"), QStringLiteral("Add Party")},       {QStringLiteral("chpv"), QStringLiteral("Print Cheque+ PV")},
            {QStringLiteral("findV"), QStringLiteral("Find Voucher")},       {QStringLiteral("Receipts"), QStringLiteral("Enter Receipts")},
            {QStringLiteral("ln1"), QStringLiteral("-")},                    {QStringLiteral("sssss"), QStringLiteral("Select Bank")},
            {QStringLiteral("ln2"), QStringLiteral("-")},                    {QStringLiteral("createacc"), QStringLiteral("Create Bank Accounts")},
            {QStringLiteral("upData"), QStringLiteral("Upgrade Data")},
            {QStringLiteral("chkAutoformat"), QStringLiteral("Select Cheque Design")},
            {QStringLiteral("mnuSettings"), QStringLiteral("Settings")},
            {QStringLiteral("chDate"), QStringLiteral("Change Date Format")}, {QStringLiteral("backup"), QStringLiteral("Backup & Restore")},
            {QStringLiteral("CompDet"), QStringLiteral("Company Details")},  {QStringLiteral("ins"), QStringLiteral("Insert")},
            {QStringLiteral("rpt"), QStringLiteral("Reports")},              {QStringLiteral("contReport"), QStringLiteral("Contract Report")},
            {QStringLiteral("ln5"), QStringLiteral("-")},                    {QStringLiteral("mnuUser"), QStringLiteral("Manage User")},
            {QStringLiteral("bpr"), QStringLiteral("Batch Printing")},       {QStringLiteral("ln12"), QStringLiteral("-")},
            {QStringLiteral("hideTool"), QStringLiteral("Hide Toolbar")},    {QStringLiteral("max"), QStringLiteral("Maximize") + sp.repeated(9)},
            {QStringLiteral("min"), QStringLiteral("Minimize")},             {QStringLiteral("ln11"), QStringLiteral("-")},
            {QStringLiteral("ext"), QStringLiteral("Exit") + sp.repeated(51)}};
        QCOMPARE(w->menu()->submenu("bank")->title(), QStringLiteral("Bank"));
        const QList<QAction *> actions = w->menu()->submenu("bank")->actions();
        // Equal counts mean the menu has no item that the list misses.
        QCOMPARE(actions.size(), top.size());
        for (int i = 0; i < top.size(); ++i) {
            QCOMPARE(actions.at(i)->objectName(), top.at(i).first);
            expectCaption(actions.at(i), top.at(i).second);
            QCOMPARE(w->findChild<QAction *>(top.at(i).first), actions.at(i)); // found by name, as the toolbar does
        }
        // Each submenu with its item names and captions, in order.
        const QList<std::tuple<QMenu *, QStringList, QStringList>> subs{
            {w->menu()->submenu("ins"), {QStringLiteral("apay"), QStringLiteral("noneg")}, {QStringLiteral("Account Payee"), QStringLiteral("Non Negotiable")}},
            {w->menu()->submenu("mnuUser"), {QStringLiteral("chgpass"), QStringLiteral("lnuser"), QStringLiteral("addUser")},
             {QStringLiteral("Change Password"), QStringLiteral("-"), QStringLiteral("Add User")}},
            {w->menu()->submenu("bpr"), {QStringLiteral("cbatch"), QStringLiteral("bprint"), QStringLiteral("impExcel"), QStringLiteral("mbatch")},
             {QStringLiteral("Create Batch") + sp.repeated(17), QStringLiteral("Batch Print"), QStringLiteral("Import From Excel"),
              QStringLiteral("Manual Batch ")}}};
        for (const auto &[menu, names, captions] : subs) {
            const QList<QAction *> items = menu->actions();
            QCOMPARE(items.size(), names.size());
            for (int i = 0; i < names.size(); ++i) {
                QCOMPARE(items.at(i)->objectName(), names.at(i));
                expectCaption(items.at(i), captions.at(i));
            }
        }
        // Both stamp items have Ctrl shortcuts, which stampsByKeysAndMenu drives from the
        // keyboard.
        QCOMPARE(w->menu()->item("apay")->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        QCOMPARE(w->menu()->item("noneg")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        // The Select Bank submenu begins with a "Bank Names" item.
        QCOMPARE(w->menu()->submenu("sssss")->actions().first()->text(), QStringLiteral("Bank Names"));
        // The two design-mode captions differ, or the screen would always be in design mode.
        QVERIFY(control<QLabel>(w, "cap")->text() != control<QLabel>(w, "cap1")->text());
        // Out of design mode, the New Cheque Design item shows the "cap" caption, and designMenuOn
        // reads false.
        QCOMPARE(w->menu()->item("newbank")->text(), control<QLabel>(w, "cap")->text());
        QVERIFY(!w->menu()->designMenuOn());
        // chkAutoformat is in the menu but hidden.
        QVERIFY(!w->menu()->item("chkAutoformat")->isVisible()); // reached by name only
    }

    // Only the exact type "Admin" gets the rights; the lower-case "admin" row is denied.
    void rightsByUserType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Admin") << QStringLiteral("Admin") << true;
        QTest::newRow("User") << QStringLiteral("User") << false;
        QTest::newRow("lower-case admin") << QStringLiteral("admin") << false;
    }
    void rightsByUserType()
    {
        QFETCH(QString, type);
        QFETCH(bool, enabled);
        openScreen(type);
        // These four items follow the user type; the five on the next check stay enabled for every
        // type.
        for (QAction *a : {w->menu()->item("addUser"), w->menu()->item("newbank"), w->menu()->item("mnuSettings"), w->menu()->item("upData")})
            QVERIFY2(a->isEnabled() == enabled, qPrintable(a->objectName()));
        for (QAction *a : {w->menu()->item("ren"), w->menu()->item("createacc"), w->menu()->item("CompDet"), w->menu()->item("rpt"), w->menu()->item("ext")})
            QVERIFY(a->isEnabled());

        // The handlers check too: a direct call from elsewhere does not get through.
        int switches = 0;
        // Counts design-mode switches instead of making them.
        ChequeMenu::SetDesignModeSwitcher([&](frmMain &) { ++switches; });
        MessageRecorder messages;
        // The test expects triggering a disabled item to produce no window, no message and no
        // switch.
        if (!enabled) {
            for (QAction *a : {w->menu()->item("addUser"), w->menu()->item("newbank"), w->menu()->item("mnuSettings"), w->menu()->item("upData")})
                a->trigger(); // disabled: nothing happens
            QVERIFY(calls.isEmpty() && messages.seen.isEmpty() && switches == 0);
        }
        // Calling the handlers directly skips the enabled state, so the handlers must decide on
        // their own.
        w->menu()->newbank_Click();
        w->menu()->OpenAccountSettings();
        w->menu()->upData_Click();
        w->menu()->OpenUserForm();
        w->menu()->CompDet_Click();
        QStringList opened;
        for (const OpenCall &c : calls)
            opened << c.form;
        if (enabled) {
            // For Admin the five calls open the five windows listed, and New Cheque Design
            // switches once, with no message.
            QCOMPARE(switches, 1);
            QCOMPARE(opened, (QStringList{QStringLiteral("frmSettings"), QStringLiteral("frmSettings"), QStringLiteral("frmUpgrade"),
                                          QStringLiteral("frmUser"), QStringLiteral("frmCompLst")}));
            QVERIFY(messages.seen.isEmpty());
        } else {
            QCOMPARE(switches, 0);
            // Settings opens for everyone: the dialog keeps the account's part to Admin.
            QCOMPARE(opened, (QStringList{QStringLiteral("frmSettings"), QStringLiteral("frmSettings")}));
            // Denied handlers show messages instead: three "Access denied  " texts with two
            // trailing blanks, then the company-details refusal.
            QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Access denied  "), QStringLiteral("Access denied  "),
                                                    QStringLiteral("Access denied  "),
                                                    QStringLiteral("Sorry....No permission to access the Company Details")}));
            // A pop-up from the Menu button does not open Settings to them either.
            QVERIFY(catchPopup([&] { QTest::mouseClick(control<QPushButton>(w, "Cmmand5"), Qt::LeftButton); }) == w->menu()->submenu("bank"));
            QVERIFY(!w->menu()->item("mnuSettings")->isEnabled());
            QVERIFY(w->menu()->submenu("sssss")->menuAction()->isEnabled());
        }
    }

    // Each item or button with the form it must open, its owner and its show mode; "Command3" is a
    // button, not an action.
    void itemsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("owner"); // 0 none, 1 cheque screen, 2 toolbar
        QTest::addColumn<int>("how");
        const int modeless = int(FormShow::Modeless), modal = int(FormShow::Modal);
        QTest::newRow("addParty") << "addParty" << "frmPartyLst" << 1 << modeless;
        // Receipts, Reports and Batch Print are owned by the toolbar widget, not by the screen.
        QTest::newRow("Receipts") << "Receipts" << "frmBPrint" << 2 << modeless;
        QTest::newRow("createacc") << "createacc" << "frmAccList" << 1 << modeless;
        QTest::newRow("upData") << "upData" << "frmUpgrade" << 0 << modeless;
        QTest::newRow("mnuSettings") << "mnuSettings" << "frmSettings" << 1 << modeless;
        // Only Change Date Format, Backup and Create Batch open modally.
        QTest::newRow("chDate") << "chDate" << "frmDate" << 1 << modal;
        QTest::newRow("backup") << "backup" << "frmBackup" << 1 << modal;
        QTest::newRow("CompDet") << "CompDet" << "frmCompLst" << 0 << modeless;
        QTest::newRow("rpt") << "rpt" << "frmRep" << 2 << modeless;
        QTest::newRow("contReport") << "contReport" << "frmContract" << 1 << modeless;
        QTest::newRow("chgpass") << "chgpass" << "frmPChange" << 0 << modeless;
        QTest::newRow("addUser") << "addUser" << "frmUser" << 0 << modeless;
        QTest::newRow("cbatch") << "cbatch" << "frmBatch" << 1 << modal;
        QTest::newRow("bprint") << "bprint" << "frmBPrint" << 2 << modeless;
        QTest::newRow("impExcel") << "impExcel" << "frmBPrint" << 1 << modeless;
        QTest::newRow("mbatch (hidden)") << "mbatch" << "frmManual" << 0 << modeless;
        QTest::newRow("chpv") << "chpv" << "frmPVCh" << 0 << modeless;
        // The Add Party button opens the same form as the Add Party item, but with no owner.
        QTest::newRow("Add Party button") << "Command3" << "frmPartyLst" << 0 << modeless;
    }
    void itemsOpenTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        QFETCH(int, owner);
        QFETCH(int, how);
        openScreen(QStringLiteral("Admin"));
        // An unusual fraction makes it visible that chpv copies the fraction into the opened
        // window's "lbldec".
        ChequeScreenProbe::options(w).fraction = QStringLiteral("1000");
        // The item is looked up as an action first and clicked as a button otherwise.
        if (QAction *a = w->findChild<QAction *>(item))
            a->trigger();
        else
            QTest::mouseClick(w->findChild<QPushButton *>(item), Qt::LeftButton);
        QVERIFY(!calls.isEmpty());
        const OpenCall last = calls.last();
        QCOMPARE(last.form, form);
        // Turns the row's owner code into the expected widget.
        QWidget *const owners[] = {nullptr, w, mdi};
        QCOMPARE(last.owner, owners[owner]);
        QCOMPARE(int(last.how), how);
        if (item == QLatin1String("chpv"))
            QCOMPARE(fakes[form]->findChild<QLabel *>(QStringLiteral("lbldec"))->text(), QStringLiteral("1000"));
        // Opening the account list disables its "Command4" button.
        if (item == QLatin1String("createacc"))
            QVERIFY(!fakes[form]->findChild<QPushButton *>(QStringLiteral("Command4"))->isEnabled());
        // Settings receives the shown account's key in "lblRef".
        if (item == QLatin1String("mnuSettings"))
            QCOMPARE(fakes[form]->findChild<QLabel *>(QStringLiteral("lblRef"))->text(), QString::number(w->MBankauto));
    }

    // Every item that opens a window says so when this build lacks the
    // window, naming it, instead of doing nothing.
    void itemsOfMissingWindowsSaySo_data() { itemsOpenTheirWindows_data(); }
    void itemsOfMissingWindowsSaySo()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        openScreen(QStringLiteral("Admin"));
        // Removes only this row's opener, so the item finds no window to open.
        RegisterFormOpener(form, {});
        MessageRecorder messages;
        if (QAction *a = w->findChild<QAction *>(item))
            a->trigger();
        else
            QTest::mouseClick(w->findChild<QPushButton *>(item), Qt::LeftButton);
        // Exactly one message, naming the form in double quotes.
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY2(messages.seen.first().text.contains(QLatin1Char('"') + form + QLatin1Char('"')),
                 qPrintable(messages.seen.first().text));
        // The missing form was not recorded as opened; other openers may still have been called.
        QVERIFY(calls.isEmpty() || calls.last().form != form);
        // A hidden open is only a lookup: it stays quiet.
        QVERIFY(!OpenForm(form, nullptr, FormShow::Hidden));
        QCOMPARE(messages.seen.size(), 1);
    }

    // With an empty Printer setting, loading the screen first opens Settings modeless and owned by
    // the screen, even for an ordinary user, and then finishes loading.
    void settingsOpenAtFirstLoad()
    {
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QString(QLatin1String("")));
        openScreen(QStringLiteral("User"));
        QCOMPARE(calls.first().form, QStringLiteral("frmSettings"));
        QCOMPARE(calls.first().owner, w);
        QCOMPARE(calls.first().how, FormShow::Modeless);
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1")); // and the load went on
    }

    // Company 9999 has no accounts, so the screen has no account key to pass and lblRef keeps its
    // "before" text; the window still opens modeless.
    void settingsWithoutAccountLeavesRef()
    {
        SetSession(CurrentSession().withCompany(9999)); // no account shown
        openScreen(QStringLiteral("Admin"));
        w->menu()->item("mnuSettings")->trigger();
        QCOMPARE(fakes[QStringLiteral("frmSettings")]->findChild<QLabel *>(QStringLiteral("lblRef"))->text(), QStringLiteral("before"));
        QCOMPARE(calls.last().how, FormShow::Modeless);
    }

    // The switcher here only swaps the New Cheque Design caption to "cap1", which designMenuOn
    // later reads as design mode.
    void popUpPlacesSetExitAndSelection()
    {
        openScreen(QStringLiteral("Admin"));
        ChequeMenu::SetDesignModeSwitcher([](frmMain &m) { m.menu()->item("newbank")->setText(control<QLabel>(&m, "cap1")->text()); });
        // The tray's menu offers no Exit; the header bar's keeps it so.
        QVERIFY(catchPopup([&] { ChequeScreenProbe::Tray_MouseButton(w, 2); }) == w->menu()->submenu("bank"));
        QVERIFY(!w->menu()->item("ext")->isEnabled());
        QVERIFY(catchPopup([&] { w->menu()->PopupBankMenu(ChequeMenu::MenuPlace::HeaderBar, QPoint(10, 10)); }) == w->menu()->submenu("bank"));
        QVERIFY(!w->menu()->item("ext")->isEnabled());
        // Tray button 1 pops up no menu.
        QVERIFY(!catchPopup([&] { ChequeScreenProbe::Tray_MouseButton(w, 1); }));
        // The Menu button enables Exit; choosing New Cheque Design there turns
        // Select Bank and Settings off for the next time.
        QMenu *m = catchPopup([&] { QTest::mouseClick(control<QPushButton>(w, "Cmmand5"), Qt::LeftButton); },
                              [&](QMenu *) { QVERIFY(w->menu()->item("ext")->isEnabled()); w->menu()->item("newbank")->trigger(); });
        // The second callback runs with the pop-up open: Exit is enabled there, and New Cheque
        // Design is chosen from it.
        QVERIFY(m == w->menu()->submenu("bank"));
        // After that choice the screen is in design mode, and Select Bank and Settings are off for
        // later pop-ups.
        QVERIFY(w->menu()->designMenuOn());
        QVERIFY(!w->menu()->submenu("sssss")->menuAction()->isEnabled());
        QVERIFY(!w->menu()->item("mnuSettings")->isEnabled());
        // Ctrl+M and a right click on the bar leave those two alone.
        QVERIFY(catchPopup([&] { QTest::keyClick(w->Text1(), Qt::Key_M, Qt::ControlModifier); }) == w->menu()->submenu("bank"));
        // A right click at (200, 40) on the "Label17" frame, the bar.
        QVERIFY(catchPopup([&] { QTest::mouseClick(control<QFrame>(w, "Label17"), Qt::RightButton, {}, QPoint(200, 40)); }) == w->menu()->submenu("bank"));
        QVERIFY(!w->menu()->submenu("sssss")->menuAction()->isEnabled());
        // A right click on the free area, out of design mode again, turns them back on.
        w->menu()->item("newbank")->setText(control<QLabel>(w, "cap")->text());
        // The click lands 5 pixels inside the right edge and 3 from the top, away from the
        // controls. With the "cap" caption restored, this pop-up turns Select Bank, Settings and
        // Exit on.
        QVERIFY(catchPopup([&] { QTest::mouseClick(w, Qt::RightButton, {}, QPoint(w->width() - 5, 3)); }) == w->menu()->submenu("bank"));
        QVERIFY(w->menu()->submenu("sssss")->menuAction()->isEnabled());
        QVERIFY(w->menu()->item("mnuSettings")->isEnabled());
        QVERIFY(w->menu()->item("ext")->isEnabled());
    }

    // An account label holding "&" is shown as it is, with no access key, and
    // is the label chosen, remembered and chosen again at the next start.
    void ampersandLabelShownAndRemembered()
    {
        // A second account whose label holds "&", with its own layout and options so it can be
        // chosen.
        const int ab = addAccount(company, QStringLiteral("A&B-001"), QStringLiteral("Amp"), QStringLiteral("7"));
        addLayout(ab);
        addOptions(ab);
        const QString app = QStringLiteral("Vellumo"), settings = QStringLiteral("Settings");
        // The remembered label is "A-1", so the load picks A-1 and not the new account.
        WriteSetting(app, settings, QStringLiteral("bankname"), QStringLiteral("A-1"));
        openScreen(QStringLiteral("Admin"));
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1"));
        QAction *item = nullptr;
        // Searches the bank-name items from index 2 up to banknameCount for the one whose shown
        // caption is the label.
        for (int i = 2; i <= w->menu()->banknameCount(); ++i)
            if (ShownCaption(w->menu()->bankname(i)->text()) == QLatin1String("A&B-001"))
                item = w->menu()->bankname(i);
        QVERIFY(item);
        // The "&" is escaped in the item text, so the item has no access key.
        QVERIFY(QKeySequence::mnemonic(item->text()).isEmpty());
        QMenu *m = catchPopup([&] { QTest::mouseClick(control<QPushButton>(w, "Cmmand5"), Qt::LeftButton); },
                              [&](QMenu *) { item->trigger(); });
        QVERIFY(m == w->menu()->submenu("bank"));
        QCOMPARE(w->Label6()->text(), QStringLiteral("A&B-001"));
        // Choosing the item stores the raw label, "&" included, under bankname.
        QCOMPARE(ReadSetting(app, settings, QStringLiteral("bankname"), QString()), QStringLiteral("A&B-001"));
        // Reloading the screen reads the stored label back and shows the same account.
        closeScreens();
        openScreen(QStringLiteral("Admin"));
        QCOMPARE(w->Label6()->text(), QStringLiteral("A&B-001"));
    }

    void stampsByKeysAndMenu()
    {
        openScreen(QStringLiteral("Admin"));
        // The apy setting records the stamp: "B" for Account Payee, "C" for Non Negotiable and "A"
        // for neither, as the checks below show.
        auto apy = [] { return ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("apy")); };
        // Cache keys identify the two stamp images, so Image3 can be matched to one of them.
        const qint64 payee = control<QLabel>(w, "Image1")->pixmap().cacheKey(), nonNeg = control<QLabel>(w, "Image2")->pixmap().cacheKey();
        QTest::keyClick(w->Text1(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(w->menu()->item("apay")->isChecked() && !w->menu()->item("noneg")->isChecked());
        QCOMPARE(control<PictureLabel>(w, "Image3")->pixmap().cacheKey(), payee);
        QCOMPARE(apy(), QStringLiteral("B"));
        // A key the focused control passes on still toggles only once.
        QTest::keyClick(control<QPushButton>(w, "Command1"), Qt::Key_N, Qt::ControlModifier);
        // Ctrl+N from a button switches to Non Negotiable and unchecks Account Payee: the two
        // stamps exclude each other.
        QVERIFY(!w->menu()->item("apay")->isChecked() && w->menu()->item("noneg")->isChecked());
        QCOMPARE(control<PictureLabel>(w, "Image3")->pixmap().cacheKey(), nonNeg);
        QCOMPARE(apy(), QStringLiteral("C"));
        // Triggering the checked item again clears it, leaving no stamp.
        w->menu()->item("noneg")->trigger();
        QVERIFY(!w->menu()->item("apay")->isChecked() && !w->menu()->item("noneg")->isChecked());
        QVERIFY(control<PictureLabel>(w, "Image3")->pixmap().isNull());
        QCOMPARE(apy(), QStringLiteral("A"));
        // Ctrl with Shift is not Ctrl.
        QTest::keyClick(w->Text1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        // Ctrl with Shift leaves the stamp unchanged.
        QVERIFY(!w->menu()->item("apay")->isChecked());
        // Menu triggers toggle the same way keys do: on, then off, back to "A".
        w->menu()->item("apay")->trigger();
        QVERIFY(w->menu()->item("apay")->isChecked());
        w->menu()->item("apay")->trigger();
        QVERIFY(!w->menu()->item("apay")->isChecked());
        QVERIFY(control<PictureLabel>(w, "Image3")->pixmap().isNull());
        QCOMPARE(apy(), QStringLiteral("A"));
    }

    void securityCheque()
    {
        MessageRecorder messages; // leaving the far-off date warns about it
        openScreen(QStringLiteral("User"));
        QVERIFY(!control<QCheckBox>(w, "chSec")->isChecked());
        // The date starts at today.
        QCOMPARE(w->dt()->date(), QDate::currentDate());
        w->dt()->setDate(QDate(2031, 5, 6));
        // A click at x 5, half the box's height, lands on the box itself.
        QTest::mouseClick(control<QCheckBox>(w, "chSec"), Qt::LeftButton, {}, QPoint(5, control<QCheckBox>(w, "chSec")->height() / 2));
        QVERIFY(control<QCheckBox>(w, "chSec")->isChecked());
        // Checking sets the date to 2000-01-01, the date a security cheque is stored with.
        QCOMPARE(w->dt()->date(), QDate(2000, 1, 1));
        QTest::mouseClick(control<QCheckBox>(w, "chSec"), Qt::LeftButton, {}, QPoint(5, control<QCheckBox>(w, "chSec")->height() / 2));
        // Unchecking goes back to today, not to the 2031 date typed before.
        QCOMPARE(w->dt()->date(), QDate::currentDate());
    }

    void toolbarSwitch()
    {
        SetSession({CurrentSession().companyKey, 0, {}, QStringLiteral("User")});
        // Created by frmMain::instance with the toolbar widget as owner.
        w = frmMain::instance(mdi); // owned by the toolbar, as at start-up
        w->show();
        // Hide Toolbar hides only the toolbar widget, renames the item and opens nothing.
        w->menu()->item("hideTool")->trigger();
        QVERIFY(mdi->isHidden());
        QVERIFY(w->isVisible()); // the cheque screen stays
        QCOMPARE(w->menu()->item("hideTool")->text(), QStringLiteral("Show Toolbar"));
        QVERIFY(calls.isEmpty()); // hidden, not closed: no end-of-program question
        // Showing the toolbar again goes through the frmMdi opener, with no owner and the Hidden
        // mode; the returned widget is then shown.
        w->menu()->item("hideTool")->trigger();
        QCOMPARE(calls.last().form, QStringLiteral("frmMdi"));
        QCOMPARE(calls.last().owner, nullptr);
        // Loaded, then shown by the screen without taking the focus from it.
        QCOMPARE(calls.last().how, FormShow::Hidden);
        QVERIFY(fakes.value(QStringLiteral("frmMdi"))->isVisible());
        QCOMPARE(w->menu()->item("hideTool")->text(), QStringLiteral("Hide Toolbar"));
    }

    void hidingNeedsATray()
    {
        openScreen(QStringLiteral("User"));
        // The frmFoil window hides and shows together with the screen.
        frmFoil *foil = frmFoil::existing();
        // With no tray, neither Command4 nor Minimize hides the screen.
        frmMain::OverrideTrayAvailable(false);
        control<QPushButton>(w, "Command4")->click();
        w->menu()->item("min")->trigger();
        QVERIFY(w->isVisible() && foil->isVisible()); // nowhere to come back from: stays
        frmMain::OverrideTrayAvailable(true);
        // With DesignMode at -1, Command4 leaves the screen visible; at 0, it hides both windows.
        ChequeScreenProbe::DesignMode(w) = -1;
        control<QPushButton>(w, "Command4")->click();
        QVERIFY(w->isVisible());
        ChequeScreenProbe::DesignMode(w) = 0;
        control<QPushButton>(w, "Command4")->click();
        QVERIFY(!w->isVisible() && !foil->isVisible());
        // Maximize brings both windows back, and the screen is not minimized.
        w->menu()->item("max")->trigger();
        QVERIFY(w->isVisible() && foil->isVisible());
        QVERIFY(!w->isMinimized());
        w->menu()->item("min")->trigger();
        QVERIFY(!w->isVisible() && !foil->isVisible());
        // Restoring from the tray shows both windows again.
        ChequeScreenProbe::Tray_Restore(w);
        QVERIFY(w->isVisible() && foil->isVisible());
    }

    void exitAsksThenEnds()
    {
        openScreen(QStringLiteral("User"));
        MessageRecorder messages;
        messages.answerButton(QMessageBox::No);
        // The question's text comes from the "lblExit" label and offers Yes and No; answering No
        // keeps both database connections open.
        w->menu()->ConfirmAndExit();
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen.first().text, control<QLabel>(w, "lblExit")->text());
        QCOMPARE(messages.seen.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(MainConnection().isOpen() && ImageConnection().isOpen());

        // With Yes, ConfirmAndExit ends the program, which the handler installed in init turns
        // into a ProgramEnded exception; both connections are closed by then.
        messages.answerButton(QMessageBox::Yes);
        bool ended = false;
        try {
            w->menu()->ConfirmAndExit();
        } catch (const ProgramEnded &) {
            ended = true;
        }
        QVERIFY(ended);
        QVERIFY(!MainConnection().isOpen() && !ImageConnection().isOpen());
    }
};

// QTEST_MAIN creates the GUI application that the screen and its pop-ups need.
QTEST_MAIN(tst_ChequeMenu)
#include "tst_chequemenu.moc"
