// What a printed cheque's register row holds.
#include "storage/dataaccess.h"
#include "base/state.h"
#include "printing/recording.h"
#include "teststorage.h"
#include "base/session.h"

#include <QtTest>

// Each private slot below runs as its own case, and the `_data` slots feed rows to the slot of the
// same name without the suffix; every case builds fresh databases, so rows written by one case
// never reach another.
class tst_recording : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void accountByKeyOrLabel();
    void badAmountWritesNothing();
    void refusesWhatTheRegisterCannotHold_data();
    void refusesWhatTheRegisterCannotHold();
    void largestAmountsReadBackExactly_data();
    void largestAmountsReadBackExactly();
};

void tst_recording::values_data()
{
    // `security`, `composed`, `fraction`, `amountValue` and `amountText` are put on the composed
    // cheque; `cdate`, `amt` and `sec` are what the register row must then hold.
    QTest::addColumn<bool>("security");
    QTest::addColumn<QDate>("composed");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("amountValue");
    QTest::addColumn<QString>("amountText");
    QTest::addColumn<QString>("cdate");
    QTest::addColumn<double>("amt");
    QTest::addColumn<QString>("sec");

    // This is the same date that `values` passes to `RecordPrintedCheque` as the entry date, so
    // rows with no usable cheque date expect this day back in `cdate`.
    const QDate today(2026, 12, 14);
    QTest::newRow("dated cheque") << false << QDate(2027, 1, 31) << "1000" << "950.125" << "950.125" << "2027-01-31"
                                  << 950.125 << "0";
    // With fraction "100" the account keeps two places, so 950.125 is stored as 950.13. Since
    // 950.125 is exact in binary, this pins rounding half up, not half to even. The row above,
    // with fraction "1000", keeps all three places.
    QTest::newRow("rounded to the account's decimals")
        << false << QDate(2027, 1, 31) << "100" << "950.125" << "950.125" << "2027-01-31" << 950.13 << "0";
    // A security cheque is stored with 2000-01-01 and `sec` "1", whatever date was composed, and
    // amount "10" comes back as 10.0.
    QTest::newRow("security cheque") << true << QDate(2027, 1, 31) << "100" << "10" << "10.00" << "2000-01-01" << 10.0
                                     << "1";
    // 2000-01-01 on a cheque without the security mark counts as no date, so the entry date is
    // stored instead.
    QTest::newRow("undated, not security: today") << false << QDate(2000, 1, 1) << "100" << "10" << "10.00"
                                                  << "2026-12-14" << 10.0 << "0";
    QTest::newRow("no date at all: today") << false << QDate() << "100" << "10" << "10.00" << "2026-12-14" << 10.0
                                           << "0";
    QTest::newRow("empty amount") << false << today << "100" << "" << "" << "2026-12-14" << 0.0 << "0";
    // With `amountValue` empty, the amount is read from the printed text: the currency symbol on
    // both sides and the thousands separator are dropped, and 1,234.50 gives 1234.5.
    QTest::newRow("amount from its text") << false << today << "100" << "" << "AED 1,234.50 AED" << "2026-12-14"
                                          << 1234.5 << "0";
}

void tst_recording::values()
{
    QFETCH(bool, security);
    QFETCH(QDate, composed);
    QFETCH(QString, fraction);
    QFETCH(QString, amountValue);
    QFETCH(QString, amountText);
    QFETCH(QString, cdate);
    QFETCH(double, amt);
    QFETCH(QString, sec);

    TestEnvironment env;
    QVERIFY(env.createDatabases());
    // The session's company is set before recording, since the row is written for the current
    // session.
    SetSession(CurrentSession().withCompany(3));
    ComposedCheque c;
    c.currencySymbol = QStringLiteral("AED");
    c.currencyFraction = fraction;
    c.securityCheque = security;
    c.chequeDate = composed;
    c.amountValue = amountValue;
    c.amount.text = amountText;
    c.reference.text = QStringLiteral("INV 9");
    c.accountKey = 4;
    QString error;
    // The third argument is the entry date stored in `odate`; on failure the returned error
    // becomes the failure text.
    QVERIFY2(RecordPrintedCheque(c, &error, QDate(2026, 12, 14)).isValid(), qPrintable(error));
    // `ref2 IS NULL` is selected as its own column because an empty string and NULL both read back
    // as an empty QString, so only that column tells them apart.
    const SqlRow row = RunSql(QStringLiteral("SELECT cdate, amt, sec, odate, ref, ref2 IS NULL AS noRef2, ref2 "
                                             "FROM tblChequeDet")).first();
    QCOMPARE(row.text("cdate"), cdate);
    QCOMPARE(row.value("amt").toDouble(), amt);
    QCOMPARE(row.text("sec"), sec);
    QCOMPARE(row.text("odate"), QStringLiteral("2026-12-14"));
    QCOMPARE(row.text("ref"), QStringLiteral("INV 9"));
    // Empty text, as Save writes it: the register's filters compare it with ''.
    QCOMPARE(row.value("noRef2").toInt(), 0);
    QCOMPARE(row.text("ref2"), QString());
}

