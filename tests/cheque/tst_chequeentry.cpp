// The cheque screen's bookkeeping against a real database: the "Prepared"
// row Save writes (column by column), its refusals and a failed write, the
// duplicate-number lookup, the status figure (day total and running balance),
// the date warnings, and the payee list, lookup, save and fitting.

#include "cheque/chequeentry.h"
#include "cheque/payee.h"
#include "storage/cheques.h"
#include "storage/payees.h"
#include "storage/dataaccess.h"
#include "otherprocess.h"
#include "teststorage.h"

#include <QtTest>
#include <memory>

using namespace cheque;

namespace {

// Measures text as 100 units per character, so fitting is plain arithmetic: "Alpha Beta Gamma" (16
// characters) measures 1600 and fits a 2000 box, while adding " Delta" makes 22 characters, 2200,
// which does not.
const MeasureText fixedWidth = [](const QString &t) { return 100.0 * t.size(); };
// Passed to SavePreparedCheque as the text to give when no account is chosen; the "no account"
// refusal row expects exactly this text back.
const QString noAccount = QStringLiteral("Select a bank account first");

// The "#" symbol matches the one typed in the amount boxes below. The fraction is "100" unless a
// row asks for "1000", which keeps three decimals instead of rounding to two.
AmountOptions accountOptions(const QString &fraction = QStringLiteral("100"))
{
    AmountOptions o;
    o.fraction = fraction;
    o.symbol = QStringLiteral("#");
    o.wordsLanguage = QStringLiteral("English");
    o.wordsMode = QStringLiteral("E");
    return o;
}

// Inserts an active account row for the company and returns the new key read from lastInsertId;
// init checks that the key is above zero.
qint32 addAccount(qint32 company, const QString &label)
{
    return InsertRow(QStringLiteral("tblAccount"), {{QStringLiteral("compAutokey"), company},
                                                    {QStringLiteral("AccBank"), label},
                                                    {QStringLiteral("active"), QStringLiteral("1")}})
        .lastInsertId.toInt();
}

// Adds a register row marked "Cancelled" with no party. The cheque number defaults to a null
// QVariant, so rows added without one carry no number. The statusFigure and chequeNumbers tests
// show that these cancelled rows still count in the day total, the balance and the number lookup.
void addRegisterRow(qint32 account, const QString &cdate, double amt, double amtRec,
                    const QVariant &cno = QVariant())
{
    const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                  {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("cdate"), cdate},
                                   {QStringLiteral("amt"), amt}, {QStringLiteral("amtRec"), amtRec},
                                   {QStringLiteral("cno"), cno}, {QStringLiteral("status"), QStringLiteral("Cancelled")}});
    // A failed check here returns only from this helper, but QtTest still marks the calling test
    // as failed.
    QVERIFY2(r.ok, qPrintable(r.error));
}

// Counts every register row, whatever its account or status; each test starts with an empty table,
// so this is the number of rows the test itself caused.
int registerRows()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt();
}

} // namespace

// Each slot runs against its own freshly created databases, built in init and dropped in cleanup.
class tst_ChequeEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveStoresOnePreparedRow_data();
    void saveStoresOnePreparedRow();
    void saveRefusals_data();
    void saveRefusals();
    void failedSaveIsReported();
    void saveOfAnIssuedNumberIsRefused_data();
    void saveOfAnIssuedNumberIsRefused();
    void twoProgramsSaveOneNumberAtOnce();
    void chequeNumbers();
    void statusFigure();
    void dateWarnings_data();
    void dateWarnings();
    void payeeListLookupAndSave();
    void payeeFitting();

private:
    // Owns the databases for one test; it is recreated in init and reset in cleanup.
    std::unique_ptr<TestEnvironment> env;
    // Keys of the company and account made in init, filled before each test slot runs.
    qint32 company = 0;
    qint32 account = 0;
};

// Order matters: the databases must exist before the company is added, and the company key is
// needed to add the account "NBD-1001" that the save tests name in accountLabel.
void tst_ChequeEntry::init()
{
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->createDatabases());
    company = env->addCompany(QStringLiteral("Acme"));
    QVERIFY(company > 0);
    account = addAccount(company, QStringLiteral("NBD-1001"));
    QVERIFY(account > 0);
}

