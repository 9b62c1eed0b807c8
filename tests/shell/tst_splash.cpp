#include "storage/dataaccess.h"
#include "widgets/databasecheck.h"
#include "storage/database.h"
#include "widgets/forms.h"
#include "shell/frmLogin.h"
#include "shell/frmSplash.h"
#include "base/keyring.h"
#include "base/passwords.h"
#include "shell/reminders.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "oldlayout.h"
#include "testsupport.h"
#include "base/session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QString describe(QWidget *w, const QHash<QWidget *, QString> &names)
{
    return w ? names.value(w, QStringLiteral("?")) : QStringLiteral("none");
}

// Stands in for the toolbar, the cheque screen and the register's reminder
// windows, writing down every call in one log.
struct StartupRecorder {
    QStringList log;
    QWidget toolbar;
    QWidget chequeScreen;
    QHash<QWidget *, QString> names{{&toolbar, QStringLiteral("frmMdi")}, {&chequeScreen, QStringLiteral("frmMain")}};

    StartupRecorder()
    {
        // Indexed by int(FormShow), so it relies on the enum's order Hidden, Modeless, Modal.
        static const char *how[] = {"Hidden", "Modeless", "Modal"};
        RegisterFormOpener(QStringLiteral("frmMdi"), [this](QWidget *owner, FormShow s) {
            log << QStringLiteral("frmMdi %1 owner=%2").arg(QLatin1String(how[int(s)]), describe(owner, names));
            return &toolbar;
        });
        RegisterFormOpener(QStringLiteral("frmMain"), [this](QWidget *owner, FormShow s) {
            log << QStringLiteral("frmMain %1 owner=%2").arg(QLatin1String(how[int(s)]), describe(owner, names));
            return &chequeScreen;
        });
        // The register opener returns nothing; the contract opener returns true, so a contract
        // report counts as shown.
        SetRegisterReminderOpener([this](QWidget *owner, const QDate &from, const QDate &to, const QString &) {
            log << QStringLiteral("register %1..%2 owner=%3")
                       .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate), describe(owner, names));
        });
        SetContractReminderOpener([this](QWidget *owner, const QDate &from, const QDate &to) {
            log << QStringLiteral("contract %1..%2 owner=%3")
                       .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate), describe(owner, names));
            return true;
        });
    }
    // Clears every hook it installed, so later tests never reach this destroyed recorder.
    ~StartupRecorder()
    {
        RegisterFormOpener(QStringLiteral("frmMdi"), {});
        RegisterFormOpener(QStringLiteral("frmMain"), {});
        SetRegisterReminderOpener({});
        SetContractReminderOpener({});
    }
};

// A minimal due cheque: only company, user, date and a zero amount received are set.
void addCheque(int company, int user, const QDate &date)
{
    const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("compAutokey"), company},
                                                                   {QStringLiteral("userAutokey"), user},
                                                                   {QStringLiteral("cdate"), date.toString(Qt::ISODate)},
                                                                   {QStringLiteral("amtRec"), 0}});
    QVERIFY2(r.ok, qPrintable(r.error));
}

} // namespace

