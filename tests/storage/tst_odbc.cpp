#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/odbc.h"
#include "teststorage.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_Odbc : public QObject
{
    Q_OBJECT
private slots:
    void attributeList_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("uidEntry");
        QTest::newRow("admin") << QStringLiteral("admin") << QStringLiteral("UID = admin");
        QTest::newRow("empty user") << QString() << QStringLiteral("UID = Admin");
    }
    void attributeList()
    {
        QFETCH(QString, user);
        QFETCH(QString, uidEntry);
        const QString path = QStringLiteral("/srv/Data/Vellumo.mdb");
        const QStringList expected{QStringLiteral("DSN=checkODBC"),
                                   QStringLiteral("Description=Microsoft Access Database (/srv/Data/Vellumo.mdb)"),
                                   uidEntry, QStringLiteral("DefaultDir=/srv/Data/Vellumo.mdb"),
                                   QStringLiteral("DBQ=/srv/Data/Vellumo.mdb")};
        QCOMPARE(AccessDsnAttributes(QStringLiteral("checkODBC"), path, user), expected);
        // Each entry ends with one NUL, and no password is among them.
        const QByteArray block = AccessDsnAttributeBlock(QStringLiteral("checkODBC"), path, user);
        QCOMPARE(block, (expected.join(QLatin1Char('\0')) + QLatin1Char('\0')).toUtf8());
        QVERIFY(!block.toLower().contains("pwd"));
    }

    // A real ODBC client finds the register's rows through the registered name,
    // and registering again points the data source at the new file.
    void isqlReadsRegisterThroughDataSource()
    {
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql"));
        QVERIFY2(!isql.isEmpty(), "isql (unixodbc) is not installed");

        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Acme"));
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblChequeDet (compAutokey, party, amt) VALUES (?, ?, ?)"),
                       {company, QStringLiteral("O'Brien Traders"), 1250.5})
                    .ok);

        QTemporaryDir iniDir;
        const QString ini = iniDir.filePath(QStringLiteral("odbc.ini"));
        const QByteArray savedOdbcIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", ini.toUtf8());
        auto restore = qScopeGuard([&] {
            if (savedOdbcIni.isNull())
                qunsetenv("ODBCINI");
            else
                qputenv("ODBCINI", savedOdbcIni);
        });

        // An earlier start left the data source on another file.
        QVERIFY(RegisterAccessDsn(OdbcAddSystemDsn, QStringLiteral("checkODBC"), QStringLiteral("/nowhere/Vellumo.mdb"),
                                  QStringLiteral("admin"), QString()));
        QVERIFY(RegisterAccessDsn(OdbcAddSystemDsn, QStringLiteral("checkODBC"), GetDatabasePath(),
                                  QStringLiteral("admin"), QString()));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(!text.contains(QStringLiteral("/nowhere")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Driver=SQLite3")));

        QProcess p;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("ODBCINI"), ini);
        p.setProcessEnvironment(pe);
        p.start(isql, {QStringLiteral("-b"), QStringLiteral("-d|"), QStringLiteral("checkODBC")});
        QVERIFY(p.waitForStarted());
        p.write("SELECT party, amt FROM tblChequeDet\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
        QVERIFY2(out.contains(QStringLiteral("O'Brien Traders|1250.5")), qPrintable(out));

        // Removal takes it out of the file again.
        QVERIFY(RegisterAccessDsn(OdbcRemoveSystemDsn, QStringLiteral("checkODBC"), QString(), QString(), QString()));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("checkODBC"));
    }
};

QTEST_MAIN(tst_Odbc)
#include "tst_odbc.moc"
