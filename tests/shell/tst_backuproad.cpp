// Backup & Restore as an office reaches it, from the cheque screen's Bank
// menu, while a second workstation keeps the same database file open and
// saves cheques into it.
#include "base/keyring.h"
#include "base/settings.h"
#include "base/timers.h"
#include "cheque/chequemenu.h"
#include "cheque/frmMain.h"
#include "office.h"
#include "otherprocess.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "wholeprogram.h"
#include "widgets/forms.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

qint64 cheques()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toLongLong();
}

// The cheques in a database file, read through a connection of its own.
qint64 chequesIn(const QString &path)
{
    OtherConnection file(QStringLiteral("chequesIn"), QStringLiteral("QSQLITE_OPEN_READONLY"), path);
    QSqlQuery q(file.db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

class tst_BackupRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    int company = 0;

    // Opens Backup & Restore from the Bank menu; `whileOpen` works the
    // window, which the test closes with its Close button.
    void throughTheMenu(frmMain *screen, const std::function<void(QWidget *)> &whileOpen)
    {
        QAction *item = screen->menu()->item("backup");
        QVERIFY(item && item->isEnabled());
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            seen = w && w->objectName() == QLatin1String("frmBackup");
            if (!w)
                return;
            if (seen)
                whileOpen(w);
            ClickButton(w, "Command1");
        });
        item->trigger();
        QVERIFY(seen);
    }

private slots:
    void initTestCase() { PrepareProgramRoads(); }
    void cleanupTestCase() { ResetPasswordStore(); }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        company = MakeFreshOffice(*env);
        QVERIFY(company > 0);
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        messages.reset();
        env.reset();
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    // Logged in, the user backs up while the other workstation has saved
    // cheques it still holds in its log: the backup holds them. A restore
    // of that backup is refused while the other workstation keeps the file
    // open, and done from the same menu once it has closed: the register
    // is the backup's again, and the program goes on saving into it.
    void backupAndRestoreBesideAnotherWorkstation()
    {
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        frmMain *screen = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("admin"),
                                             QStringLiteral("pw"));
        QVERIFY2(screen, qPrintable(messages->texts().join('|')));

        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(other.saveCheque(account, company), qPrintable(other.error()));
        QCOMPARE(cheques(), 3);

        QTemporaryDir target;
        const QString backup = target.filePath(QStringLiteral("Vellumo.mdb"));
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        QStringList doneTexts;
        throughTheMenu(screen, [&](QWidget *w) {
            SetLineText(w, "Text2", target.path());
            ClickButton(w, "Command4");
            doneTexts = {LabelText(w, "lbl3"), LabelText(w, "lbl6")};
        });
        QCOMPARE(messages->texts(), doneTexts);
        QCOMPARE(chequesIn(backup), 3);

        // One more over there; the restore is refused while it is open.
        QVERIFY2(other.saveCheque(account, company), qPrintable(other.error()));
        messages->clear();
        throughTheMenu(screen, [&](QWidget *w) {
            SetLineText(w, "Text1", backup);
            ClickButton(w, "Command3");
        });
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(messages->seen[0].icon, QMessageBox::Warning);
        QVERIFY2(messages->seen[0].text.startsWith(
                     QStringLiteral("Another program or workstation is using the database")),
                 qPrintable(messages->seen[0].text));
        QCOMPARE(other.countCheques(), 4);

        QVERIFY(other.close());
        messages->clear();
        messages->answerText(QStringLiteral("yes"));
        throughTheMenu(screen, [&](QWidget *w) {
            SetLineText(w, "Text1", backup);
            ClickButton(w, "Command3");
        });
        for (const MessageRequest &m : messages->seen)
            QVERIFY2(m.icon != QMessageBox::Warning && m.icon != QMessageBox::Critical, qPrintable(m.text));
        QCOMPARE(cheques(), 3);
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname) VALUES (?, 'After')"),
                       {company})
                    .ok);
        QCOMPARE(RunSql(QStringLiteral("PRAGMA integrity_check")).scalar().toString(), QStringLiteral("ok"));
    }
};

QTEST_MAIN(tst_BackupRoad)
#include "tst_backuproad.moc"
