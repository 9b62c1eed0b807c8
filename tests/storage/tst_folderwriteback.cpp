// Files a folder sync or a copy tool writes back into the data folder once
// every program has ended: a log or journal from an earlier moment is set
// aside and named, never read as the database's own, while one a program
// left when it was killed is recovered and the file checked; and a main
// file and an image file from two restores are never opened as a pair.
#include "base/paths.h"
#include "storage/backup.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/leftlogs.h"
#include "storage/liveholds.h"
#include "office.h"
#include "exfatfolder.h"
#include "otherprocess.h"
#include "teststorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Runs a copy tool as a sync runs it; true when it succeeded.
bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// Writes `from` back over `to` as the sync tool `copy` does: "cp" and
// "cp -p" write into the file at that name, "rsync -a" writes a new file
// beside it, times kept, and renames it over.
bool writeBack(const QString &copy, const QString &from, const QString &to)
{
    if (copy == QLatin1String("rsync -a")) {
        const QFileInfo target(to);
        const QString partial = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".sync");
        return run(QStringLiteral("cp"), {QStringLiteral("-p"), from, partial}) && run(QStringLiteral("mv"), {partial, to});
    }
    return run(QStringLiteral("cp"), copy.split(QLatin1Char(' ')).mid(1) + QStringList{from, to});
}

// The register's rows as this program reads them now; -1 when it cannot.
qint64 chequesHere()
{
    const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet"));
    return r.ok ? r.scalar().toLongLong() : -1;
}

QString integrity()
{
    const SqlResult r = RunSql(QStringLiteral("PRAGMA integrity_check"));
    return r.ok ? r.scalar().toString() : r.error;
}

// The entries of the folder set aside from `log`.
QStringList setAsideFrom(const QString &log)
{
    const QFileInfo info(log);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + QStringLiteral(".set-aside-*")}, QDir::Files | QDir::Hidden);
}

// Saves `count` cheques in the other program; false when one failed.
bool saveSome(OtherProcess &other, int count, qint32 account, qint32 company)
{
    for (int i = 0; i < count; ++i)
        if (!other.saveCheque(account, company))
            return false;
    return true;
}

// An office of one company with one account; both keys, 0 when it failed.
std::pair<qint32, qint32> office(TestEnvironment &env)
{
    const qint32 company = env.createWithCompany();
    return {company, company > 0 ? fixture::addAccount(company, QStringLiteral("BNK-1")) : 0};
}

// A rollback journal of `main` as it is now, taken mid-change from a copy
// of it in `folder` (it would put the register's pages of this moment
// back): its path, empty when it could not be made.
QString earlierJournal(const QString &main, const QString &folder)
{
    const QString copy = folder + QStringLiteral("/copy.mdb");
    const QString journal = folder + QStringLiteral("/Vellumo.mdb-journal");
    if (!run(QStringLiteral("cp"), {main, copy}))
        return {};
    OtherConnection writer(QStringLiteral("writer"), QString(), copy);
    if (!writer.isOpen())
        return {};
    QSqlQuery q(writer.db());
    for (const char *step : {"PRAGMA journal_mode = DELETE", "PRAGMA synchronous = OFF", "BEGIN", "DELETE FROM tblChequeDet"})
        if (!q.exec(QLatin1String(step)))
            return {};
    const bool taken = run(QStringLiteral("cp"), {copy + QStringLiteral("-journal"), journal});
    return q.exec(QStringLiteral("ROLLBACK")) && taken ? journal : QString();
}

// An office of one company with one account whose databases this program
// has closed, and a folder of the sync's copies.
struct ClosedOffice
{
    ClosedOffice()
        : keys(office(env))
    {
        CloseDatabases();
    }
    TestEnvironment env;
    std::pair<qint32, qint32> keys; // company, account
    QTemporaryDir kept;
    QString main() const { return env.path(QStringLiteral("Vellumo.mdb")); }
    QString wal() const { return main() + QStringLiteral("-wal"); }
    // Where the sync keeps its copy of the log.
    QString keptLog() const { return kept.filePath(QStringLiteral("Vellumo.mdb-wal")); }
    // Another program saves 5 cheques, the sync copies its log, it saves 30
    // more and ends in order: what failed, empty when all went well.
    QString logCopiedBetweenSaves()
    {
        const auto [company, account] = keys;
        if (account <= 0)
            return QStringLiteral("no office");
        OtherProcess other(env.folder());
        if (!other.open() || !saveSome(other, 5, account, company)
            || !run(QStringLiteral("cp"), {QStringLiteral("-p"), wal(), keptLog()})
            || !saveSome(other, 30, account, company))
            return QStringLiteral("saving and copying failed: ") + other.error();
        return {};
    }
};

// A report tool (the sqlite3 tool, only reading) holding a read of the
// file, so that the last program to close it cannot fold its log in.
class ReaderHolding
{
public:
    // Returns once it has read the register's `rows` rows and holds on.
    bool start(const QString &main, qint64 rows)
    {
        // Interactive, so that it answers before its input ends.
        m_tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-interactive"), QStringLiteral("-readonly"), main});
        if (!m_tool.waitForStarted())
            return false;
        m_tool.write("BEGIN; SELECT 'rows ' || COUNT(*) FROM tblChequeDet;\n");
        const QByteArray wanted = "rows " + QByteArray::number(rows);
        QByteArray said;
        while (!said.contains(wanted) && m_tool.waitForReadyRead(30000))
            said += m_tool.readAllStandardOutput();
        return said.contains(wanted);
    }
    // Ends its read and the tool.
    bool finish()
    {
        m_tool.write("COMMIT;\n.quit\n");
        m_tool.closeWriteChannel();
        return m_tool.waitForFinished() && m_tool.exitCode() == 0;
    }

private:
    QProcess m_tool;
};

} // namespace

