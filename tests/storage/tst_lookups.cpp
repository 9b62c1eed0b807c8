/*
 * Tests the storage lookups: account keys, names, captions and fractions found by label or key;
 * the newest issued cheque number; the next number to propose; and refusal of row keys that do not
 * fit 32 bits. Every test function builds its own TestEnvironment and databases, then seeds rows
 * through the two helpers or InsertRow before calling the lookups. The data-driven next-number
 * test encodes received cheques as negative numbers and checks that a different account's cheques
 * never affect the answer.
 */
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "storage/companies.h"
#include "storage/payees.h"
#include "storage/registerquery.h"
#include "teststorage.h"

#include <QtTest>

#include <limits>

namespace {
// Inserts an active account and returns its key. When no key is given, the column is left out so
// the database assigns one.
int account(int company, const QString &label, const QString &bank, const QString &accNo, const QVariant &key = {})
{
    SqlValues v{{QStringLiteral("compAutokey"), company}, {QStringLiteral("Bank"), bank},
                {QStringLiteral("AccNo"), accNo}, {QStringLiteral("AccBank"), label}, {QStringLiteral("active"), QStringLiteral("1")}};
    if (key.isValid())
        v.append({QStringLiteral("ACCAutokey"), key});
    return InsertRow(QStringLiteral("tblAccount"), v).lastInsertId.toInt();
}

// Inserts a cheque with amount 10; a nonzero amtRec marks it received, which the number lookups
// ignore. A failed QVERIFY here returns only from this helper, so the calling test records the
// failure and goes on.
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
        // The apostrophes check that labels containing quotes still match.
        const int quoted = account(1, QStringLiteral("O'Neil-7"), QStringLiteral("O'Neil Bank"), QStringLiteral("7"));
        // Empty bank with the explicit key 17: the bank-name lookup falls back to the key as text,
        // as it also does for the missing key 999.
        account(1, QStringLiteral("NB-17"), QString(), QStringLiteral("17"), 17);
        // Only HSBC-123 gets a settings row, so only it has a fraction ("1000"); NB-17 yields an
        // empty string.
        QVERIFY(InsertRow(QStringLiteral("tblBankSettings"), {{QStringLiteral("AccAutokey"), hsbc}, {QStringLiteral("ar"), QStringLiteral("1000")}}).ok);

