#include "storage/backup.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "teststorage.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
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
                                                          SchemaDatabase::Main, [&](qint64 done, qint64 total) {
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