class tst_FolderWriteBack : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TakeSetAsideLogNotices();
    }

    // Every program ended in order; then a sync writes back the log it
    // copied while a program was saving (with or without the shared memory
    // beside it), or a rollback journal of an earlier moment. The next open
    // sets it aside under a name of its own and says so, naming it: every
    // cheque saved is there and the file is whole.
    void earlierLogWrittenBackIsSetAside_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("copy");
        QTest::newRow("log by cp") << "-wal"
                                   << "cp";
        QTest::newRow("log and shared memory by cp -p") << "-wal"
                                                        << "cp -p";
        QTest::newRow("journal by cp -p") << "-journal"
                                          << "cp -p";
    }
    void earlierLogWrittenBackIsSetAside()
    {
        QFETCH(QString, log);
        QFETCH(QString, copy);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        const QString main = closed.main();
        QTemporaryDir &kept = closed.kept;
        const QString keptLog = kept.filePath(QStringLiteral("Vellumo.mdb") + log);
        auto other = std::make_unique<OtherProcess>(env.folder());
        QVERIFY2(other->open(), qPrintable(other->error()));
        QVERIFY2(saveSome(*other, 5, account, company), qPrintable(other->error()));
        if (log == QLatin1String("-journal")) {
            QVERIFY(other->close());
            QCOMPARE(earlierJournal(main, kept.path()), keptLog);
            QVERIFY2(other->open(), qPrintable(other->error()));
        } else {
            // The sync's copy, taken while the program saves.
            QVERIFY(QFileInfo(main + log).size() > 0);
            const QStringList options = copy.split(QLatin1Char(' ')).mid(1);
            QVERIFY(run(QStringLiteral("cp"), options + QStringList{main + log, keptLog}));
            if (copy == QLatin1String("cp -p"))
                QVERIFY(run(QStringLiteral("cp"), options + QStringList{main + QStringLiteral("-shm"), kept.path()}));
        }
        QVERIFY2(saveSome(*other, 30, account, company), qPrintable(other->error()));
        other.reset(); // ends in order
        QVERIFY(!QFileInfo::exists(main + log));

        // Written back once every program ended.
        const QStringList options = copy.split(QLatin1Char(' ')).mid(1);
        QVERIFY(run(QStringLiteral("cp"), options + QStringList{keptLog, main + log}));
        if (QFileInfo::exists(kept.filePath(QStringLiteral("Vellumo.mdb-shm"))))
            QVERIFY(run(QStringLiteral("cp"), options + QStringList{kept.filePath(QStringLiteral("Vellumo.mdb-shm")),
                                                                    main + QStringLiteral("-shm")}));

        const Result<void> opened = OpenMainDatabase();
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(chequesHere(), qint64(35));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        QVERIFY(!QFileInfo::exists(main + log) || log == QLatin1String("-wal"));
        const QStringList aside = setAsideFrom(main + log);
        QCOMPARE(aside.size(), 1);
        const QStringList notices = TakeSetAsideLogNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(main + log)))
                     && notices.first().contains(aside.first()),
                 qPrintable(notices.first()));
        // The set-aside copy is the one written back, kept for the user.
        QCOMPARE(FileContents(env.path(aside.first())), FileContents(keptLog));
        // Another program finds every save, and the next open nothing to say.
        CloseDatabases();
        OtherProcess reader(env.folder());
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        QCOMPARE(reader.countCheques(), qint64(35));
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
    }

    // While another program has the database open, a sync writes back the
    // log it copied earlier: over the log in use (cp, cp -p) or as a new
    // file under its name (rsync -a). The next start, with that program
    // still at work or after it ended in order, names the log as written
    // back while programs had the database open, never only as damaged, and
    // never opens the file over it; a log the programs still use whole is
    // no cause for a word.
    void logWrittenBackWhileProgramsRunIsNamed_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("stillRunning");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("manyPagesAfter");
        QTest::newRow("cp, program running") << "cp" << true << true << false;
        QTest::newRow("cp -p, program running") << "cp -p" << true << true << false;
        QTest::newRow("rsync -a, program running") << "rsync -a" << true << true << false;
        QTest::newRow("cp, program ended") << "cp" << false << true << false;
        QTest::newRow("cp -p, program ended") << "cp -p" << false << true << false;
        // Pages enough after it for the program to fold its log in as it goes.
        QTest::newRow("cp, pages saved after, program ended") << "cp" << false << true << true;
        // The program kept its own log open, folded it in and removed the name.
        QTest::newRow("rsync -a, program ended") << "rsync -a" << false << false << false;
    }
    void logWrittenBackWhileProgramsRunIsNamed()
    {
        QFETCH(QString, copy);
        QFETCH(bool, stillRunning);
        QFETCH(bool, named);
        QFETCH(bool, manyPagesAfter);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        const QString wal = closed.main() + QStringLiteral("-wal");
        const QString keptLog = closed.kept.filePath(QStringLiteral("Vellumo.mdb-wal"));
        auto other = std::make_unique<OtherProcess>(env.folder());
        QVERIFY2(other->open(), qPrintable(other->error()));
        QVERIFY(OpenMainDatabase().ok()); // this program at work beside it
        QVERIFY2(saveSome(*other, 5, account, company), qPrintable(other->error()));
        QCOMPARE(chequesHere(), qint64(5));
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), wal, keptLog}));
        QVERIFY2(saveSome(*other, 30, account, company), qPrintable(other->error()));
        // Payees enough to fill pages of their own that only the log holds.
        const std::optional<int> payees = other->runSql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                           "INSERT INTO tblPartyName (compAutokey, partyname) SELECT %1, printf('%0400d', i) FROM n")
                .arg(company));
        QVERIFY2(payees == 200, qPrintable(other->error()));
        QVERIFY(writeBack(copy, keptLog, wal));
        // The other program saves again, and this one reads the pages the
        // log now holds: a read that fails names the cause, not only damage.
        QVERIFY2(saveSome(*other, 1, account, company), qPrintable(other->error()));
        const SqlResult read =
            RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName NOT INDEXED WHERE length(partyname) > 0"));
        if (copy == QLatin1String("rsync -a")) {
            QVERIFY2(read.ok, qPrintable(read.error)); // still on the log it had open
        } else {
            QVERIFY(!read.ok);
            QVERIFY2(read.error.contains(QStringLiteral("written back while programs had the database open"))
                         && read.error.contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(wal))),
                     qPrintable(read.error));
        }
        CloseDatabases();
        if (manyPagesAfter) {
            QVERIFY2(other->runSql(QStringLiteral("CREATE TABLE bulk (x)")), qPrintable(other->error()));
            const std::optional<int> bulk = other->runSql(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                               "INSERT INTO bulk SELECT randomblob(3000) FROM n"));
            QVERIFY2(bulk == 1200, qPrintable(other->error()));
        }
        if (!stillRunning)
            other.reset(); // ends in order

        const Result<void> opened = OpenMainDatabase();
        const QStringList notices = TakeSetAsideLogNotices();
        const QString said = opened.ok() ? notices.join(QLatin1Char('\n')) : opened.error();
        if (!named) {
            QVERIFY2(opened.ok() && notices.isEmpty(), qPrintable(said));
            QCOMPARE(chequesHere(), qint64(36));
            return;
        }
        QVERIFY2(said.contains(QStringLiteral("written back while programs had the database open"))
                     && said.contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(wal))),
                 qPrintable(said));
        if (stillRunning) {
            QVERIFY(!opened.ok());
            QVERIFY(!MainConnection().isOpen());
            return;
        }
        // Opened without it, whole; the copy written back is kept aside.
        QVERIFY2(opened.ok(), qPrintable(said));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const QStringList aside = setAsideFrom(wal);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(said.contains(aside.first()), qPrintable(said));
        QVERIFY(FileContents(env.path(aside.first())).startsWith(FileContents(keptLog)));
    }

    // While another program has the database open, a sync writes back the
    // log together with its index (-shm), both as it copied them earlier, so
    // the two agree with each other: in place (cp, cp -p: that program's
    // mapped index goes back to the earlier state) or as new files renamed
    // over (rsync -a: that program goes on with the files it had open, and
    // the names lead to an index nobody keeps). Then that program's next
    // read or save, a start while it runs, and the start after it ended:
    // in place, each names the files as written back while programs had the
    // database open, and the file is never opened or folded over them; by
    // rename, the running program keeps working on its own log, a start
    // beside it is refused with the same words, and every save it made is
    // in the file once it ended.
    void logAndIndexWrittenBackWhileProgramsRun_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("then");
        for (const char *copy : {"cp", "cp -p", "rsync -a"})
            for (const char *then : {"its next read", "its next save", "a start while it runs", "a start after it ended",
                                     "a start beside a program that only read"})
                QTest::addRow("%s, %s", copy, then) << copy << then;
        // Another tool keeps the file open (it notes nothing of the index
        // in the folder): the index at the name is kept by nobody.
        QTest::newRow("rsync -a, a start beside another tool") << "rsync -a"
                                                               << "a start beside another tool";
    }
    void logAndIndexWrittenBackWhileProgramsRun()
    {
        QFETCH(QString, copy);
        QFETCH(QString, then);
        const bool inPlace = copy != QLatin1String("rsync -a");
        const QString cause = QStringLiteral("written back while programs had the database open, by a copy or "
                                             "folder sync tool");
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        const QString wal = closed.wal(), shm = closed.main() + QStringLiteral("-shm");
        auto other = std::make_unique<OtherProcess>(env.folder());
        QVERIFY2(other->open(), qPrintable(other->error()));
        QVERIFY2(saveSome(*other, 5, account, company), qPrintable(other->error()));
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), wal, shm, closed.kept.path()}));
        QVERIFY2(saveSome(*other, 30, account, company), qPrintable(other->error()));
        const bool startBeside = then.startsWith(QLatin1String("a start beside"));
        if (startBeside) {
            // The program that saved ends; the one that read, or the tool,
            // keeps the file open.
            auto beside = std::make_unique<OtherProcess>(env.folder());
            if (then.endsWith(QLatin1String("tool"))) {
                QVERIFY2(beside->peek() > 0, qPrintable(beside->error()));
            } else {
                QVERIFY2(beside->open(), qPrintable(beside->error()));
                QCOMPARE(beside->countCheques(), qint64(35));
            }
            other = std::move(beside);
        }
        // In the order a sync takes them.
        QVERIFY(writeBack(copy, closed.kept.filePath(QStringLiteral("Vellumo.mdb-shm")), shm));
        QVERIFY(writeBack(copy, closed.keptLog(), wal));

        qint64 saved = 35;
        if (then == QLatin1String("its next read")) {
            const qint64 read = other->countCheques();
            if (inPlace)
                QVERIFY2(read == -1 && other->error().contains(cause)
                             && other->error().contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(wal))),
                         qPrintable(QString::number(read) + u' ' + other->error()));
            else
                QCOMPARE(read, saved);
        } else if (then == QLatin1String("its next save")) {
            const bool savedThere = saveSome(*other, 1, account, company);
            if (inPlace)
                QVERIFY2(!savedThere && other->error().contains(cause), qPrintable(other->error()));
            else
                QVERIFY2(savedThere && ++saved, qPrintable(other->error()));
        } else if (then == QLatin1String("a start while it runs") || startBeside) {
            const Result<void> opened = OpenMainDatabase();
            QVERIFY(!opened.ok());
            QVERIFY2(opened.error().contains(cause), qPrintable(opened.error()));
            QVERIFY(!MainConnection().isOpen());
            if (!inPlace && !then.endsWith(QLatin1String("tool"))) // the program goes on saving on its own log
                QVERIFY2(saveSome(*other, 1, account, company) && ++saved, qPrintable(other->error()));
        }
        other.reset(); // ends in order

        const Result<void> opened = OpenMainDatabase();
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const QString said = TakeSetAsideLogNotices().join(u'\n');
        if (!inPlace) {
            QVERIFY2(said.isEmpty(), qPrintable(said));
            QCOMPARE(chequesHere(), saved);
            return;
        }
        // What the sync destroyed of the log is gone; the file is whole, the
        // written-back log set aside and named for what it is.
        const QStringList aside = setAsideFrom(wal);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(said.contains(cause) && said.contains(aside.first()), qPrintable(said));
    }

    // Programs at work beside each other fold the log into the file and
    // start it again from its beginning many times (new salts each time):
    // the index moving on so is never taken for one written back, by a
    // program reading between, by the one writing, or by a start beside them.
    void logStartedAgainIsNoCause()
    {
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        OtherProcess writer(env.folder());
        QVERIFY2(writer.open(), qPrintable(writer.error()));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY2(writer.runSql(QStringLiteral("CREATE TABLE bulk (x)")), qPrintable(writer.error()));
        qint64 cheques = 0;
        constexpr int Rounds = 8;
        for (int round = 0; round < Rounds; ++round) {
            const std::optional<int> bulk = writer.runSql(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                               "INSERT INTO bulk SELECT randomblob(3000) FROM n"));
            QVERIFY2(bulk == 700, qPrintable(writer.error()));
            QVERIFY2(saveSome(writer, 1, account, company), qPrintable(writer.error()));
            ++cheques;
            QCOMPARE(chequesHere(), cheques);
        }
        // Started again from its beginning, the log never grew to hold
        // every round (it would, never started again).
        const qint64 logSize = QFileInfo(closed.wal()).size();
        QVERIFY2(logSize > 0 && logSize < qint64(Rounds) * 700 * 3000 / 2, qPrintable(QString::number(logSize)));
        OtherProcess third(env.folder());
        QVERIFY2(third.open(), qPrintable(third.error()));
        QCOMPARE(third.countCheques(), cheques);
        QVERIFY2(saveSome(writer, 1, account, company), qPrintable(writer.error()));
        QCOMPARE(chequesHere(), cheques + 1);
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
    }

    // The last program at work ends, in order or killed, while this one
    // starts beside it and holds the file to judge its log: that program
    // could not fold its log in as it closed, and leaves it and its index
    // kept by nobody. This program opens with every save, never refused as
    // if a copy had put them there, and so does the next start.
    void lastProgramEndsWhileAnotherStarts_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("ends in order") << false;
        QTest::newRow("is killed") << true;
    }
    void lastProgramEndsWhileAnotherStarts()
    {
        QFETCH(bool, killed);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        OtherProcess last(env.folder());
        QVERIFY2(last.open(), qPrintable(last.error()));
        QVERIFY2(saveSome(last, 5, account, company), qPrintable(last.error()));
        bool ended = false;
        SetOpenStepHook([&](const char *reached) {
            if (!ended && qstrcmp(reached, "logs held elsewhere") == 0) {
                if (killed)
                    last.crash();
                ended = killed || last.close();
            }
        });
        const Result<void> opened = OpenMainDatabase();
        SetOpenStepHook({});
        QVERIFY(ended);
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(chequesHere(), qint64(5));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        CloseDatabases();
        OtherProcess next(env.folder());
        QVERIFY2(next.open(), qPrintable(next.error()));
        QCOMPARE(next.countCheques(), qint64(5));
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
        QVERIFY(setAsideFrom(closed.wal()).isEmpty());
    }

    // Programs at work saving and reading beside each other (their paced
    // checkpoints and log restarts among it), while others start, read and
    // end, this one among them (backing the folder up), a report tool reads
    // the file, and one at work is killed mid-save and another takes its
    // place: nothing was written back, and no start, read or save is
    // refused as if it was.
    void programsComingAndGoingRaiseNoAlarm()
    {
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        constexpr int WorkMs = 4000;
        auto first = std::make_unique<OtherProcess>(env.folder());
        OtherProcess second(env.folder());
        for (OtherProcess *worker : {first.get(), &second}) {
            QVERIFY2(worker->open(), qPrintable(worker->error()));
            QVERIFY2(worker->startWork(WorkMs, account, company), qPrintable(worker->error()));
        }
        QStringList refused;
        for (int round = 0; round < 12; ++round) {
            if (round == 4) {
                first->crash(); // mid-save
                first = std::make_unique<OtherProcess>(env.folder());
                QVERIFY2(first->open(), qPrintable(first->error()));
                QVERIFY2(first->startWork(WorkMs / 2, account, company), qPrintable(first->error()));
            }
            OtherProcess starting(env.folder());
            if (!starting.open() || starting.countCheques() < 0)
                refused << QStringLiteral("another start: ") + starting.error();
            const Result<void> opened = OpenMainDatabase();
            if (!opened.ok())
                refused << QStringLiteral("this start: ") + opened.error();
            else if (chequesHere() < 0)
                refused << QStringLiteral("this read");
            else if (round % 4 == 2) {
                QTemporaryDir saved;
                const Result<bool> made = BackupDatabases(saved.path());
                if (!made.ok() || !made.value())
                    refused << QStringLiteral("a backup: ") + (made.ok() ? QStringLiteral("stopped") : made.error());
            }
            CloseDatabases();
            QProcess report;
            report.start(QStringLiteral("sqlite3"), {closed.main(), QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")});
            if (!report.waitForFinished() || report.exitCode() != 0)
                refused << QStringLiteral("the report tool: ") + QString::fromLocal8Bit(report.readAllStandardError());
        }
        for (OtherProcess *worker : {first.get(), &second}) {
            const std::optional<WorkDone> done = worker->finishWork();
            QVERIFY2(done, qPrintable(worker->error()));
            refused << done->failures;
        }
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(integrity(), QStringLiteral("ok"));
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
    }

    // The last program at work ends in order while a reader holds the file
    // (a report tool reading only, or this program reading through a
    // connection that only reads): SQLite cannot fold the log in as it
    // closes, nor can the reader, and the log stays, holding the saves.
    // Once every one closed, the next start reads every save without a
    // word. An earlier copy of that log written back over it (the same
    // salts, fewer frames) is still set aside and named.
    void logLeftAtTheLastCloseIsKept_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("earlierCopy");
        QTest::newRow("a report tool reading") << true << false;
        QTest::newRow("this program reading") << false << false;
        QTest::newRow("a report tool reading, an earlier copy written back") << true << true;
    }
    void logLeftAtTheLastCloseIsKept()
    {
        QFETCH(bool, tool);
        QFETCH(bool, earlierCopy);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        auto other = std::make_unique<OtherProcess>(env.folder());
        QVERIFY2(other->open(), qPrintable(other->error()));
        QVERIFY2(saveSome(*other, 2, account, company), qPrintable(other->error()));
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), closed.wal(), closed.keptLog()}));
        QVERIFY2(saveSome(*other, 3, account, company), qPrintable(other->error()));

        ReaderHolding report;
        std::unique_ptr<OtherConnection> reading;
        if (tool) {
            QVERIFY(report.start(closed.main(), 5));
        } else {
            reading = std::make_unique<OtherConnection>(QStringLiteral("reading"), QStringLiteral("QSQLITE_OPEN_READONLY"),
                                                        closed.main());
            QVERIFY(reading->isOpen());
            QSqlQuery q(reading->db());
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")) && q.next());
            QCOMPARE(q.value(0).toLongLong(), qint64(5));
        }
        other.reset(); // ends in order while the file is read
        if (tool) {
            QVERIFY(report.finish());
        } else {
            QVERIFY(QSqlQuery(reading->db()).exec(QStringLiteral("COMMIT")));
            reading.reset();
        }
        QVERIFY(QFileInfo(closed.wal()).size() > 0); // left, holding the saves
        if (earlierCopy)
            QVERIFY(writeBack(QStringLiteral("cp"), closed.keptLog(), closed.wal()));

        const Result<void> opened = OpenMainDatabase();
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const QStringList notices = TakeSetAsideLogNotices();
        if (earlierCopy) {
            QCOMPARE(setAsideFrom(closed.wal()).size(), 1);
            QCOMPARE(notices.size(), 1);
            return;
        }
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(u'\n')));
        QVERIFY(setAsideFrom(closed.wal()).isEmpty());
        QCOMPARE(chequesHere(), qint64(5));
        CloseDatabases();
        OtherProcess next(env.folder());
        QVERIFY2(next.open(), qPrintable(next.error()));
        QCOMPARE(next.countCheques(), qint64(5));
    }

    // The last program ended in order beside a report tool reading, leaving
    // its log noted; a sync then writes that very log back (its salts and
    // frames as noted) once it no longer belongs with the main file: the next
    // program recovered it and folded it in (with or without saves of its
    // own), or left a later state of it, or the main file was put back or
    // replaced (by rename or in place, its size and times kept). The next
    // start sets it aside and names it, never reading it over the file.
    void leftLogWrittenBackOnceItIsStale_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("the next program saves and folds it in") << "saves, folds";
        QTest::newRow("the next program reads and folds it in") << "reads, folds";
        QTest::newRow("the next program saves and leaves it again") << "saves, leaves";
        QTest::newRow("the main file put back by rename") << "rsync -a";
        QTest::newRow("the main file put back in place") << "cp -p";
        QTest::newRow("another main file of its size and times") << "another";
    }
    void leftLogWrittenBackOnceItIsStale()
    {
        QFETCH(QString, then);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        const QString keptMain = closed.kept.filePath(QStringLiteral("Vellumo.mdb"));
        const QString another = closed.kept.filePath(QStringLiteral("another.mdb"));
        QVERIFY(run(QStringLiteral("cp"), {closed.main(), another}));
        {
            OtherProcess first(env.folder());
            QVERIFY2(first.open() && saveSome(first, 5, account, company), qPrintable(first.error()));
            ReaderHolding reader;
            QVERIFY(reader.start(closed.main(), 5));
            QVERIFY(first.close());
            QVERIFY(reader.finish());
        }
        QVERIFY(QFileInfo(closed.wal()).size() > 0); // left, and noted so
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), closed.wal(), closed.keptLog()}));
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), closed.main(), keptMain}));
        qint64 saved = -1; // not known where the main file was replaced
        if (then.contains(u',')) {
            OtherProcess next(env.folder());
            QVERIFY2(next.open(), qPrintable(next.error()));
            QCOMPARE(next.countCheques(), qint64(5));
            saved = then.startsWith(QLatin1String("saves")) ? 7 : 5;
            QVERIFY2(saveSome(next, int(saved - 5), account, company), qPrintable(next.error()));
            ReaderHolding reader;
            const bool leaves = then.endsWith(QLatin1String("leaves"));
            QVERIFY(!leaves || reader.start(closed.main(), saved));
            QVERIFY(next.close());
            QVERIFY(!leaves || reader.finish());
            QCOMPARE(QFileInfo::exists(closed.wal()), leaves);
            QVERIFY(writeBack(QStringLiteral("cp -p"), closed.keptLog(), closed.wal()));
            if (leaves)
                saved = -1; // the sync wrote over the saves only that log held
        } else if (then == QLatin1String("another")) {
            QCOMPARE(QFileInfo(another).size(), QFileInfo(closed.main()).size());
            QVERIFY(run(QStringLiteral("touch"), {QStringLiteral("-r"), closed.main(), another}));
            QVERIFY(writeBack(QStringLiteral("cp -p"), another, closed.main()));
        } else {
            QVERIFY(writeBack(then, keptMain, closed.main()));
        }

        const Result<void> opened = OpenMainDatabase();
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const QStringList aside = setAsideFrom(closed.wal());
        QCOMPARE(aside.size(), 1);
        const QStringList notices = TakeSetAsideLogNotices();
        QVERIFY2(notices.size() == 1 && notices.first().contains(aside.first()), qPrintable(notices.join(u'\n')));
        // Saves that log alone may hold are never said to be kept.
        QVERIFY2(notices.first().contains(QLatin1String("may be missing")), qPrintable(notices.first()));
        if (saved >= 0)
            QCOMPARE(chequesHere(), saved);
    }

    // While one program idles with the file open, another saves and folds
    // its log in over and over, starting the log again each time (1,500
    // times): the idle one then reads and saves as ever. A copy of the log
    // and its index taken after the first restarts and written back is
    // still named at its next read.
    void manyLogRestartsBetweenTwoReads()
    {
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        const QString shm = closed.main() + QStringLiteral("-shm");
        OtherProcess idle(env.folder());
        QVERIFY2(idle.open() && saveSome(idle, 2, account, company), qPrintable(idle.error()));
        QCOMPARE(idle.countCheques(), qint64(2));
        const auto restartLog = [&](int times) {
            QByteArray script = "CREATE TABLE IF NOT EXISTS bulk (x);\n";
            for (int i = 0; i < times; ++i)
                script += "INSERT INTO bulk VALUES (1); PRAGMA wal_checkpoint;\n";
            QProcess tool;
            tool.start(QStringLiteral("sqlite3"), {closed.main()});
            tool.write(script);
            tool.closeWriteChannel();
            return tool.waitForFinished(300000) && tool.exitCode() == 0;
        };
        // The log's first salt: one more at each start of it again.
        const auto firstSalt = [&] {
            QFile log(closed.wal());
            const QByteArray head = log.open(QIODevice::ReadOnly) ? log.read(20) : QByteArray();
            return head.size() == 20 ? qFromBigEndian<quint32>(head.constData() + 16) : 0u;
        };
        const quint32 before = firstSalt();
        QVERIFY(restartLog(10));
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), closed.wal(), shm, closed.kept.path()}));
        QVERIFY(restartLog(1500));
        QVERIFY2(firstSalt() - before >= 1500, qPrintable(QString::number(firstSalt() - before)));
        QCOMPARE(idle.countCheques(), qint64(2));
        QVERIFY2(saveSome(idle, 1, account, company), qPrintable(idle.error()));
        QCOMPARE(idle.countCheques(), qint64(3));

        QVERIFY(writeBack(QStringLiteral("cp"), closed.kept.filePath(QStringLiteral("Vellumo.mdb-shm")), shm));
        QVERIFY(writeBack(QStringLiteral("cp"), closed.keptLog(), closed.wal()));
        QCOMPARE(idle.countCheques(), qint64(-1));
        QVERIFY2(idle.error().contains(QStringLiteral("written back while programs had the database open")),
                 qPrintable(idle.error()));
    }

    // This program closes the database (as the backup window does first)
    // while a report tool reads it, and runs on: the log it could not fold
    // in is its own, by its next open (the backup's) and by another
    // program starting meanwhile, never set aside as written back; so too
    // where this program reaches its folder through a symbolic link (the
    // database names the file by the path the link leads to).
    void logThisProgramLeftWhileItRuns_data()
    {
        QTest::addColumn<bool>("anotherStarts");
        QTest::addColumn<bool>("throughLink");
        for (const bool link : {false, true}) {
            const char *through = link ? ", through a link" : "";
            QTest::addRow("this program opens it again%s", through) << false << link;
            QTest::addRow("another program starts%s", through) << true << link;
        }
    }
    void logThisProgramLeftWhileItRuns()
    {
        QFETCH(bool, anotherStarts);
        QFETCH(bool, throughLink);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        QTemporaryDir links;
        const QString linked = links.filePath(QStringLiteral("office"));
        if (throughLink) {
            QVERIFY(QFile::link(env.folder(), linked));
            SetProgramFolder(linked);
        }
        const auto back = qScopeGuard([&] { SetProgramFolder(env.folder()); });
        QVERIFY(OpenMainDatabase().ok());
        for (int i = 0; i < 5; ++i)
            QVERIFY(fixture::chequebook::addCheque(company, fixture::adminOf(company),
                                                   {account, QStringLiteral("BNK-1"), QStringLiteral("Payee"),
                                                    QDate(2026, 1, 5), QDate(2026, 1, 5), 10, 0,
                                                    QStringLiteral("Printed"), 100 + i, {}, {}})
                    > 0);
        ReaderHolding reader;
        QVERIFY(reader.start(closed.main(), 5));
        CloseDatabasesInTheirMode();
        QVERIFY(reader.finish());
        QVERIFY(QFileInfo(closed.wal()).size() > 0);
        if (anotherStarts) {
            OtherProcess other(env.folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            QCOMPARE(other.countCheques(), qint64(5));
        } else {
            QVERIFY(OpenMainDatabase().ok());
            QCOMPARE(chequesHere(), qint64(5));
            QCOMPARE(integrity(), QStringLiteral("ok"));
        }
        QVERIFY(setAsideFrom(closed.wal()).isEmpty());
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
    }

    // Another program closes the database beside a report tool reading and
    // runs on, keeping its note of the log it left. Programs then fold that
    // log in and start new ones, under salts drawn anew, each left beside a
    // reader: the stale note refuses no start and sets no log aside, while
    // that program runs on and once it ended in order; opened again and
    // closed with no reader, it keeps no lock file.
    void staleNoteOfAProgramRunningOnIsNoCause()
    {
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        const QDir owners(env.folder() + QStringLiteral("/.vellumo-printing"));
        const auto lockFiles = [&] { return owners.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden); };
        auto runsOn = std::make_unique<OtherProcess>(env.folder());
        QVERIFY2(runsOn->open() && saveSome(*runsOn, 5, account, company), qPrintable(runsOn->error()));
        ReaderHolding reader;
        QVERIFY(reader.start(closed.main(), 5));
        QVERIFY(runsOn->close());
        QVERIFY(reader.finish());
        QVERIFY(QFileInfo(closed.wal()).size() > 0);
        const QStringList kept = lockFiles();
        QCOMPARE(kept.size(), 1);
        qint64 saved = 5;
        // Left beside a reader by a program that then ends in order.
        const auto leaveALog = [&](int count) {
            OtherProcess writer(env.folder());
            if (!writer.open() || !saveSome(writer, count, account, company))
                return QStringLiteral("saving failed: ") + writer.error();
            ReaderHolding beside;
            if (!beside.start(closed.main(), saved + count) || !writer.close() || !beside.finish())
                return QStringLiteral("leaving the log beside a reader failed");
            saved += count;
            return QFileInfo(closed.wal()).size() > 0 ? QString() : QStringLiteral("no log left");
        };
        {
            OtherProcess folds(env.folder()); // takes the left log, saves, folds it in as the last
            QVERIFY2(folds.open() && saveSome(folds, 3, account, company), qPrintable(folds.error()));
            saved += 3;
        }
        QVERIFY(!QFileInfo::exists(closed.wal()));
        for (int round = 0; round < 4; ++round) {
            const QString left = leaveALog(1);
            QVERIFY2(left.isEmpty(), qPrintable(left));
            OtherProcess next(env.folder());
            QVERIFY2(next.open(), qPrintable(next.error()));
            QCOMPARE(next.countCheques(), saved);
        }
        QVERIFY2(setAsideFrom(closed.wal()).isEmpty(), qPrintable(setAsideFrom(closed.wal()).join(u' ')));
        QVERIFY2(runsOn->open(), qPrintable(runsOn->error()));
        QCOMPARE(runsOn->countCheques(), saved);
        QVERIFY(runsOn->close());
        QVERIFY(!lockFiles().contains(kept.first()));
        // Once more with the note kept, then that program ends in order.
        QVERIFY2(runsOn->open() && saveSome(*runsOn, 1, account, company), qPrintable(runsOn->error()));
        saved += 1;
        QVERIFY(reader.start(closed.main(), saved));
        QVERIFY(runsOn->close());
        QVERIFY(reader.finish());
        QVERIFY(lockFiles().contains(kept.first()));
        {
            OtherProcess folds(env.folder());
            QVERIFY2(folds.open() && saveSome(folds, 1, account, company), qPrintable(folds.error()));
            saved += 1;
        }
        const QString left = leaveALog(2);
        QVERIFY2(left.isEmpty(), qPrintable(left));
        runsOn.reset();
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(chequesHere(), saved);
        QCOMPARE(integrity(), QStringLiteral("ok"));
        QVERIFY2(setAsideFrom(closed.wal()).isEmpty(), qPrintable(setAsideFrom(closed.wal()).join(u' ')));
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
    }

    // Over a log the last program left beside a reader, another program
    // starts and saves at each step of this program's open, after the log
    // was judged the database's own and before this program reads: its
    // saves are read, never set aside, and the open neither fails nor
    // turns for ever.
    void programSavingDuringTheOpenOverALeftLog_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("staysOpen");
        for (const char *step : {"logs judged", "connection opened"}) {
            QTest::addRow("%s, stays open", step) << step << true;
            QTest::addRow("%s, ends", step) << step << false;
        }
    }
    void programSavingDuringTheOpenOverALeftLog()
    {
        QFETCH(QString, step);
        QFETCH(bool, staysOpen);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        {
            OtherProcess last(env.folder());
            QVERIFY2(last.open() && saveSome(last, 5, account, company), qPrintable(last.error()));
            ReaderHolding report;
            QVERIFY(report.start(closed.main(), 5));
            QVERIFY(last.close());
            QVERIFY(report.finish());
        }
        QVERIFY(QFileInfo(closed.wal()).size() > 0);
        auto starting = std::make_unique<OtherProcess>(env.folder());
        bool saved = false;
        int judged = 0;
        SetOpenStepHook([&](const char *reached) {
            judged += QLatin1String(reached) == QLatin1String("logs judged");
            if (!saved && step == QLatin1String(reached)) {
                saved = starting->open() && saveSome(*starting, 2, account, company);
                if (!staysOpen)
                    starting.reset();
            }
        });
        const Result<void> opened = OpenMainDatabase();
        SetOpenStepHook({});
        QVERIFY2(saved, qPrintable(starting ? starting->error() : QString()));
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(judged, 2); // its read found another state than judged, and judged again
        QCOMPARE(chequesHere(), qint64(7));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        QVERIFY2(setAsideFrom(closed.wal()).isEmpty(), qPrintable(setAsideFrom(closed.wal()).join(u' ')));
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
    }

    // This program closes its databases, the last to have them open (the
    // log is folded in and deleted), while a print of it waits on the
    // spooler and so keeps its lock file. Other programs then start a new
    // log, under salts drawn anew, many times: what this program saw of the
    // log before is no cause to refuse a start beside them.
    void closedWithAPrintWaitingIsNoCause()
    {
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        qint64 reservation = 0;
        {
            OtherProcess worker(env.folder());
            QVERIFY2(worker.open(), qPrintable(worker.error()));
            const std::optional<SavedCheque> saved = worker.saveCheque(account, company);
            QVERIFY2(saved && saveSome(worker, 3, account, company), qPrintable(worker.error()));
            QVERIFY(OpenMainDatabase().ok());
            QCOMPARE(chequesHere(), qint64(4)); // a state of that log, noted
            const Result<RowReservation> held = ReserveRegisterRow(saved->key, company, 1);
            QVERIFY2(held.ok(), qPrintable(held.ok() ? QString() : held.error()));
            QVERIFY(held.value().reserved);
            reservation = held.value().reserved->reservation;
            SetLiveHoldWaiting(reservation, WaitingPrint{});
        }
        CloseDatabasesInTheirMode(); // as the backup does
        QVERIFY(!QFileInfo::exists(closed.wal()));
        QStringList refused;
        for (int round = 0; round < 8; ++round) {
            OtherProcess first(env.folder()), beside(env.folder());
            QVERIFY2(first.open() && saveSome(first, 1, account, company), qPrintable(first.error()));
            if (!beside.open())
                refused << beside.error();
        }
        ForgetLiveHold(reservation);
        RemoveLiveHold(reservation); // its print answered: the lock file goes with the next close
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    }

    // Every program ended in order; a sync writes back an earlier log at a
    // step of the next start's open (after it looked for logs, after it
    // judged them, once its connection is made and before it reads): it is
    // never read as the database's own, every save is kept and it is named.
    // So too over a log the last program left beside a report tool reading,
    // judged the database's own: the copy put in its place is never read
    // (the saves only that log held went with it).
    void logWrittenBackDuringTheOpenIsSetAside_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("overALeftLog");
        for (const char *step : {"logs listed", "logs judged", "connection opened"})
            for (const char *copy : {"cp", "cp -p", "rsync -a"})
                QTest::addRow("%s, %s", copy, step) << step << copy << false;
        for (const char *step : {"logs judged", "connection opened"})
            for (const char *copy : {"cp", "rsync -a"})
                QTest::addRow("%s, %s, over a log left", copy, step) << step << copy << true;
    }
    void logWrittenBackDuringTheOpenIsSetAside()
    {
        QFETCH(QString, step);
        QFETCH(QString, copy);
        QFETCH(bool, overALeftLog);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const QString wal = closed.wal(), keptLog = closed.keptLog();
        qint64 saved = 35;
        if (overALeftLog) {
            const auto [company, account] = closed.keys;
            QVERIFY(account > 0);
            OtherProcess last(env.folder());
            QVERIFY2(last.open() && saveSome(last, 2, account, company), qPrintable(last.error()));
            QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), wal, keptLog}));
            QVERIFY2(saveSome(last, 3, account, company), qPrintable(last.error()));
            ReaderHolding report;
            QVERIFY(report.start(closed.main(), 5));
            QVERIFY(last.close());
            QVERIFY(report.finish());
            QVERIFY(QFileInfo(wal).size() > 0);
            saved = 0;
        } else {
            const QString copied = closed.logCopiedBetweenSaves();
            QVERIFY2(copied.isEmpty(), qPrintable(copied));
            QVERIFY(!QFileInfo::exists(wal));
        }
        bool written = false;
        SetOpenStepHook([&](const char *reached) {
            if (!written && step == QLatin1String(reached))
                written = writeBack(copy, keptLog, wal);
        });
        const Result<void> opened = OpenMainDatabase();
        SetOpenStepHook({});
        QVERIFY(written);
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(chequesHere(), saved);
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const QStringList aside = setAsideFrom(wal);
        QCOMPARE(aside.size(), 1);
        const QStringList notices = TakeSetAsideLogNotices();
        QVERIFY2(notices.size() == 1 && notices.first().contains(aside.first()), qPrintable(notices.join(u'\n')));
    }

    // Two more programs start while this one opens the file over a log
    // written back after every program ended, at each step of its open
    // (while it holds the file alone to judge the log among them):
    // whichever sets the log aside does so once, never renaming a log a
    // starting program has made its own, and all three open the file with
    // every save in it.
    void programsStartingTogetherSetTheLogAsideOnce_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("copy");
        for (const char *step : {"logs listed", "logs locked", "logs judged", "connection opened"})
            for (const char *copy : {"cp -p", "rsync -a"})
                QTest::addRow("%s, %s", copy, step) << step << copy;
    }
    void programsStartingTogetherSetTheLogAsideOnce()
    {
        QFETCH(QString, step);
        QFETCH(QString, copy);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const QString wal = closed.wal(), keptLog = closed.keptLog();
        const QString copied = closed.logCopiedBetweenSaves();
        QVERIFY2(copied.isEmpty(), qPrintable(copied));
        OtherProcess first(env.folder()), second(env.folder());
        QVERIFY(first.isRunning() && second.isRunning());
        QVERIFY(writeBack(copy, keptLog, wal));
        // Started at the step; waited for there, except while this program
        // holds the file alone: they wait for it then.
        const bool waitThere = step != QLatin1String("logs locked");
        bool started = false, openedThere = true;
        SetOpenStepHook([&](const char *reached) {
            if (started || step != QLatin1String(reached))
                return;
            started = first.startOpen() && second.startOpen();
            if (waitThere)
                openedThere = first.opened() && second.opened();
        });
        const Result<void> opened = OpenMainDatabase();
        SetOpenStepHook({});
        QVERIFY(started && openedThere);
        if (!waitThere)
            QVERIFY2(first.opened() && second.opened(), qPrintable(first.error() + second.error()));
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        // Each saves at once beside the others, its log in use.
        const auto [company, account] = closed.keys;
        QVERIFY2(saveSome(first, 1, account, company) && saveSome(second, 1, account, company),
                 qPrintable(first.error() + second.error()));
        QCOMPARE(chequesHere(), qint64(37));
        QCOMPARE(first.countCheques(), qint64(37));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const QStringList aside = setAsideFrom(wal);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(FileContents(env.path(aside.first())), FileContents(keptLog));
    }

    // Where the program keeps the rollback journal (exFAT through FUSE), a
    // journal of an earlier moment written back while another program has
    // the file open between its saves, or after every program ended: the
    // next start, or that program's next save, sets it aside and names it,
    // every save kept, and the other program saves on.
    void journalWrittenBackOnTheRollbackRoad_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("savesFirst");
        QTest::newRow("another program at work") << true << false;
        QTest::newRow("every program ended") << false << false;
        QTest::newRow("another program saves first") << true << true;
    }
    void journalWrittenBackOnTheRollbackRoad()
    {
        QFETCH(bool, running);
        QFETCH(bool, savesFirst);
        ExfatFolder exfat;
        const QString under = exfat.mount();
        if (under.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no exFAT folder could be mounted through FUSE here: ") + exfat.why()));
        const TemporaryFoldersUnder folders(under);
        ClosedOffice closed;
        TestEnvironment &env = closed.env;
        const auto [company, account] = closed.keys;
        QVERIFY(account > 0);
        const QString main = closed.main();
        QVERIFY2(main.startsWith(under), qPrintable(main));
        QVERIFY(JournalModeForPath(main) == JournalMode::Rollback);
        const QString journal = main + QStringLiteral("-journal");
        auto other = std::make_unique<OtherProcess>(env.folder());
        QVERIFY2(other->open(), qPrintable(other->error()));
        QVERIFY2(saveSome(*other, 5, account, company), qPrintable(other->error()));
        const QString keptJournal = earlierJournal(main, closed.kept.path());
        QVERIFY(!keptJournal.isEmpty());
        QVERIFY2(saveSome(*other, 30, account, company), qPrintable(other->error()));
        if (!running)
            other.reset(); // ends in order
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(writeBack(QStringLiteral("cp -p"), keptJournal, journal));
        // The other program's next save finds it first (the set-aside is
        // that program's to tell then).
        if (savesFirst)
            QVERIFY2(saveSome(*other, 1, account, company), qPrintable(other->error()));

        const Result<void> opened = OpenMainDatabase();
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QCOMPARE(chequesHere(), qint64(savesFirst ? 36 : 35));
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const QStringList aside = setAsideFrom(journal);
        QCOMPARE(aside.size(), 1);
        const QStringList notices = TakeSetAsideLogNotices();
        QVERIFY2(savesFirst ? notices.isEmpty() : notices.size() == 1 && notices.first().contains(aside.first()),
                 qPrintable(notices.join(u'\n')));
        if (running) {
            QVERIFY2(saveSome(*other, 1, account, company), qPrintable(other->error()));
            QCOMPARE(other->countCheques(), qint64(savesFirst ? 37 : 36));
        }
    }

    // A log is left where it is while any connection has the database open
    // (another program of ours, or another tool only reading it), and no
    // word is said: it may be that connection's own.
    void logOfALiveConnectionIsLeft_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::newRow("another program saving") << false;
        QTest::newRow("another tool keeping it open") << true;
    }
    void logOfALiveConnectionIsLeft()
    {
        QFETCH(bool, tool);
        TestEnvironment env;
        const auto [company, account] = office(env);
        QVERIFY(account > 0);
        CloseDatabases();
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(saveSome(other, 5, account, company), qPrintable(other.error()));
        OtherProcess reader(env.folder());
        if (tool) {
            QVERIFY2(reader.peek() >= 0, qPrintable(reader.error()));
            QVERIFY(other.close());
        }
        QVERIFY(QFileInfo::exists(main + QStringLiteral("-wal")));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
        QVERIFY(setAsideFrom(main + QStringLiteral("-wal")).isEmpty());
        QCOMPARE(chequesHere(), qint64(5));
        if (!tool) {
            QVERIFY2(saveSome(other, 5, account, company), qPrintable(other.error()));
            QCOMPARE(chequesHere(), qint64(10));
        }
    }

    // A program killed while it had the database open leaves its log, its
    // lock file unmarked: the log is SQLite's to recover (nothing it saved
    // is lost, nothing is said) and the file is checked whole before it is
    // used; one found damaged is named so and not opened.
    void logOfAKilledProgramIsRecovered_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole") << false;
        QTest::newRow("damaged") << true;
    }
    void logOfAKilledProgramIsRecovered()
    {
        QFETCH(bool, damaged);
        TestEnvironment env;
        const auto [company, account] = office(env);
        QVERIFY(account > 0);
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        // Rows enough for the register to span many pages, folded into the file.
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                      "INSERT INTO tblPartyName (compAutokey, partyname) "
                                      "SELECT ?, printf('Payee %05d with a long name to fill pages', i) FROM n"),
                       {company})
                    .ok);
        CloseDatabases();
        qint64 lastPage = 0;
        {
            OtherConnection look(QStringLiteral("look"), QStringLiteral("QSQLITE_OPEN_READONLY"), main);
            QSqlQuery q(look.db());
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
            lastPage = q.value(0).toLongLong();
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE rootpage = ?"));
            q.addBindValue(lastPage);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toInt(), 0); // the last page is no table's first
        }

        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(saveSome(other, 10, account, company), qPrintable(other.error()));
        other.crash();
        QVERIFY(QFileInfo(main + QStringLiteral("-wal")).size() > 0);
        if (damaged) {
            // A page the log does not hold, spoilt in the file.
            QFile file(main);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 pageSize = file.size() / lastPage;
            QVERIFY(file.seek((lastPage - 1) * pageSize));
            QVERIFY(file.write(QByteArray(int(pageSize), '\xff')) == pageSize);
        }

        const Result<void> opened = OpenMainDatabase();
        QVERIFY(TakeSetAsideLogNotices().isEmpty());
        QVERIFY(setAsideFrom(main + QStringLiteral("-wal")).isEmpty());
        if (!damaged) {
            QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
            QCOMPARE(chequesHere(), qint64(10));
            return;
        }
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().contains(QStringLiteral("'%1' is damaged").arg(QDir::toNativeSeparators(main)))
                     && opened.error().contains(QDir::toNativeSeparators(main + QStringLiteral("-wal"))),
                 qPrintable(opened.error()));
        QVERIFY(!MainConnection().isOpen());
    }

    // After a restore, a sync writes back the image file as it was before
    // it (from an earlier restore): the two files carry two restores'
    // identities, and the image file is not opened with the main file,
    // both named. Put back, the pair opens again.
    void pairOfTwoIdentitiesRefused()
    {
        TestEnvironment env;
        QVERIFY(env.createWithCompany() > 0);
        QTemporaryDir first, second, sync;
        QVERIFY(BackupDatabases(first.path()).value());
        QVERIFY(BackupDatabases(second.path()).value());
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QString image = env.path(QStringLiteral("imData.mdb"));
        auto restore = [&](const QTemporaryDir &from) {
            CloseDatabases();
            const Result<bool> restored = RestoreDatabaseFiles(
                {RestoreFile{from.filePath(QStringLiteral("Vellumo.mdb")), main, SchemaDatabase::Main},
                 RestoreFile{from.filePath(QStringLiteral("imData.mdb")), image, SchemaDatabase::Image}});
            return restored.ok() && restored.value();
        };
        QVERIFY(restore(first));
        // The sync's copy of the folder, then the next restore.
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), image, sync.path()}));
        QVERIFY(restore(second));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(OpenImageDatabaseFile().ok());
        CloseDatabases();
        const QString restoredImage = sync.filePath(QStringLiteral("restored.mdb"));
        QVERIFY(QFile::copy(image, restoredImage));

        // The sync writes its copy back.
        QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), sync.filePath(QStringLiteral("imData.mdb")), image}));
        QVERIFY(OpenMainDatabase().ok());
        const Result<void> opened = OpenImageDatabaseFile();
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().contains(QStringLiteral("'%1' and '%2' are not one pair")
                                             .arg(QDir::toNativeSeparators(main), QDir::toNativeSeparators(image))),
                 qPrintable(opened.error()));
        QVERIFY(!ImageConnection().isOpen());
        // Opened the other way round, the main file is refused.
        CloseDatabases();
        {
            const Result<void> imageFirst = OpenImageDatabaseFile();
            QVERIFY(imageFirst.ok());
            const Result<void> mainThen = OpenMainDatabase();
            QVERIFY(!mainThen.ok());
            QVERIFY2(mainThen.error().contains(QStringLiteral("not one pair")), qPrintable(mainThen.error()));
        }
        CloseDatabases();
        QVERIFY(QFile::remove(image) && QFile::copy(restoredImage, image));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(OpenImageDatabaseFile().ok());
    }
};

QTEST_GUILESS_MAIN(tst_FolderWriteBack)
#include "tst_folderwriteback.moc"
