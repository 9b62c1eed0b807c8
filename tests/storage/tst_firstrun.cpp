/*
 * Tests first-run database creation in a fresh test environment. One test checks that creating the
 * databases ends the first-run state, gives both files no group or other access, and stores one
 * active admin login tied to a default company. The other test makes the creation fail in three
 * ways. In each case it checks that the image database that was already there is byte-for-byte
 * unchanged, that no main file is left, and that no main connection stays open.
 */
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/firstrun.h"
#include "base/passwords.h"
#include "oldlayout.h"
#include "teststorage.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

class tst_FirstRun : public QObject
{
    Q_OBJECT
private slots:
    void firstRunMakesBothFiles()
    {
        TestEnvironment env;
        QVERIFY(IsFirstRun());
        QVERIFY(CreateFirstRunDatabases(QStringLiteral("Adm1n")).ok());
        QVERIFY(!IsFirstRun());
        for (const char *name : {"Vellumo.mdb", "imData.mdb"}) {
            const QFileDevice::Permissions p = QFile::permissions(env.path(QString::fromLatin1(name)));
            // The mask must come out as zero, so neither file may be readable or writable by group
            // or others.
            QVERIFY2((p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                           | QFileDevice::WriteOther)) == 0,
                     name);
        }
        QVERIFY(OpenMainDatabase().ok());
        const SqlResult r = RunSql(QStringLiteral(
            "SELECT c.displayname, c.active, l.username1, l.password1, l.userType FROM tblLogin l "
            "JOIN tblCompMain c ON c.compAutokey = l.compautokey"));
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.first().text(0), QStringLiteral("Default Company"));
        QCOMPARE(r.first().text(1), QStringLiteral("1"));
        // The password is given as "Adm1n", yet the stored user name is "ADMIN" and the hash must
        // verify against "adm1n".
        QCOMPARE(r.first().text(2), QStringLiteral("ADMIN"));
        QVERIFY(VerifyPassword(QStringLiteral("adm1n"), r.first().text(3)));
        QCOMPARE(r.first().text(4), QStringLiteral("Admin"));
    }

    // A first run that fails takes away only what it made itself: an image
    // database already there (pictures of an earlier install) stays, and so
    // does a link to a share that is not mounted.
    void failedFirstRunKeepsWhatWasThere_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason"); // "DIR" stands for the program folder
        QTest::newRow("database is a link to a share not mounted")
            << "link" << "The database file 'DIR/Vellumo.mdb' cannot be created: it is a link to '/nonexistent-share/Vellumo.mdb'";
        QTest::newRow("folder cannot be written")
            << "folder" << "The database file 'DIR/Vellumo.mdb' cannot be created: ";
        QTest::newRow("new database cannot be opened") << "open" << "Could not find file 'DIR/elsewhere/Vellumo.mdb'";
    }

    void failedFirstRunKeepsWhatWasThere()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        TestEnvironment env;
        // The expected text uses "DIR" for the folder, so the real path is put in before the
        // prefix comparison.
        reason.replace(QStringLiteral("DIR"), env.folder());
        const QString mainPath = env.path(QStringLiteral("Vellumo.mdb"));
        const QString imagePath = env.path(QStringLiteral("imData.mdb"));
        QVERIFY(CreateDatabaseFile(imagePath, true).ok());
        // This row makes the image file differ from a freshly created one, so the comparison below
        // would catch a re-creation.
        QVERIFY(RunOnFile(imagePath, {QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (7)")}));
        const QByteArray pictures = FileContents(imagePath);
        if (cause == QLatin1String("link")) {
            QVERIFY(QFile::link(QStringLiteral("/nonexistent-share/Vellumo.mdb"), mainPath));
            // The link is the office's database, not a missing one.
            QVERIFY(!IsFirstRun());
        } else if (cause == QLatin1String("open")) {
            // The new file is opened where database.dat points, which here is elsewhere.
            QFile dat(env.path(QStringLiteral("database.dat")));
            QVERIFY(dat.open(QIODevice::WriteOnly));
            dat.write((env.folder() + QStringLiteral("/elsewhere/Vellumo.mdb")).toUtf8());
        }
        const QFileDevice::Permissions folderWas = QFile::permissions(env.folder());
        if (cause == QLatin1String("folder"))
            QVERIFY(QFile::setPermissions(env.folder(), folderWas & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));
        const Result<void> made = [&] {
            // This object is scoped to the lambda, so it is in effect only while the databases are
            // being created.
            FileModesObeyed asUser;
            return CreateFirstRunDatabases(QStringLiteral("Adm1n"));
        }();
        // Permissions are restored before any check, since a failing QVERIFY returns early and
        // would leave the folder unwritable.
        QFile::setPermissions(env.folder(), folderWas);
        QVERIFY(!made.ok());
        // The comparison uses startsWith because the "folder" message goes on with a reason that
        // depends on the system.
        QVERIFY2(made.error().startsWith(reason), qPrintable(made.error()));
        QCOMPARE(FileContents(imagePath), pictures);
        // In the link case the dangling link itself remains, while exists() follows it and finds
        // nothing.
        QCOMPARE(QFileInfo(mainPath).isSymLink(), cause == QLatin1String("link"));
        QVERIFY(!QFileInfo::exists(mainPath));
        QVERIFY(!MainConnection().isOpen());
    }
};

QTEST_MAIN(tst_FirstRun)
#include "tst_firstrun.moc"
