// The print owners' lock files: kept by a live owner whatever happens to
// them, judged by the others without waiting or touching a database file,
// shared as the database folder is, and cleared once per login off the
// window's thread.
#include "base/timers.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/printowners.h"
#include "otherprocess.h"
#include "ownerlock.h"
#include "teststorage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Stranger = QStringLiteral("fedcba9876543210fedcba9876543210");

QString databaseFolder()
{
    return QFileInfo(GetDatabasePath()).absolutePath();
}

QString ownersFolder()
{
    return databaseFolder() + QStringLiteral("/.vellumo-printing");
}

QString lockFile(const QString &token)
{
    return ownersFolder() + QLatin1Char('/') + token + QStringLiteral(".lock");
}

ChequeRecord cheque(qint64 number, const QString &status)
{
    ChequeRecord c;
    c.accountKey = 1;
    c.companyKey = 1;
    c.userKey = 1;
    c.party = QStringLiteral("Payee %1").arg(number);
    c.entered = c.chequeDate = QDate(2026, 3, 10);
    c.amount = Amount{10000, 2};
    c.chequeNumber = QString::number(number);
    c.status = status;
    return c;
}

std::optional<ReservedCheque> reserve(qint64 number)
{
    const Result<Reservation> r = ReserveChequeNumber(cheque(number, QStringLiteral("Printed")));
    return r.ok() ? r.value().reserved : std::nullopt;
}

// Whether a program holds the lock of the file the path leads to now (an
// open file's lock meets another open file's, in this process too).
bool lockedNow(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// Puts an unlocked file in place of the lock file, as a folder sync moves
// its copy over it.
bool replaceUnlocked(const QString &path)
{
    const QString copy = path + QStringLiteral(".synced");
    QFile file(copy);
    return file.open(QIODevice::WriteOnly)
           && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0;
}

// Whether the entry exists, links and pipes included (never opened).
bool entryThere(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Register row `key` held for a print by the other program: the token of
// its lock file, empty when it could not hold it.
QString heldElsewhere(OtherProcess &owner, qint64 key)
{
    if (key <= 0 || !owner.open() || !owner.holdRow(key, 1))
        return QString();
    return RunSql(QStringLiteral("SELECT owner FROM tblPrintReserve WHERE CAutokey = ?"), {key}).scalar().toString();
}

// Runs `check` on a thread of its own: a call that waits on a named pipe
// fails the test instead of hanging it.
PrintOwnerState checkBounded(const QString &token, bool *answered)
{
    struct Shared
    {
        std::atomic<bool> done{false};
        PrintOwnerState state;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, token] {
        shared->state = CheckPrintOwner(token);
        shared->done = true;
    }).detach();
    QElapsedTimer waited;
    waited.start();
    while (!shared->done && waited.elapsed() < 5000)
        QThread::msleep(5);
    *answered = shared->done;
    return *answered ? shared->state : PrintOwnerState{};
}

// An exFAT file system mounted through FUSE, as an office's disk or share
// may be (its change time follows the modification time a copy is given),
// made on a file of its own behind a loop device and unmounted with this
// object. Not mounted where the tools or the rights are missing: why() says.
class ExfatFolder
{
public:
    ExfatFolder()
    {
        const QString image = m_dir.filePath(QStringLiteral("exfat.img"));
        const QString point = m_dir.filePath(QStringLiteral("mnt"));
        if (!QDir().mkpath(point) || !run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("64M"), image})
            || !run(QStringLiteral("mkfs.exfat"), {image}))
            return;
        QString device;
        if (!run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device))
            return;
        m_device = device.trimmed();
        if (run(QStringLiteral("mount.exfat-fuse"), {m_device, point}))
            m_point = point;
    }
    ~ExfatFolder()
    {
        if (!m_point.isEmpty())
            run(QStringLiteral("umount"), {m_point});
        if (!m_device.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
    }
    ExfatFolder(const ExfatFolder &) = delete;
    ExfatFolder &operator=(const ExfatFolder &) = delete;

    // The mounted folder; empty when it could not be mounted.
    QString path() const { return m_point; }
    QString why() const { return m_why; }

private:
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            m_why = program + QStringLiteral(": ")
                    + (process.error() == QProcess::FailedToStart ? QStringLiteral("not installed")
                                                                    : QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
            return false;
        }
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return true;
    }

    QTemporaryDir m_dir;
    QString m_device;
    QString m_point;
    QString m_why;
};

} // namespace