// Destroying the environment between slots keeps the rows of one test out of the next.
void tst_ChequeEntry::cleanup()
{
    env.reset();
}

// Each row pairs what is typed in the amount box with the amount stored. The symbol, the thousands
// separators and spaces around the decimal point are dropped, so "   #1,234 .      50#" stores
// 1234.5. "12.345" with fraction 100 rounds to 12.35, and fraction 1000 keeps 999.995. A security
// cheque stores 2000-01-01 with sec "1", although the entry is dated 2027-03-05.
void tst_ChequeEntry::saveStoresOnePreparedRow_data()
{
    QTest::addColumn<QString>("amountBox");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<bool>("security");
    QTest::addColumn<double>("amt");
    QTest::addColumn<QString>("cdate");
    QTest::addColumn<QString>("sec");

    QTest::newRow("figures as composed") << "#1,234.50" << "100" << false << 1234.5 << "2027-03-05" << "0";
    QTest::newRow("decimal-point spacing") << "   #1,234 .      50#" << "100" << false << 1234.5 << "2027-03-05" << "0";
    QTest::newRow("typed, rounded") << "12.345" << "100" << false << 12.35 << "2027-03-05" << "0";
    QTest::newRow("three decimals") << "#0,999.995" << "1000" << false << 999.995 << "2027-03-05" << "0";
    QTest::newRow("security cheque") << "500" << "100" << true << 500.0 << "2000-01-01" << "1";
}

void tst_ChequeEntry::saveStoresOnePreparedRow()
{
    QFETCH(QString, amountBox);
    QFETCH(QString, fraction);
    QFETCH(bool, security);
    QFETCH(double, amt);
    QFETCH(QString, cdate);
    QFETCH(QString, sec);

    // Fills every field the screen would. The payee holds an apostrophe and an ampersand, so the
    // stored party text must come back unchanged.
    ChequeEntry e;
    e.accountLabel = QStringLiteral("NBD-1001");
    e.accountKey = account;
    e.payee = QStringLiteral("O'Brien & Sons");
    e.amountBox = amountBox;
    e.chequeDate = QDate(2027, 3, 5);
    e.security = security;
    e.reference = QStringLiteral("INV-7");
    e.chequeNumber = QStringLiteral("000042");
    // The arguments after the options are the company key, user key 3 (stored as userAutokey) and
    // today's date 2027-01-02 (stored as odate, kept apart from the cheque date).
    const SaveOutcome out = SavePreparedCheque(e, accountOptions(fraction), company, 3, QDate(2027, 1, 2), noAccount);
    QVERIFY2(out.saved, qPrintable(out.message));
    // The success text has a trailing blank and is compared exactly.
    QCOMPARE(out.message, QStringLiteral("Record Saved "));
    QCOMPARE(registerRows(), 1);

    const SqlResult r = RunSql(QStringLiteral("SELECT * FROM tblChequeDet"));
    QVERIFY(r.ok);
    const SqlRow row = r.first();
    // The key the outcome reports is the key the new row received.
    QCOMPARE(row.value("CAutokey").toLongLong(), out.chequeKey);
    QCOMPARE(row.value("AccAutokey").toInt(), account);
    QCOMPARE(row.value("compAutokey").toInt(), company);
    QCOMPARE(row.text("party"), QStringLiteral("O'Brien & Sons"));
    QCOMPARE(row.text("odate"), QStringLiteral("2027-01-02"));
    QCOMPARE(row.text("cdate"), cdate);
    QCOMPARE(row.value("amt").toDouble(), amt);
    QCOMPARE(row.text("bank"), QStringLiteral("NBD-1001"));
    QCOMPARE(row.text("ref"), QStringLiteral("INV-7"));
    QCOMPARE(row.value("amtRec").toDouble(), 0.0);
    // The six-digit text "000042" is stored as the number 42.
    QCOMPARE(row.value("cno").toInt(), 42);
    QCOMPARE(row.value("userAutokey").toInt(), 3);
    QVERIFY(row.value("spareNumber").isNull());
    QCOMPARE(row.text("status"), QStringLiteral("Prepared"));
    QCOMPARE(row.text("sec"), sec);
    // ref2 is written as an empty string, not left null; the next line tells the two apart.
    QCOMPARE(row.text("ref2"), QString());
    QVERIFY(!row.value("ref2").isNull());
    // bankname receives "-", while the account label goes into bank.
    QCOMPARE(row.text("bankname"), QStringLiteral("-"));
    // Every column the save does not fill must stay null.
    for (const char *unassigned : {"rvno", "account", "fromDate", "toDate", "isSubmitted", "bldg", "address"})
        QVERIFY2(row.value(QString::fromLatin1(unassigned)).isNull(), unassigned);
}

