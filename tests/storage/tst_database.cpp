#include "storage/dataaccess.h"
#include "storage/database.h"
#include "widgets/databasecheck.h"
#include "storage/schema.h"
#include "base/state.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

class tst_Database : public QObject
{
    Q_OBJECT

    static void writeDat(const TestEnvironment &env, const QByteArray &text)
    {
        QFile f(env.path(QStringLiteral("database.dat")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void initTestCase() { InstallThrowingEndHandler(); }

    void datFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("two paths, the second wins")
            << QByteArray("/old/place/Vellumo.mdb\r\n/data/new/Vellumo.mdb\r\n") << "/data/new/Vellumo.mdb"
            << "/data/new/";
        QTest::newRow("short item first stops the reading")
            << QByteArray("abc\n/data/new/Vellumo.mdb\n") << "abc" << "";
        QTest::newRow("quoted path keeps its comma")
            << QByteArray("\"/data/a,b/Vellumo.mdb\"\n") << "/data/a,b/Vellumo.mdb" << "/data/a,b/";
        QTest::newRow("comma separates items") << QByteArray("/x/one/Vellumo.mdb, /y/two/Vellumo.mdb")
                                               << "/y/two/Vellumo.mdb" << "/y/two/";
        QTest::newRow("name not 11 characters: folder of the path")
            << QByteArray("/data/db.mdb\n") << "/data/db.mdb" << "/data/";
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
        QCOMPARE(DataFolder, folder);
        QCOMPARE(DataFolderFromFile, folder);
        if (!folder.isEmpty())
            QCOMPARE(ImageDatabasePath(), folder + QStringLiteral("imData.mdb"));
    }

    void noDatFile()
    {
        TestEnvironment env;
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
        QCOMPARE(GetDatabasePath(), QStringLiteral("/two/place/Vellumo.mdb"));
    }

    void missingDatabaseEndsWithConnectionMessage()
    {
        TestEnvironment env;
        writeDat(env, (env.folder() + QStringLiteral("/nothere/Vellumo.mdb")).toUtf8());
        MessageRecorder msgs;
        bool ended = false;
        try {
            EnsureDatabaseOpen();
        } catch (const ProgramEnded &) {
            ended = true;
        }
        QVERIFY(ended);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Database Connection Error                \r\n"
                                                          "Please check the Database.dat file")});
        QVERIFY(!MainConnection().isOpen());
        // No file was made in its place.
        QVERIFY(!QFile::exists(env.folder() + QStringLiteral("/nothere/Vellumo.mdb")));
    }

    void notADatabaseEndsToo()
    {
        TestEnvironment env;
        QFile f(env.path(QStringLiteral("Vellumo.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no database at all");
        f.close();
        MessageRecorder msgs;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, EnsureDatabaseOpen());
        QCOMPARE(msgs.seen.size(), 1);
    }

    void missingImageDatabaseCarriesOn()
    {
        TestEnvironment env;
        QVERIFY(CreateDatabaseFile(env.path(QStringLiteral("Vellumo.mdb")), false));
        MessageRecorder msgs;
        EnsureDatabaseOpen();
        OpenImageDatabase();
        QCOMPARE(msgs.seen.size(), 1);
        QVERIFY(msgs.seen[0].text.startsWith(QStringLiteral("Image File Not Found               Could not find file")));
        QVERIFY(msgs.seen[0].text.contains(QStringLiteral("imData.mdb")));
        QVERIFY(!ImageConnection().isOpen());
        QVERIFY(MainConnection().isOpen());
    }

    void ensureOpenTwiceOpensOnce()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Removing the file proves nothing is opened or read again.
        QVERIFY(QFile::rename(env.path(QStringLiteral("Vellumo.mdb")), env.path(QStringLiteral("moved.mdb"))));
        MessageRecorder msgs;
        EnsureDatabaseOpen();
        QVERIFY(msgs.seen.isEmpty());
    }

    void newDatabaseMatchesDeclaration()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        for (const TableDef &t : SchemaTables()) {
            const QSqlDatabase db = t.database == SchemaDatabase::Main ? MainConnection() : ImageConnection();
            QCOMPARE(TableColumns(t.name, db), t.columnNames());
        }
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
        SqlResult r = RunSql(QStringLiteral("SELECT compautokey FROM tblLogin WHERE username1 = ?"), {QStringLiteral("admin")});
        QVERIFY(r.ok);
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.scalar().toInt(), comp);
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
            SqlTransaction tx;
            QVERIFY(InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyname"), QStringLiteral("A")}}).ok);
            QVERIFY(!InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("nosuchcolumn"), 1}}).ok);
        }
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt(), 0);
        const SqlResult ins = InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyname"), QStringLiteral("B")}});
        QVERIFY(ins.ok);
        QVERIFY(ins.lastInsertId.toInt() > 0);
    }
};

QTEST_MAIN(tst_Database)
#include "tst_database.moc"
