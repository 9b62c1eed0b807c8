/*
 * Exercises how the storage layer finds, opens and writes the main and image database files. It
 * covers locating them through database.dat, reading keys, wording open and write failures for the
 * user, keeping prepared statements per connection, transactions and their locks, choosing the
 * journal mode by file system, and recognising live files under other names. Each test makes a
 * TestEnvironment whose folder acts as the program folder; GetDatabasePath, OpenMainDatabase and
 * the DataFolder globals then work from it. Several tests open a second connection through
 * OtherConnection so that another program seems to use the same file.
 */
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "base/state.h"
#include "teststorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>
#include <memory>

class tst_Database : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        // QVERIFY returns only from this helper, so the caller carries on after a failed open, but
        // the test is still marked failed.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Writes database.dat into the test's program folder, replacing any earlier content.
    static void writeDat(const TestEnvironment &env, const QByteArray &text)
    {
        writeFile(env.path(QStringLiteral("database.dat")), text);
    }

    // A database whose header is intact and every page after the first is junk.
    static bool makeDamagedDatabase(TestEnvironment &env)
    {
        // A company is added so the file grows past its first 4096 bytes; the databases are closed
        // before the file is rewritten underneath them.
        if (!env.createDatabases() || env.addCompany(QStringLiteral("Acme")) <= 0)
            return false;
        CloseDatabases();
        QFile f(env.path(QStringLiteral("Vellumo.mdb")));
        if (!f.open(QIODevice::ReadWrite) || f.size() <= 4096 || !f.seek(4096))
            return false;
        // Every byte from offset 4096 to the end is overwritten with one fill byte, keeping only
        // the first 4096. For a 12288-byte file that is 8192 bytes, and the result is true only if
        // all of them were written.
        return f.write(QByteArray(int(f.size() - 4096), char(0xA5))) == f.size() - 4096;
    }