// amountAfter is what the amount box holds once Save refuses: an empty box becomes "0", and other
// text stays as typed. The first row has both payee and amount empty and gets the party message,
// so the payee is checked before the amount.
void tst_ChequeEntry::saveRefusals_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("amountBox");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("amountAfter");

    QTest::newRow("empty payee, empty amount") << "NBD-1001" << "" << "" << "Please enter a party name " << "0";
    // With no label the test also sets accountKey to 0. Payee and amount are valid, so the only
    // reason left is the account, which is answered with the caller's own noAccount text.
    QTest::newRow("no account") << "" << "Alpha" << "10" << noAccount << "10";
    QTest::newRow("not numeric") << "NBD-1001" << "Alpha" << "12a" << "Amount should be numeric " << "12a";
    QTest::newRow("empty amount is zero") << "NBD-1001" << "Alpha" << "" << "The amount should be more than zero." << "0";
    QTest::newRow("negative") << "NBD-1001" << "Alpha" << "-5" << "The amount cannot be negative." << "-5";
}

// Every refusal must leave the register empty and must not be flagged as a failure; failure is
// kept for a write that went wrong.
void tst_ChequeEntry::saveRefusals()
{
    QFETCH(QString, label);
    QFETCH(QString, payee);
    QFETCH(QString, amountBox);
    QFETCH(QString, message);
    QFETCH(QString, amountAfter);
    ChequeEntry e;
    e.accountLabel = label;
    e.accountKey = label.isEmpty() ? 0 : account;
    e.payee = payee;
    e.amountBox = amountBox;
    e.chequeDate = QDate(2027, 3, 5);
    e.chequeNumber = QStringLiteral("000001");
    // Uses user key 1 and the same dates as the save test; only the fields taken from the row
    // differ.
    const SaveOutcome out = SavePreparedCheque(e, accountOptions(), company, 1, QDate(2027, 1, 2), noAccount);
    QVERIFY(!out.saved);
    QVERIFY(!out.failure);
    QCOMPARE(out.message, message);
    QCOMPARE(out.amountBox, amountAfter);
    QCOMPARE(registerRows(), 0);
}

// Dropping the register table makes the insert itself fail after the checks have passed. The
// outcome must then carry failure, with the database error after the fixed prefix.
void tst_ChequeEntry::failedSaveIsReported()
{
    QVERIFY(RunSql(QStringLiteral("DROP TABLE tblChequeDet")).ok);
    ChequeEntry e;
    e.accountLabel = QStringLiteral("NBD-1001");
    e.accountKey = account;
    e.payee = QStringLiteral("Alpha");
    e.amountBox = QStringLiteral("10");
    e.chequeDate = QDate(2027, 3, 5);
    const SaveOutcome out = SavePreparedCheque(e, accountOptions(), company, 1, QDate(2027, 1, 2), noAccount);
    QVERIFY(!out.saved);
    QVERIFY(out.failure);
    QVERIFY2(out.message.startsWith(QStringLiteral("The cheque could not be saved: ")), qPrintable(out.message));
}

