// The road of a new office, through the real login, toolbar and cheque
// screen with the shipped language file: ADMIN adds a bank account, sees it
// in the list, lays its cheque out in design mode and sees it in the Bank menu, adds the company "Beta" with its Admin
// password, logs in to Beta, adds the clerk "bob", and bob is refused the
// Admin-only windows but may change his own password.
#include "officewindows.h"
#include "wholeprogram.h"

#include "base/keyring.h"
#include "base/settings.h"
#include "base/timers.h"
#include "cheque/frmMain.h"
#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "masters/frmCompLst.h"
#include "masters/frmPChange.h"
#include "masters/frmUser.h"
#include "shell/frmLogin.h"
#include "shell/frmMdi.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace fixture;

class tst_MastersRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;

    static void type(QWidget *w, const char *name, const QString &text)
    {
        auto *box = control<QLineEdit>(w, name);
        box->clear();
        QTest::keyClicks(box, text);
    }

    // Logs in through the login window and waits for the cheque screen.
    frmMain *logIn(const QString &company, const QString &user, const QString &password)
    {
        // Whatever the last user left goes, as when the program starts again.
        closeAllWindows();
        SetSession(Session());
        return LogInThroughWindow(company, user, password);
    }

    static frmMdi *toolbar() { return qobject_cast<frmMdi *>(OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden)); }

    // With VELLUMO_SHOT set, keeps a picture of the window for a look by eye.
    static void shot(QWidget *w, const char *name)
    {
        if (!qEnvironmentVariableIsEmpty("VELLUMO_SHOT"))
            w->grab().save(QStringLiteral("/tmp/vellumo_%1.png").arg(QLatin1String(name)));
    }

    static QStringList bankMenu(frmMain *screen)
    {
        QStringList labels;
        for (int i = 2; i <= screen->menu()->banknameCount(); ++i)
            labels << screen->menu()->bankname(i)->text();
        return labels;
    }

