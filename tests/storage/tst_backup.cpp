#include "storage/backup.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/filelocks.h"
#include "storage/schema.h"
#include "teststorage.h"
#include "otherprocess.h"
#include "office.h"
#include "exfatfolder.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <cerrno>
#include <unistd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <cstring>

namespace {
// A folder mounted for a test (another mount path of a folder, a medium that
// becomes read-only), unmounted with this object; needs the rights to mount.
class Mount
{
public:
    // mount ARGUMENTS... POINT; false when the system refused.
    bool at(const QString &point, const QStringList &arguments)
    {
        if (QProcess::execute(QStringLiteral("mount"), arguments + QStringList{point}) != 0)
            return false;
        m_point = point;
        return true;
    }
    bool readOnly() const
    {
        return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_point}) == 0;
    }
    ~Mount()
    {
        if (!m_point.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {m_point});
    }

private:
    QString m_point;
};

// A second program restoring `path` over the folder's pair (or, with
// `backupInto`, backing up into the folder `path`), killed before its
// `step`th step of placing or removing a file: that step's name, or
// "ended " and its outcome when it had fewer; nothing (`error` says why)
// when it gave no answer.
std::optional<QString> killedAtFileStep(const QString &programFolder, const QString &path, int step, bool hardLinks,
                                        bool backupInto, QString *error)
{
    OtherProcess other(programFolder);
    const std::optional<QString> at = other.stopAtFileStep(path, step, hardLinks, backupInto);
    if (!at)
        *error = other.error();
    other.crash();
    return at;
}

// Empty when the open pair is one state: as it was ("Added Later" and the
// second image) or as backed up (neither); else what it holds.
QString pairMixed(const QString &at)
{
    const int companies = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt();
    const int images = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblimg"), {}, ImageConnection()).scalar().toInt();
    return companies + 1 == images ? QString() : QStringLiteral("%1: %2 companies, %3 images").arg(at).arg(companies).arg(images);
}
// The pair backed up into `saved` as one state (one image, no company),
// then changed: "Added Later" and a second image, as pairMixed tells apart.
bool backedUpThenChanged(TestEnvironment &env, const QString &saved)
{
    if (!env.createDatabases() || !RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (1)"), {}, ImageConnection()).ok
        || !BackupDatabases(saved).valueOr(false))
        return false;
    env.addCompany(QStringLiteral("Added Later"));
    return RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (2)"), {}, ImageConnection()).ok;
}
// The folder's files as a kept-closed pair must leave them: each name, and
// the bytes of each kept copy (SQLite's own files beside the pair left out).
QMap<QString, QByteArray> folderWithKeptCopies(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : FilesIn(folder))
        if (!name.endsWith(QLatin1String("-journal")))
            files.insert(name, name.contains(QLatin1String(".before-restore")) ? FileContents(folder + QLatin1Char('/') + name)
                                                                               : QByteArray());
    return files;
}

// Whether another program holds a lock on the first byte of the file, as a
// backup holds each copy it is writing (the file is no database file).
bool LockedByAnother(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = LockedElsewhere(fd, 0, 1, false);
    ::close(fd);
    return held;
}