// A number the account already issued is refused, naming the cheque that
// holds it; received cheques and other accounts' cheques do not hold it.
void tst_ChequeEntry::saveOfAnIssuedNumberIsRefused_data()
{
    QTest::addColumn<bool>("otherAccount");
    QTest::addColumn<double>("received");
    QTest::addColumn<bool>("saved");

    // Each row inserts a "Printed" cheque numbered 42 before saving 000042 for the account. Only
    // the first row, an issued cheque of the same account, holds the number.
    QTest::newRow("issued") << false << 0.0 << false;
    QTest::newRow("received under that number") << false << 250.0 << true;
    QTest::newRow("another account's cheque") << true << 0.0 << true;
}

void tst_ChequeEntry::saveOfAnIssuedNumberIsRefused()
{
    QFETCH(bool, otherAccount);
    QFETCH(double, received);
    QFETCH(bool, saved);
    const qint32 holder = otherAccount ? addAccount(company, QStringLiteral("NBD-2002")) : account;
    // The existing row is a payment of 100 when nothing was received, or a receipt of 250 with amt
    // 0. Either way it is dated 2027-02-03.
    QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), holder},
                                                       {QStringLiteral("compAutokey"), company},
                                                       {QStringLiteral("party"), QStringLiteral("Harbour Supplies")},
                                                       {QStringLiteral("cdate"), QStringLiteral("2027-02-03")},
                                                       {QStringLiteral("amt"), received > 0 ? 0.0 : 100.0},
                                                       {QStringLiteral("amtRec"), received},
                                                       {QStringLiteral("cno"), 42},
                                                       {QStringLiteral("status"), QStringLiteral("Printed")}})
                .ok);
    ChequeEntry e;
    e.accountLabel = QStringLiteral("NBD-1001");
    e.accountKey = account;
    e.payee = QStringLiteral("Someone Else");
    e.amountBox = QStringLiteral("1000");
    e.chequeDate = QDate(2027, 3, 5);
    e.chequeNumber = QStringLiteral("000042");
    // 000042 is the number the inserted row holds as 42.
    const SaveOutcome out = SavePreparedCheque(e, accountOptions(), company, 1, QDate(2027, 1, 2), noAccount);
    QCOMPARE(out.saved, saved);
    QCOMPARE(out.numberHeld, !saved);
    QVERIFY(!out.failure);
    // The refusal names the holder's payee, its amount with two decimals and its date as
    // day-month-year, so 2027-02-03 is shown as 03-02-2027.
    QCOMPARE(out.message, saved ? QStringLiteral("Record Saved ")
                                : QStringLiteral("The cheque was not saved: the register of this account already "
                                                 "holds cheque 000042 to Harbour Supplies, 100.00, dated 03-02-2027."));
    // When saved, the register holds the inserted row plus the new one; when refused, only the
    // inserted one.
    QCOMPARE(registerRows(), saved ? 2 : 1);
}

// Two programs press Save under one number at the same instant, round
// after round: one saves, the other is refused as for a number the register
// holds, naming the first one's cheque. Never two rows of one number.
void tst_ChequeEntry::twoProgramsSaveOneNumberAtOnce()
{
    // Both helper processes are opened on this test's folder, so they use the same databases as
    // the test.
    OtherProcess first(env->folder()), second(env->folder());
    QVERIFY2(first.open(), qPrintable(first.error()));
    QVERIFY2(second.open(), qPrintable(second.error()));
    // Twenty rounds, each on a fresh number from 101 to 120, so no earlier round's row holds the
    // next round's number.
    for (int round = 1; round <= 20; ++round) {
        const qint64 number = 100 + round;
        // Each process is primed with the account, company and number before the two saves are
        // released together.
        QVERIFY2(first.readyToSave(account, company, number), qPrintable(first.error()));
        QVERIFY2(second.readyToSave(account, company, number), qPrintable(second.error()));
        // Both wait on their next line: they save together.
        QVERIFY(first.save() && second.save());
        // Each process reports what its save came to; an empty optional means no answer, and the
        // process's error text explains why.
        const std::optional<QString> a = first.savedUnder(), b = second.savedUnder();
        QVERIFY2(a && b, qPrintable(first.error() + QLatin1Char(' ') + second.error()));
        const QString said = QStringLiteral("round %1: %2 | %3").arg(round).arg(*a, *b);
        // Exactly one of the two answers starts with "saved ".
        QVERIFY2(a->startsWith(QLatin1String("saved ")) != b->startsWith(QLatin1String("saved ")), qPrintable(said));
        const QString held = a->startsWith(QLatin1String("held ")) ? *a : *b;
        // The refused answer names the number padded to six digits and a party that begins with
        // "Process ". For example, round 1 uses 101, shown as "000101".
        QVERIFY2(held.contains(QStringLiteral("already holds cheque %1 to Process ").arg(number, 6, 10, QLatin1Char('0'))),
                 qPrintable(said));
        // Whatever the timing, the register ends each round with one row of that number.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = ?"), {number}).scalar().toInt(), 1);
    }
}

