// The whole start as a user meets it: login window, splash, then the
// launcher toolbar and the cheque screen, with the real windows registered.
#include "storage/liveholds.h"
#include "storage/database.h"
#include "widgets/forms.h"
#include "shell/frmLogin.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "app/entry.h"
#include "wholeprogram.h"
#include "base/session.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "office.h"
#include "ownerlock.h"
#include "cheque/frmFoil.h"
#include "register/frmContract.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT

    // An office whose ADMIN logs in with "pw", and a cheque of account NB-7
    // that a program which has stopped left printing; `contractReport` is the
    // setting that opens the contract report at the start.
    static void leaveChequeInDoubt(TestEnvironment &env, bool contractReport, const QDate &chequeDate, qint64 number,
                                   int *companyOut)
    {
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw"));
        QVERIFY(company > 0);
        *companyOut = company;
        const int account = fixture::addAccount(company, QStringLiteral("NB-7"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), contractReport ? 1 : 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        QVERIFY(env.copyShipped(QStringLiteral("LNG/English_lng.ini")));
        SetTimerInterval(ProgramTimer::SplashHandOver, 50);
        ChequeRecord c;
        c.accountKey = account;
        c.companyKey = company;
        c.party = QStringLiteral("Left Printing");
        c.entered = qMin(QDate::currentDate(), chequeDate);
        c.chequeDate = chequeDate;
        c.amount = Amount{5000, 2};
        c.accountLabel = QStringLiteral("NB-7");
        c.chequeNumber = number;
        c.userKey = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {company}).scalar().toInt();
        const Result<Reservation> r = ReserveChequeNumber(c);
        QVERIFY(r.ok() && r.value().reserved);
        // Its program is gone: the hold names an owner whose lock nobody holds,
        // and this program keeps no record of it as its own.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET owner = ?"), {StoppedOwnerToken(QFileInfo(GetDatabasePath()).absolutePath())}).ok);
        RemoveLiveHold(r.value().reserved->reservation);
    }