class tst_Splash : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Ending the program throws ProgramEnded instead of quitting, so the placeholder tests can
        // catch it.
        InstallThrowingEndHandler();
        SetPasswordStore(PasswordStore{});
        // A 5 ms progress tick keeps the splash's progress strip quick.
        SetTimerInterval(ProgramTimer::SplashProgress, 5);
    }

    void cleanup()
    {
        // Splash, login and placeholder windows a test left behind are deleted before the check
        // that none remains open.
        delete frmSplash::existing();
        delete frmLogin::existing();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmStartPlaceholder"))
                delete w;
        // Each test sets its own hand-over delay, so it is set back to -1 after every test.
        SetTimerInterval(ProgramTimer::SplashHandOver, -1);
        VerifyNoWindowLeftOpen();
    }

    // The start-up steps, then after the timer the reminders (register first,
    // owned by the cheque screen), then the toolbar and the cheque screen it owns.
    void startUpAndHandOver()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        SetSession(CurrentSession().withCompany(env.addCompany(QStringLiteral("Default Company"))));
        // Uses the real clock because the splash reads today itself; the cheque due tomorrow falls
        // in the default three-day register range.
        addCheque(CurrentSession().companyKey, 1, QDate::currentDate().addDays(1));
        // Only the cheque date format is stored; the display format is expected to stay
        // dd-MM-yyyy.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("dFormat"), QStringLiteral("MM/dd/yyyy"));
        MessageRecorder messages;
        StartupRecorder rec;
        // 150 ms between start-up and hand-over, which the elapsed clock checks below.
        SetTimerInterval(ProgramTimer::SplashHandOver, 150);

        frmSplash *splash = frmSplash::instance();
        QSignalSpy started(splash, &frmSplash::startedUp);
        QSignalSpy handed(splash, &frmSplash::handedOver);
        double stripAtHandOver = 0;
        // Records the progress strip width, in twips, at the moment of hand-over.
        connect(splash, &frmSplash::handedOver, this, [&] { stripAtHandOver = splash->progressWidthTwips(); });
        QElapsedTimer clock;
        clock.start();
        splash->show();
        // startedUp may already have fired during show(), so its count is checked before waiting;
        // on failure the log shows how far start-up got.
        QVERIFY2(started.count() || started.wait(5000), qPrintable(rec.log.join(";")));
        QCOMPARE(DateDisplayFormat, QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(ChequeDateFormat, QStringLiteral("MM/dd/yyyy"));
        // Before the timer runs out only the toolbar is loaded, hidden and without an owner.
        QCOMPARE(rec.log, QStringList{QStringLiteral("frmMdi Hidden owner=none")});
        QVERIFY(handed.wait(5000));
        QVERIFY(clock.elapsed() >= 150);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The cheque screen is loaded hidden under the toolbar before each reminder to serve as
        // its owner, so it appears twice. The toolbar and cheque screen are shown modeless only
        // after both reminders. Register covers today..today+3 and contract today..today+30.
        QCOMPARE(rec.log, (QStringList{QStringLiteral("frmMdi Hidden owner=none"),
                                       QStringLiteral("frmMain Hidden owner=frmMdi"),
                                       QStringLiteral("register %1..%2 owner=frmMain").arg(today, QDate::currentDate().addDays(3).toString(Qt::ISODate)),
                                       QStringLiteral("frmMain Hidden owner=frmMdi"),
                                       QStringLiteral("contract %1..%2 owner=frmMain").arg(today, QDate::currentDate().addDays(30).toString(Qt::ISODate)),
                                       QStringLiteral("frmMdi Modeless owner=none"),
                                       QStringLiteral("frmMain Modeless owner=frmMdi")}));
        QVERIFY(stripAtHandOver > 615);
        QVERIFY(messages.seen.isEmpty());
        QTRY_VERIFY(!frmSplash::existing());
        QTest::qWait(300); // the hand-over runs once
        // Still seven entries after the wait, so no second hand-over added windows.
        QCOMPARE(rec.log.size(), 7);
    }

    // An old file: the status column before the login window loads, the other
    // four after the login; the hand-over waits for every message, however
    // long it stays open, and runs once.
    void upgradesBeforeHandOver()
    {
        TestEnvironment env;
        // Builds the main file in the old layout so start-up has upgrades to make.
        QVERIFY(CreateOldLayoutDatabase(env.path(QStringLiteral("Vellumo.mdb"))));
        QVERIFY(CreateDatabaseFile(env.path(QStringLiteral("imData.mdb")), true).ok());
        EnsureDatabaseOpen();
        const int company = InsertRow(QStringLiteral("tblCompMain"), {{QStringLiteral("displayname"), QStringLiteral("Default Company")},
                                                                     {QStringLiteral("active"), QStringLiteral("1")}})
                                .lastInsertId.toInt();
        // The admin login is written directly with a password stored through HashPassword, so
        // typing pw can match it.
        InsertRow(QStringLiteral("tblLogin"), {{QStringLiteral("compautokey"), company},
                                              {QStringLiteral("username1"), QStringLiteral("ADMIN")},
                                              {QStringLiteral("password1"), HashPassword(QStringLiteral("pw"))},
                                              {QStringLiteral("userType"), QStringLiteral("Admin")}});
        StartupRecorder rec;
        // A 30 ms hand-over is shorter than the 120 ms each message stays open, so the timer runs
        // out while messages are up.
        SetTimerInterval(ProgramTimer::SplashHandOver, 30);
        // Message texts go into the same log as the window openers, so upgrades and windows can be
        // ordered against each other.
        SetMessageAnswerer([&rec](const MessageRequest &req) {
            rec.log << req.text;
            QTest::qWait(120); // the user reads it a while; the timer runs out meanwhile
            return MessageAnswer{};
        });

        frmLogin *login = frmLogin::instance();
        login->show();
        // Showing the login window brings the first upgrade message before any login.
        QCOMPARE(rec.log.value(0), QStringLiteral("Database Updated"));
        rec.log.clear();
        // The name is typed in lower case against the stored ADMIN, and the login is expected to
        // succeed, since the splash must exist afterwards.
        control<QLineEdit>(login, "Text1")->setText(QStringLiteral("admin"));
        control<QLineEdit>(login, "Text2")->setText(QStringLiteral("pw"));
        QTest::mouseClick(control<QPushButton>(login, "Command1"), Qt::LeftButton);
        QVERIFY(frmSplash::existing());
        QSignalSpy handed(frmSplash::existing(), &frmSplash::handedOver);
        QVERIFY(handed.wait(10000));
        // Later messages are no longer answered through the recorder, and the extra wait lets any
        // duplicate hand-over show up in the log.
        SetMessageAnswerer({});
        QTest::qWait(200);
        // The toolbar loads hidden first, then the four upgrade messages come before any window is
        // shown.
        QCOMPARE(rec.log.mid(0, 5), (QStringList{QStringLiteral("frmMdi Hidden owner=none"), QStringLiteral("Database Updated"),
                                                 QStringLiteral("Database Updated"), QStringLiteral("Database Updated"),
                                                 QStringLiteral("Database Updated")}));
        // Exactly one modeless toolbar: the hand-over ran once although its timer expired during
        // the messages.
        QCOMPARE(rec.log.filter(QStringLiteral("frmMdi Modeless")).size(), 1);
        QCOMPARE(rec.log.last(), QStringLiteral("frmMain Modeless owner=frmMdi"));
        // After the upgrades every main-database table has exactly the columns the schema defines.
        for (const TableDef &t : SchemaTables())
            if (t.database == SchemaDatabase::Main)
                QCOMPARE(TableColumns(t.name), t.columnNames());
    }

    // Without the toolbar and the cheque screen the user is not left with no window.
    void placeholderWithoutMainWindows()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // No StartupRecorder is made, so no opener exists for the toolbar or the cheque screen.
        SetSession({env.addCompany(QStringLiteral("Harbour Supplies")), 0, QStringLiteral("ADMIN")});
        // days 0 keeps the register reminder from running.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), QStringLiteral("0"));
        SetTimerInterval(ProgramTimer::SplashHandOver, 20);
        MessageRecorder messages; // the missing windows are named in messages

        frmSplash *splash = frmSplash::instance();
        QSignalSpy handed(splash, &frmSplash::handedOver);
        splash->show();
        QVERIFY(handed.wait(5000));
        QWidget *placeholder = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmStartPlaceholder"))
                placeholder = w;
        QVERIFY(placeholder && placeholder->isVisible());
        // The placeholder shows the session's company.
        QVERIFY(placeholder->findChild<QLabel *>(QStringLiteral("lblWho"))->text().contains(QStringLiteral("Harbour Supplies")));
        bool ended = false;
        // Closing the placeholder ends the program, which the throwing end handler turns into
        // ProgramEnded.
        try {
            QCloseEvent close;
            QCoreApplication::sendEvent(placeholder, &close);
        } catch (const ProgramEnded &) {
            ended = true;
        }
        QVERIFY(ended);
        QCOMPARE(messages.seen.size(), 2);
    }

    // The steps the start makes without a word (print reservations, their
    // owners and jobs) that fail on a full disk are said, once for all,
    // and the start goes on to its windows.
    void quietUpgradeFailureIsSaid()
    {
        TestEnvironment env;
        QVERIFY(CreateOldLayoutDatabase(env.path(QStringLiteral("Vellumo.mdb")),
                                        {SchemaStep::PrintOwners, SchemaStep::PrintJobs, SchemaStep::PrintJobIdentity, SchemaStep::PrintClaims}));
        QVERIFY(CreateDatabaseFile(env.path(QStringLiteral("imData.mdb")), true).ok());
        EnsureDatabaseOpen();
        const int company = InsertRow(QStringLiteral("tblCompMain"), {{QStringLiteral("displayname"), QStringLiteral("Harbour Supplies")},
                                                                     {QStringLiteral("active"), QStringLiteral("1")}})
                                .lastInsertId.toInt();
        SetSession({company, 0, QStringLiteral("ADMIN")});
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), QStringLiteral("0"));
        SetTimerInterval(ProgramTimer::SplashHandOver, 20);
        MessageRecorder messages;
        frmSplash *splash = frmSplash::instance();
        QSignalSpy handed(splash, &frmSplash::handedOver);
        {
            // Within this block the disk reports nearly full, so the quiet steps fail during
            // start-up and hand-over; the condition lifts at the block's end.
            DiskNearlyFull full(1000);
            splash->show();
            QVERIFY(handed.wait(5000));
        }
        // All the quiet failures are gathered into one message that says the file was left as it
        // was.
        const QStringList said = messages.texts().filter(QStringLiteral("could not be updated"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("left as it was")), qPrintable(said.first()));
        // The failed step left tblPrintReserve without its owner column.
        QVERIFY(!TableColumns(QStringLiteral("tblPrintReserve")).contains(QStringLiteral("owner")));
        // The start still reaches its windows; with no openers that means the placeholder, closed
        // here with its ProgramEnded caught.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("frmStartPlaceholder"))
                continue;
            try {
                QCloseEvent close;
                QCoreApplication::sendEvent(w, &close);
            } catch (const ProgramEnded &) {
            }
        }
    }
};

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