void tst_ChequeEntry::chequeNumbers()
{
    // Numbers shorter than six digits are zero-padded to six; longer ones, such as 1234567, are
    // written in full.
    QCOMPARE(FormatChequeNumber(1), QStringLiteral("000001"));
    QCOMPARE(FormatChequeNumber(42), QStringLiteral("000042"));
    QCOMPARE(FormatChequeNumber(1234567), QStringLiteral("1234567"));

    const qint32 other = addAccount(company, QStringLiteral("NBD-2002"));
    addRegisterRow(account, QStringLiteral("2027-01-01"), 0, 250, 42); // a received cheque holds none of ours
    addRegisterRow(account, QStringLiteral("2027-01-02"), 10, 0, 43);
    addRegisterRow(other, QStringLiteral("2027-01-01"), 10, 0, 44);
    // A lookup that worked but found nothing is ok() with an empty optional, which is how the
    // received cheque numbered 42 is reported.
    const Result<std::optional<HeldNumber>> received = IssuedChequeHolding(account, 42);
    QVERIFY2(received.ok(), qPrintable(received.error()));
    QVERIFY(!received.value());
    // Number 43 was paid by this account, so it is held.
    QVERIFY(IssuedChequeHolding(account, 43).value().has_value());
    // Number 44 belongs only to the other account; each account's numbers are checked on their
    // own.
    QVERIFY(!IssuedChequeHolding(account, 44).value());
    QVERIFY(IssuedChequeHolding(other, 44).value().has_value());
}

void tst_ChequeEntry::statusFigure()
{
    // All rows go through addRegisterRow, so all are "Cancelled" and still count in both figures.
    const qint32 other = addAccount(company, QStringLiteral("NBD-2002"));
    const QDate day(2027, 3, 5);
    addRegisterRow(account, QStringLiteral("2027-03-05"), 100.25, 0);
    addRegisterRow(account, QStringLiteral("2027-03-05"), 0.1, 0);
    addRegisterRow(account, QStringLiteral("2027-03-04"), 50, 0);
    addRegisterRow(account, QStringLiteral("2027-03-01"), 0, 2000);
    addRegisterRow(account, QStringLiteral("2000-01-01"), 0, 300);   // a security cheque counts in the balance
    addRegisterRow(account, QStringLiteral("2027-03-06"), 999, 999); // after the date
    // Same day, other account: it must stay out of every figure below.
    addRegisterRow(other, QStringLiteral("2027-03-05"), 7, 0);

    // Day total: the typed amount plus the day's amounts of the account.
    QCOMPARE(AmountStatusFigure(false, account, day, QStringLiteral("#1,500.00"), QStringLiteral("#")), QStringLiteral("1600.35"));
    // The account's rows on the day sum to 100.25 + 0.1 = 100.35. The spaced "#1,500 . 005#" reads
    // as 1500.005, and 1500.005 + 100.35 shows as 1600.36 with two decimals.
    QCOMPARE(AmountStatusFigure(false, account, day, QStringLiteral("    #1,500 .      005#"), QStringLiteral("#")), QStringLiteral("1600.36"));
    // An empty box adds nothing, leaving the day's 100.35.
    QCOMPARE(AmountStatusFigure(false, account, day, QString(), QStringLiteral("#")), QStringLiteral("100.35"));
    // "12abc" still adds 12, giving 112.35; here the text is not refused as Save refuses it.
    QCOMPARE(AmountStatusFigure(false, account, day, QStringLiteral("12abc"), QStringLiteral("#")), QStringLiteral("112.35"));
    // No rows of the account fall on 2027-02-01, so only the typed 7 is shown, as 7.00.
    QCOMPARE(AmountStatusFigure(false, account, QDate(2027, 2, 1), QStringLiteral("7"), QStringLiteral("#")), QStringLiteral("7.00"));
    // Running balance: received less paid up to the date, less the typed amount.
    QCOMPARE(AmountStatusFigure(true, account, day, QStringLiteral("1,000"), QStringLiteral("#")), QStringLiteral("1149.65"));
    // Received up to the date is 2000 + 300 = 2300, and paid is 100.25 + 0.1 + 50 = 150.35; the
    // row of 2027-03-06 is left out. So 2300 − 150.35 − 1000 = 1149.65 above, and here 2300 −
    // 150.35 − 5000 = −2850.35.
    QCOMPARE(AmountStatusFigure(true, account, day, QStringLiteral("5000"), QStringLiteral("#")), QStringLiteral("-2850.35"));
    // The other account's only row is dated after 2027-03-04, so nothing counts and the figure is
    // 0.00.
    QCOMPARE(AmountStatusFigure(true, other, QDate(2027, 3, 4), QString(), QStringLiteral("#")), QStringLiteral("0.00"));

    // The caption joins "Total Amount On ", the date in the system locale's short format and the
    // figure.
    QCOMPARE(AmountStatusText(day, QStringLiteral("1600.35")),
             QStringLiteral("Total Amount On ") + QLocale::system().toString(day, QLocale::ShortFormat) + QStringLiteral(" 1600.35"));
}

