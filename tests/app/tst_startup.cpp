// The whole start as a user meets it: login window, splash, then the
// launcher toolbar and the cheque screen, with the real windows registered.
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

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT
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
    // logged in, before anything prints; Yes records it as printed.
    void chequeInDoubtNamedAfterLogin()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw"));
        QVERIFY(company > 0);
        const int account = fixture::addAccount(company, QStringLiteral("NB-7"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        QVERIFY(env.copyShipped(QStringLiteral("LNG/English_lng.ini")));
        SetTimerInterval(ProgramTimer::SplashHandOver, 50);
        ChequeRecord c;
        c.accountKey = account;
        c.companyKey = company;
        c.party = QStringLiteral("Left Printing");
        c.entered = c.chequeDate = QDate(2026, 12, 1);
        c.amount = Amount{5000, 2};
        c.accountLabel = QStringLiteral("NB-7");
        c.chequeNumber = 77;
        c.userKey = 1;
        const Result<Reservation> r = ReserveChequeNumber(c);
        QVERIFY(r.ok() && r.value().reserved);
        // Its program is gone: the hold names an owner whose lock nobody holds.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET owner = ?"), {QStringLiteral("0123456789abcdef0123456789abcdef")}).ok);

        MessageRecorder msgs;
        msgs.answerButton(QMessageBox::Yes);
        InstallThrowingEndHandler();
        bool named = false;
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
            QCoreApplication::exit(0);
        });
        drive.start();
        QCOMPARE(RunEntry(*qobject_cast<QApplication *>(QCoreApplication::instance())), 0);
        QVERIFY(loggedIn);
        QVERIFY2(named, qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE cno = 77")).scalar().toString(),
                 QStringLiteral("Printed"));
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