class tst_PrintOwners : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        SetTimerInterval(ProgramTimer::PrintOwnerWatch, -1);
        SetTimerInterval(ProgramTimer::PrintOwnerGone, -1);
        SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, -1);
        QVERIFY(WaitForPrintOwnerClearing(10000));
    }

    // The owner's file (or its whole folder) taken away, or swapped for an
    // unlocked copy, while it holds a print: the other program keeps the
    // print as at work, and the owner makes or locks the file again under
    // the same name, by its watch and before its next hold.
    void ownerKeepsItsFile_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("lock file removed") << false << false;
        QTest::newRow("owners' folder removed") << true << false;
        QTest::newRow("lock file replaced by an unlocked one") << false << true;
        QTest::newRow("owners' folder made again with an unlocked copy") << true << true;
    }
    void ownerKeepsItsFile()
    {
        QFETCH(bool, wholeFolder);
        QFETCH(bool, swapped);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, -1);
        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        const std::optional<ReservedCheque> held = reserve(2500);
        QVERIFY(held);
        const QString token = OwnPrintOwnerToken();
        QVERIFY(QFile::exists(lockFile(token)));
        const QStringList atWork{QStringLiteral("2500:running")};
        QCOMPARE(other.chequesInDoubt(1).value_or(QStringList{}), atWork);

        auto takeAway = [&] {
            if (!swapped)
                return wholeFolder ? QDir(ownersFolder()).removeRecursively() : QFile::remove(lockFile(token));
            if (wholeFolder && !(QDir(ownersFolder()).removeRecursively() && QDir().mkpath(ownersFolder())))
                return false;
            return replaceUnlocked(lockFile(token)) && !lockedNow(lockFile(token));
        };
        // No event runs here until the other program has answered: the file
        // is still missing or unlocked when it looks.
        QVERIFY(takeAway());
        QCOMPARE(other.chequesInDoubt(1).value_or(QStringList{}), atWork);
        SetTimerInterval(ProgramTimer::PrintOwnerWatch, 20);
        QTRY_VERIFY(lockedNow(lockFile(token)));
        QCOMPARE(OwnPrintOwnerToken(), token);
        // It saw the file missing, and now finds it locked again.
        QCOMPARE(other.chequesInDoubt(1).value_or(QStringList{}), atWork);

        // Before a hold the file is looked at too: the second hold names the
        // same owner, whose file is there again.
        SetTimerInterval(ProgramTimer::PrintOwnerWatch, 60000);
        QTest::qWait(50); // the fast tick that was due has run
        QVERIFY(takeAway());
        QVERIFY(reserve(2501));
        QVERIFY(lockedNow(lockFile(token)));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(DISTINCT owner) FROM tblPrintReserve")).scalar().toInt(), 1);
        QCOMPARE(other.chequesInDoubt(1).value_or(QStringList{}),
                 (QStringList{QStringLiteral("2500:running"), QStringLiteral("2501:running")}));
    }

    // Another owner's file missing, or there but unlocked (a copy swapped
    // under it), counts as at work until it has been seen so for a while;
    // one locked again meanwhile starts that wait again.
    void notLockedCountsAsAtWorkForAWhile_data()
    {
        QTest::addColumn<bool>("swapped");
        QTest::newRow("missing") << false;
        QTest::newRow("unlocked") << true;
    }
    void notLockedCountsAsAtWorkForAWhile()
    {
        QFETCH(bool, swapped);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        SetTimerInterval(ProgramTimer::PrintOwnerGone, 1000);
        SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, 1000);
        const LiveOwner owner(databaseFolder());
        QVERIFY(owner.held);
        auto takeAway = [&] {
            return swapped ? replaceUnlocked(lockFile(owner.token)) : QFile::remove(lockFile(owner.token));
        };
        QVERIFY(CheckPrintOwner(owner.token).running);
        QVERIFY(takeAway());
        QElapsedTimer sinceTakenAway;
        sinceTakenAway.start();
        QVERIFY(CheckPrintOwner(owner.token).running);
        QTest::qWait(500);
        // Never stopped before the wait is over, however late this look
        // comes on a busy machine.
        QVERIFY(CheckPrintOwner(owner.token).running || sinceTakenAway.hasExpired(1000));
        {
            QVERIFY(QFile::remove(lockFile(owner.token)) || !swapped);
            const LiveOwner back(databaseFolder(), owner.token); // made and locked again
            QVERIFY(back.held);
            QVERIFY(CheckPrintOwner(owner.token).running);
            QTest::qWait(700);
            QVERIFY(takeAway());
            QVERIFY(CheckPrintOwner(owner.token).running); // seen so afresh
            QTest::qWait(1100);
            const PrintOwnerState state = CheckPrintOwner(owner.token);
            QVERIFY(!state.running);
            QVERIFY(state.problem.isEmpty());
        }
    }

    // A live owner's lock file written back unlocked by a folder sync (a
    // program of its own), again and again: each copy is a file of its own,
    // which the owner locks at its next look. However long ago this program
    // first saw an unlocked copy, one written back later is never taken for
    // stopped, nor is a file seen locked since. Once the owner is killed,
    // its row is refused as held by a program that does not answer, and is
    // in doubt when its file has stayed unlocked for the wait.
    void syncWritesTheFileBack()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int grace = 400;
        SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, grace);
        const qint64 key = AppendCheque(cheque(3300, QStringLiteral("Prepared"))).valueOr(0);
        OtherProcess owner(env.folder());
        const QString token = heldElsewhere(owner, key);
        QVERIFY2(!token.isEmpty(), qPrintable(owner.error()));
        const QString path = lockFile(token);
        const QString kept = env.folder() + QStringLiteral("/sync-copy");
        QVERIFY(QFile::copy(path, kept));
        // The sync puts its copy in place as such tools do: written beside
        // it, then moved over it.
        auto writeBack = [&] {
            return QProcess::execute(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1.part\" && mv \"$1.part\" \"$1\""),
                                      kept, path})
                   == 0;
        };
        auto graceOver = [grace](const QElapsedTimer &since) { return since.hasExpired(grace + 100); };
        QElapsedTimer sinceFirstLook;
        for (int copy = 0; copy < 3; ++copy) {
            QVERIFY(writeBack());
            QVERIFY(!lockedNow(path));
            const PrintOwnerState seen = CheckPrintOwner(token);
            QVERIFY2(seen.running && seen.silent, qPrintable(QStringLiteral("copy %1").arg(copy)));
            QVERIFY(seen.judgedWithinMs > 0 && seen.judgedWithinMs <= grace);
            if (copy == 0)
                sinceFirstLook.start();
            QVERIFY2(owner.keepOwnerFile(), qPrintable(owner.error()));
            QVERIFY(lockedNow(path));
            // Not looked at while locked; the next copy comes once the wait is over.
            QElapsedTimer sinceLocked;
            sinceLocked.start();
            QTRY_VERIFY(graceOver(sinceLocked));
        }
        QVERIFY(graceOver(sinceFirstLook));
        const PrintOwnerState locked = CheckPrintOwner(token);
        QVERIFY(locked.running && !locked.silent);

        // Killed: the file it locked (the last copy, first seen unlocked
        // long ago) stays unlocked, and the wait starts from now.
        QElapsedTimer sinceLocked;
        sinceLocked.start();
        QTRY_VERIFY(graceOver(sinceLocked));
        owner.crash();
        QVERIFY(!lockedNow(path));
        const Result<RowReservation> refused = ReserveRegisterRow(key, 1, 1);
        QVERIFY(refused.ok());
        QCOMPARE(refused.value().refusal, RowRefusal::BeingPrinted);
        QVERIFY(refused.value().askedWithinSeconds);
        const Result<RowHold> hold = RegisterRowHold(key);
        QVERIFY(hold.ok());
        const QString said = RowHoldMessage(hold.value(), 3300);
        QVERIFY2(said.contains(QStringLiteral("does not answer")) && !said.contains(QStringLiteral("right now")),
                 qPrintable(said));
        QTRY_VERIFY(!CheckPrintOwner(token).running);
        const Result<RowReservation> inDoubt = ReserveRegisterRow(key, 1, 1);
        QVERIFY2(inDoubt.ok(), qPrintable(inDoubt.error()));
        QCOMPARE(inDoubt.value().refusal, RowRefusal::InDoubt);
    }

    // An owner's file is judged stopped only once this program has itself
    // seen it unlocked for the whole wait, whatever times the file carries:
    // a file made long ago, and a copy a sync wrote back with its old times
    // (cp -p), are both given the wait from this program's first look.
    void unlockedFileJudgedOnlyByOwnWait_data()
    {
        QTest::addColumn<bool>("writtenBack");
        QTest::newRow("killed owner's own file") << false;
        QTest::newRow("copy written back with its times") << true;
    }
    void unlockedFileJudgedOnlyByOwnWait()
    {
        QFETCH(bool, writtenBack);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int grace = 300;
        SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, grace);
        auto owner = std::make_unique<OtherProcess>(env.folder());
        const QString token = heldElsewhere(*owner, AppendCheque(cheque(3400, QStringLiteral("Prepared"))).valueOr(0));
        QVERIFY2(!token.isEmpty(), qPrintable(owner->error()));
        const QString path = lockFile(token);
        const QString kept = env.folder() + QStringLiteral("/sync-copy");
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), path, kept}), 0);
        // Its file (and the copy) made longer ago than the wait and a coarse
        // file clock's two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(kept).metadataChangeTime().msecsTo(QDateTime::currentDateTime()) > grace + 2500,
                                 20000);
        owner->crash();
        owner.reset();
        if (writtenBack)
            QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("cp -p \"$0\" \"$1.part\" && mv \"$1.part\" \"$1\""),
                                        kept, path}),
                     0);
        QVERIFY(!lockedNow(path));
        QElapsedTimer sinceFirstLook;
        sinceFirstLook.start();
        const PrintOwnerState first = CheckPrintOwner(token);
        QVERIFY(first.running && first.silent);
        QTRY_VERIFY(!CheckPrintOwner(token).running);
        QVERIFY(sinceFirstLook.elapsed() >= grace);
        // Nothing of the looks is left in the folder (this program's own file is there).
        QStringList left = QDir(ownersFolder()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(left.removeOne(QFileInfo(lockFile(OwnPrintOwnerToken())).fileName()));
        QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
    }

    // On exFAT through FUSE a sync writing a live print's lock file back
    // with its times (cp -p) gives the copy an old change time too: the
    // other program still gives it the whole wait from its own first look,
    // and the owner locks the copy meanwhile.
    void liveFileWrittenBackOnExfat()
    {
        ExfatFolder exfat;
        if (exfat.path().isEmpty())
            QSKIP(qPrintable(QStringLiteral("exFAT through FUSE cannot be mounted here (") + exfat.why()
                             + QStringLiteral("); the same case on this file system is covered above")));
        TestEnvironment env;
        const QString data = exfat.path();
        QVERIFY(CreateDatabaseFile(data + QStringLiteral("/Vellumo.mdb"), false).ok());
        QVERIFY(CreateDatabaseFile(data + QStringLiteral("/imData.mdb"), true).ok());
        {
            QFile dat(env.path(QStringLiteral("database.dat")));
            QVERIFY(dat.open(QIODevice::WriteOnly));
            dat.write(QFile::encodeName(data + QStringLiteral("/Vellumo.mdb")));
        }
        QVERIFY(OpenMainDatabase().ok());
        const int grace = 300;
        SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, grace);
        OtherProcess owner(env.folder());
        const QString token = heldElsewhere(owner, AppendCheque(cheque(3500, QStringLiteral("Prepared"))).valueOr(0));
        QVERIFY2(!token.isEmpty(), qPrintable(owner.error()));
        const QString path = lockFile(token);
        const QString kept = env.path(QStringLiteral("sync-copy"));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), path, kept}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(kept).lastModified().msecsTo(QDateTime::currentDateTime()) > grace + 2500, 20000);
        QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("cp -p \"$0\" \"$1.part\" && mv \"$1.part\" \"$1\""),
                                    kept, path}),
                 0);
        QVERIFY(!lockedNow(path));
        // The folder's fault this guards against: the copy looks long unchanged.
        QVERIFY(QFileInfo(path).metadataChangeTime().msecsTo(QDateTime::currentDateTime()) > grace + 2500);
        const PrintOwnerState seen = CheckPrintOwner(token);
        QVERIFY(seen.running && seen.silent);
        QVERIFY2(owner.keepOwnerFile(), qPrintable(owner.error()));
        QVERIFY(lockedNow(path));
        const PrintOwnerState locked = CheckPrintOwner(token);
        QVERIFY(locked.running && !locked.silent);
        CloseDatabases();
    }

    // A program that ends in order leaves its lock file unlocked and marked
    // as ended: the prints it left are asked about at once, however long an
    // unlocked file is waited for. One that was killed leaves it unmarked,
    // and is judged stopped once the wait is over.
    void endedOwnerAskedAtOnce_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("returns from its main") << "quit";
        QTest::newRow("ends through exit()") << "exit";
        QTest::newRow("killed") << "kill";
    }
    void endedOwnerAskedAtOnce()
    {
        QFETCH(QString, end);
        const bool killed = end == QLatin1String("kill");
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, 60000);
        const qint64 key = AppendCheque(cheque(3100, QStringLiteral("Prepared"))).valueOr(0);
        QVERIFY(key > 0);
        auto other = std::make_unique<OtherProcess>(env.folder());
        QVERIFY2(other->open(), qPrintable(other->error()));
        QVERIFY2(other->holdRow(key, 1), qPrintable(other->error()));
        auto ownerRunning = [] {
            const Result<QList<InDoubtCheque>> doubt = ChequesInDoubt(1);
            return doubt.ok() && doubt.value().size() == 1 && doubt.value().first().ownerRunning;
        };
        QVERIFY(ownerRunning());
        const QString token = RunSql(QStringLiteral("SELECT owner FROM tblPrintReserve")).scalar().toString();
        QVERIFY(lockedNow(lockFile(token)));

        if (killed)
            other->crash();
        else if (end == QLatin1String("exit"))
            other->exitProgram();
        other.reset(); // a program still running is told to quit, and returns from its main
        QVERIFY(!lockedNow(lockFile(token)));
        QCOMPARE(ownerRunning(), killed);
        if (killed) {
            SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, 200);
            QTRY_VERIFY(!ownerRunning());
        }
        QVERIFY(CheckPrintOwner(token).problem.isEmpty());
    }

    // This program's own end, after its database closed (as Exit closes it):
    // its file, gone with the database, is made again marked as ended, never
    // locked, and no print is reserved for that database afterwards.
    void ownEndMarksItsFile()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(reserve(3200));
        const QString token = OwnPrintOwnerToken();
        CloseDatabases();
        QVERIFY(!QFile::exists(lockFile(token)));
        EndPrintOwnerLock();
        QVERIFY(QFile::exists(lockFile(token)));
        QVERIFY(!lockedNow(lockFile(token)));
        OtherProcess other(env.folder());
        const std::optional<QString> judged = other.printOwner(token);
        QVERIFY2(judged && judged->startsWith(QLatin1String("stopped")), qPrintable(judged.value_or(other.error())));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(!HoldPrintOwnerLock().ok());
        QVERIFY(!lockedNow(lockFile(token)));
    }

    // A named pipe, a device, a link or a second name of the database in a
    // lock file's place: nothing waits, no descriptor of the database is
    // opened and closed (its SQLite locks stay), the entry is named and its
    // prints count as at work; the clearing leaves it. The owner whose own
    // name is taken so refuses to hold new prints, naming it.
    void entriesThatAreNoLockFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("named pipe") << "fifo" << "a named pipe";
        QTest::newRow("link to the database") << "symlink" << "a link";
        QTest::newRow("second name of the database") << "hardlink" << "a second name of another file";
        QTest::newRow("link to a device") << "device" << "a link";
        QTest::newRow("folder") << "folder" << "a folder";
        QTest::newRow("the database moved in") << "moved" << "a database file";
    }
    void entriesThatAreNoLockFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const QByteArray database = QFile::encodeName(GetDatabasePath());
        QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).ok);
        QVERIFY2(HoldsLock(GetDatabasePath()), "the connection holds its read lock in write-ahead mode");
        QVERIFY(QDir().mkpath(ownersFolder()));

        auto put = [&](const QString &token) {
            const QByteArray path = QFile::encodeName(lockFile(token));
            if (kind == QLatin1String("fifo"))
                return ::mkfifo(path.constData(), 0644) == 0;
            if (kind == QLatin1String("symlink"))
                return ::symlink(database.constData(), path.constData()) == 0;
            if (kind == QLatin1String("hardlink"))
                return ::link(database.constData(), path.constData()) == 0;
            if (kind == QLatin1String("device"))
                return ::symlink("/dev/null", path.constData()) == 0;
            if (kind == QLatin1String("moved"))
                return ::rename(database.constData(), path.constData()) == 0;
            return QDir().mkdir(lockFile(token));
        };
        QVERIFY(put(Stranger));
        // A database moved in under a lock file's name while open is the
        // same file: its SQLite locks are looked for there.
        const bool moved = kind == QLatin1String("moved");
        const QString where = moved ? lockFile(Stranger) : GetDatabasePath();
        auto moveBack = qScopeGuard([&] {
            if (moved)
                ::rename(QFile::encodeName(where).constData(), database.constData());
        });
        bool answered = false;
        const PrintOwnerState state = checkBounded(Stranger, &answered);
        QVERIFY2(answered, "judging the owner waited");
        QVERIFY(state.running);
        QVERIFY2(state.problem.contains(Stranger + QStringLiteral(".lock\" is ") + named), qPrintable(state.problem));
        QVERIFY(HoldsLock(where));

        if (!moved) { // another program without it open is not harmed by opening it
            OtherProcess other(env.folder());
            const std::optional<QString> judged = other.printOwner(Stranger);
            QVERIFY2(judged, qPrintable(other.error()));
            QVERIFY2(judged->startsWith(QLatin1String("running ")) && judged->contains(named), qPrintable(*judged));
        }

        const quint64 listings = PrintOwnerClearingDone().listings;
        ClearStoppedPrintOwners();
        QVERIFY(WaitForPrintOwnerClearing(10000));
        QCOMPARE(PrintOwnerClearingDone().listings, listings + 1);
        QVERIFY(entryThere(lockFile(Stranger)));
        QVERIFY(PrintOwnerClearingDone().named.contains(Stranger + QStringLiteral(".lock: ") + named));
        QVERIFY(HoldsLock(where));
        if (moved)
            return;

        // This program's own file swapped for it.
        const Result<QString> own = HoldPrintOwnerLock();
        QVERIFY(own.ok());
        QVERIFY(QFile::remove(lockFile(own.value())));
        QVERIFY(put(own.value()));
        const Result<QString> again = HoldPrintOwnerLock();
        QVERIFY(!again.ok());
        QVERIFY2(again.error().contains(own.value() + QStringLiteral(".lock\" is ") + named), qPrintable(again.error()));
        QVERIFY(HoldsLock(GetDatabasePath()));
        QVERIFY(QFileInfo(GetDatabasePath()).exists());
    }

    // The folder and its files are shared as the database folder is (its
    // group and permissions, set-group bit included), also a folder an older
    // version made for its owner alone; the lock lets go when the database
    // closes and is taken again when it opens.
    void sharedAsTheDatabaseFolder()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        CloseDatabases();
        QVERIFY(QDir(ownersFolder()).removeRecursively());
        const QByteArray folder = QFile::encodeName(databaseFolder());
        QVERIFY(::chmod(folder.constData(), 02770) == 0);
        QVERIFY(OpenMainDatabase().ok());
        auto modeOf = [](const QString &path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QVERIFY(reserve(700));
        const QString token = OwnPrintOwnerToken();
        QCOMPARE(modeOf(ownersFolder()), 02770);
        QCOMPARE(modeOf(lockFile(token)), 0660);

        // Closed, nothing of the folder stays open; the token stays this
        // program's, and is taken again once the database opens (the holds
        // made before are still its own).
        CloseDatabases();
        QVERIFY(!QFile::exists(lockFile(token)));
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            QVERIFY2(!fd.symLinkTarget().startsWith(ownersFolder()), qPrintable(fd.symLinkTarget()));
        QCOMPARE(OwnPrintOwnerToken(), token);

        QVERIFY(::chmod(QFile::encodeName(ownersFolder()).constData(), 0755) == 0);
        SetTimerInterval(ProgramTimer::PrintOwnerWatch, 20);
        QVERIFY(OpenMainDatabase().ok());
        QTRY_VERIFY(QFile::exists(lockFile(token)));
        QCOMPARE(modeOf(ownersFolder()), 02770);
        QVERIFY(reserve(701));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(DISTINCT owner) FROM tblPrintReserve")).scalar().toInt(), 1);
        QVERIFY(::chmod(folder.constData(), 0700) == 0);
    }

    // A ".vellumo-printing" that is no folder is named where a print
    // reserves (the path written once, without a doubled separator), and the
    // holds it would judge count as at work, naming it.
    void folderThatIsNoFolder_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a file") << false;
        QTest::newRow("a link to a device") << true;
    }
    void folderThatIsNoFolder()
    {
        QFETCH(bool, link);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        CloseDatabases();
        QVERIFY(QDir(ownersFolder()).removeRecursively());
        const QByteArray path = QFile::encodeName(ownersFolder());
        if (link) {
            QVERIFY(::symlink("/dev/null", path.constData()) == 0);
        } else {
            QFile file(ownersFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(OpenMainDatabase().ok()); // its lock cannot be taken: only prints are refused
        ChequeRecord c;
        c.accountKey = c.companyKey = c.userKey = 1;
        c.party = QStringLiteral("Anyone");
        c.chequeDate = c.entered = QDate(2026, 3, 10);
        c.amount = Amount{100, 2};
        c.chequeNumber = QStringLiteral("900");
        const Result<Reservation> r = ReserveChequeNumber(c);
        QVERIFY(!r.ok());
        const QString expected = QLatin1Char('"') + QDir::toNativeSeparators(ownersFolder()) + QStringLiteral("\" is not a folder");
        QVERIFY2(r.error().contains(expected), qPrintable(r.error()));
        QVERIFY(!r.error().contains(QStringLiteral("//")));
        QVERIFY(RunSql(QStringLiteral("SELECT 1 FROM tblChequeDet")).isEmpty());
        const PrintOwnerState state = CheckPrintOwner(Stranger);
        QVERIFY(state.running);
        QVERIFY2(state.problem.contains(expected), qPrintable(state.problem));
    }

    // Clock probes left by a program that ended between making and removing
    // one (or written back by a sync) go at the next clearing once written
    // long ago by the folder's clock; a probe written just now (a live
    // program's), a link under a probe's name and other names stay.
    void leftProbesCleared()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(QDir().mkpath(ownersFolder()));
        const auto probe = [](char digit) {
            return ownersFolder() + QStringLiteral("/.clock-%1.probe").arg(QString(32, QLatin1Char(digit)));
        };
        const QString left = probe('a'), fresh = probe('b'), linked = probe('c');
        const QString other = ownersFolder() + QStringLiteral("/.clock-left.probe");
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString &path : {left, fresh, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (path != fresh)
                QVERIFY(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        }
        QVERIFY(QFile::link(other, linked));
        const timespec times[2] = {{hourAgo.toSecsSinceEpoch(), 0}, {hourAgo.toSecsSinceEpoch(), 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(linked).constData(), times, AT_SYMLINK_NOFOLLOW), 0);

        const quint64 before = PrintOwnerClearingDone().probesRemoved;
        ClearStoppedPrintOwners();
        QVERIFY(WaitForPrintOwnerClearing(30000));
        QCOMPARE(PrintOwnerClearingDone().probesRemoved, before + 1);
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(fresh));
        QVERIFY(QFile::exists(other));
        QVERIFY(QFileInfo(linked).isSymLink());
    }

    // The folder is listed once per login and after a settle, never on each
    // print, however many files of other names it holds; the listing removes
    // the files of stopped owners that no hold names, and keeps the live
    // owners', the held ones' and everything else.
    void clearedOncePerLogin()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(QDir().mkpath(ownersFolder()));
        for (int i = 0; i < 3000; ++i) {
            QFile other(ownersFolder() + QStringLiteral("/synced-%1.tmp").arg(i));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        QStringList stale;
        for (int i = 0; i < 40; ++i) {
            stale << QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('a'));
            QFile file(lockFile(stale.last()));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const LiveOwner live(databaseFolder());
        QVERIFY(live.held);
        // A stopped owner whose hold is still in doubt: its file tells so.
        const std::optional<ReservedCheque> crashed = reserve(41);
        QVERIFY(crashed);
        const QString stopped = StoppedOwnerToken(databaseFolder());
        QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET owner = ?"), {stopped}).ok);

        const quint64 before = PrintOwnerClearingDone().listings;
        const quint64 removedBefore = PrintOwnerClearingDone().removed;
        for (int print = 0; print < 20; ++print) {
            QVERIFY(ChequesInDoubt(1).ok());
            QVERIFY(reserve(100 + print));
        }
        QVERIFY(WaitForPrintOwnerClearing(30000));
        QCOMPARE(PrintOwnerClearingDone().listings, before + 1);
        QCOMPARE(PrintOwnerClearingDone().removed, removedBefore + 40);
        for (const QString &token : std::as_const(stale))
            QVERIFY(!QFile::exists(lockFile(token)));
        QVERIFY(QFile::exists(lockFile(live.token)));
        QVERIFY(QFile::exists(lockFile(stopped)));
        QVERIFY(QFile::exists(lockFile(OwnPrintOwnerToken())));
        QVERIFY(QFile::exists(ownersFolder() + QStringLiteral("/synced-2999.tmp")));

        // The user settles the stopped owner's hold: its file goes.
        const Result<QList<InDoubtCheque>> doubt = ChequesInDoubt(1);
        QVERIFY(doubt.ok());
        QCOMPARE(doubt.value().first().number, qint64(41));
        QVERIFY(!doubt.value().first().ownerRunning);
        QCOMPARE(SettleInDoubt(doubt.value().first(), false).valueOr(Settled::Elsewhere), Settled::Done);
        QVERIFY(WaitForPrintOwnerClearing(30000));
        QCOMPARE(PrintOwnerClearingDone().listings, before + 2);
        QVERIFY(!QFile::exists(lockFile(stopped)));
        QVERIFY(QFile::exists(lockFile(live.token)));

        // The next login lists it again, a print made meanwhile stopping
        // nothing of it.
        CloseDatabases();
        for (const QString &token : std::as_const(stale)) {
            QFile file(lockFile(token));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(ChequesInDoubt(1).ok());
        QVERIFY(reserve(200));
        QVERIFY(WaitForPrintOwnerClearing(30000));
        QCOMPARE(PrintOwnerClearingDone().listings, before + 3);
        for (const QString &token : std::as_const(stale))
            QVERIFY(!QFile::exists(lockFile(token)));
    }
};

QTEST_GUILESS_MAIN(tst_PrintOwners)
#include "tst_printowners.moc"