// Boundary rows: up to 250 days ahead passes and 251 warns, while a past date asks for
// confirmation.
void tst_ChequeEntry::dateWarnings_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("today") << 0 << QStringList();
    QTest::newRow("250 ahead") << 250 << QStringList();
    QTest::newRow("251 ahead") << 251 << QStringList{"The entered date shows large difference with current date "};
    QTest::newRow("yesterday") << -1 << QStringList{"Please confirm the given date "};
}

void tst_ChequeEntry::dateWarnings()
{
    QFETCH(int, days);
    QFETCH(QStringList, texts);
    const QDate today(2027, 12, 30); // across a year's end
    // Only the warnings' texts are compared, in the order returned.
    const QList<DateWarning> w = UnusualChequeDateWarnings(today.addDays(days), today);
    QStringList got;
    for (const DateWarning &d : w)
        got << d.text;
    QCOMPARE(got, texts);
    // The past-date warning also carries its title and is marked as information.
    if (days < 0) {
        QCOMPARE(w.first().title, QStringLiteral("Past Date"));
        QVERIFY(w.first().information);
    }
}

// Payees of this company, of the shared company 0 and of another company, active and not, to show
// which of them each call sees.
void tst_ChequeEntry::payeeListLookupAndSave()
{
    const qint32 otherCompany = env->addCompany(QStringLiteral("Other"));
    // Each payee row has a company key, a name and an active flag of "1" or "0".
    auto add = [](qint32 comp, const QString &name, const char *active) {
        QVERIFY(InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("compAutokey"), comp},
                                                           {QStringLiteral("partyname"), name},
                                                           {QStringLiteral("active"), QString::fromLatin1(active)}}).ok);
    };
    add(company, QStringLiteral("zeta Traders"), "1");
    add(company, QStringLiteral("Alpha Traders"), "1");
    add(company, QStringLiteral("Dormant Ltd"), "0");
    add(0, QStringLiteral("Beta Shared"), "1");
    add(otherCompany, QStringLiteral("Gamma Elsewhere"), "1");

    // The list holds the company's active payees plus the active shared ones, in the order shown.
    // The inactive "Dormant Ltd" and the other company's payee are left out.
    const Result<QStringList> payees = ActivePayees(company);
    QVERIFY2(payees.ok(), qPrintable(payees.error()));
    QCOMPARE(payees.value(), (QStringList{"Alpha Traders", "Beta Shared", "zeta Traders"}));

    QVERIFY(CompanyHasPayee(QStringLiteral("Dormant Ltd"), company).value()); // inactive still counts
    // The lookup ignores letter case.
    QVERIFY(CompanyHasPayee(QStringLiteral("alpha traders"), company).value());
    QVERIFY(!CompanyHasPayee(QStringLiteral("Beta Shared"), company).value()); // shared ones do not
    // Another company's payee does not count for this one.
    QVERIFY(!CompanyHasPayee(QStringLiteral("Gamma Elsewhere"), company).value());

    QVERIFY(!CompanyHasPayee(QStringLiteral("O'Brien"), company).value());
    // Saving a new name with an apostrophe stores it under this company as active, so it appears
    // in both the lookup and the list.
    QVERIFY(SavePayee(QStringLiteral("O'Brien"), company).ok());
    QVERIFY(CompanyHasPayee(QStringLiteral("O'Brien"), company).value());
    QVERIFY(ActivePayees(company).value().contains(QStringLiteral("O'Brien")));
    const SqlResult r = RunSql(QStringLiteral("SELECT compAutokey, active FROM tblPartyName WHERE partyname = ?"),
                               {QStringLiteral("O'Brien")});
    // Exactly one row is stored, not a duplicate.
    QCOMPARE(r.count(), 1);
    QCOMPARE(r.first().at(0).toInt(), company);
    QCOMPARE(r.first().text(1), QStringLiteral("1"));
}

