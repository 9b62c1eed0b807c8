#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "storage/lookups.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {
int account(int company, const QString &label, const QString &bank, const QString &accNo, const QVariant &key = {})
{
    SqlValues v{{QStringLiteral("compAutokey"), company}, {QStringLiteral("Bank"), bank},
                {QStringLiteral("AccNo"), accNo}, {QStringLiteral("AccBank"), label}, {QStringLiteral("active"), QStringLiteral("1")}};
    if (key.isValid())
        v.append({QStringLiteral("ACCAutokey"), key});
    return InsertRow(QStringLiteral("tblAccount"), v).lastInsertId.toInt();
}

void cheque(int acc, const QVariant &cno, double amtRec)
{
    QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), acc},
                                                        {QStringLiteral("cno"), cno},
                                                        {QStringLiteral("amt"), 10},
                                                        {QStringLiteral("amtRec"), amtRec}})
                .ok);
}
} // namespace

class tst_Lookups : public QObject
{
    Q_OBJECT
private slots:
    void labelsAndKeys()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int hsbc = account(1, QStringLiteral("HSBC-123"), QStringLiteral("HSBC"), QStringLiteral("123"));
        const int quoted = account(1, QStringLiteral("O'Neil-7"), QStringLiteral("O'Neil Bank"), QStringLiteral("7"));
        account(1, QStringLiteral("NB-17"), QString(), QStringLiteral("17"), 17);
        QVERIFY(InsertRow(QStringLiteral("tblBankSettings"), {{QStringLiteral("AccAutokey"), hsbc}, {QStringLiteral("ar"), QStringLiteral("1000")}}).ok);

        QCOMPARE(GetAccountKey(QStringLiteral("HSBC-123")), hsbc);
        QCOMPARE(GetAccountKey(QStringLiteral("O'Neil-7")), quoted);
        QCOMPARE(GetAccountKey(QStringLiteral("nobody")), 0);
        QCOMPARE(GetAccountName(hsbc), QStringLiteral("HSBC-123"));
        QCOMPARE(GetAccountName(0), QString());
        QCOMPARE(GetBankAccountCaption(QStringLiteral("HSBC-123")), QStringLiteral("HSBC (123)"));
        QCOMPARE(GetBankAccountCaption(QStringLiteral("O'Neil-7")), QStringLiteral("O'Neil Bank (7)"));
        QCOMPARE(GetBankAccountCaption(QStringLiteral("nobody")), QStringLiteral("Not Found"));
        QCOMPARE(GetAccountBankName(hsbc), QStringLiteral("HSBC"));
        QCOMPARE(GetAccountBankName(17), QStringLiteral("17"));
        QCOMPARE(GetAccountBankName(999), QStringLiteral("999"));
        QCOMPARE(GetAccountFraction(QStringLiteral("HSBC-123")), QStringLiteral("1000"));
        QCOMPARE(GetAccountFraction(QStringLiteral("NB-17")), QString());
    }

    void lastIssuedChequeNo()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int a = account(1, QStringLiteral("A-1"), QStringLiteral("A"), QStringLiteral("1"));
        const int received = account(1, QStringLiteral("R-1"), QStringLiteral("R"), QStringLiteral("1"));
        const int unnumbered = account(1, QStringLiteral("U-1"), QStringLiteral("U"), QStringLiteral("1"));
        cheque(a, 7, 0);
        cheque(a, 120, 0);
        cheque(a, 300, 55); // received: never counts
        cheque(received, 900, 40);
        cheque(unnumbered, 120, 0);
        cheque(unnumbered, QVariant(), 0); // newest issued cheque has no number
        QCOMPARE(LastIssuedChequeNo(a), 120);
        QCOMPARE(LastIssuedChequeNo(received), 0);
        QCOMPARE(LastIssuedChequeNo(unnumbered), 0);
        QCOMPARE(LastIssuedChequeNo(4242), 0);
        CloseDatabases();
        QCOMPARE(LastIssuedChequeNo(a), 0); // a failed lookup is 0 as well
    }

    void chequeImageRoundTrip()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QByteArray every;
        for (int i = 0; i < 256; ++i)
            every.append(char(i));
        every += every; // nulls and high bytes in the middle too
        QVERIFY(InsertRow(QStringLiteral("tblimg"), {{QStringLiteral("bankautokey"), 5}, {QStringLiteral("imageData"), every}},
                          ImageConnection())
                    .ok);

        const QString path = ExtractBankChequeImage(5);
        QVERIFY(path.endsWith(QStringLiteral("/Temp.jpg")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), every);
        f.close();
        // The folder is the process's own, not a shared fixed place.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QVERIFY(folder.absoluteFilePath() != QStringLiteral("/tmp"));
        QCOMPARE(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        QByteArray bytes;
        bool found = false;
        QVERIFY(ReadBankChequeImage(5, &bytes, &found));
        QVERIFY(found);
        QCOMPARE(bytes, every);

        // An account without an image writes nothing and leaves the earlier file.
        QCOMPARE(ExtractBankChequeImage(6), QString());
        QVERIFY(QFile::exists(path));
        QVERIFY(ReadBankChequeImage(6, &bytes, &found));
        QVERIFY(!found);
        QVERIFY(bytes.isEmpty());

        CloseDatabases();
        QVERIFY(!ReadBankChequeImage(5, &bytes, &found));
        QCOMPARE(ExtractBankChequeImage(5), QString());
    }
};

QTEST_MAIN(tst_Lookups)
#include "tst_lookups.moc"