// A marker as a folder sync may write one back: well formed, naming the
// pair's own files, but no restore's.
const QByteArray MadeUpMarker(R"({"format": 3, "identity": "0123456789abcdef", "replacing": [)"
                              R"({"name": "Vellumo.mdb", "kept": "Vellumo.mdb.before-restore"},)"
                              R"({"name": "imData.mdb", "kept": "imData.mdb.before-restore"}]})");
} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT
private slots:
    // A data folder copied while a program wrote to it: the main file, its
    // write-ahead log holding the last 500 committed rows, and the shared
    // memory. The backup is read through SQLite, so the restore holds every
    // row the folder holds; the backup's own files are left as they were.
    void backupWithItsLogRestoresEveryRow()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir running, copied;
        VERIFY_DONE(BackupDatabases(running.path()));
        const QString file = running.filePath(QStringLiteral("Vellumo.mdb"));
        {
            OtherConnection writer(QStringLiteral("writer"), QString(), file);
            QVERIFY(writer.isOpen());
            QSqlQuery q(writer.db());
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                          "INSERT INTO tblPartyName (compAutokey, partyname) SELECT 1, 'Payee ' || i FROM n")));
            // Copied as a file manager copies a folder, the writer still at work.
            for (const char *name : {"Vellumo.mdb", "Vellumo.mdb-wal", "Vellumo.mdb-shm", "imData.mdb"})
                QVERIFY(QFile::copy(running.filePath(QLatin1String(name)), copied.filePath(QLatin1String(name))));
        }
        const QString backup = copied.filePath(QStringLiteral("Vellumo.mdb"));
        const QByteArray mainBefore = FileContents(backup), logBefore = FileContents(backup + QStringLiteral("-wal"));
        QVERIFY(logBefore.size() > 0);
        CloseDatabases();
        const Result<bool> restored = RestoreDatabaseFiles(
            {RestoreFile{backup, env.path(QStringLiteral("Vellumo.mdb")), SchemaDatabase::Main},
             RestoreFile{copied.filePath(QStringLiteral("imData.mdb")), env.path(QStringLiteral("imData.mdb")),
                         SchemaDatabase::Image}});
        QVERIFY2(restored.ok() && restored.value(), qPrintable(restored.ok() ? QString() : restored.error()));
        {
            OtherConnection now(QStringLiteral("now"), QStringLiteral("QSQLITE_OPEN_READONLY"), env.path(QStringLiteral("Vellumo.mdb")));
            QSqlQuery q(now.db());
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")) && q.next());
            QCOMPARE(q.value(0).toInt(), 500);
        }
        QCOMPARE(FileContents(backup), mainBefore);
        QCOMPARE(FileContents(backup + QStringLiteral("-wal")), logBefore);
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
    }

    // A backup file, or a file SQLite reads with it, that is a file in use
    // under another name is refused by name before anything opens it,
    // while another program saves into the database: every one of its
    // saves stays.
    void linkedSourceRefused_data()
    {
        // which backup file is which live file, and how
        QTest::addColumn<QString>("link");
        QTest::newRow("main is a hard link to the main file") << "hard Vellumo.mdb Vellumo.mdb";
        QTest::newRow("image is a symbolic link to the image file") << "soft imData.mdb imData.mdb";
        QTest::newRow("image is a hard link to the main file") << "hard imData.mdb Vellumo.mdb";
        QTest::newRow("the log beside it is a hard link to the live log") << "hard Vellumo.mdb-wal Vellumo.mdb-wal";
        QTest::newRow("image is a hard link to the live shared memory") << "hard imData.mdb Vellumo.mdb-shm";
        QTest::newRow("main is a symbolic link to the live log") << "soft Vellumo.mdb Vellumo.mdb-wal";
    }
    void linkedSourceRefused()
    {
        QFETCH(QString, link);
        const QStringList how = link.split(QLatin1Char(' '));
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Acme"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        CloseDatabases();
        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY(other.startWork(600, account, company));
        // The other program's log and shared memory stand while it works.
        const QString linked = saved.filePath(how[1]);
        const QString live = env.path(how[2]);
        QVERIFY2(QFileInfo::exists(live), qPrintable(live));
        QFile::remove(linked);
        if (how[0] == QLatin1String("hard"))
            QCOMPARE(::link(QFile::encodeName(live).constData(), QFile::encodeName(linked).constData()), 0);
        else
            QVERIFY(QFile::link(live, linked));
        const QString backup = saved.filePath(QStringLiteral("Vellumo.mdb"));
        QCOMPARE(CheckRestoreSource(backup), RestoreCheck::DatabaseInUse);

        const Result<bool> restored = RestoreDatabaseFiles(
            {RestoreFile{backup, env.path(QStringLiteral("Vellumo.mdb")), SchemaDatabase::Main},
             RestoreFile{saved.filePath(QStringLiteral("imData.mdb")), env.path(QStringLiteral("imData.mdb")),
                         SchemaDatabase::Image}});
        QVERIFY(!restored.ok());
        QVERIFY2(restored.error().startsWith(QStringLiteral("The file '%1' is the database file '%2' in use under another name")
                                                 .arg(QDir::toNativeSeparators(linked), QDir::toNativeSeparators(live))),
                 qPrintable(restored.error()));
        const std::optional<WorkDone> work = other.finishWork();
        QVERIFY2(work, qPrintable(other.error()));
        QVERIFY2(work->failures.isEmpty(), qPrintable(work->failures.join('|')));
        QVERIFY(!work->cheques.isEmpty());
        QCOMPARE(other.countCheques(), qint64(work->cheques.size() + work->voucherCheques.size()));
    }

    // What stands where the database should be and is no database cannot
    // be in use by a database program: a restore replaces it.
    void restoreOverWhatIsNoDatabase_data()
    {
        QTest::addColumn<QByteArray>("standing"); // empty: no file at all
        QTest::newRow("junk") << QByteArray("this is no database");
        QTest::newRow("nothing") << QByteArray();
    }
    void restoreOverWhatIsNoDatabase()
    {
        QFETCH(QByteArray, standing);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        env.addCompany(QStringLiteral("Saved"));
        CloseDatabases();
        QTemporaryDir saved;
        const QString source = saved.filePath(QStringLiteral("Vellumo.mdb"));
        QVERIFY(QFile::rename(env.path(QStringLiteral("Vellumo.mdb")), source));
        const QString target = env.path(QStringLiteral("Vellumo.mdb"));
        if (!standing.isEmpty()) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(standing);
        }
        QVERIFY(CheckNotInUse(target).ok());
        const Result<bool> restored = RestoreDatabaseFile(source, target, SchemaDatabase::Main);
        QVERIFY2(restored.ok(), qPrintable(restored.error()));
        QVERIFY(restored.value());
        QVERIFY(CheckDatabaseFile(target, SchemaDatabase::Main).ok());
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
    }

    // Once the files are being replaced the window is told so (it takes
    // Stop away), and a Stop answered then is not heeded: the restore ends
    // whole.
    void stopNotHeededWhileReplacing()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        env.addCompany(QStringLiteral("Saved"));
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        CloseDatabases();
        const QString target = env.path(QStringLiteral("Vellumo.mdb"));
        QList<RestoreStep> steps;
        const Result<bool> restored = RestoreDatabaseFile(saved.filePath(QStringLiteral("Vellumo.mdb")), target,
                                                          SchemaDatabase::Main, [&](RestoreStep step, qint64, qint64) {
                                                              if (steps.isEmpty() || steps.last() != step)
                                                                  steps << step;
                                                              return step != RestoreStep::Replacing;
                                                          });
        QVERIFY2(restored.ok() && restored.value(), qPrintable(restored.ok() ? QString() : restored.error()));
        QCOMPARE(steps, (QList<RestoreStep>{RestoreStep::Copying, RestoreStep::Checking, RestoreStep::Replacing}));
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        OtherConnection kept(QStringLiteral("kept"), QStringLiteral("QSQLITE_OPEN_READONLY"), target);
        QSqlQuery q(kept.db());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // only "Saved"
    }

    // A restore told to stop while it copies, as its check begins, or while
    // SQLite's check is at work (held there until the stop is answered, so
    // however fast the disk), replaces nothing and leaves nothing of its
    // own beside the file. The copy's progress is counted in pages from
    // its first call.
    void stoppedRestoreReplacesNothing_data()
    {
        QTest::addColumn<int>("step");       // RestoreStep stopped at
        QTest::addColumn<int>("calls");      // the call of that step that stops it
        QTest::addColumn<int>("rows");       // cheques in the backup
        QTest::addColumn<bool>("whileAtWork"); // only calls while the check is at work count
        QTest::newRow("copying") << int(RestoreStep::Copying) << 1 << 0 << false;
        QTest::newRow("check begins") << int(RestoreStep::Checking) << 1 << 0 << false;
        QTest::newRow("check at work") << int(RestoreStep::Checking) << 1 << 300000 << true;
    }
    void stoppedRestoreReplacesNothing()
    {
        QFETCH(int, step);
        QFETCH(int, calls);
        QFETCH(int, rows);
        QFETCH(bool, whileAtWork);
        std::atomic<bool> atWork = false, answered = false;
        RestoreTestHooks hooks;
        if (whileAtWork)
            hooks.checkAtWork = [&] {
                atWork = true;
                while (!answered)
                    QThread::msleep(5);
            };
        SetRestoreTestHooks(hooks);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        env.addCompany(QStringLiteral("Saved"));
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                      "INSERT INTO tblChequeDet (AccAutokey, compAutokey, cno, party, cdate) "
                                      "SELECT i % 50, 1, i, 'Payee ' || i, '2027-01-01' FROM n"),
                       {rows})
                    .ok);
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        CloseDatabases();
        const QString target = env.path(QStringLiteral("Vellumo.mdb"));
        QList<qint64> shown;
        int called = 0;
        const Result<bool> restored = RestoreDatabaseFile(
            saved.filePath(QStringLiteral("Vellumo.mdb")), target, SchemaDatabase::Main,
            [&](RestoreStep now, qint64 done, qint64 total) {
                if (now == RestoreStep::Copying)
                    shown << done << total;
                if (whileAtWork && !atWork)
                    return true;
                const bool goOn = int(now) != step || ++called < calls;
                answered = !goOn;
                return goOn;
            });
        SetRestoreTestHooks({});
        QVERIFY2(restored.ok() && !restored.value(), qPrintable(restored.ok() ? QString() : restored.error()));
        QCOMPARE(called, calls);
        // Pages of all from the first call, never more than all, never back.
        QVERIFY(!shown.isEmpty());
        for (qsizetype i = 0; i + 1 < shown.size(); i += 2)
            QVERIFY2(shown[i + 1] > 0 && shown[i] <= shown[i + 1] && (i == 0 || shown[i] >= shown[i - 2]),
                     qPrintable(QStringLiteral("%1 of %2").arg(shown[i]).arg(shown[i + 1])));
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        OtherConnection kept(QStringLiteral("kept"), QStringLiteral("QSQLITE_OPEN_READONLY"), target);
        QSqlQuery q(kept.db());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // "Added Later" is still there
    }

    // A restore killed before each step of placing or removing a file, on a
    // file system with hard links and on one without; then, as a folder
    // sync may, a marker written back over what it left: none, a made-up
    // one, or the marker of an earlier restore of this folder whose files
    // are in use. The next start opens the pair as it was or as restored,
    // never one of each; a pair it keeps closed has lost nothing (every
    // file and kept copy still there, the error naming the marker).
    void restoreKilledAtEveryFileStep_data()
    {
        QTest::addColumn<bool>("hardLinks");
        QTest::addColumn<QString>("writtenBack");
        for (const bool links : {true, false})
            for (const char *back : {"none", "made up", "earlier restore"})
                QTest::addRow("%s, %s", links ? "hard links" : "no hard links", back) << links << QString::fromLatin1(back);
    }
    void restoreKilledAtEveryFileStep()
    {
        QFETCH(bool, hardLinks);
        QFETCH(QString, writtenBack);
        QStringList steps;
        int closed = 0;
        for (int step = 1;; ++step) {
            TestEnvironment env;
            QVERIFY(env.createDatabases());
            QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (1)"), {}, ImageConnection()).ok);
            QTemporaryDir saved;
            VERIFY_DONE(BackupDatabases(saved.path()));
            const QString backup = saved.filePath(QStringLiteral("Vellumo.mdb"));
            const QString main = env.path(QStringLiteral("Vellumo.mdb"));
            const QString image = env.path(QStringLiteral("imData.mdb"));
            const QString marker = main + QStringLiteral(".restoring");
            QByteArray earlierMarker;
            if (writtenBack == QLatin1String("earlier restore")) {
                // Restored whole, killed just before its marker went: its
                // marker is kept, then settled; the files stay in use.
                CloseDatabasesInTheirMode();
                QString error;
                const std::optional<QString> at = killedAtFileStep(env.folder(), backup, 7, hardLinks, false, &error);
                QVERIFY2(at, qPrintable(error));
                QCOMPARE(*at, QStringLiteral("restore: marker goes"));
                earlierMarker = FileContents(marker);
                ClearRestoreLeftovers(main, image);
                QVERIFY(OpenMainDatabase().ok());
                QVERIFY(OpenImageDatabaseFile().ok());
                QVERIFY(!QFileInfo::exists(marker));
            }
            env.addCompany(QStringLiteral("Added Later"));
            QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (2)"), {}, ImageConnection()).ok);
            CloseDatabasesInTheirMode();
            QString error;
            const std::optional<QString> stopped = killedAtFileStep(env.folder(), backup, step, hardLinks, false, &error);
            QVERIFY2(stopped, qPrintable(error));
            const QString at = *stopped;
            if (at.startsWith(QLatin1String("ended"))) {
                QCOMPARE(at, QStringLiteral("ended restored"));
                break;
            }
            steps << at;
            if (writtenBack != QLatin1String("none")) {
                QFile::remove(marker);
                QFile f(marker);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(writtenBack == QLatin1String("made up") ? MadeUpMarker : earlierMarker);
            }
            const auto folderNow = [&] { return folderWithKeptCopies(env.folder()); };
            const QMap<QString, QByteArray> left = folderNow();
            ClearRestoreLeftovers(main, image);
            const Result<void> opened = OpenMainDatabase();
            if (!opened.ok()) {
                ++closed;
                QVERIFY2(writtenBack != QLatin1String("none"), qPrintable(at + QLatin1String(": ") + opened.error()));
                QVERIFY2(opened.error().contains(QDir::toNativeSeparators(marker)), qPrintable(opened.error()));
                const QMap<QString, QByteArray> now = folderNow();
                QVERIFY2(now == left, qPrintable(at + QLatin1String(": ") + QStringList(left.keys()).join(' ') + QLatin1String(" / ")
                                                 + QStringList(now.keys()).join(' ') + QLatin1String(" / ") + opened.error()));
                continue;
            }
            QVERIFY(OpenImageDatabaseFile().ok());
            const QString mixed = pairMixed(at);
            QVERIFY2(mixed.isEmpty(), qPrintable(mixed));
            QVERIFY(!QFileInfo::exists(marker));
            CloseDatabases();
        }
        QVERIFY2(steps.count(QStringLiteral("restore: put in place")) == 2, qPrintable(steps.join(QLatin1String(", "))));
        // A marker that is not the one of the files placed keeps them closed.
        QVERIFY(writtenBack == QLatin1String("none") || closed > 0);
    }

    // A start's settling of what a killed restore left, itself killed (a
    // real program each time) before each of its steps of placing or
    // removing a file, then settled by the next start, perhaps after a
    // folder sync wrote a made-up marker back: the pair opens as it was or
    // as restored, never one of each, with no marker and no second name of
    // its files left (only a copy kept where no link could be made); a pair
    // kept closed has every file and kept copy unchanged and names the
    // marker. On a folder without hard links every program works so (the
    // killed restore, the killed settle and the next start): each step
    // leaves what the next start settles.
    void settleKilledAtEveryFileStep_data()
    {
        QTest::addColumn<bool>("hardLinks");
        QTest::addColumn<bool>("madeUpMarker");
        QTest::addColumn<bool>("exfat"); // the folder on a real exFAT file system
        for (const bool links : {true, false})
            for (const bool madeUp : {false, true})
                QTest::addRow("%s, %s", links ? "hard links" : "no hard links", madeUp ? "made-up marker" : "no marker")
                    << links << madeUp << false;
        QTest::newRow("exFAT, no marker") << false << false << true;
    }
    void settleKilledAtEveryFileStep()
    {
        QFETCH(bool, hardLinks);
        QFETCH(bool, madeUpMarker);
        QFETCH(bool, exfat);
        ExfatFolder exfatFolder;
        const QString under = exfat ? exfatFolder.mount() : QString();
        if (exfat && under.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no exFAT folder could be mounted through FUSE here: ") + exfatFolder.why()));
        const TemporaryFoldersUnder folders(under);
        int killedSettles = 0;
        // From the fourth step of a restore on, its marker lies beside the pair.
        for (int restoreStep = 4; restoreStep <= 7; ++restoreStep) {
            for (int step = 1;; ++step) {
                TestEnvironment env;
                QTemporaryDir saved;
                QVERIFY2(!exfat || env.folder().startsWith(under), qPrintable(env.folder()));
                QVERIFY(backedUpThenChanged(env, saved.path()));
                CloseDatabasesInTheirMode();
                const QString main = env.path(QStringLiteral("Vellumo.mdb"));
                const QString image = env.path(QStringLiteral("imData.mdb"));
                const QString marker = main + QStringLiteral(".restoring");
                QString error;
                const std::optional<QString> restoring =
                    killedAtFileStep(env.folder(), saved.filePath(QStringLiteral("Vellumo.mdb")), restoreStep, hardLinks,
                                     false, &error);
                QVERIFY2(restoring && !restoring->startsWith(QLatin1String("ended")), qPrintable(error));
                std::optional<QString> settling;
                {
                    OtherProcess other(env.folder());
                    settling = other.stopSettleAtFileStep(step, hardLinks);
                    QVERIFY2(settling, qPrintable(other.error()));
                    other.crash();
                }
                const QString at = QStringLiteral("%1, then settling at %2").arg(*restoring, *settling);
                const bool ended = settling->startsWith(QLatin1String("ended"));
                QVERIFY2(!ended || *settling == QLatin1String("ended opened"), qPrintable(at));
                if (madeUpMarker) {
                    QFile::remove(marker);
                    QFile f(marker);
                    QVERIFY(f.open(QIODevice::WriteOnly));
                    f.write(MadeUpMarker);
                }
                const auto folderNow = [&] { return folderWithKeptCopies(env.folder()); };
                const QMap<QString, QByteArray> left = folderNow();
                RestoreTestHooks noLinks;
                if (!hardLinks)
                    noLinks.link = [](const QString &, const QString &) { return false; };
                SetRestoreTestHooks(noLinks);
                ClearRestoreLeftovers(main, image);
                const Result<void> opened = OpenMainDatabase();
                SetRestoreTestHooks({});
                if (opened.ok()) {
                    QVERIFY2(OpenImageDatabaseFile().ok(), qPrintable(at));
                    const QString mixed = pairMixed(at);
                    QVERIFY2(mixed.isEmpty(), qPrintable(mixed));
                    QStringList rest = FilesIn(env.folder());
                    rest.removeIf([hardLinks](const QString &name) {
                        return !hardLinks && name.contains(QLatin1String(".before-restore"));
                    });
                    QCOMPARE(rest, (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
                    CloseDatabases();
                } else {
                    QVERIFY2(madeUpMarker, qPrintable(at + QLatin1String(": ") + opened.error()));
                    QVERIFY2(opened.error().contains(QDir::toNativeSeparators(marker)), qPrintable(opened.error()));
                    QCOMPARE(folderNow(), left);
                }
                if (ended)
                    break;
                ++killedSettles;
            }
        }
        QVERIFY(killedSettles >= 4);
    }

    // A restore killed between its two placings by a program that reaches
    // the folder under one mount path is settled by a program that reaches
    // it under another (another computer): the pair opens as it was, whole.
    void settledThroughAnotherMountPath()
    {
        TestEnvironment env;
        QTemporaryDir saved, other;
        QVERIFY(backedUpThenChanged(env, saved.path()));
        CloseDatabasesInTheirMode();
        Mount mount;
        if (!mount.at(other.path(), {QStringLiteral("--bind"), env.folder()}))
            QSKIP("another mount path needs the rights to mount one");
        QString error;
        const std::optional<QString> at =
            killedAtFileStep(env.folder(), saved.filePath(QStringLiteral("Vellumo.mdb")), 5, true, false, &error);
        QVERIFY2(at, qPrintable(error));
        QCOMPARE(*at, QStringLiteral("restore: put in place")); // the image file's
        {
            OtherProcess elsewhere(other.path());
            const std::optional<QString> settled = elsewhere.stopSettleAtFileStep(100);
            QVERIFY2(settled, qPrintable(elsewhere.error()));
            QCOMPARE(*settled, QStringLiteral("ended opened"));
        }
        QCOMPARE(folderWithKeptCopies(env.folder()).keys(), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(OpenImageDatabaseFile().ok());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt(), 1); // as it was
        const QString mixed = pairMixed(QStringLiteral("settled elsewhere"));
        QVERIFY2(mixed.isEmpty(), qPrintable(mixed));
    }

    // A restore killed between its two placings leaves the main file's
    // earlier state at its second name; a folder sync (a real ln and mv)
    // puts a symbolic link to another database file there between the
    // settle's look at that name and its putting back. The link never takes
    // the main file's name: the pair stays closed, naming the second name.
    void keptCopySwappedForALinkIsNotPutBack()
    {
        TestEnvironment env;
        QTemporaryDir saved;
        QVERIFY(backedUpThenChanged(env, saved.path()));
        CloseDatabasesInTheirMode();
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QString image = env.path(QStringLiteral("imData.mdb"));
        const QString kept = main + QStringLiteral(".before-restore");
        QString error;
        const std::optional<QString> at =
            killedAtFileStep(env.folder(), saved.filePath(QStringLiteral("Vellumo.mdb")), 5, true, false, &error);
        QVERIFY2(at, qPrintable(error));
        QCOMPARE(*at, QStringLiteral("restore: put in place")); // the image file's, the main file placed
        QVERIFY(QFileInfo(kept).isFile() && !QFileInfo(kept).isSymLink());
        bool swapped = false;
        RestoreTestHooks hooks;
        hooks.link = [&](const QString &file, const QString &secondName) {
            if (file == kept && !swapped)
                swapped = QProcess::execute(QStringLiteral("sh"),
                                            {QStringLiteral("-c"), QStringLiteral("ln -s \"$0\" \"$1.sync\" && mv -f \"$1.sync\" \"$1\""),
                                             saved.filePath(QStringLiteral("Vellumo.mdb")), kept})
                          == 0;
            return ::link(QFile::encodeName(file).constData(), QFile::encodeName(secondName).constData()) == 0;
        };
        SetRestoreTestHooks(hooks);
        ClearRestoreLeftovers(main, image);
        const Result<void> opened = OpenMainDatabase();
        SetRestoreTestHooks({});
        QVERIFY(swapped);
        QVERIFY2(!QFileInfo(main).isSymLink(), qPrintable(QFileInfo(main).symLinkTarget()));
        QVERIFY(!QFileInfo::exists(main + QStringLiteral(".putting-back")));
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().contains(QDir::toNativeSeparators(kept)), qPrintable(opened.error()));
    }

    // A folder sync writes an earlier file back (a real cp and mv) between
    // two steps of placing a pair: over the backup's image file before its
    // main file is placed, or over either once both are placed and checked
    // (as the earlier image file goes); over the live main file between a
    // restore's two placings. None is said made or restored:
    // the backup folder then restores one state or is refused by name, and
    // the restore puts the pair back as it was.
    void syncWritesBackBetweenPlacings_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("step"); // written back just before this step
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<QString>("file");
        QTest::newRow("backup's image, before its main") << true << "backup: main in place" << 1 << "imData.mdb";
        QTest::newRow("backup's image, both placed") << true << "backup: earlier image goes" << 1 << "imData.mdb";
        QTest::newRow("backup's main, both placed") << true << "backup: earlier image goes" << 1 << "Vellumo.mdb";
        QTest::newRow("restore's main, before its image") << false << "restore: put in place" << 2 << "Vellumo.mdb";
    }
    void syncWritesBackBetweenPlacings()
    {
        QFETCH(bool, backup);
        QFETCH(QString, step);
        QFETCH(int, occurrence);
        QFETCH(QString, file);
        TestEnvironment env;
        QTemporaryDir folder, earlier;
        QVERIFY(backedUpThenChanged(env, folder.path()));
        // What the sync holds: the backup folder's earlier pair, or the live
        // pair as it stands before the restore.
        CloseDatabasesInTheirMode();
        const QString from = backup ? folder.path() : env.folder();
        for (const char *name : {"Vellumo.mdb", "imData.mdb"})
            QVERIFY(QFile::copy(from + QLatin1Char('/') + QLatin1String(name), earlier.filePath(QLatin1String(name))));
        if (backup)
            QVERIFY(OpenMainDatabase().ok() && OpenImageDatabaseFile().ok());
        const QString over = (backup ? folder.path() : env.folder()) + QLatin1Char('/') + file;
        RestoreTestHooks hooks;
        hooks.fileStep = [&, seen = 0](const QString &now) mutable {
            if (now == step && ++seen == occurrence)
                QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1.sync\" && mv \"$1.sync\" \"$1\""),
                                                         earlier.filePath(file), over});
        };
        SetRestoreTestHooks(hooks);
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QString image = env.path(QStringLiteral("imData.mdb"));
        const auto restoreFrom = [&](const QString &dir) {
            return RestoreDatabaseFiles({RestoreFile{dir + QStringLiteral("/Vellumo.mdb"), main, SchemaDatabase::Main},
                                         RestoreFile{dir + QStringLiteral("/imData.mdb"), image, SchemaDatabase::Image}});
        };
        if (backup) {
            const Result<bool> made = BackupDatabases(folder.path());
            SetRestoreTestHooks({});
            QVERIFY(!made.ok());
            QVERIFY2(made.error().contains(QStringLiteral("was not made whole")), qPrintable(made.error()));
            CloseDatabases();
            const Result<bool> restored = restoreFrom(folder.path());
            if (!restored.ok()) {
                QVERIFY2(restored.error().contains(QStringLiteral("are not one backup")), qPrintable(restored.error()));
                return;
            }
        } else {
            const Result<bool> restored = restoreFrom(folder.path());
            SetRestoreTestHooks({});
            QVERIFY(!restored.ok());
            QVERIFY2(restored.error().contains(QStringLiteral("folder sync")), qPrintable(restored.error()));
            QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        }
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(OpenImageDatabaseFile().ok());
        const QString mixed = pairMixed(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(mixed.isEmpty(), qPrintable(mixed));
        if (!backup)
            QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt(), 1);
    }

    // A backup killed before each step of putting its pair in place: the
    // folder holds the earlier pair or the new one, as a restore reads it,
    // and the next backup there settles it and is made. Two backups' files
    // put together by hand are refused by name.
    void backupKilledAtEveryFileStep()
    {
        QStringList steps;
        for (int step = 1;; ++step) {
            TestEnvironment env;
            QTemporaryDir folder;
            QVERIFY(backedUpThenChanged(env, folder.path()));
            QString error;
            const std::optional<QString> stopped = killedAtFileStep(env.folder(), folder.path(), step, true, true, &error);
            QVERIFY2(stopped, qPrintable(error));
            const QString at = *stopped;
            if (at.startsWith(QLatin1String("ended"))) {
                QCOMPARE(at, QStringLiteral("ended made"));
                break;
            }
            steps << at;
            CloseDatabases();
            const QString main = env.path(QStringLiteral("Vellumo.mdb"));
            const QString image = env.path(QStringLiteral("imData.mdb"));
            const Result<bool> restored = RestoreDatabaseFiles(
                {RestoreFile{folder.filePath(QStringLiteral("Vellumo.mdb")), main, SchemaDatabase::Main},
                 RestoreFile{folder.filePath(QStringLiteral("imData.mdb")), image, SchemaDatabase::Image}});
            QVERIFY2(restored.ok() && restored.value(), qPrintable(at + QLatin1String(": ") + (restored.ok() ? QString() : restored.error())));
            QVERIFY(OpenMainDatabase().ok());
            QVERIFY(OpenImageDatabaseFile().ok());
            const QString mixed = pairMixed(at);
            QVERIFY2(mixed.isEmpty(), qPrintable(mixed));
            const Result<bool> next = BackupDatabases(folder.path());
            QVERIFY2(next.ok() && next.value(), qPrintable(at + QLatin1String(": ") + (next.ok() ? QString() : next.error())));
            QCOMPARE(FilesIn(folder.path()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        }
        QCOMPARE(steps, (QStringList{QStringLiteral("backup: earlier image kept"), QStringLiteral("backup: image in place"),
                                     QStringLiteral("backup: main in place"), QStringLiteral("backup: earlier image goes")}));

        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir first, second;
        VERIFY_DONE(BackupDatabases(first.path()));
        VERIFY_DONE(BackupDatabases(second.path()));
        QVERIFY(QFile::remove(first.filePath(QStringLiteral("imData.mdb"))));
        QVERIFY(QFile::copy(second.filePath(QStringLiteral("imData.mdb")), first.filePath(QStringLiteral("imData.mdb"))));
        CloseDatabases();
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QByteArray before = FileContents(main);
        const Result<bool> mixed = RestoreDatabaseFiles(
            {RestoreFile{first.filePath(QStringLiteral("Vellumo.mdb")), main, SchemaDatabase::Main},
             RestoreFile{first.filePath(QStringLiteral("imData.mdb")), env.path(QStringLiteral("imData.mdb")),
                         SchemaDatabase::Image}});
        QVERIFY(!mixed.ok());
        QVERIFY2(mixed.error().contains(QStringLiteral("'%1' and '%2' are not one backup")
                                            .arg(first.filePath(QStringLiteral("Vellumo.mdb")),
                                                 first.filePath(QStringLiteral("imData.mdb")))),
                 qPrintable(mixed.error()));
        QCOMPARE(FileContents(main), before);
    }

    // A backup asked while another program's restore has put the main file
    // in place and not yet the image file is refused, saying so, and the
    // folder keeps its earlier pair. A restore whose user saw the files
    // before another restore replaced them is refused, naming it.
    void backupAndRestoreBesideAnotherRestore()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir saved, folder;
        VERIFY_DONE(BackupDatabases(saved.path()));
        VERIFY_DONE(BackupDatabases(folder.path()));
        const QByteArray earlier = FileContents(folder.filePath(QStringLiteral("Vellumo.mdb")));
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QString image = env.path(QStringLiteral("imData.mdb"));
        CloseDatabasesInTheirMode();
        const std::optional<quint64> seen = DatabaseCopyIdentity(main);
        QVERIFY(seen);
        {
            OtherProcess restoring(env.folder());
            const std::optional<QString> at = restoring.stopAtFileStep(saved.filePath(QStringLiteral("Vellumo.mdb")), 5);
            QVERIFY2(at, qPrintable(restoring.error()));
            QCOMPARE(*at, QStringLiteral("restore: put in place")); // the image file's
            const Result<bool> made = BackupDatabases(folder.path());
            QVERIFY(!made.ok());
            QVERIFY2(made.error().startsWith(QStringLiteral("A restore of the database is under way")), qPrintable(made.error()));
            QCOMPARE(FileContents(folder.filePath(QStringLiteral("Vellumo.mdb"))), earlier);
            restoring.crash();
        }
        ClearRestoreLeftovers(main, image); // the pair put back as it was
        {
            OtherProcess restoring(env.folder());
            const std::optional<QString> at = restoring.stopAtFileStep(saved.filePath(QStringLiteral("Vellumo.mdb")), 100);
            QVERIFY2(at, qPrintable(restoring.error()));
            QCOMPARE(*at, QStringLiteral("ended restored"));
        }
        QVERIFY(DatabaseCopyIdentity(main) != seen);
        const Result<bool> second = RestoreDatabaseFiles(
            {RestoreFile{saved.filePath(QStringLiteral("Vellumo.mdb")), main, SchemaDatabase::Main, seen},
             RestoreFile{saved.filePath(QStringLiteral("imData.mdb")), image, SchemaDatabase::Image}});
        QVERIFY(!second.ok());
        QVERIFY2(second.error().startsWith(QStringLiteral("Another restore (from this computer or another) replaced '%1'")
                                               .arg(main)),
                 qPrintable(second.error()));
    }

    // A backup and a restore asked at the same moment by two real programs,
    // round after round: whichever goes first, the live pair opens as one
    // state, and a backup said made restores as one state.
    void backupAndRestoreAtOnce()
    {
        QMap<QString, int> outcomes;
        for (int round = 0; round < 8; ++round) {
            TestEnvironment env;
            QTemporaryDir saved, folder;
            QVERIFY(backedUpThenChanged(env, saved.path()));
            CloseDatabasesInTheirMode();
            std::optional<QString> restored, made;
            {
                OtherProcess restoring(env.folder()), backingUp(env.folder());
                QVERIFY(restoring.isRunning() && backingUp.isRunning());
                QVERIFY(restoring.startAtFileStep(saved.filePath(QStringLiteral("Vellumo.mdb")), 100));
                QVERIFY(backingUp.startAtFileStep(folder.path(), 100, true, true));
                restored = restoring.fileStepReached();
                made = backingUp.fileStepReached();
                QVERIFY2(restored, qPrintable(restoring.error()));
                QVERIFY2(made, qPrintable(backingUp.error()));
            }
            const QString at = QStringLiteral("round %1: %2 / %3").arg(round).arg(*restored, *made);
            ++outcomes[QLatin1String(*restored == QLatin1String("ended restored") ? "restored" : "refused")
                       + QLatin1String(*made == QLatin1String("ended made") ? ", made" : ", refused")];
            const QString main = env.path(QStringLiteral("Vellumo.mdb"));
            const QString image = env.path(QStringLiteral("imData.mdb"));
            ClearRestoreLeftovers(main, image);
            QVERIFY2(OpenMainDatabase().ok(), qPrintable(at));
            QVERIFY(OpenImageDatabaseFile().ok());
            QString mixed = pairMixed(at);
            QVERIFY2(mixed.isEmpty(), qPrintable(mixed));
            CloseDatabases();
            if (*made != QLatin1String("ended made"))
                continue;
            const Result<bool> back = RestoreDatabaseFiles(
                {RestoreFile{folder.filePath(QStringLiteral("Vellumo.mdb")), main, SchemaDatabase::Main},
                 RestoreFile{folder.filePath(QStringLiteral("imData.mdb")), image, SchemaDatabase::Image}});
            QVERIFY2(back.ok() && back.value(), qPrintable(at + QLatin1String(": ") + (back.ok() ? QString() : back.error())));
            QVERIFY(OpenMainDatabase().ok());
            QVERIFY(OpenImageDatabaseFile().ok());
            mixed = pairMixed(at + QLatin1String(", its backup"));
            QVERIFY2(mixed.isEmpty(), qPrintable(mixed));
            CloseDatabases();
        }
        qInfo() << outcomes;
    }

    // The databases' own folder reached under another mount path is no
    // backup folder: refused by what it is, nothing copied over the files.
    void backupIntoTheDataFolderUnderAnotherPath()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir other;
        Mount mount;
        if (!mount.at(other.path(), {QStringLiteral("--bind"), env.folder()}))
            QSKIP("another mount path needs the rights to mount one");
        QCOMPARE(CheckBackupFolder(other.path()), BackupCheck::DatabaseFolder);
        const QByteArray before = FileContents(env.path(QStringLiteral("imData.mdb")));
        const Result<bool> made = BackupDatabases(other.path());
        QVERIFY(!made.ok());
        QVERIFY2(made.error().contains(QStringLiteral("the database's own folder")), qPrintable(made.error()));
        QCOMPARE(FileContents(env.path(QStringLiteral("imData.mdb"))), before);
    }

    // The program ending by its own road while a restore checks its copy,
    // or while a backup copies, each with a worker in SQLite then: the work
    // is stopped and waited for before anything closes, so the program
    // ends with its code, never a crash, and the database opens as it was.
    void programEndDuringTheWork_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("slowStep");
        QTest::newRow("restore checking") << false << false;
        QTest::newRow("backup copying") << true << false;
        // A step outlasting the end's first wait (a slow disk) is waited for.
        QTest::newRow("backup copying, a slow step") << true << true;
    }
    void programEndDuringTheWork()
    {
        QFETCH(bool, backup);
        QFETCH(bool, slowStep);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                      "INSERT INTO tblChequeDet (AccAutokey, compAutokey, cno, party, cdate) "
                                      "SELECT i % 50, 1, i, 'Payee ' || i, '2027-01-01' FROM n"))
                    .ok);
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        CloseDatabasesInTheirMode();
        {
            OtherProcess other(env.folder());
            const std::optional<int> ended =
                other.endDuring(backup ? saved.path() : saved.filePath(QStringLiteral("Vellumo.mdb")), backup, slowStep);
            QVERIFY2(ended, qPrintable(other.error()));
            QCOMPARE(*ended, 3);
        }
        QCOMPARE(QFileInfo::exists(saved.filePath(QStringLiteral("step-ended"))), slowStep);
        ClearRestoreLeftovers(env.path(QStringLiteral("Vellumo.mdb")), env.path(QStringLiteral("imData.mdb")));
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt(), 1); // "Added Later"
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
    }

    // A backup whose pages are overwritten past its front still shows its
    // tables, but fails SQLite's integrity check: refused before anything is
    // replaced, the pair left as it was and whole, the check shown as it runs.
    void damagedBackupRefused()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                      "INSERT INTO tblPartyName (compAutokey, partyname) SELECT 1, 'Payee ' || i FROM n"))
                    .ok);
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        CloseDatabases();
        const QString backup = saved.filePath(QStringLiteral("Vellumo.mdb"));
        {
            QFile f(backup);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 page = 4096;
            QVERIFY(f.size() > 100 * page);
            QVERIFY(f.seek((f.size() * 6 / 10) / page * page));
            f.write(QByteArray(int(4 * page), '\xA5'));
        }
        QVERIFY(CheckDatabaseFile(backup, SchemaDatabase::Main).ok()); // its front is whole
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QString image = env.path(QStringLiteral("imData.mdb"));
        const QByteArray mainBefore = FileContents(main), imageBefore = FileContents(image);
        QList<RestoreStep> steps;
        const Result<bool> restored = RestoreDatabaseFiles(
            {RestoreFile{backup, main, SchemaDatabase::Main},
             RestoreFile{saved.filePath(QStringLiteral("imData.mdb")), image, SchemaDatabase::Image}},
            [&](RestoreStep step, qint64, qint64) {
                if (steps.isEmpty() || steps.last() != step)
                    steps << step;
                return true;
            });
        QVERIFY(!restored.ok());
        // Named by the backup chosen, with the first fault only.
        QVERIFY2(restored.error().startsWith(QStringLiteral("The backup '%1' is damaged").arg(backup))
                     && restored.error().contains(QStringLiteral("Nothing was restored"))
                     && !restored.error().contains(QStringLiteral(".vellumo-")) && restored.error().count(QLatin1Char('\n')) == 0
                     && restored.error().size() < 400,
                 qPrintable(restored.error()));
        QCOMPARE(steps, (QList<RestoreStep>{RestoreStep::Copying, RestoreStep::Checking}));
        QCOMPARE(FileContents(main), mainBefore);
        QCOMPARE(FileContents(image), imageBefore);
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        OtherConnection kept(QStringLiteral("kept"), QStringLiteral("QSQLITE_OPEN_READONLY"), main);
        QSqlQuery q(kept.db());
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // "Added Later" is still there
    }

    // A restore killed after it replaced the main file and before the image
    // file, on a file system with hard links and on one without. While it
    // is at work the pair opens nowhere; once it is dead, the first to come
    // (a program whose backup window closes, or the next start) puts the
    // pair back as it was, and what is saved into it then stays. Killed
    // once both were replaced, the pair stays restored. Killed on another
    // computer, the folder seen here as that computer does not see it
    // (another path, every file another inode: the files copied here, links
    // broken), the pair is judged alike, never opened mixed; killed while
    // working on the folder under another mount path of this computer, it
    // is settled here, never blamed on "another program" that is this one.
    void restoreKilledBetweenTheFiles_data()
    {
        QTest::addColumn<int>("replaced"); // files the restore had put in place when killed
        QTest::addColumn<bool>("hardLinks");
        QTest::addColumn<bool>("byStart"); // settled by the next start, else by the next opening
        // "here", "copied" (killed in another folder whose files were copied
        // here afterwards) or "mounted" (killed under another mount path)
        QTest::addColumn<QString>("where");
        QTest::newRow("hard links, opened") << 1 << true << false << "here";
        QTest::newRow("no hard links, opened") << 1 << false << false << "here";
        QTest::newRow("no hard links, next start") << 1 << false << true << "here";
        QTest::newRow("both replaced, no hard links") << 2 << false << false << "here";
        QTest::newRow("copied, hard links") << 1 << true << true << "copied";
        QTest::newRow("copied, no hard links") << 1 << false << false << "copied";
        QTest::newRow("copied, both replaced, hard links") << 2 << true << true << "copied";
        QTest::newRow("copied, both replaced, no hard links") << 2 << false << false << "copied";
        QTest::newRow("mounted, no hard links, next start") << 1 << false << true << "mounted";
        QTest::newRow("mounted, hard links, opened") << 1 << true << false << "mounted";
    }
    void restoreKilledBetweenTheFiles()
    {
        QFETCH(int, replaced);
        QFETCH(bool, hardLinks);
        QFETCH(bool, byStart);
        QFETCH(QString, where);
        const bool elsewhere = where != QLatin1String("here");
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (1)"), {}, ImageConnection()).ok);
        QTemporaryDir saved, other;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (2)"), {}, ImageConnection()).ok);
        CloseDatabasesInTheirMode(); // as the backup window leaves them
        const QStringList pair{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")};
        const QString main = env.path(pair[0]);
        const QString image = env.path(pair[1]);
        const QString folder = elsewhere ? other.path() : env.folder();
        for (const QString &name : where == QLatin1String("copied") ? pair : QStringList())
            QVERIFY(QFile::copy(env.path(name), other.filePath(name)));
        Mount mount;
        if (where == QLatin1String("mounted") && !mount.at(folder, {QStringLiteral("--bind"), env.folder()}))
            QSKIP("another mount path needs the rights to mount one");
        {
            OtherProcess restoring(folder);
            QVERIFY2(restoring.restoreHalfWay(saved.filePath(QStringLiteral("Vellumo.mdb")), replaced, hardLinks),
                     qPrintable(restoring.error()));
            if (!elsewhere) {
                const Result<void> meanwhile = OpenMainDatabase();
                QVERIFY(!meanwhile.ok());
                QVERIFY2(meanwhile.error().startsWith(RestoreUnderWayMessage()), qPrintable(meanwhile.error()));
                QVERIFY(!MainConnection().isOpen());
            }
            restoring.crash();
        }
        // The marker is readable by whoever may read the database: another
        // user's program judges it too.
        const QFile::Permissions readers = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QCOMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("Vellumo.mdb.restoring"))).permissions() & readers,
                 QFileInfo(QDir(folder).filePath(pair[0])).permissions() & readers);
        if (where == QLatin1String("copied")) {
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            QVERIFY2(left.contains(QStringLiteral("Vellumo.mdb.restoring")), qPrintable(left.join(' ')));
            for (const QString &name : FilesIn(env.folder()))
                QVERIFY(QFile::remove(env.path(name)));
            for (const QString &name : left)
                QVERIFY(QFile::copy(QDir(folder).filePath(name), env.path(name)));
        }
        if (byStart)
            ClearRestoreLeftovers(main, image);
        const Result<void> opened = OpenMainDatabase();
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error()));
        QVERIFY(OpenImageDatabaseFile().ok());
        const bool restored = replaced == 2;
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt(), restored ? 0 : 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblimg"), {}, ImageConnection()).scalar().toInt(),
                 restored ? 1 : 2);
        env.addCompany(QStringLiteral("Saved After"));
        CloseDatabases();
        ClearRestoreLeftovers(main, image); // the next start
        QCOMPARE(FilesIn(env.folder()), pair);
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt(), restored ? 1 : 2);
        QCOMPARE(RunSql(QStringLiteral("PRAGMA integrity_check")).scalar().toString(), QStringLiteral("ok"));
    }

    // Whatever stands at the marker's name that is no marker this program
    // can judge (a pipe, links to the database files, a folder, a device,
    // a marker naming files outside the pair, an earlier version's marker,
    // garbage) is named with its path, at once, while the program runs and
    // at the next start: no lock of the program's is dropped, nothing
    // outside the pair's names goes, and the database opens once the user
    // removed it. A marker a killed restore left (naming nothing replaced,
    // or not yet written) while the program runs is settled at the next
    // start, never blamed on "another program".
    void markerNotJudgedIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opensAtStart");
        for (const char *kind : {"pipe", "symbolic link to main", "hard link to main", "hard link to image", "folder",
                                 "device", "names a file outside", "keeps a file outside", "earlier version",
                                 "checksums of an earlier version", "garbage"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
        QTest::newRow("left by a killed restore") << QStringLiteral("left") << true;
        QTest::newRow("killed while it was written") << QStringLiteral("empty") << true;
    }
    void markerNotJudgedIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opensAtStart);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QString image = env.path(QStringLiteral("imData.mdb"));
        const QString marker = main + QStringLiteral(".restoring");
        QTemporaryDir outside;
        const QString victim = outside.filePath(QStringLiteral("victim"));
        const QString victimKept = main + QStringLiteral(".before-restore");
        for (const QString &file : {victim, victimKept}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        struct stat victimInfo {};
        QCOMPARE(::stat(QFile::encodeName(victim).constData(), &victimInfo), 0);
        const QString relativeVictim = QDir(env.folder()).relativeFilePath(victim);
        auto write = [&](const QByteArray &bytes) {
            QFile f(marker);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        const QByteArray name = QFile::encodeName(marker);
        bool placed = false;
        if (kind == QLatin1String("pipe"))
            placed = ::mkfifo(name.constData(), 0600) == 0;
        else if (kind == QLatin1String("symbolic link to main"))
            placed = QFile::link(main, marker);
        else if (kind.startsWith(QLatin1String("hard link")))
            placed = ::link(QFile::encodeName(kind.endsWith(QLatin1String("main")) ? main : image).constData(),
                            name.constData())
                     == 0;
        else if (kind == QLatin1String("folder"))
            placed = QDir().mkdir(marker);
        else if (kind == QLatin1String("device")) {
            if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("making a device needs more rights");
            placed = true;
        } else if (kind == QLatin1String("names a file outside"))
            placed = write(QStringLiteral(R"({"format": 3, "identity": "00000000000000a1", "replacing": [{"name": "%1", "kept": ""}]})")
                               .arg(relativeVictim)
                               .toUtf8());
        else if (kind == QLatin1String("keeps a file outside"))
            placed = write(QStringLiteral(R"({"format": 3, "identity": "00000000000000a1", "replacing": [{"name": "Vellumo.mdb", "kept": "%1"}]})")
                               .arg(relativeVictim)
                               .toUtf8());
        else if (kind == QLatin1String("earlier version"))
            placed = write(QStringLiteral(R"({"replacing": [{"file": "%1", "kept": "%2", "device": "%3", "inode": "%4"}]})")
                               .arg(victim, victimKept)
                               .arg(quint64(victimInfo.st_dev))
                               .arg(quint64(victimInfo.st_ino))
                               .toUtf8());
        else if (kind == QLatin1String("checksums of an earlier version"))
            placed = write(QByteArray(R"({"format": 2, "replacing": [{"name": "Vellumo.mdb", "kept": "", "size": "7", )"
                                      R"("sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}]})"));
        else if (kind == QLatin1String("garbage"))
            placed = write(QByteArray("\x01\x02 not a marker"));
        else if (kind == QLatin1String("empty"))
            placed = write(QByteArray());
        else
            placed = write(QByteArray(R"({"format": 3, "identity": "00000000000000a1", "replacing": []})"));
        QVERIFY(placed);

        // While the program runs: a new connection is refused at once and
        // every lock the open ones hold stays.
        QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).ok);
        QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblimg"), {}, ImageConnection()).ok);
        QVERIFY(HoldsLock(main) && HoldsLock(image));
        const Result<QSqlDatabase> another = OpenPrivateConnection(QStringLiteral("another"));
        ClosePrivateConnection(QStringLiteral("another"));
        QVERIFY(!another.ok());
        QVERIFY2(another.error().contains(QDir::toNativeSeparators(marker)), qPrintable(another.error()));
        QVERIFY2(!another.error().contains(QStringLiteral("Another program")), qPrintable(another.error()));
        QVERIFY(HoldsLock(main) && HoldsLock(image));
        QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).ok);

        // At the next start.
        CloseDatabases();
        ClearRestoreLeftovers(main, image);
        const Result<void> started = OpenMainDatabase();
        QCOMPARE(started.ok(), opensAtStart);
        if (!opensAtStart) {
            QVERIFY2(started.error().contains(QDir::toNativeSeparators(marker)), qPrintable(started.error()));
            QCOMPARE(FileContents(victim), QByteArray("keep me"));
            QCOMPARE(FileContents(victimKept), QByteArray("keep me"));
            QVERIFY(QFileInfo(marker).isDir() ? QDir(marker).removeRecursively() : QFile::remove(marker));
            const Result<void> cleared = OpenMainDatabase();
            QVERIFY2(cleared.ok(), qPrintable(cleared.ok() ? QString() : cleared.error()));
        }
        QVERIFY(OpenImageDatabaseFile().ok());
        QCOMPARE(RunSql(QStringLiteral("PRAGMA integrity_check")).scalar().toString(), QStringLiteral("ok"));
        QCOMPARE(FileContents(victim), QByteArray("keep me"));
    }

    // A marker this program may not read (another user's restore, at work
    // or left) is named with what to do, while the program runs: never
    // blamed on "another program" that is this one, never removed, and no
    // lock of the program's dropped.
    void unreadableMarkerIsNamed()
    {
        if (::geteuid() != 0)
            QSKIP("reading as another user needs the rights to become one");
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const QString main = env.path(QStringLiteral("Vellumo.mdb"));
        const QString marker = main + QStringLiteral(".restoring");
        {
            QFile f(marker);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"format": 2, "replacing": []})");
        }
        QVERIFY(QFile::setPermissions(marker, QFileDevice::Permissions()));
        for (QString folder = env.folder(); folder != QDir::tempPath() && folder.size() > 1; folder = FolderOfPath(folder).chopped(1))
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::setfsuid(65534); // this thread's file accesses only
        const Result<QSqlDatabase> another = OpenPrivateConnection(QStringLiteral("another"));
        ::setfsuid(0);
        ClosePrivateConnection(QStringLiteral("another"));
        QVERIFY(!another.ok());
        QVERIFY2(another.error().startsWith(QStringLiteral("'%1' cannot be read").arg(QDir::toNativeSeparators(marker))),
                 qPrintable(another.error()));
        // It may well be a marker of a restore at work: not called no marker.
        QVERIFY2(!another.error().contains(QStringLiteral("Another program"))
                     && !another.error().contains(QStringLiteral("not a marker")),
                 qPrintable(another.error()));
        QVERIFY(QFileInfo::exists(marker));
        QVERIFY(HoldsLock(main) && HoldsLock(env.path(QStringLiteral("imData.mdb"))));
        QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).ok);
    }

    // A backup killed half way leaves its unfinished copies hidden in the
    // folder, and none passes for a backup. The next backup there clears
    // what no writer holds a lock on, whatever its name says (a process id
    // that is alive, an older name, a journal beside it), and only files of
    // that exact pattern: another program's backup at work keeps its
    // copies, and a user's own file stays. While that other backup is at
    // work this one is refused, naming it, and the pair in the folder stays
    // (of two backups at once, the older never lands last).
    void leftoversClearedByLockNotByName()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Enough pages that the backups stop in the middle of copying.
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                      "INSERT INTO tblPartyName (compAutokey, partyname) SELECT 1, printf('%.3000c', 'x') || i FROM n"))
                    .ok);
        QTemporaryDir target, saved;
        {
            OtherProcess killed(env.folder());
            QVERIFY2(killed.backupHalfWay(target.path()), qPrintable(killed.error()));
            killed.crash();
        }
        const QStringList deadCopies = QDir(target.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(!deadCopies.isEmpty(), "the killed backup left nothing to clear");
        for (const QString &name : deadCopies)
            QVERIFY2(CheckRestoreSource(target.filePath(name)) != RestoreCheck::Ok, qPrintable(name));
        // Named for this computer and a process that runs (pid 1).
        QString host = QSysInfo::machineHostName();
        host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._]")), QStringLiteral("_"));
        const QStringList leftByName{QStringLiteral(".vellumo-backup-1@%1-AbC123").arg(host),
                                     QStringLiteral(".vellumo-backup-1@%1-AbC123-journal").arg(host),
                                     QStringLiteral(".Vellumo.mdb-x1Y2z3-journal")};
        const QStringList users{QStringLiteral(".vellumo-backup-notes.txt"), QStringLiteral(".vellumo-restore-plan")};
        for (const QString &name : leftByName + users) {
            QFile f(target.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("left");
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        OtherProcess live(env.folder());
        QVERIFY2(live.backupHalfWay(target.path()), qPrintable(live.error()));
        QStringList liveCopies = QDir(target.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : deadCopies + leftByName + users)
            liveCopies.removeAll(name);
        QVERIFY(!liveCopies.isEmpty());

        VERIFY_DONE(BackupDatabases(saved.path()));
        for (const char *name : {"Vellumo.mdb", "imData.mdb"})
            QVERIFY(QFile::copy(saved.filePath(QLatin1String(name)), target.filePath(QLatin1String(name))));
        const QByteArray pairBefore = FileContents(target.filePath(QStringLiteral("Vellumo.mdb")));
        const Result<bool> meanwhile = BackupDatabases(target.path());
        QVERIFY(!meanwhile.ok());
        QVERIFY2(meanwhile.error().contains(QStringLiteral("Another backup into the folder")), qPrintable(meanwhile.error()));
        QVERIFY(FileContents(target.filePath(QStringLiteral("Vellumo.mdb"))) == pairBefore);
        QStringList expected = QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")} + users + liveCopies;
        QStringList now = QDir(target.path()).entryList(QDir::Files | QDir::Hidden);
        expected.sort();
        now.sort();
        QCOMPARE(now, expected);
        live.crash();
        // Its copies are free once it has gone: none is held any longer.
        for (const QString &name : liveCopies)
            QTRY_VERIFY2(!LockedByAnother(target.filePath(name)), qPrintable(name));
        VERIFY_DONE(BackupDatabases(target.path()));
        QCOMPARE(FilesIn(target.path()).size(), 2 + users.size());
    }

    // Another program with one of the files open is seen before anything of
    // the live files changes, in write-ahead mode (open, idle) and in the
    // rollback journal (while it reads): the refused restore leaves every
    // byte of both files as it was.
    void refusedRestoreChangesNothing_data()
    {
        QTest::addColumn<bool>("writeAhead");
        QTest::addColumn<QString>("file"); // the file the other program has open
        QTest::addColumn<bool>("reading");
        QTest::newRow("write-ahead, image open") << true << "imData.mdb" << false;
        QTest::newRow("rollback journal, image read") << false << "imData.mdb" << true;
        QTest::newRow("rollback journal, main read") << false << "Vellumo.mdb" << true;
    }
    void refusedRestoreChangesNothing()
    {
        QFETCH(bool, writeAhead);
        QFETCH(QString, file);
        QFETCH(bool, reading);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        const QString mode = writeAhead ? QStringLiteral("wal") : QStringLiteral("delete");
        for (QSqlDatabase db : {MainConnection(), ImageConnection()})
            QCOMPARE(RunSql(QStringLiteral("PRAGMA journal_mode = ") + mode, {}, db).scalar().toString(), mode);
        CloseDatabasesInTheirMode();
        const QStringList pair{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")};
        OtherProcess other(env.folder());
        QVERIFY2(other.peek(env.path(file), reading) > 0, qPrintable(other.error()));
        const QByteArray main = FileContents(env.path(pair[0])), image = FileContents(env.path(pair[1]));
        // Seen by the check made before the user is asked, too.
        const Result<void> free = CheckNotInUse(env.path(file));
        QVERIFY(!free.ok());
        QVERIFY2(free.error().contains(QStringLiteral("is using the database '%1'").arg(env.path(file))), qPrintable(free.error()));
        const Result<bool> restored = RestoreDatabaseFiles(
            {RestoreFile{saved.filePath(pair[0]), env.path(pair[0]), SchemaDatabase::Main},
             RestoreFile{saved.filePath(pair[1]), env.path(pair[1]), SchemaDatabase::Image}});
        QVERIFY(!restored.ok());
        QVERIFY2(restored.error().contains(QStringLiteral("is using the database '%1'").arg(env.path(file))),
                 qPrintable(restored.error()));
        QVERIFY(FileContents(env.path(pair[0])) == main);
        QVERIFY(FileContents(env.path(pair[1])) == image);
    }

    // A second name of a live database file, named like a copy a backup or
    // restore left, is never opened by the clearing of leftovers (closing
    // it would drop the locks SQLite holds on the file): the backup or
    // restore names it and stops, the program's locks all held, the file
    // and its name left as they were.
    void leftoverThatIsALiveFileIsLeft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("live");
        QTest::addColumn<bool>("restore");
        const QString host = QSysInfo::machineHostName().replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._]")),
                                                                 QStringLiteral("_"));
        const QString backup = QStringLiteral(".vellumo-backup-1@%1-abcdef").arg(host);
        const QString restore = QStringLiteral(".vellumo-restore-1@%1-abcdef").arg(host);
        QTest::newRow("backup's copy, main, backing up") << backup << "Vellumo.mdb" << false;
        QTest::newRow("older copy, image, backing up") << ".imData.mdb-abcdef" << "imData.mdb" << false;
        QTest::newRow("restore's copy, main, restoring") << restore << "Vellumo.mdb" << true;
        QTest::newRow("older copy, image, restoring") << ".Vellumo.mdb-abcdef" << "imData.mdb" << true;
    }
    void leftoverThatIsALiveFileIsLeft()
    {
        QFETCH(QString, name);
        QFETCH(QString, live);
        QFETCH(bool, restore);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        const QString folder = restore ? env.folder() : saved.path();
        const QString link = QDir(folder).filePath(name);
        QCOMPARE(::link(QFile::encodeName(env.path(live)).constData(), QFile::encodeName(link).constData()), 0);
        QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblimg"), {}, ImageConnection()).ok);
        QString error;
        if (restore) {
            CloseDatabases();
            const Result<bool> restored = RestoreDatabaseFiles(
                {RestoreFile{saved.filePath(QStringLiteral("Vellumo.mdb")), env.path(QStringLiteral("Vellumo.mdb")),
                             SchemaDatabase::Main},
                 RestoreFile{saved.filePath(QStringLiteral("imData.mdb")), env.path(QStringLiteral("imData.mdb")),
                             SchemaDatabase::Image}});
            QVERIFY(!restored.ok());
            error = restored.error();
            QVERIFY(OpenMainDatabase().ok());
        } else {
            QVERIFY(HoldsLock(env.path(live)));
            const Result<bool> made = BackupDatabases(saved.path());
            QVERIFY(HoldsLock(env.path(live)));
            QVERIFY(!made.ok());
            error = made.error();
        }
        QVERIFY2(error.contains(QDir::toNativeSeparators(link)), qPrintable(error));
        QVERIFY(QFileInfo(link).isFile());
        QCOMPARE(QFileInfo(link).size(), QFileInfo(env.path(live)).size());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt(), 1);
    }

    // An earlier backup in the folder that a program was writing to when it
    // was killed has its log beside it: that log is settled into the earlier
    // file before the new copy takes its name, never played onto the new
    // copy, and nothing of it stays beside the new pair.
    void backupOverALogLeftBeside()
    {
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Acme"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        QTemporaryDir target;
        VERIFY_DONE(BackupDatabases(target.path()));
        {
            OtherProcess writer(target.path());
            QVERIFY2(writer.open(), qPrintable(writer.error()));
            QVERIFY(writer.startWork(3000, account, company));
            QTest::qWait(700);
            writer.crash();
        }
        QVERIFY(QFileInfo(target.filePath(QStringLiteral("Vellumo.mdb-wal"))).size() > 0);
        env.addCompany(QStringLiteral("Added Later"));
        const Result<bool> made = BackupDatabases(target.path());
        QVERIFY2(made.ok() && made.value(), qPrintable(made.ok() ? QString() : made.error()));
        QCOMPARE(FilesIn(target.path()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        OtherConnection copy(QStringLiteral("copy"), QString(), target.filePath(QStringLiteral("Vellumo.mdb")));
        QSqlQuery q(copy.db());
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A read-only medium holding a copy of the live file in write-ahead mode
    // with its log (SQLite cannot make its shared memory there): a backup
    // into it names the folder and why, leaving what it holds; a restore
    // from it restores the pair whole, the log's rows with it.
    void readOnlyMedium()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir medium;
        Mount mount;
        if (!mount.at(medium.path(), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("none")}))
            QSKIP("a read-only medium needs the rights to mount one");
        {
            OtherConnection writer(QStringLiteral("writer"), QString(), env.path(QStringLiteral("Vellumo.mdb")));
            QSqlQuery q(writer.db());
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname) VALUES (1, 'In the log')")));
            for (const char *name : {"Vellumo.mdb", "Vellumo.mdb-wal", "imData.mdb"})
                QVERIFY(QFile::copy(env.path(QLatin1String(name)), medium.filePath(QLatin1String(name))));
        }
        QVERIFY(QFileInfo(medium.filePath(QStringLiteral("Vellumo.mdb-wal"))).size() > 0);
        const QByteArray copied = FileContents(medium.filePath(QStringLiteral("Vellumo.mdb")));
        QVERIFY(mount.readOnly());

        const Result<bool> made = BackupDatabases(medium.path());
        QVERIFY(!made.ok());
        QVERIFY2(made.error().contains(QStringLiteral("The folder \"%1\" cannot be written").arg(medium.path()))
                     && made.error().contains(QString::fromLocal8Bit(std::strerror(EROFS))),
                 qPrintable(made.error()));

        CloseDatabases();
        const Result<bool> restored = RestoreDatabaseFiles(
            {RestoreFile{medium.filePath(QStringLiteral("Vellumo.mdb")), env.path(QStringLiteral("Vellumo.mdb")), SchemaDatabase::Main},
             RestoreFile{medium.filePath(QStringLiteral("imData.mdb")), env.path(QStringLiteral("imData.mdb")), SchemaDatabase::Image}});
        QVERIFY2(restored.ok() && restored.value(), qPrintable(restored.ok() ? QString() : restored.error()));
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(RunSql(QStringLiteral("SELECT partyname FROM tblPartyName")).scalar().toString(), QStringLiteral("In the log"));
        QCOMPARE(QDir(medium.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QVERIFY(FileContents(medium.filePath(QStringLiteral("Vellumo.mdb"))) == copied);
    }

    void imageSourceName_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("image");
        QTest::newRow("plain") << "/old/Vellumo.mdb" << "/old/imData.mdb";
        QTest::newRow("backup suffix") << "/old/Vellumo.mdb.bak" << "/old/imData.mdb.bak";
        QTest::newRow("folder keeps its name") << "/Vellumo.mdb/Vellumo.mdb" << "/Vellumo.mdb/imData.mdb";
    }
    void imageSourceName()
    {
        QFETCH(QString, main);
        QFETCH(QString, image);
        QCOMPARE(RestoreImageSource(main), image);
    }

    // A copy onto the same file, however spelt, is refused and harms nothing.
    void copyOntoItselfRefused()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.mdb"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("data");
        f.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x")));
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link.mdb"))));
        for (const QString &target : {dir.path() + QStringLiteral("/x/../a.mdb"), dir.filePath(QStringLiteral("link.mdb"))}) {
            const Result<void> copied = CopyFileSafely(file, target);
            QVERIFY(!copied.ok());
            QVERIFY(copied.error().contains(QStringLiteral("same file")));
            QCOMPARE(FileContents(file), QByteArray("data"));
        }
        QVERIFY(!CopyFileSafely(dir.filePath(QStringLiteral("none.mdb")), dir.filePath(QStringLiteral("b.mdb"))).ok());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.mdb"))));
    }

    // On a nearly full disk a copy names the cause and leaves the earlier
    // copy as it was, small files (buffered) and large alike.
    void fullDiskSaysWhy_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("smaller than a buffer") << 5000;
        QTest::newRow("larger than a chunk") << (3 << 20);
    }
    void fullDiskSaysWhy()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Vellumo.mdb"));
        const QString target = dir.filePath(QStringLiteral("backup.mdb"));
        for (const auto &[name, bytes] : {std::pair{source, QByteArray(size, 'd')}, std::pair{target, QByteArray("earlier")}}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const Result<void> copied = [&] {
            DiskNearlyFull full(1000);
            return CopyFileSafely(source, target);
        }();
        QVERIFY(!copied.ok());
        const QString error = copied.error();
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QCOMPARE(FileContents(target), QByteArray("earlier"));
        QCOMPARE(FilesIn(dir.path()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("backup.mdb")}));
    }
};

QTEST_MAIN(tst_Backup)
#include "tst_backup.moc"