// The payee has 39 characters, which fixedWidth measures as 3900 units.
void tst_ChequeEntry::payeeFitting()
{
    // A payee twice as wide as a 2000-twip box.
    const QString payee = QStringLiteral("Alpha Beta Gamma Delta Epsilon Zeta Eta");
    const PayeeLines fit = FitPayee(payee, true, fixedWidth, 2000);
    // Words are kept whole. "Alpha Beta Gamma" is 1600 units, and taking " Delta" too would make
    // 2200, past 2000, so the rest begins at "Delta".
    QCOMPARE(fit.first, QStringLiteral("Alpha Beta Gamma"));
    QCOMPARE(fit.rest, QStringLiteral("Delta Epsilon Zeta Eta"));
    const PayeeLines three = FitPayee(payee, true, fixedWidth, 1100);
    // In 1100 units "Alpha Beta" (1000) fits, but "Alpha Beta Gamma" (1600) does not.
    QCOMPARE(three.first, QStringLiteral("Alpha Beta"));
    QCOMPARE(three.rest, QStringLiteral("Gamma Delta Epsilon Zeta Eta"));
    // One line: whole and no second line.
    const PayeeLines one = FitPayee(payee, false, fixedWidth, 2000);
    // With a second line refused, the whole payee stays on the first line even though it overflows
    // the box.
    QCOMPARE(one.first, payee);
    QCOMPARE(one.rest, QString());

    // A second fitting starts from the whole payee again.
    QCOMPARE(PayeeToFit(fit.first, fit.rest, fit), payee);
    // PayeeToFit rejoins both lines of the earlier fitting, so fitting again gives the same split
    // instead of fitting the first line alone.
    const PayeeLines again = FitPayee(PayeeToFit(fit.first, fit.rest, fit), true, fixedWidth, 2000);
    QCOMPARE(again.first, fit.first);
    QCOMPARE(again.rest, fit.rest);
    // Moved right before printing: still the same payee.
    QCOMPARE(PayeeToFit(QStringLiteral("   ") + fit.first, QStringLiteral("  ") + fit.rest, fit), payee);
    // A payee typed anew is not joined to the old continuation.
    QCOMPARE(PayeeToFit(QStringLiteral("Omega"), fit.rest, fit), QStringLiteral("Omega"));
    // A new first line with no continuation is taken as it is.
    QCOMPARE(PayeeToFit(QStringLiteral("Omega"), QString(), fit), QStringLiteral("Omega"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(tst_ChequeEntry)
#include "tst_chequeentry.moc"
