/*
 * Checks the password helpers: a hash is recognised as one and hides the clear text, it matches
 * the password in any letter case but not a shortened one, clear text never matches as a stored
 * value, and two hashes of the same password differ.
 */
#include "base/passwords.h"

#include <QtTest>

class tst_Passwords : public QObject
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
};

QTEST_MAIN(tst_Passwords)
#include "tst_passwords.moc"