private slots:
    // Keys are read whole or refused; nothing that is not a key becomes 0.
    void keysReadChecked_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("longKey"); // -1: refused
        QTest::addColumn<bool>("fitsKey");

        // ReadLongKey takes any whole number, including a whole double and digits with spaces
        // around them. ReadKey also needs the value to fit 32 bits, so 2^40 passes as a long key
        // but is refused as a key.
        QTest::newRow("integer") << QVariant(5) << qint64(5) << true;
        QTest::newRow("past 16 bits") << QVariant(qint64(40001)) << qint64(40001) << true;
        QTest::newRow("zero") << QVariant(qint64(0)) << qint64(0) << true;
        QTest::newRow("whole double") << QVariant(7.0) << qint64(7) << true;
        QTest::newRow("number text") << QVariant(QStringLiteral(" 12 ")) << qint64(12) << true;
        QTest::newRow("past 32 bits") << QVariant(qint64(1) << 40) << (qint64(1) << 40) << false;
        // A fraction, a word, empty text and null are refused by both readers, never turned into
        // 0.
        QTest::newRow("fraction") << QVariant(1.5) << qint64(-1) << false;
        QTest::newRow("word") << QVariant(QStringLiteral("abc")) << qint64(-1) << false;
        QTest::newRow("empty text") << QVariant(QString()) << qint64(-1) << false;
        QTest::newRow("null") << QVariant() << qint64(-1) << false;
    }
    void keysReadChecked()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, longKey);
        QFETCH(bool, fitsKey);
        // A refused read must carry a non-empty message that a caller can show.
        const Result<qint64> l = ReadLongKey(stored);
        QCOMPARE(l.ok(), longKey >= 0);
        if (l.ok())
            QCOMPARE(l.value(), longKey);
        else
            QVERIFY(!l.error().isEmpty());
        // Only acceptance is compared for ReadKey; when it accepts, its value must equal the long
        // key.
        const Result<qint32> k = ReadKey(stored);
        QCOMPARE(k.ok(), fitsKey);
        if (fitsKey)
            QCOMPARE(qint64(k.value()), longKey);
    }

    void datFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        // Items are split by line ends or commas, and the last path read wins. The folder is the
        // path up to and including its last slash.
        QTest::newRow("two paths, the second wins")
            << QByteArray("/old/place/Vellumo.mdb\r\n/data/new/Vellumo.mdb\r\n") << "/data/new/Vellumo.mdb"
            << "/data/new/";
        // An item too short to be a path ends the reading at once; it becomes the path, but no
        // folder is derived.
        QTest::newRow("short item first stops the reading")
            << QByteArray("abc\n/data/new/Vellumo.mdb\n") << "abc" << "";
        // Quotes keep a comma inside one item and are stripped from the result.
        QTest::newRow("quoted path keeps its comma")
            << QByteArray("\"/data/a,b/Vellumo.mdb\"\n") << "/data/a,b/Vellumo.mdb" << "/data/a,b/";
        QTest::newRow("comma separates items") << QByteArray("/x/one/Vellumo.mdb, /y/two/Vellumo.mdb")
                                               << "/y/two/Vellumo.mdb" << "/y/two/";
        QTest::newRow("name not 11 characters: folder of the path")
            << QByteArray("/data/db.mdb\n") << "/data/db.mdb" << "/data/";
        // An empty database.dat names no path and no folder.
        QTest::newRow("empty file") << QByteArray() << "" << "";
    }

    void datFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        TestEnvironment env;
        writeDat(env, content);
        QCOMPARE(GetDatabasePath(), path);
        // GetDatabasePath sets both globals as it reads the file, so they are checked after the
        // call.
        QCOMPARE(DataFolder, folder);
        QCOMPARE(DataFolderFromFile, folder);
        // The image database is expected beside the main one, in the same folder.
        if (!folder.isEmpty())
            QCOMPARE(ImageDatabasePath(), folder + QStringLiteral("imData.mdb"));
    }

    void noDatFile()
    {
        TestEnvironment env;
        // With no database.dat, the main file is looked for in the program folder, and
        // DataFolderFromFile stays empty. DataFolder here has no trailing slash, unlike folders
        // read from the file, yet ImageDatabasePath still puts a slash before the file name.
        QCOMPARE(GetDatabasePath(), env.folder() + QStringLiteral("/Vellumo.mdb"));
        QCOMPARE(DataFolder, env.folder());
        QVERIFY(DataFolderFromFile.isEmpty());
        QCOMPARE(ImageDatabasePath(), env.folder() + QStringLiteral("/imData.mdb"));
    }

    void datFileReadAgainEachCall()
    {
        TestEnvironment env;
        writeDat(env, "/one/place/Vellumo.mdb");
        QCOMPARE(GetDatabasePath(), QStringLiteral("/one/place/Vellumo.mdb"));
        writeDat(env, "/two/place/Vellumo.mdb");
        // The second call sees the rewritten file, so no path is cached between calls.
        QCOMPARE(GetDatabasePath(), QStringLiteral("/two/place/Vellumo.mdb"));
    }

    // Every way the main database can fail to open ends with the connection
    // message and the reason; database.dat is blamed only when there is one.
    void openFailureNamesTheReason_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason"); // "DIR" stands for the program folder
        // The reason is compared as a prefix, so messages may go on with details after it.
        QTest::newRow("missing file, no database.dat") << "none" << "Could not find file 'DIR/Vellumo.mdb'.";
        QTest::newRow("folder named in database.dat missing")
            << "dat-missing-folder" << "Could not find file 'DIR/nothere/Vellumo.mdb': the folder 'DIR/nothere' does not exist";
        QTest::newRow("empty database.dat") << "dat-empty" << "No database file is named.";
        QTest::newRow("link to a share not mounted") << "dangling-link"
            << "Could not find file 'DIR/Vellumo.mdb': it is a link to '/nonexistent-share/Vellumo.mdb', which cannot be reached";
        QTest::newRow("not a database") << "junk" << "The file 'DIR/Vellumo.mdb' is not a database";
        // The empty file gets a fuller reason than junk text, whose row checks only the start.
        QTest::newRow("empty file") << "empty" << "The file 'DIR/Vellumo.mdb' is not a database (unrecognized database format).";
        QTest::newRow("valid header, damaged pages") << "damaged" << "The database file 'DIR/Vellumo.mdb' is damaged.";
        // Only the start is compared, because the names of the tables follow it.
        QTest::newRow("image database in its place")
            << "image-as-main" << "The file 'DIR/Vellumo.mdb' is not the program's main database: the tables ";
    }

    void openFailureNamesTheReason()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        TestEnvironment env;
        // DIR in the expected text becomes the real test folder before comparing.
        reason.replace(QStringLiteral("DIR"), env.folder());
        const QString mainPath = env.path(QStringLiteral("Vellumo.mdb"));
        // The none setup does nothing, so the main file is simply missing from the program folder.
        if (setup == QLatin1String("dat-missing-folder"))
            writeDat(env, (env.folder() + QStringLiteral("/nothere/Vellumo.mdb")).toUtf8());
        else if (setup == QLatin1String("dat-empty"))
            writeDat(env, QByteArray());
        else if (setup == QLatin1String("dangling-link"))
            QVERIFY(QFile::link(QStringLiteral("/nonexistent-share/Vellumo.mdb"), mainPath));
        else if (setup == QLatin1String("junk"))
            writeFile(mainPath, "this is no database at all");
        else if (setup == QLatin1String("empty"))
            writeFile(mainPath, QByteArray());
        else if (setup == QLatin1String("image-as-main"))
            QVERIFY(CreateDatabaseFile(mainPath, true).ok());
        else if (setup == QLatin1String("damaged"))
            QVERIFY(makeDamagedDatabase(env));

        const Result<void> opened = OpenMainDatabase();
        QVERIFY(!opened.ok());
        // The expected text is a fixed heading padded with spaces and ending in CRLF, then the
        // database.dat hint for dat- setups only, then the reason.
        const QString text = DatabaseConnectionMessage(opened.error());
        const bool hasDat = setup.startsWith(QLatin1String("dat-"));
        const QString head = QStringLiteral("Database Connection Error                \r\n")
                             + (hasDat ? QStringLiteral("Please check the Database.dat file\r\n") : QString());
        QVERIFY2(text.startsWith(head + reason), qPrintable(text));
        // Without a database.dat, its name must not appear anywhere in the message.
        QCOMPARE(text.contains(QStringLiteral("Database.dat")), hasDat);
        // A failed open leaves the main connection closed.
        QVERIFY(!MainConnection().isOpen());
        // No file was made in the place of a missing one.
        QVERIFY(!QFile::exists(env.folder() + QStringLiteral("/nothere")));
    }

    // A relative path in database.dat means the same wherever the program
    // was started from.
    void relativePathFromProgramFolder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("plain") << QByteArray("data/Vellumo.mdb");
        QTest::newRow("with dots") << QByteArray("./data/../data/Vellumo.mdb");
    }

    void relativePathFromProgramFolder()
    {
        QFETCH(QByteArray, content);
        TestEnvironment env;
        // The current directory moves to an unrelated temporary folder, so a path resolved against
        // it would miss the file.
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        writeDat(env, content);
        QVERIFY(QDir(env.folder()).mkdir(QStringLiteral("data")));
        // The database is made where the relative path points when read from the program folder.
        QVERIFY(CreateDatabaseFile(env.path(QStringLiteral("data/Vellumo.mdb")), false).ok());
        const QString path = GetDatabasePath();
        // Dots are resolved: ./data/../data/Vellumo.mdb comes out as the program folder plus
        // /data/Vellumo.mdb.
        QCOMPARE(path, env.folder() + QStringLiteral("/data/Vellumo.mdb"));
        QCOMPARE(DataFolder, env.folder() + QStringLiteral("/data/"));
        QCOMPARE(ImageDatabasePath(), env.folder() + QStringLiteral("/data/imData.mdb"));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(MainConnection().isOpen());
        // Restores the current directory for the tests that follow.
        QVERIFY(QDir::setCurrent(before));
    }

    // Before anything is printed the user learns that nothing can be
    // recorded, and is asked whether to go on (the answer: tst_databasecheck).
    void readOnlyDatabaseReportedAtStart_data()
    {
        QTest::addColumn<QString>("readOnly"); // file made read-only, "." for the folder, "" for none
        QTest::addColumn<QString>("reason");   // "DIR" stands for the program folder
        QTest::newRow("writable") << "" << "";
        QTest::newRow("read-only database") << "Vellumo.mdb" << "The database file 'DIR/Vellumo.mdb' cannot be written: ";
        QTest::newRow("read-only image database") << "imData.mdb" << "The database file 'DIR/imData.mdb' cannot be written: ";
        QTest::newRow("read-only folder") << "." << "The folder 'DIR' that holds the database cannot be written: ";
    }

    void readOnlyDatabaseReportedAtStart()
    {
        QFETCH(QString, readOnly);
        QFETCH(QString, reason);
        TestEnvironment env;
        reason.replace(QStringLiteral("DIR"), env.folder());
        QVERIFY(env.createDatabases());
        CloseDatabases();
        // For the writable row nothing is changed, but the permissions are still read, so the
        // restore below is the same for every row.
        const QString target = env.path(readOnly);
        const QFileDevice::Permissions was = QFile::permissions(target);
        if (!readOnly.isEmpty())
            QVERIFY(QFile::setPermissions(target, was & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                          | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        QString question;
        {
            // The open and the question both happen inside the FileModesObeyed scope.
            FileModesObeyed asUser;
            QVERIFY(OpenMainDatabase().ok());
            question = DatabaseWriteQuestion();
        }
        // Permissions are restored before any check, so a failed QVERIFY still leaves a folder the
        // environment can remove.
        QFile::setPermissions(target, was);
        // The connection opens even when something is read-only; the question warns the user
        // instead of the open refusing.
        QVERIFY(MainConnection().isOpen());
        if (reason.isEmpty()) {
            // When everything is writable, no question is asked.
            QVERIFY(question.isEmpty());
            return;
        }
        QVERIFY2(question.startsWith(reason), qPrintable(question));
        QVERIFY(question.contains(QStringLiteral("printed cheques will not be recorded")));
        QVERIFY(question.endsWith(QStringLiteral("Start the program anyway?")));
        // The check leaves nothing behind in the folder (beside the log of a
        // database open for writing).
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
    }

    // A write that fails says why in words an office understands.
    void writeFailureNamesTheCause_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason"); // "DIR" stands for the program folder
        QTest::newRow("disk full") << "full" << "The disk that holds the database 'DIR/Vellumo.mdb' is full";
        QTest::newRow("replaced while running")
            << "replaced" << "The database file 'DIR/Vellumo.mdb' was moved, deleted or replaced while the program was running";
        QTest::newRow("read-only file") << "file" << "The database file 'DIR/Vellumo.mdb' is read-only";
        QTest::newRow("read-only folder") << "folder" << "The folder of the database 'DIR/Vellumo.mdb' is read-only";
        QTest::newRow("read-only disk") << "disk" << "The disk that holds the database 'DIR/Vellumo.mdb' is read-only";
    }

    void writeFailureNamesTheCause()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        TestEnvironment env;
        reason.replace(QStringLiteral("DIR"), env.folder());
        QVERIFY(env.createDatabases());
        const QString mainPath = env.path(QStringLiteral("Vellumo.mdb"));
        QString readOnly;
        // A disk mounted for the test goes with it, after the databases close.
        const auto unmountNow = [](QString *point) {
            CloseDatabases();
            QProcess::execute(QStringLiteral("umount"), {*point});
            delete point;
        };
        // The unique_ptr holds nothing until a disk is mounted, so its deleter (close, unmount,
        // free) runs only for the disk row. It runs even when a later QVERIFY or QSKIP returns
        // early.
        std::unique_ptr<QString, decltype(unmountNow)> unmount(nullptr, unmountNow);
        if (cause == QLatin1String("full")) {
            // Capping max_page_count at the current page count makes any insert that needs a new
            // page fail as if the disk were full.
            const int pages = RunSql(QStringLiteral("PRAGMA page_count")).scalar().toInt();
            QVERIFY(RunSql(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)).ok);
        } else if (cause == QLatin1String("replaced")) {
            QVERIFY(CreateDatabaseFile(env.path(QStringLiteral("other.mdb")), false).ok());
            // rename puts another database under the open file's name, so the name no longer leads
            // to the file the connection holds.
            QCOMPARE(::rename(qPrintable(env.path(QStringLiteral("other.mdb"))), qPrintable(mainPath)), 0);
        } else if (cause == QLatin1String("disk")) {
            // The folder becomes a disk of its own, holding the files, mounted read-only.
            CloseDatabases();
            // The files are copied aside, because mounting over the folder hides what it held.
            QTemporaryDir stash;
            const QStringList files{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")};
            for (const QString &f : files)
                QVERIFY(QFile::copy(env.path(f), stash.filePath(f)));
            // Mounting needs privileges; without them the row is skipped rather than failed.
            if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                            QStringLiteral("-o"), QStringLiteral("size=16m"),
                                                            QStringLiteral("tmpfs"), env.folder()})
                != 0)
                QSKIP("a read-only disk needs the rights to mount one");
            // From here on, the deleter will unmount the folder when the test ends.
            unmount.reset(new QString(env.folder()));
            for (const QString &f : files)
                QVERIFY(QFile::copy(stash.filePath(f), env.path(f)));
            // The copies go onto the new disk, which is then remounted read-only.
            QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"),
                                                                 env.folder()}),
                     0);
        } else {
            // The file row makes the main file read-only, and the folder row makes the folder
            // read-only; only the owner and user write bits are cleared.
            readOnly = cause == QLatin1String("file") ? mainPath : env.folder();
            CloseDatabases();
            QVERIFY(QFile::setPermissions(readOnly, QFile::permissions(readOnly)
                                                        & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));
        }
        SqlResult r;
        {
            FileModesObeyed asUser;
            QVERIFY(OpenMainDatabase().ok());
            // A 20000-character value is far larger than the pages already there, so the insert
            // needs new ones, which the full-disk cap refuses.
            r = InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyname"), QString(20000, QLatin1Char('x'))}});
        }
        // Write bits are put back before the checks, so a failing check does not leave a read-only
        // file or folder behind.
        if (!readOnly.isEmpty())
            QFile::setPermissions(readOnly, QFile::permissions(readOnly) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(reason), qPrintable(r.error));
    }

    void missingImageDatabaseCarriesOn()
    {
        TestEnvironment env;
        // Only the main file is created, so the image database is missing.
        QVERIFY(CreateDatabaseFile(env.path(QStringLiteral("Vellumo.mdb")), false).ok());
        QVERIFY(OpenMainDatabase().ok());
        const Result<void> opened = OpenImageDatabaseFile();
        QVERIFY(!opened.ok());
        const QString text = ImageDatabaseMessage(opened.error());
        // The heading is padded with spaces and followed directly by the reason.
        QVERIFY(text.startsWith(QStringLiteral("Image File Not Found               Could not find file")));
        QVERIFY(text.contains(QStringLiteral("imData.mdb")));
        QVERIFY(!ImageConnection().isOpen());
        // A missing image database leaves the main connection open, so the program can carry on.
        QVERIFY(MainConnection().isOpen());
    }

    void ensureOpenTwiceOpensOnce()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Removing the file proves nothing is opened or read again.
        QVERIFY(QFile::rename(env.path(QStringLiteral("Vellumo.mdb")), env.path(QStringLiteral("moved.mdb"))));
        // The environment has already opened the main database, so this second call must succeed
        // without touching the file, which is now renamed away.
        const Result<void> opened = OpenMainDatabase();
        QVERIFY2(opened.ok(), qPrintable(opened.error()));
    }

    // Statements are kept prepared per opening of a connection: a kept one
    // holds no read of the file between runs, and a connection opened again
    // (here on another file) never runs one kept from before.
    void keptStatementsFollowTheConnection()
    {
        const QString count = QStringLiteral("SELECT COUNT(*) FROM tblCompMain");
        {
            TestEnvironment env;
            QVERIFY(env.createWithCompany(QStringLiteral("Acme")) > 0);
            // The rollback journal is used so that a read still held by a kept statement would
            // lock the file against the exclusive begin below.
            QVERIFY(ApplyJournalMode(MainConnection(), JournalMode::Rollback));
            QCOMPARE(RunSql(count).scalar().toInt(), 1);
            // The second run of the same text goes through the statement kept from the first.
            QCOMPARE(RunSql(count).scalar().toInt(), 1);
            {
                // A busy timeout of 0 makes a lock conflict fail at once instead of waiting.
                OtherConnection other(QStringLiteral("otherProgram"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QVERIFY(other.isOpen());
                QSqlQuery q(other.db());
                // With the rollback journal a read still held would refuse this.
                QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
                QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            }
        }
        // A new environment means a new file and a new opening of the main connection. The count
        // must run afresh and see two companies, not fail and not reuse the statement from the
        // earlier file.
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(env.addCompany(QStringLiteral("One")) > 0);
        QVERIFY(env.addCompany(QStringLiteral("Two")) > 0);
        const SqlResult again = RunSql(count);
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.scalar().toInt(), 2);
    }

    void newDatabaseMatchesDeclaration()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Each declared table is looked up in the connection its declaration names, and its
        // columns must match the declared list in order.
        for (const TableDef &t : SchemaTables()) {
            const QSqlDatabase db = t.database == SchemaDatabase::Main ? MainConnection() : ImageConnection();
            QCOMPARE(TableColumns(t.name, db), t.columnNames());
        }
        // A new database also holds the row with key 1 in tblBankSettings, whose symbol is #.
        const SqlResult tmpl = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE BSAutokey = 1"));
        QVERIFY(tmpl.ok);
        QCOMPARE(tmpl.count(), 1);
        QCOMPARE(tmpl.first().text(QStringLiteral("symbol")), QStringLiteral("#"));
    }

    void textIsCaseBlindAndApostrophesBind()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int comp = env.addCompany(QStringLiteral("O'Brien & Sons"));
        QVERIFY(comp > 0);
        // The login added with the company is found under the lowercase name admin, so text
        // comparison ignores case.
        SqlResult r = RunSql(QStringLiteral("SELECT compautokey FROM tblLogin WHERE username1 = ?"), {QStringLiteral("admin")});
        QVERIFY(r.ok);
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.scalar().toInt(), comp);
        // The apostrophe travels as a bound value. Result column names are matched without regard
        // to case too, so DISPLAYNAME finds displayname.
        r = RunSql(QStringLiteral("SELECT compAutokey, displayname FROM tblCompMain WHERE displayname = ?"),
                   {QStringLiteral("o'brien & SONS")});
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.first().text(QStringLiteral("DISPLAYNAME")), QStringLiteral("O'Brien & Sons"));
        QCOMPARE(r.first().at(0).toInt(), comp);
    }

    void transactionRollsBackOnFailure()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        {
            // The transaction leaves its scope uncommitted after a failed insert, and the count
            // below must show that the earlier successful insert was undone as well.
            SqlTransaction tx;
            QVERIFY(InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyname"), QStringLiteral("A")}}).ok);
            QVERIFY(!InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("nosuchcolumn"), 1}}).ok);
        }
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt(), 0);
        // The connection still works after the rollback and gives a positive new row id.
        const SqlResult ins = InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyname"), QStringLiteral("B")}});
        QVERIFY(ins.ok);
        QVERIFY(ins.lastInsertId.toInt() > 0);
    }

    // A transaction holds the write lock from its start, so another
    // program's writer waits for it (busy timeout) instead of both reading,
    // then deadlocking when each wants to write.
    void transactionStartsAsWriter()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // With a busy timeout of 0, any lock held by the transaction shows up as an immediate
        // failure here.
        OtherConnection other(QStringLiteral("otherProgram"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.isOpen());
        {
            SqlTransaction tx;
            QVERIFY(tx.isActive());
            QSqlQuery q(other.db());
            // Before any statement has run in the transaction, the other writer is already
            // refused.
            QVERIFY(!q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(tx.commit().ok());
            // After the commit the write lock is released, and the other writer starts at once.
            QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
    }

    // A commit that fails names its cause as a failed statement does (here
    // another workstation still reading the file, which a commit with a
    // rollback journal must wait for), and nothing of the change stays.
    void failedCommitNamesTheCause()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Delete mode, the rollback journal, lets an open reader block the commit; a 50 ms busy
        // timeout keeps the wait short.
        QCOMPARE(RunSql(QStringLiteral("PRAGMA journal_mode = DELETE")).scalar().toString(), QStringLiteral("delete"));
        QVERIFY(RunSql(QStringLiteral("PRAGMA busy_timeout = 50")).ok);
        QString error;
        {
            OtherConnection reader(QStringLiteral("reader"));
            QVERIFY(reader.isOpen());
            QSqlQuery reading(reader.db());
            // Stepping to the first row keeps the reader's read open on the file while the commit
            // is tried.
            QVERIFY(reading.exec(QStringLiteral("SELECT name FROM sqlite_master")) && reading.next());
            SqlTransaction transaction;
            QVERIFY(transaction.isActive());
            QVERIFY(InsertRow(QStringLiteral("tblCompMain"), {{QStringLiteral("displayname"), QStringLiteral("Kept?")}}).ok);
            const Result<void> committed = transaction.commit();
            QVERIFY(!committed.ok());
            error = committed.error();
            // The read is finished and the reader closed before the scope ends, so the reader no
            // longer holds the file when the transaction is destroyed.
            reading.finish();
            reader.db().close();
        }
        QVERIFY2(error.contains(QStringLiteral("Another workstation")), qPrintable(error));
        // Nothing of the failed commit remains in the table.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain WHERE displayname = 'Kept?'")).scalar().toInt(), 0);
    }

    // Network file systems keep the rollback journal; local ones, and any
    // type not known to be remote, take write-ahead logging.
    void journalModeByFileSystem_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("writeAhead");
        // Each row gives a file system type number with its name; local types expect write-ahead
        // logging, and network types expect the rollback journal.
        QTest::newRow("ext4") << qint64(0xEF53) << true;
        QTest::newRow("tmpfs") << qint64(0x01021994) << true;
        QTest::newRow("btrfs") << qint64(0x9123683E) << true;
        QTest::newRow("nfs") << qint64(0x6969) << false;
        QTest::newRow("smb") << qint64(0x517B) << false;
        QTest::newRow("cifs") << qint64(0xFF534D42) << false;
        QTest::newRow("smb2") << qint64(0xFE534D42) << false;
        QTest::newRow("fuse (sshfs)") << qint64(0x65735546) << false;
        QTest::newRow("9p") << qint64(0x01021997) << false;
    }
    void journalModeByFileSystem()
    {
        QFETCH(qint64, type);
        QFETCH(bool, writeAhead);
        QCOMPARE(JournalModeForFileSystem(type) == JournalMode::WriteAhead, writeAhead);
    }

    // A local file is opened in write-ahead mode, so a reader in another
    // process holding a read open does not stop a save; the mode is put
    // back to the rollback journal when the file is found on a share.
    void localFileWritesAheadReadersDoNotBlock()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QCOMPARE(JournalModeForPath(GetDatabasePath()), JournalMode::WriteAhead); // the test folder is local
        QCOMPARE(RunSql(QStringLiteral("PRAGMA journal_mode")).scalar().toString(), QStringLiteral("wal"));
        {
            OtherConnection other(QStringLiteral("reader"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.isOpen());
            QSqlQuery read(other.db());
            // BEGIN followed by a stepped SELECT keeps the reader's snapshot open during the save.
            QVERIFY(read.exec(QStringLiteral("BEGIN")));
            QVERIFY(read.exec(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")) && read.next());
            // In the rollback journal this save would wait out the busy timeout and fail.
            const SqlResult saved = InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyname"), QStringLiteral("B")}});
            QVERIFY2(saved.ok, qPrintable(saved.error));
            QVERIFY(read.exec(QStringLiteral("COMMIT")));
        }
        // Switching back to the rollback journal must succeed, and the database must then report
        // delete.
        QVERIFY(ApplyJournalMode(MainConnection(), JournalMode::Rollback));
        QCOMPARE(RunSql(QStringLiteral("PRAGMA journal_mode")).scalar().toString(), QStringLiteral("delete"));
    }

    // The program paces the log's checkpoints itself; saves made alone must
    // still be copied back, so the log starts over instead of growing with
    // every save. A reader that held the log meanwhile only delays that.
    void writeAheadLogStaysBounded()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QCOMPARE(RunSql(QStringLiteral("PRAGMA journal_mode")).scalar().toString(), QStringLiteral("wal"));
        // Size limits are counted in pages, so they hold whatever page size the database uses.
        const qint64 pageSize = RunSql(QStringLiteral("PRAGMA page_size")).scalar().toLongLong();
        // Names of 1000 characters make each 25-row commit span many pages, so the log grows
        // quickly.
        const QString name(1000, QLatin1Char('n'));
        const auto saveRows = [&](int commits) {
            for (int c = 0; c < commits; ++c) {
                SqlTransaction transaction;
                for (int r = 0; r < 25; ++r)
                    QVERIFY(InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyname"), name}}).ok);
                QVERIFY(transaction.commit().ok());
            }
        };
        const QString log = GetDatabasePath() + QStringLiteral("-wal");
        {
            OtherConnection other(QStringLiteral("reader"));
            QVERIFY(other.isOpen());
            QSqlQuery read(other.db());
            QVERIFY(read.exec(QStringLiteral("BEGIN")));
            QVERIFY(read.exec(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")) && read.next());
            saveRows(200); // about 1,300 pages the reader keeps in the log
            QVERIFY(read.exec(QStringLiteral("COMMIT")));
        }
        // This size is the baseline. It must exceed 1000 pages, showing that the held reader kept
        // the log from starting over.
        const qint64 heldSize = QFileInfo(log).size();
        QVERIFY(heldSize > 1000 * pageSize);
        saveRows(600); // about 4,000 pages alone
        // Without checkpoints, 600 more commits would add about 4,000 pages. Allowing at most
        // 1,100 pages over the baseline means the log must have started over while they ran.
        QVERIFY2(QFileInfo(log).size() <= heldSize + 1100 * pageSize,
                 qPrintable(QStringLiteral("log %1 bytes").arg(QFileInfo(log).size())));
    }
    // A file of the databases in use is known under any name, by stat
    // alone: readers of files the user names refuse it before opening it.
    void liveFileUnderAnyName_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("live"); // the live file it is, in the data folder; empty: none
        QTest::newRow("the main file") << "main" << "Vellumo.mdb";
        QTest::newRow("its path spelt with ..") << "dots" << "Vellumo.mdb";
        QTest::newRow("a symbolic link to the image file") << "symlink" << "imData.mdb";
        QTest::newRow("a hard link to the main file") << "hard:Vellumo.mdb" << "Vellumo.mdb";
        QTest::newRow("a hard link to the main file's shared memory") << "hard:Vellumo.mdb-shm" << "Vellumo.mdb-shm";
        QTest::newRow("a hard link to the image file's log") << "hard:imData.mdb-wal" << "imData.mdb-wal";
        QTest::newRow("the main file moved away while open") << "moved" << "Vellumo.mdb";
        QTest::newRow("a copy of the main file") << "copy" << "";
        QTest::newRow("a file that does not exist") << "missing" << "";
    }
    void liveFileUnderAnyName()
    {
        QFETCH(QString, form);
        QFETCH(QString, live);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // The -shm file exists because the main database is in write-ahead mode; the hard-link row
        // for it depends on that.
        QVERIFY(QFileInfo::exists(env.path(QStringLiteral("Vellumo.mdb-shm"))));
        QVERIFY(QDir(env.folder()).mkpath(QStringLiteral("elsewhere")));
        // The default path sits in a subfolder. The link, move and copy rows create a file there,
        // and the missing row leaves it absent.
        const QString elsewhere = env.path(QStringLiteral("elsewhere/picked.xlsx"));
        QString path = elsewhere;
        if (form == QLatin1String("main"))
            path = GetDatabasePath();
        else if (form == QLatin1String("dots"))
            path = env.path(QStringLiteral("elsewhere/../Vellumo.mdb"));
        else if (form == QLatin1String("symlink"))
            QVERIFY(QFile::link(ImageDatabasePath(), path));
        else if (form.startsWith(QLatin1String("hard:")))
            QCOMPARE(::link(QFile::encodeName(env.path(form.mid(5))).constData(), QFile::encodeName(path).constData()), 0);
        else if (form == QLatin1String("moved"))
            QVERIFY(QFile::rename(GetDatabasePath(), path));
        else if (form == QLatin1String("copy"))
            QVERIFY(QFile::copy(GetDatabasePath(), path));

        const std::optional<QString> found = LiveFileBehind(path);
        // The live file is named by its path in the data folder, or is empty when the path is no
        // live file.
        QCOMPARE(found.value_or(QString()), live.isEmpty() ? QString() : env.path(live));
        const QString refusal = LiveFileRefusal(path);
        QCOMPARE(refusal.isEmpty(), live.isEmpty());
        if (!live.isEmpty())
            QVERIFY2(refusal.contains(QDir::toNativeSeparators(path)), qPrintable(refusal));
        // Checking a path never closes the open database.
        QVERIFY(MainConnection().isOpen());
    }
};

QTEST_MAIN(tst_Database)
#include "tst_database.moc"