void tst_recording::accountByKeyOrLabel()
{
    TestEnvironment env;
    QVERIFY(env.createDatabases());
    // Two accounts share one label, so a lookup by label alone could not tell them apart; the keys
    // come out as 1, 2 and 3 from the fresh table.
    for (const char *label : {"ADCB-1", "ADCB-1", "ENBD-2"})
        QVERIFY(InsertRow(QStringLiteral("tblAccount"), {{"AccBank", QString::fromLatin1(label)}}).ok);
    ComposedCheque c;
    c.accountLabel = QStringLiteral("ADCB-1");
    c.accountKey = 2; // the second of two accounts with one label
    // The key wins over the label: the row is expected under key 2 with the label "ADCB-1" stored
    // in `bank`.
    QVERIFY(RecordPrintedCheque(c).isValid());
    c.accountKey = 0; // only a label: looked up
    c.accountLabel = QStringLiteral("ENBD-2");
    QVERIFY(RecordPrintedCheque(c).isValid());
    const SqlResult r = RunSql(QStringLiteral("SELECT AccAutokey, bank FROM tblChequeDet ORDER BY CAutokey"));
    // Rows come back in insertion order through `CAutokey`, so row 0 is the keyed cheque and row 1
    // is the one looked up by label.
    QCOMPARE(r.rows[0].value("AccAutokey").toInt(), 2);
    QCOMPARE(r.rows[0].text("bank"), QStringLiteral("ADCB-1"));
    QCOMPARE(r.rows[1].value("AccAutokey").toInt(), 3);
}

void tst_recording::badAmountWritesNothing()
{
    TestEnvironment env;
    QVERIFY(env.createDatabases());
    ComposedCheque c;
    // Parsing the amount must fail on this text, not stop at the letter and keep "12".
    c.amount.text = QStringLiteral("12O.00"); // a letter O
    QString error;
    QVERIFY(!RecordPrintedCheque(c, &error).isValid());
    QVERIFY(!error.isEmpty());
    // Besides the invalid result and the error text, the table must stay empty.
    QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), 0);
}

// A negative amount, or one past what a REAL column holds to the account's
// last decimal, is refused before anything is written.
void tst_recording::refusesWhatTheRegisterCannotHold_data()
{
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("amount");
    // This text must appear somewhere in the error message. The limit is printed with thousands
    // separators and the account's places.
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::newRow("negative") << "100" << "-500.00" << "negative";
    QTest::newRow("negative with the symbol") << "100" << "AED -1,234.50" << "negative";
    // Near 2^46 a double can only step in 1/64, which is coarser than a cent, so
    // 70,368,744,177,664.00 is the largest two-place amount taken. 2^43 plays the same part for
    // thousandths.
    QTest::newRow("a cent past 2^46") << "100" << "70,368,744,177,664.01" << "70,368,744,177,664.00";
    // An amount far past the limit is refused with the same message naming the limit.
    QTest::newRow("1e23") << "100" << "100000000000000000000000.00" << "70,368,744,177,664.00";
    QTest::newRow("a fils past 2^43") << "1000" << "8796093022208.001" << "8,796,093,022,208.000";
}

void tst_recording::refusesWhatTheRegisterCannotHold()
{
    QFETCH(QString, fraction);
    QFETCH(QString, amount);
    QFETCH(QString, named);
    TestEnvironment env;
    QVERIFY(env.createDatabases());
    ComposedCheque c;
    c.currencySymbol = QStringLiteral("AED");
    c.currencyFraction = fraction;
    c.accountKey = 4;
    c.amount.text = amount;
    QString error;
    // Refusal must happen before any write: the error is set and the count below stays 0.
    QVERIFY(!RecordPrintedCheque(c, &error).isValid());
    QVERIFY2(error.contains(named), qPrintable(error));
    QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), 0);
}

// The limits are exact: the largest amount and the one a step below come
// back from the register to the last decimal, while one step above the
// limit has no double of its own that reads back as itself.
void tst_recording::largestAmountsReadBackExactly_data()
{
    QTest::addColumn<QString>("fraction");
    // `largest` is the limit itself, `below` one step of the account's last place under it, and
    // `above` one step over it.
    QTest::addColumn<QString>("largest");
    QTest::addColumn<QString>("below");
    QTest::addColumn<QString>("above");
    QTest::newRow("cents") << "100" << "70368744177664.00" << "70368744177663.99" << "70368744177664.01";
    QTest::newRow("fils") << "1000" << "8796093022208.000" << "8796093022207.999" << "8796093022208.001";
}

void tst_recording::largestAmountsReadBackExactly()
{
    QFETCH(QString, fraction);
    QFETCH(QString, largest);
    QFETCH(QString, below);
    QFETCH(QString, above);
    // Fraction "1000" means three places and any other fraction two, so "cents" formats with 2 and
    // "fils" with 3.
    const int places = fraction == QLatin1String("1000") ? 3 : 2;
    // This proves the limit is tight. "70368744177664.01" parsed to a double formats back at two
    // places as another text, so no amount above the limit could be stored to the cent.
    QVERIFY(QString::number(above.toDouble(), 'f', places) != above);

    TestEnvironment env;
    QVERIFY(env.createDatabases());
    // Both amounts are recorded in order, so `CAutokey` order gives `largest` first and `below`
    // second.
    for (const QString &amount : {largest, below}) {
        ComposedCheque c;
        c.currencyFraction = fraction;
        c.accountKey = 4;
        c.amount.text = amount;
        QString error;
        QVERIFY2(RecordPrintedCheque(c, &error).isValid(), qPrintable(error));
    }
    const SqlResult r = RunSql(QStringLiteral("SELECT amt FROM tblChequeDet ORDER BY CAutokey"));
    QCOMPARE(r.count(), 2);
    // The values are formatted back at the account's places and compared as text, so any lost last
    // digit fails the comparison.
    QCOMPARE(QString::number(r.rows[0].value("amt").toDouble(), 'f', places), largest);
    QCOMPARE(QString::number(r.rows[1].value("amt").toDouble(), 'f', places), below);
}

// `QTEST_MAIN` builds the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(tst_recording)
#include "tst_recording.moc"
