#include "storage/dataaccess.h"
#include "widgets/databasecheck.h"
#include "storage/database.h"
#include "shell/frmFirstRun.h"
#include "base/passwords.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_FirstRun : public QObject
{
    Q_OBJECT
private slots:
    void passwordsHashCaseBlind()
    {
        const QString h = HashPassword(QStringLiteral("S3cret'pw"));
        QVERIFY(IsPasswordHash(h));
        QVERIFY(!h.contains(QStringLiteral("S3cret")));
        QVERIFY(VerifyPassword(QStringLiteral("s3CRET'PW"), h));
        QVERIFY(!VerifyPassword(QStringLiteral("S3cret'p"), h));
        QVERIFY(!VerifyPassword(QStringLiteral("S3cret'pw"), QStringLiteral("S3cret'pw"))); // clear text never matches
        QVERIFY(HashPassword(QStringLiteral("x")) != HashPassword(QStringLiteral("x")));       // salted
    }

    void firstRunMakesBothFiles()
    {
        TestEnvironment env;
        QVERIFY(IsFirstRun());
        QVERIFY(CreateFirstRunDatabases(QStringLiteral("Adm1n")));
        QVERIFY(!IsFirstRun());
        for (const char *name : {"Vellumo.mdb", "imData.mdb"}) {
            const QFileDevice::Permissions p = QFile::permissions(env.path(QString::fromLatin1(name)));
            QVERIFY2((p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                           | QFileDevice::WriteOther)) == 0,
                     name);
        }
        EnsureDatabaseOpen();
        const SqlResult r = RunSql(QStringLiteral(
            "SELECT c.displayname, c.active, l.username1, l.password1, l.userType FROM tblLogin l "
            "JOIN tblCompMain c ON c.compAutokey = l.compautokey"));
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.first().text(0), QStringLiteral("Default Company"));
        QCOMPARE(r.first().text(1), QStringLiteral("1"));
        QCOMPARE(r.first().text(2), QStringLiteral("ADMIN"));
        QVERIFY(VerifyPassword(QStringLiteral("adm1n"), r.first().text(3)));
        QCOMPARE(r.first().text(4), QStringLiteral("Admin"));
    }

    void dialogRefusesEmptyAndMismatch()
    {
        frmFirstRun dlg;
        dlg.show();
        auto *p1 = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *p2 = dlg.findChild<QLineEdit *>(QStringLiteral("txtConfirm"));
        auto *err = dlg.findChild<QLabel *>(QStringLiteral("lblError"));
        QPushButton *ok = dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QVERIFY(!err->text().isEmpty());
        QTest::keyClicks(p1, QStringLiteral("one"));
        QTest::keyClicks(p2, QStringLiteral("two"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QVERIFY(p2->text().isEmpty());
        QTest::keyClicks(p2, QStringLiteral("one"));
        QTest::keyClick(p2, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.password(), QStringLiteral("one"));
    }
};

QTEST_MAIN(tst_FirstRun)
#include "tst_firstrun.moc"
