#include "storage/backup.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "teststorage.h"
#include "otherprocess.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>
#include <cstring>

class tst_Backup : public QObject
{
    Q_OBJECT
private slots:
    // The source is judged by what a copy of it would hold: a database still
    // being written, its tables only in the write-ahead log beside it, is
    // refused before anything is replaced.
    void restoreJudgesTheFileAlone()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        env.addCompany(QStringLiteral("In Use"));
        CloseDatabases();
        const QString target = env.path(QStringLiteral("Vellumo.mdb"));
        const QByteArray before = FileContents(target);
        QTemporaryDir saved;
        const QString source = saved.filePath(QStringLiteral("Vellumo.mdb"));
        {
            OtherConnection writer(QStringLiteral("writer"), QString(), source);
            QVERIFY(writer.isOpen());
            QSqlQuery q(writer.db());
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(CreateSchema(writer.db(), SchemaDatabase::Main).ok());
            // The writer stays open, so nothing has reached the file itself.
            const Result<bool> restored = RestoreDatabaseFile(source, target, SchemaDatabase::Main);
            QVERIFY(!restored.ok());
            QVERIFY2(restored.error().contains(QStringLiteral("is not the program's main database")),
                     qPrintable(restored.error()));
        }
        QCOMPARE(FileContents(target), before);
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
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

    // A restore told to stop while it copies replaces nothing and leaves
    // nothing of its own beside the file.
    void stoppedRestoreReplacesNothing()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        env.addCompany(QStringLiteral("Saved"));
        QTemporaryDir saved;
        QVERIFY(BackupDatabases(saved.path()).value());
        env.addCompany(QStringLiteral("Added Later"));
        CloseDatabases();
        const QString target = env.path(QStringLiteral("Vellumo.mdb"));
        QList<qint64> shown;
        const Result<bool> restored = RestoreDatabaseFile(saved.filePath(QStringLiteral("Vellumo.mdb")), target,
                                                          SchemaDatabase::Main, [&](RestoreStep, qint64 done, qint64 total) {
                                                              shown << done << total;
                                                              return false;
                                                          });
        QVERIFY2(restored.ok() && !restored.value(), qPrintable(restored.ok() ? QString() : restored.error()));
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0] > 0 && shown[0] <= shown[1]);
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        OtherConnection kept(QStringLiteral("kept"), QStringLiteral("QSQLITE_OPEN_READONLY"), target);
        QSqlQuery q(kept.db());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // "Added Later" is still there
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
        QVERIFY(BackupDatabases(saved.path()).value());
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
        QVERIFY2(restored.error().contains(QStringLiteral("is damaged")) && restored.error().contains(QStringLiteral("Nothing was restored")),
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

    // A restore killed part way leaves the files it replaced under a second
    // name. The next start settles them: a pair parted by the kill is put
    // back together, the files as they were; otherwise the names just go.
    void killedRestoreSettledAtStart_data()
    {
        QTest::addColumn<QString>("replaced"); // which files the killed restore had replaced
        QTest::addColumn<int>("companies");    // in the main file once settled: 1 as it was, 0 as restored
        QTest::newRow("before any was replaced") << "" << 1;
        QTest::newRow("between the two files") << "main" << 1;
        QTest::newRow("after both") << "main+image" << 0;
    }
    void killedRestoreSettledAtStart()
    {
        QFETCH(QString, replaced);
        QFETCH(int, companies);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir saved;
        QVERIFY(BackupDatabases(saved.path()).value());
        env.addCompany(QStringLiteral("Added Later"));
        CloseDatabases();
        for (const QString name : {QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}) {
            const QString file = env.path(name);
            // The second name is a hard link, as the restore makes it.
            QCOMPARE(::link(QFile::encodeName(file).constData(),
                            QFile::encodeName(file + QStringLiteral(".before-restore")).constData()),
                     0);
            if (replaced.contains(name == QLatin1String("Vellumo.mdb") ? QStringLiteral("main") : QStringLiteral("image"))) {
                QVERIFY(QFile::remove(file));
                QVERIFY(QFile::copy(saved.filePath(name), file));
            }
        }
        ClearRestoreLeftovers(env.path(QStringLiteral("Vellumo.mdb")), env.path(QStringLiteral("imData.mdb")));
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        OtherConnection now(QStringLiteral("now"), QStringLiteral("QSQLITE_OPEN_READONLY"), env.path(QStringLiteral("Vellumo.mdb")));
        QSqlQuery q(now.db());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")) && q.next());
        QCOMPARE(q.value(0).toInt(), companies);
    }

    // A backup killed half way leaves its unfinished copies hidden in the
    // folder; the next backup there clears them, and none passes for a backup.
    void killedBackupClearedByTheNext()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Enough pages that the backup is killed in the middle of copying.
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                      "INSERT INTO tblPartyName (compAutokey, partyname) SELECT 1, printf('%.3000c', 'x') || i FROM n"))
                    .ok);
        QTemporaryDir target;
        {
            OtherProcess other(env.folder());
            QVERIFY2(other.backupHalfWay(target.path()), qPrintable(other.error()));
            other.crash();
        }
        const QStringList left = QDir(target.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(!left.isEmpty(), "the killed backup left nothing to clear");
        for (const QString &name : left) {
            QVERIFY2(name.startsWith(QLatin1Char('.')), qPrintable(name));
            QVERIFY2(CheckRestoreSource(target.filePath(name)) != RestoreCheck::Ok, qPrintable(name));
        }
        QVERIFY(BackupDatabases(target.path()).value());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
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
