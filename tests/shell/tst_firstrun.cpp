/*
 * Tests the program's first run: salted, case-blind password hashing, and the creation of both
 * database files with no group or other access. It also checks that the new main database holds a
 * single Admin login named ADMIN in an active Default Company. When creation fails, the image
 * database already there is left byte for byte and the main database is not left open. The
 * first-password dialog refuses an empty password or a mismatch.
 */
#include "storage/dataaccess.h"
#include "widgets/databasecheck.h"
#include "storage/database.h"
#include "shell/frmFirstRun.h"
#include "storage/firstrun.h"
#include "base/passwords.h"
#include "oldlayout.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class tst_FirstRun : public QObject
{
    Q_OBJECT
private slots:
    void passwordsHashCaseBlind()
    {
        const QString h = HashPassword(QStringLiteral("S3cret'pw"));
        QVERIFY(IsPasswordHash(h));
        QVERIFY(!h.contains(QStringLiteral("S3cret")));
        // Differs from the hashed password only in letter case, and still matches.
        QVERIFY(VerifyPassword(QStringLiteral("s3CRET'PW"), h));
        // Missing only the last character, so it must not match.
        QVERIFY(!VerifyPassword(QStringLiteral("S3cret'p"), h));
        QVERIFY(!VerifyPassword(QStringLiteral("S3cret'pw"), QStringLiteral("S3cret'pw"))); // clear text never matches
        QVERIFY(HashPassword(QStringLiteral("x")) != HashPassword(QStringLiteral("x")));       // salted
    }

    void firstRunMakesBothFiles()
    {
        TestEnvironment env;
        QVERIFY(IsFirstRun());
        // IsFirstRun is checked on both sides of the creation, so it must turn false once both
        // files exist.
        QVERIFY(CreateFirstRunDatabases(QStringLiteral("Adm1n")));
        QVERIFY(!IsFirstRun());
        for (const char *name : {"Vellumo.mdb", "imData.mdb"}) {
            const QFileDevice::Permissions p = QFile::permissions(env.path(QString::fromLatin1(name)));
            // Only the owner's bits may remain; any read or write bit for group or others fails
            // the check for that file.
            QVERIFY2((p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                           | QFileDevice::WriteOther)) == 0,
                     name);
        }
        // The query below goes through the main connection, which is opened first.
        EnsureDatabaseOpen();
        const SqlResult r = RunSql(QStringLiteral(
            "SELECT c.displayname, c.active, l.username1, l.password1, l.userType FROM tblLogin l "
            "JOIN tblCompMain c ON c.compAutokey = l.compautokey"));
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.first().text(0), QStringLiteral("Default Company"));
        QCOMPARE(r.first().text(1), QStringLiteral("1"));
        QCOMPARE(r.first().text(2), QStringLiteral("ADMIN"));
        // The password was given as Adm1n; its lower-case form verifying against the stored hash
        // confirms the hash is case-blind.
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
        reason.replace(QStringLiteral("DIR"), env.folder());
        const QString mainPath = env.path(QStringLiteral("Vellumo.mdb"));
        const QString imagePath = env.path(QStringLiteral("imData.mdb"));
        // The image database is made before the failing run, with one picture row, so its bytes
        // can prove afterwards that the run left it alone.
        QVERIFY(CreateDatabaseFile(imagePath, true));
        QVERIFY(RunOnFile(imagePath, {QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (7)")}));
        const QByteArray pictures = contents(imagePath);
        if (cause == QLatin1String("link")) {
            // The link points to a path that does not exist, standing for a share that is not
            // mounted.
            QVERIFY(QFile::link(QStringLiteral("/nonexistent-share/Vellumo.mdb"), mainPath));
            // The link is the office's database, not a missing one.
            QVERIFY(!IsFirstRun());
        } else if (cause == QLatin1String("open")) {
            // The new file is opened where database.dat points, which here is elsewhere.
            QFile dat(env.path(QStringLiteral("database.dat")));
            QVERIFY(dat.open(QIODevice::WriteOnly));
            // The parent folder elsewhere is never created, so the new file cannot be opened at
            // that path.
            dat.write((env.folder() + QStringLiteral("/elsewhere/Vellumo.mdb")).toUtf8());
        }
        const QFileDevice::Permissions folderWas = QFile::permissions(env.folder());
        if (cause == QLatin1String("folder"))
            QVERIFY(QFile::setPermissions(env.folder(), folderWas & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));
        QString error;
        bool made = true;
        {
            FileModesObeyed asUser;
            made = CreateFirstRunDatabases(QStringLiteral("Adm1n"), &error);
        }
        // Permissions are restored before any check, so a failing check does not leave an
        // unwritable temporary folder behind.
        QFile::setPermissions(env.folder(), folderWas);
        QVERIFY(!made);
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QCOMPARE(contents(imagePath), pictures);
        // For the link cause the link itself must survive, being what was already there.
        QCOMPARE(QFileInfo(mainPath).isSymLink(), cause == QLatin1String("link"));
        // QFileInfo::exists follows links, so a link to a missing target also reads as absent
        // here.
        QVERIFY(!QFileInfo::exists(mainPath));
        // A failed run must not leave the main connection open.
        QVERIFY(!MainConnection().isOpen());
    }

    void dialogRefusesEmptyAndMismatch()
    {
        frmFirstRun dlg;
        dlg.show();
        auto *p1 = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *p2 = dlg.findChild<QLineEdit *>(QStringLiteral("txtConfirm"));
        auto *err = dlg.findChild<QLabel *>(QStringLiteral("lblError"));
        QPushButton *ok = dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // OK with both fields empty keeps the dialog open and shows an error.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QVERIFY(!err->text().isEmpty());
        QTest::keyClicks(p1, QStringLiteral("one"));
        QTest::keyClicks(p2, QStringLiteral("two"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        // After a mismatch the confirmation field is emptied so it can be typed again.
        QVERIFY(p2->text().isEmpty());
        QTest::keyClicks(p2, QStringLiteral("one"));
        // Return in the confirmation field accepts once the two entries match.
        QTest::keyClick(p2, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.password(), QStringLiteral("one"));
    }
};

QTEST_MAIN(tst_FirstRun)
#include "tst_firstrun.moc"