        QCOMPARE(GetAccountKey(QStringLiteral("HSBC-123")).value(), hsbc);
        QCOMPARE(GetAccountKey(QStringLiteral("O'Neil-7")).value(), quoted);
        // An unknown label is a successful lookup with key 0, not an error.
        QCOMPARE(GetAccountKey(QStringLiteral("nobody")).value(), 0);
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
        // Trace for a: 7 and 120 are issued and 300 is received, so the answer is 120.
        cheque(a, 7, 0);
        cheque(a, 120, 0);
        cheque(a, 300, 55); // received: never counts
        cheque(received, 900, 40);
        // unnumbered records 120, then a null number, then 0; both newer entries are skipped and
        // 120 is the answer.
        cheque(unnumbered, 120, 0);
        cheque(unnumbered, QVariant(), 0); // saved with an empty number box
        cheque(unnumbered, 0, 0);          // printed with a number that was none
        const int none = account(1, QStringLiteral("N-1"), QStringLiteral("N"), QStringLiteral("1"));
        cheque(none, 0, 0);
        QCOMPARE(LastIssuedChequeNo(a).value(), qint64(120));
        QCOMPARE(LastIssuedChequeNo(received).value(), qint64(0));
        // The newest cheques without a number are passed over.
        QCOMPARE(LastIssuedChequeNo(unnumbered).value(), qint64(120));
        QCOMPARE(LastIssuedChequeNo(none).value(), qint64(0));
        // An account with no rows at all still succeeds, with 0.
        const Result<qint64> unknown = LastIssuedChequeNo(4242);
        QVERIFY(unknown.ok());
        QCOMPARE(unknown.value(), 0);
        // Numbers past 32 bits carry on from themselves, not from the book's start.
        const int big = account(1, QStringLiteral("B-1"), QStringLiteral("B"), QStringLiteral("1"));
        // 3000000000 exceeds 2^31 − 1, so the number must stay 64-bit all the way through.
        cheque(big, qint64(3000000000), 0);
        QCOMPARE(LastIssuedChequeNo(big).value(), qint64(3000000000));
        QCOMPARE(NextChequeNumber(big).value(), qint64(3000000001));
        CloseDatabases();
        // A failed lookup is no number at all: it says why.
        const Result<qint64> failed = LastIssuedChequeNo(a);
        QVERIFY(!failed.ok());
        QVERIFY(!failed.error().isEmpty());
    }

    // The one rule for the next number: from the newest issued number plus
    // one (or the cheque book's start), the first number no issued cheque of
    // the account holds; past the last 64-bit number there is none.
    void nextChequeNumber_data()
    {
        // 9223372036854775807, the exact figure the refusal message must name.
        constexpr qint64 last = std::numeric_limits<qint64>::max();
        QTest::addColumn<QList<qint64>>("issued"); // in the order recorded; below zero: received under that number
        QTest::addColumn<QString>("bookStart");
        QTest::addColumn<qint64>("next");          // 0: refused
        QTest::newRow("nothing issued, no book") << QList<qint64>{} << QString() << qint64(1);
        QTest::newRow("the book's start") << QList<qint64>{} << QStringLiteral("000100") << qint64(100);
        // The received 100 holds nothing, so the book's start of 100 is proposed itself.
        QTest::newRow("a received cheque holds none") << QList<qint64>{-100} << QStringLiteral("100") << qint64(100);
        QTest::newRow("the newest plus one") << QList<qint64>{7, 120} << QStringLiteral("5") << qint64(121);
        QTest::newRow("past 32 bits") << QList<qint64>{3000000000} << QString() << qint64(3000000001);
        // "Newest" means last recorded: 70 + 1 = 71 is held by an earlier cheque, so the answer is
        // 72.
        QTest::newRow("71 recorded before 70") << QList<qint64>{71, 70} << QString() << qint64(72);
        // Newest 3 gives 4; 4, 5 and 6 are held, so the answer is 7, and 9 is never reached.
        QTest::newRow("a run held after the newest") << QList<qint64>{4, 5, 6, 9, 3} << QString() << qint64(7);
        QTest::newRow("the same number twice in the run") << QList<qint64>{5, 5, 6, 4} << QString() << qint64(7);
        // Newest 4 gives 5, which is held; 6 was only received, so 6 is free.
        QTest::newRow("received inside the run") << QList<qint64>{5, -6, 4} << QString() << qint64(6);
        QTest::newRow("one below the last") << QList<qint64>{last - 1} << QString() << last;
        QTest::newRow("the last") << QList<qint64>{last} << QString() << qint64(0);
        // Newest last − 1 gives last, which is held, and there is nothing past it, so the request
        // is refused.
        QTest::newRow("a run up to the last") << QList<qint64>{last, last - 1} << QString() << qint64(0);
    }
    void nextChequeNumber()
    {
        QFETCH(QList<qint64>, issued);
        QFETCH(QString, bookStart);
        QFETCH(qint64, next);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int a = account(1, QStringLiteral("A-1"), QStringLiteral("A"), QStringLiteral("1"));
        const int other = account(1, QStringLiteral("O-1"), QStringLiteral("O"), QStringLiteral("2"));
        if (!bookStart.isNull())
            QVERIFY(InsertRow(QStringLiteral("tblBankDetails"), {{QStringLiteral("AccAutokey"), a}, {QStringLiteral("cno"), bookStart}}).ok);
        for (const qint64 n : issued)
            cheque(a, n < 0 ? -n : n, n < 0 ? 50 : 0);
        // The other account holds exactly the expected answer, or 1 when refused; counting it
        // would push the result off by one or more.
        cheque(other, next > 0 ? next : 1, 0); // another account's numbers never count
        const Result<qint64> proposed = NextChequeNumber(a);
        if (next == 0) {
            QVERIFY(!proposed.ok());
            // A refusal must give the reason, not just fail.
            QVERIFY2(proposed.error().contains(QStringLiteral("9223372036854775807 is the last number a cheque can carry")),
                     qPrintable(proposed.error()));
        } else {
            QVERIFY2(proposed.ok(), qPrintable(proposed.error()));
            QCOMPARE(proposed.value(), next);
        }
    }

    // A key past what a key holds is refused, never read as another row's
    // key (2^32 + 1 would come back as 1) nor as a negative one.
    void keysThatDoNotFitAreRefused_data()
    {
        QTest::addColumn<qint64>("key");
        // 2^31 is one past qint32's maximum, so it would read as a negative key.
        QTest::newRow("2^31") << (qint64(1) << 31);
        // 2^32 + 1 truncated to 32 bits would become 1, another row's key.
        QTest::newRow("2^32 + 1") << (qint64(1) << 32) + 1;
    }
    void keysThatDoNotFitAreRefused()
    {
        QFETCH(qint64, key);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QCOMPARE(env.addCompany(QStringLiteral("Acme")), 1);
        const qint32 user = RunSql(QStringLiteral("SELECT MIN(UserAutokey) FROM tblLogin")).scalar().toInt();
        QVERIFY(InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("partyAutokey"), key}, {QStringLiteral("compAutokey"), 1},
                                                           {QStringLiteral("partyname"), QStringLiteral("Far")}})
                    .ok);
        // Once one party key does not fit, the whole payee list fails rather than dropping or
        // wrapping the row.
        QVERIFY(!CompanyPayeeList(1).ok());
        account(1, QStringLiteral("FAR-1"), QStringLiteral("FAR"), QStringLiteral("1"), key);
        QVERIFY(!CompanyAccounts(1, false).ok());
        // The narrowed key must still find no account details.
        QVERIFY(!ReadAccountDetails(qint32(key)).has_value());
        // The cheque is dated inside the filter range below, so the register query must reach the
        // oversized CAutokey.
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("CAutokey"), key}, {QStringLiteral("AccAutokey"), 1},
                                                           {QStringLiteral("compAutokey"), 1}, {QStringLiteral("userAutokey"), user},
                                                           {QStringLiteral("cdate"), QStringLiteral("2026-03-10")},
                                                           {QStringLiteral("amt"), 5}, {QStringLiteral("amtRec"), 0}})
                    .ok);
        RegisterFilter f;
        f.tab = RegisterTab::Interval;
        f.companyKey = 1;
        f.from = QDate(2026, 1, 1);
        f.to = QDate(2026, 12, 31);
        const RegisterList list = RunRegisterQuery(f);
        // The register reports an error with no rows instead of a partial list; the index call
        // below behaves the same way.
        QVERIFY(!list.error.isEmpty());
        QVERIFY(list.rows.isEmpty());
        const RegisterIndex index = RunRegisterIndex(f);
        QVERIFY(!index.error.isEmpty());
        QVERIFY(index.keys.isEmpty());
        // A company key past 32 bits makes both the company list and the name lookup fail.
        QVERIFY(InsertRow(QStringLiteral("tblCompMain"), {{QStringLiteral("compAutokey"), key}, {QStringLiteral("displayname"), QStringLiteral("Far Co")}}).ok);
        QVERIFY(!AllCompanies().ok());
        QVERIFY(!CompanyKeyByName(QStringLiteral("Far Co")).has_value());
    }
};

QTEST_MAIN(tst_Lookups)
#include "tst_lookups.moc"