private slots:
    void cleanup()
    {
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    void initTestCase()
    {
        SetTimerInterval(ProgramTimer::SplashHandOver, 50);
        SetPasswordStore(PasswordStore{}); // a machine without a keyring
        InstallThrowingEndHandler();
    }

    void newOffice()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        QVERIFY(env->addCompany(QStringLiteral("Default Company"), QStringLiteral("pw")) > 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        QVERIFY(env->copyShipped(QStringLiteral("LNG/English_lng.ini")));
        messages = std::make_unique<MessageRecorder>();
        RegisterForms();

        // ADMIN adds the bank account from the toolbar's "Add Bank".
        frmMain *screen = logIn(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(screen);
        QTest::mouseClick(toolbar()->launcher(6), Qt::LeftButton);
        frmAccList *list = frmAccList::existing();
        QVERIFY(list && list->isVisible());
        QVERIFY(!control<QPushButton>(list, "Command4")->isEnabled());
        QVERIFY(activate(list));
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        frmAccount *editor = frmAccount::existing();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(chooseItem(control<QComboBox>(editor, "cmbComp"), QStringLiteral("Default Company")));
        type(editor, "txtBcode", QStringLiteral("abc"));
        type(editor, "txtAccNo", QStringLiteral("00123"));
        shot(editor, "account");
        QTest::mouseClick(control<QPushButton>(editor, "Command2"), Qt::LeftButton);
        QTRY_COMPARE(column(control<FlexGrid>(list, "FG"), 2), QStringList{QStringLiteral("ABC")});
        QCOMPARE(column(control<FlexGrid>(list, "FG"), 4), QStringList{QStringLiteral("00123")});
        QCOMPARE(control<QComboBox>(list, "Combo1")->itemText(0), QStringLiteral("ABC-00123"));
        shot(list, "acclist");

        // Without a cheque layout the account is not on the Bank menu yet.
        QTest::mouseClick(control<QPushButton>(list, "Command1"), Qt::LeftButton);
        QCOMPARE(bankMenu(screen), QStringList{});

        // The designer stores its layout: "New Cheque Design" asks for the
        // account in the list, a double-click picks it, and design mode ends
        // with a six-digit starting number. Now it is on the Bank menu.
        const qint32 account = GetAccountKey(QStringLiteral("ABC-00123")).value();
        whileModal("frmAccList", [account](QWidget *picker) {
            FlexGrid *grid = control<FlexGrid>(picker, "FG");
            QVERIFY(rowOfKey(grid, account) > 0);
            doubleClickRow(grid, rowOfKey(grid, account));
        }, [screen] { screen->menu()->item("newbank")->trigger(); });
        QVERIFY(screen->menu()->designMenuOn());
        QCOMPARE(screen->Label6()->text(), QStringLiteral("ABC-00123"));
        screen->txtCno()->selectAll();
        QTest::keyClicks(screen->txtCno(), QStringLiteral("000100"));
        screen->menu()->item("newbank")->trigger();
        QVERIFY(!screen->menu()->designMenuOn());
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join(QLatin1Char('|'))));
        QCOMPARE(bankMenu(screen), QStringList{QStringLiteral("ABC-00123")});

        // The company "Beta" with its Admin's password, from "Company Details".
        screen->menu()->item("CompDet")->trigger();
        frmCompLst *companies = frmCompLst::existing();
        QVERIFY(companies && companies->isVisible());
        QTest::mouseClick(control<QPushButton>(companies, "Command3"), Qt::LeftButton);
        frmCompany *company = frmCompany::existing();
        QVERIFY(company);
        type(company, "TxtName", QStringLiteral("Beta"));
        QTest::keyClick(control<QCheckBox>(company, "Check1"), Qt::Key_Space);
        type(company, "txtPass1", QStringLiteral("Beta-Pass"));
        type(company, "txtPass2", QStringLiteral("Beta-Pass"));
        shot(company, "company");
        QTest::mouseClick(control<QPushButton>(company, "Command1"), Qt::LeftButton);
        QTRY_VERIFY(!frmCompany::existing());
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join(QLatin1Char('|'))));

        // Its Admin logs in to Beta and adds the clerk bob from the toolbar's "Users".
        screen = logIn(QStringLiteral("Beta"), QStringLiteral("Admin"), QStringLiteral("beta-pass"));
        QVERIFY(screen);
        QCOMPARE(CurrentSession().companyKey, CompanyKeyByName(QStringLiteral("Beta")).value_or(-1));
        QVERIFY(CurrentSession().isAdmin());
        // Beta has no accounts yet: the Bank menu is its own.
        QVERIFY(bankMenu(screen).isEmpty());
        QTest::mouseClick(toolbar()->launcher(7), Qt::LeftButton);
        frmUser *users = frmUser::existing();
        QVERIFY(users && users->isVisible());
        QCOMPARE(users->windowTitle(), QStringLiteral("User List"));
        type(users, "Text1", QStringLiteral("bob"));
        type(users, "Text2", QStringLiteral("bobs-pw"));
        QVERIFY(chooseItem(control<QComboBox>(users, "Combo1"), QStringLiteral("User")));
        QTest::mouseClick(control<QPushButton>(users, "Command1"), Qt::LeftButton);
        QCOMPARE(control<QListWidget>(users, "lstUser")->count(), 2);
        shot(users, "users");

        // bob is refused every Admin-only window.
        screen = logIn(QStringLiteral("Beta"), QStringLiteral("bob"), QStringLiteral("BOBS-PW"));
        QVERIFY(screen);
        QCOMPARE(CurrentSession().userType, QStringLiteral("User"));
        messages->clear();
        QTest::mouseClick(toolbar()->launcher(6), Qt::LeftButton);
        QTest::mouseClick(toolbar()->launcher(7), Qt::LeftButton);
        screen->menu()->item("CompDet")->trigger();
        QVERIFY(!screen->menu()->item("addUser")->isEnabled());
        screen->menu()->item("addUser")->trigger(); // a disabled item does nothing
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Access denied  "), QStringLiteral("Access denied  "),
                                                 QStringLiteral("Sorry....No permission to access the Company Details")}));
        QVERIFY(!frmUser::existing() && !frmCompLst::existing() && !frmAccList::existing());
        // "Create Bank Accounts" shows him the list, but not to change it.
        messages->clear();
        screen->menu()->item("createacc")->trigger();
        QVERIFY(frmAccList::existing());
        QTest::mouseClick(control<QPushButton>(frmAccList::existing(), "Command3"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Access denied  ")});
        QVERIFY(!frmAccount::existing());

        // His own password he may change.
        screen->menu()->item("chgpass")->trigger();
        frmPChange *change = frmPChange::existing();
        QVERIFY(change && change->isVisible());
        type(change, "Text1", QStringLiteral("bobs-pw"));
        type(change, "Text2", QStringLiteral("Clerk1"));
        type(change, "Text3", QStringLiteral("Clerk1"));
        shot(change, "password");
        QTest::keyClick(control<QLineEdit>(change, "Text3"), Qt::Key_Return);
        QCOMPARE(messages->texts().last(), QStringLiteral("Your password has been changed."));
        QVERIFY(logIn(QStringLiteral("Beta"), QStringLiteral("bob"), QStringLiteral("clerk1")));
    }

    // Users keep being added once the keys pass 32,767, and log in like
    // any other: keys are 32-bit everywhere.
    void userPastSmallKeys()
    {
        QVERIFY(RunSql(QStringLiteral("UPDATE sqlite_sequence SET seq = 40000 WHERE name = 'tblLogin'")).ok);
        QVERIFY(logIn(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw")));
        QWidget *users = openActive("frmUser");
        QVERIFY(users);
        type(users, "Text1", QStringLiteral("big"));
        type(users, "Text2", QStringLiteral("big pw"));
        QVERIFY(chooseItem(control<QComboBox>(users, "Combo1"), QStringLiteral("User")));
        QTest::mouseClick(control<QPushButton>(users, "Command1"), Qt::LeftButton);
        const qint32 key =
            RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE username1 = 'BIG'")).scalar().toInt();
        QVERIFY2(key > 32767, qPrintable(QString::number(key)));
        messages->clear();
        QVERIFY(logIn(QStringLiteral("Default Company"), QStringLiteral("big"), QStringLiteral("big pw")));
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        QCOMPARE(CurrentSession().userKey, key);
    }

    void cleanupTestCase()
    {
        closeAllWindows();
        messages.reset();
        env.reset();
        ResetPasswordStore();
    }
};

QTEST_MAIN(tst_MastersRoad)
#include "tst_mastersroad.moc"
