// One database file, several programs: the program keeps SQLite's locks on
// its files from its start on, so whatever another program does with the
// file (opens and closes it, reads it through the sqlite3 tool or the ODBC
// data source, starts and ends at its login window) or the program itself
// does through a connection of its own (Copy Data, a report), a cheque it
// saves next is seen at once by every other program.
#include "app/entry.h"
#include "shell/frmLogin.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/importrows.h"
#include "storage/odbc.h"
#include "widgets/databasecheck.h"
#include "office.h"
#include "numberedcheque.h"
#include "otherprocess.h"
#include "wholeprogram.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A cheque saved as a print that records saves one: numbered by the
// register in the same write. Its key; 0 when it failed.
qint64 saveCheque(qint32 account, qint32 company)
{
    ChequeRecord cheque;
    cheque.accountKey = account;
    cheque.companyKey = company;
    cheque.party = QStringLiteral("Harbour Supplies");
    cheque.entered = cheque.chequeDate = QDate(2026, 3, 10);
    cheque.amount = Amount{25000, 2};
    cheque.accountLabel = QStringLiteral("BNK-1");
    cheque.userKey = 1;
    cheque.status = QStringLiteral("Prepared");
    const Result<NumberedCheque> saved = SaveNumberedCheque(cheque);
    return saved.ok() ? saved.value().key : 0;
}

// Runs an outside tool with `input` on stdin; its output, or why it failed.
Result<QString> runTool(const QString &tool, const QStringList &arguments, const QByteArray &input,
                        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return Failure{tool + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")};
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(path, arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return Failure{tool + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the register through the "checkODBC" data source as an outside
// report tool does (isql, a private ODBC configuration).
Result<QString> readThroughOdbc(const QString &databasePath)
{
    QTemporaryDir iniDir;
    const QString ini = iniDir.filePath(QStringLiteral("odbc.ini"));
    const QByteArray saved = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toUtf8());
    const bool registered = RegisterAccessDsn(OdbcAddSystemDsn, QStringLiteral("checkODBC"), databasePath,
                                              QStringLiteral("admin"), QString());
    if (saved.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", saved);
    if (!registered)
        return Failure{QStringLiteral("the data source could not be registered")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ODBCINI"), ini);
    return runTool(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("checkODBC")},
                   "SELECT COUNT(*) FROM tblChequeDet\n", environment);
}

} // namespace

class tst_SharedFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallThrowingEndHandler(); }

    void cleanup()
    {
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    // The start-up checks run with the main connection open; then another
    // program, or the program itself through a connection of its own, opens
    // and closes the file; the cheque saved next is read at once by a third
    // process, and the write-ahead log it went into is still the file's.
    void savedChequeSeenAtOnceByOthers_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("another process opens, reads and closes") << "process";
        QTest::newRow("the program started and closed at its login window") << "program";
        QTest::newRow("the sqlite3 tool reads") << "sqlite3";
        QTest::newRow("a report reads through the ODBC data source") << "odbc";
        QTest::newRow("Copy Data's own connection in this process") << "copy";
        QTest::newRow("a report's own connection in this process") << "report";
    }
    void savedChequeSeenAtOnceByOthers()
    {
        QFETCH(QString, meanwhile);
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Acme"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        QVERIFY(env.copyShipped(QStringLiteral("LNG/English_lng.ini")));
        CloseDatabases();
        const QString mainPath = GetDatabasePath();

        // The program's start: the write check with the main connection
        // open, then the login window's probes and the image database.
        MessageRecorder messages;
        QVERIFY(ConfirmDatabaseWritable());
        frmLogin *login = frmLogin::instance();
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        QTRY_VERIFY(ImageConnection().isOpen());
        QVERIFY(saveCheque(account, company) > 0);
        QVERIFY2(HoldsLock(mainPath), "the start-up checks dropped the program's lock on its database");
        QVERIFY(HoldsLock(ImageDatabasePath()));

        const auto anotherOpensAndCloses = [&] {
            OtherProcess other(env.folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            QVERIFY(other.countCheques() >= 1);
            QVERIFY2(other.close(), qPrintable(other.error()));
        };
        if (meanwhile == QLatin1String("process")) {
            anotherOpensAndCloses();
        } else if (meanwhile == QLatin1String("program")) {
            QString why;
            QVERIFY2(RunProgramToLoginAndExit(env.folder(), &why), qPrintable(why));
        } else if (meanwhile == QLatin1String("sqlite3")) {
            const Result<QString> read = runTool(QStringLiteral("sqlite3"), {mainPath}, "SELECT COUNT(*) FROM tblChequeDet;\n");
            QVERIFY2(read.ok(), qPrintable(read.error()));
            QCOMPARE(read.value().trimmed(), QStringLiteral("1"));
        } else if (meanwhile == QLatin1String("odbc")) {
            const Result<QString> read = readThroughOdbc(mainPath);
            QVERIFY2(read.ok(), qPrintable(read.error()));
        } else if (meanwhile == QLatin1String("copy")) {
            ImportedCheque old;
            old.party = QStringLiteral("Copied Payee");
            old.number = 900;
            const ImportWrite copied = AppendImportedCheques(
                {old}, ImportTarget{account, QStringLiteral("BNK-1"), company, 1});
            QVERIFY2(copied.ok(), qPrintable(copied.error));
            QCOMPARE(copied.written, 1);
        } else if (meanwhile == QLatin1String("report")) {
            {
                const Result<QSqlDatabase> report = OpenPrivateConnection(QStringLiteral("report"), true);
                QVERIFY2(report.ok(), qPrintable(report.error()));
                QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet"), {}, report.value()).ok);
            }
            ClosePrivateConnection(QStringLiteral("report"));
        }
        // A lock dropped inside this process shows once another program
        // closes the file.
        if (meanwhile == QLatin1String("copy") || meanwhile == QLatin1String("report"))
            anotherOpensAndCloses();
        QVERIFY2(HoldsLock(mainPath), "the program's lock on its database was dropped");
        QVERIFY(HoldsLock(ImageDatabasePath()));

        const qint64 saved = saveCheque(account, company);
        QVERIFY(saved > 0);
        const qint64 expected = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toLongLong();
        OtherProcess third(env.folder());
        QVERIFY2(third.open(), qPrintable(third.error()));
        const std::optional<QList<qint64>> keys = third.chequeKeys();
        QVERIFY2(keys, qPrintable(third.error()));
        QVERIFY(keys->contains(saved));
        QCOMPARE(qint64(keys->size()), expected);
        QVERIFY2(QFile::exists(mainPath + QStringLiteral("-wal")), "the write-ahead log was deleted under the program");
        QVERIFY(messages.seen.isEmpty());
    }
};

QTEST_MAIN(tst_SharedFile)
#include "tst_sharedfile.moc"