private slots:
    void cleanup()
    {
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    // A database folder that cannot be written is reported before the login
    // window; the user who chooses to stop ends the program there.
    void readOnlyDatabaseAskedBeforeLogin()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        CloseDatabases();
        MessageRecorder msgs;
        msgs.answerButton(QMessageBox::No);
        InstallThrowingEndHandler();
        const QFileDevice::Permissions was = QFile::permissions(env.folder());
        QVERIFY(QFile::setPermissions(env.folder(), was & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));
        int code = -1;
        {
            FileModesObeyed asUser;
            code = RunEntry(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        }
        QFile::setPermissions(env.folder(), was);
        QCOMPARE(code, 0);
        QCOMPARE(msgs.seen.size(), 1);
        QCOMPARE(msgs.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY2(msgs.seen[0].text.contains(QStringLiteral("cannot be written")), qPrintable(msgs.seen[0].text));
        QVERIFY(!frmLogin::existing());
    }

    void loginToChequeScreen()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw")) > 0);
        // No reminders: this is about the road to the cheque screen.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
        // Without a printer set the cheque screen would open the settings dialog.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        QVERIFY(env.copyShipped(QStringLiteral("LNG/English_lng.ini")));
        SetTimerInterval(ProgramTimer::SplashHandOver, 50);
        MessageRecorder msgs;
        InstallThrowingEndHandler();
        RegisterForms();

        frmLogin *login = frmLogin::instance();
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        QCOMPARE(control<QComboBox>(login, "cmbLst")->currentText(), QStringLiteral("Default Company"));
        control<QLineEdit>(login, "Text1")->setFocus();
        control<QLineEdit>(login, "Text1")->selectAll();
        QTest::keyClicks(control<QLineEdit>(login, "Text1"), QStringLiteral("Admin"));
        QTest::keyClicks(control<QLineEdit>(login, "Text2"), QStringLiteral("PW"));
        QTest::mouseClick(control<QPushButton>(login, "Command1"), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(HasFormOpener(QStringLiteral("frmMain"))
                                     && OpenForm(QStringLiteral("frmMain"), nullptr, FormShow::Hidden)->isVisible(),
                                 10000);
        QWidget *mdi = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(mdi && mdi->isVisible());
        QCOMPARE(CurrentSession().userType, QStringLiteral("Admin"));
        QCOMPARE(DateDisplayFormat, QStringLiteral("dd-MM-yyyy"));
        QVERIFY2(msgs.seen.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        if (!qEnvironmentVariableIsEmpty("VELLUMO_SHOT")) {
            mdi->grab().save(QStringLiteral("/tmp/vellumo_mdi.png"));
            OpenForm(QStringLiteral("frmMain"), nullptr, FormShow::Hidden)->grab().save(QStringLiteral("/tmp/vellumo_main.png"));
        }
    }

    // A cheque a stopped program left printing is named once the user has
    // logged in, before anything prints; Yes records it as printed, No
    // removes its row and the cheque screen proposes its number again.
    void chequeInDoubtNamedAfterLogin_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");       // rows numbered 77 afterwards
        QTest::addColumn<QString>("proposed"); // the cheque screen's number box
        QTest::newRow("it printed") << int(QMessageBox::Yes) << 1 << "000078";
        QTest::newRow("it did not print") << int(QMessageBox::No) << 0 << "000077";
    }
    void chequeInDoubtNamedAfterLogin()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        QFETCH(QString, proposed);
        TestEnvironment env;
        int company = 0;
        leaveChequeInDoubt(env, false, QDate(2026, 12, 1), 77, &company);
        if (QTest::currentTestFailed())
            return;

        // The cheque screen opens on the cheque's account, laid out, whose
        // cheque 76 printed before.
        const int account = RunSql(QStringLiteral("SELECT AccAutokey FROM tblChequeDet WHERE cno = 77")).scalar().toInt();
        fixture::addLayout(account);
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                           {QStringLiteral("compAutokey"), company},
                                                           {QStringLiteral("cno"), 76},
                                                           {QStringLiteral("amt"), 10},
                                                           {QStringLiteral("amtRec"), 0},
                                                           {QStringLiteral("status"), QStringLiteral("Printed")}})
                    .ok);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("bankname"), QStringLiteral("NB-7"));
        MessageRecorder msgs;
        msgs.answerButton(QMessageBox::StandardButton(answer));
        InstallThrowingEndHandler();
        bool named = false;
        QString shown;
        bool loggedIn = false;
        QTimer drive; // the user at the login window, once it is up
        drive.setInterval(20);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            frmLogin *login = frmLogin::existing();
            if (!login || !login->isVisible())
                return;
            drive.stop();
            QTest::keyClicks(control<QLineEdit>(login, "Text2"), QStringLiteral("pw"));
            QTest::mouseClick(control<QPushButton>(login, "Command1"), Qt::LeftButton);
            loggedIn = true;
            named = QTest::qWaitFor([&] {
                for (const QString &t : msgs.texts())
                    if (t.startsWith(QLatin1String("A print stopped")) && t.contains(QStringLiteral("000077")))
                        return true;
                return false;
            }, 10000);
            auto numberBox = [] {
                QWidget *screen = OpenForm(QStringLiteral("frmMain"), nullptr, FormShow::Hidden);
                return screen ? screen->findChild<QLineEdit *>(QStringLiteral("txtCno")) : nullptr;
            };
            QTest::qWaitFor([&] { return numberBox() && numberBox()->text() == proposed; }, 5000);
            shown = numberBox() ? numberBox()->text() : QString();
            QCoreApplication::exit(0);
        });
        drive.start();
        QCOMPARE(RunEntry(*qobject_cast<QApplication *>(QCoreApplication::instance())), 0);
        QVERIFY(loggedIn);
        QVERIFY2(named, qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = 77")).scalar().toInt(), rows);
        if (rows)
            QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE cno = 77")).scalar().toString(),
                     QStringLiteral("Printed"));
        QCOMPARE(shown, proposed);
    }

    // The contract report that opens at login stays on top and active after
    // the in-doubt question, even when closing the question handed the focus
    // to the cheque screen's header bar (as a window system may).
    void reportStaysInFrontAfterTheQuestion()
    {
        TestEnvironment env;
        int company = 0;
        // Due in three days: the contract report lists it.
        leaveChequeInDoubt(env, true, QDate::currentDate().addDays(3), 78, &company);
        if (QTest::currentTestFailed())
            return;

        QStringList asked;
        SetMessageAnswerer([&](const MessageRequest &req) {
            asked << req.text;
            if (QWidget *bar = frmFoil::existing()) { // where the closed question left the focus
                bar->raise();
                bar->activateWindow();
            }
            MessageAnswer a;
            a.button = QMessageBox::Cancel;
            return a;
        });
        auto noAnswerer = qScopeGuard([] { SetMessageAnswerer({}); });
        // Which of the two windows was raised last.
        struct RaiseOrder : QObject
        {
            QString last;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::ZOrderChange
                    && (o->objectName() == QLatin1String("frmFoil") || o->objectName() == QLatin1String("frmContract")))
                    last = o->objectName();
                return false;
            }
        } order;
        qApp->installEventFilter(&order);
        auto noFilter = qScopeGuard([&] { qApp->removeEventFilter(&order); });
        InstallThrowingEndHandler();

        QString inFront, raisedLast;
        QTimer drive;
        drive.setInterval(20);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            frmLogin *login = frmLogin::existing();
            if (!login || !login->isVisible())
                return;
            drive.stop();
            QTest::keyClicks(control<QLineEdit>(login, "Text2"), QStringLiteral("pw"));
            QTest::mouseClick(control<QPushButton>(login, "Command1"), Qt::LeftButton);
            QTest::qWaitFor([&] { return !asked.isEmpty(); }, 10000);
            QTest::qWait(50); // the settle's own last steps, then the window system
            QTest::qWaitFor([&] { return QApplication::activeWindow() == frmContract::existing(); }, 2000);
            inFront = QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QString();
            raisedLast = order.last;
            QCoreApplication::exit(0);
        });
        drive.start();
        QCOMPARE(RunEntry(*qobject_cast<QApplication *>(QCoreApplication::instance())), 0);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith(QLatin1String("A print stopped")), qPrintable(asked.first()));
        QVERIFY(frmFoil::existing() && frmFoil::existing()->isVisible());
        QCOMPARE(inFront, QStringLiteral("frmContract"));
        QCOMPARE(raisedLast, QStringLiteral("frmContract"));
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
