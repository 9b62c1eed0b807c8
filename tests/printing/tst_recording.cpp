// What a printed cheque's register row holds.
#include "storage/dataaccess.h"
#include "base/state.h"
#include "printing/recording.h"
#include "testsupport.h"

#include <QtTest>

class tst_recording : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void accountByKeyOrLabel();
    void badAmountWritesNothing();
};

void tst_recording::values_data()
{
    QTest::addColumn<bool>("security");
    QTest::addColumn<QDate>("composed");
    QTest::addColumn<QString>("amountValue");
    QTest::addColumn<QString>("amountText");
    QTest::addColumn<QString>("cdate");
    QTest::addColumn<double>("amt");
    QTest::addColumn<QString>("sec");

    const QDate today(2026, 12, 14);
    QTest::newRow("dated cheque") << false << QDate(2027, 1, 31) << "950.125" << "950.125" << "2027-01-31" << 950.125
                                  << "0";
    QTest::newRow("security cheque") << true << QDate(2027, 1, 31) << "10" << "10.00" << "2000-01-01" << 10.0 << "1";
    QTest::newRow("undated, not security: today") << false << QDate(2000, 1, 1) << "10" << "10.00" << "2026-12-14"
                                                  << 10.0 << "0";
    QTest::newRow("no date at all: today") << false << QDate() << "10" << "10.00" << "2026-12-14" << 10.0 << "0";
    QTest::newRow("empty amount") << false << today << "" << "" << "2026-12-14" << 0.0 << "0";
    QTest::newRow("amount from its text") << false << today << "" << "AED 1,234.50 AED" << "2026-12-14" << 1234.5
                                          << "0";
}

void tst_recording::values()
{
    QFETCH(bool, security);
    QFETCH(QDate, composed);
    QFETCH(QString, amountValue);
    QFETCH(QString, amountText);
    QFETCH(QString, cdate);
    QFETCH(double, amt);
    QFETCH(QString, sec);

    TestEnvironment env;
    QVERIFY(env.createDatabases());
    CurrentCompanyKey = 3;
    CurrencySymbol = QStringLiteral("AED");
    ComposedCheque c;
    c.securityCheque = security;
    c.chequeDate = composed;
    c.amountValue = amountValue;
    c.amount.text = amountText;
    c.reference.text = QStringLiteral("INV 9");
    c.accountKey = 4;
    QString error;
    QVERIFY2(RecordPrintedCheque(c, &error, QDate(2026, 12, 14)).isValid(), qPrintable(error));
    const SqlRow row = RunSql(QStringLiteral("SELECT cdate, amt, sec, odate, ref FROM tblChequeDet")).first();
    QCOMPARE(row.text("cdate"), cdate);
    QCOMPARE(row.value("amt").toDouble(), amt);
    QCOMPARE(row.text("sec"), sec);
    QCOMPARE(row.text("odate"), QStringLiteral("2026-12-14"));
    QCOMPARE(row.text("ref"), QStringLiteral("INV 9"));
}

void tst_recording::accountByKeyOrLabel()
{
    TestEnvironment env;
    QVERIFY(env.createDatabases());
    for (const char *label : {"ADCB-1", "ADCB-1", "ENBD-2"})
        QVERIFY(InsertRow(QStringLiteral("tblAccount"), {{"AccBank", QString::fromLatin1(label)}}).ok);
    ComposedCheque c;
    c.accountLabel = QStringLiteral("ADCB-1");
    c.accountKey = 2; // the second of two accounts with one label
    QVERIFY(RecordPrintedCheque(c).isValid());
    c.accountKey = 0; // only a label: looked up
    c.accountLabel = QStringLiteral("ENBD-2");
    QVERIFY(RecordPrintedCheque(c).isValid());
    const SqlResult r = RunSql(QStringLiteral("SELECT AccAutokey, bank FROM tblChequeDet ORDER BY CAutokey"));
    QCOMPARE(r.rows[0].value("AccAutokey").toInt(), 2);
    QCOMPARE(r.rows[0].text("bank"), QStringLiteral("ADCB-1"));
    QCOMPARE(r.rows[1].value("AccAutokey").toInt(), 3);
}

void tst_recording::badAmountWritesNothing()
{
    TestEnvironment env;
    QVERIFY(env.createDatabases());
    ComposedCheque c;
    c.amount.text = QStringLiteral("12O.00"); // a letter O
    QString error;
    QVERIFY(!RecordPrintedCheque(c, &error).isValid());
    QVERIFY(!error.isEmpty());
    QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), 0);
}

QTEST_MAIN(tst_recording)
#include "tst_recording.moc"
