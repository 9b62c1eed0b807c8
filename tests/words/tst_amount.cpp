// The exact amount the storage rows carry: typed text rounded half away from
// zero on its digits, stored values read by their shortest decimal form, and
// the double a REAL column gets reading back as the same amount.

#include "words/amount.h"

#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(Amount)

class tst_Amount : public QObject
{
    Q_OBJECT

private slots:
    void fromText_data();
    void fromText();
    void fromStored_data();
    void fromStored();
    void storedRoundTrip_data();
    void storedRoundTrip();
    void mixedPlaces_data();
    void mixedPlaces();
};

void tst_Amount::fromText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("shown"); // empty: no amount

    QTest::newRow("padded") << " 12 " << 2 << "12.00";
    QTest::newRow("one place") << "1234.5" << 2 << "1234.50";
    QTest::newRow("half up") << "0.005" << 2 << "0.01";
    QTest::newRow("half away below zero") << "-0.005" << 2 << "-0.01";
    QTest::newRow("carry into whole") << "9.995" << 2 << "10.00";
    QTest::newRow("three places half") << "2.0045" << 3 << "2.005";
    QTest::newRow("three places down") << "1.2344" << 3 << "1.234";
    QTest::newRow("zero") << "-0" << 2 << "0.00";
    QTest::newRow("below one, three places") << "-0.05" << 3 << "-0.050";
    QTest::newRow("largest whole") << "999999999999999.99" << 2 << "999999999999999.99";
    QTest::newRow("sixteen whole digits") << "1234567890123456" << 2 << "";
    QTest::newRow("thousands separator") << "1,500" << 2 << "";
    QTest::newRow("text") << "abc" << 2 << "";
}

void tst_Amount::fromText()
{
    QFETCH(QString, typed);
    QFETCH(int, places);
    QFETCH(QString, shown);
    const std::optional<Amount> a = Amount::fromText(typed, places);
    QCOMPARE(a ? a->text() : QString(), shown);
    if (a) {
        QCOMPARE(a->places, places);
        // The digits the checks work on say the same amount.
        QCOMPARE(Amount::fromDecimal(a->decimal(), places), a);
    }
}

void tst_Amount::fromStored_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("shown");

    // A single-precision column holds 54321.98828125 for a typed 54321.99.
    QTest::newRow("single, 2") << QVariant(54321.99f) << 2 << "54321.99";
    QTest::newRow("single, 3") << QVariant(54321.99f) << 3 << "54321.990";
    QTest::newRow("single widened to double, 3") << QVariant(double(54321.99f)) << 3 << "54321.988";
    // Below the half in binary, at it in decimal: the decimal form decides.
    QTest::newRow("1.005") << QVariant(1.005) << 2 << "1.01";
    QTest::newRow("2.675") << QVariant(2.675) << 2 << "2.68";
    QTest::newRow("-2.675") << QVariant(-2.675) << 2 << "-2.68";
    QTest::newRow("integer") << QVariant(qint64(7)) << 3 << "7.000";
    QTest::newRow("text") << QVariant(QStringLiteral("12.345")) << 2 << "12.35";
    QTest::newRow("exponent text") << QVariant(QStringLiteral("1e3")) << 2 << "1000.00";
    QTest::newRow("null") << QVariant() << 2 << "0.00";
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 3 << "0.000";
}

void tst_Amount::fromStored()
{
    QFETCH(QVariant, stored);
    QFETCH(int, places);
    QFETCH(QString, shown);
    QCOMPARE(Amount::fromStored(stored, places).text(), shown);
}

void tst_Amount::storedRoundTrip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("places");
    QTest::addColumn<bool>("exact");

    QTest::newRow("cents") << "54321.99" << 2 << true;
    QTest::newRow("fils") << "0.001" << 3 << true;
    QTest::newRow("below zero") << "-1234.56" << 2 << true;
    // The largest amounts storage accepts, and the step past each.
    QTest::newRow("limit, 2") << "70368744177664.00" << 2 << true;
    QTest::newRow("past limit, 2") << "70368744177664.01" << 2 << false;
    QTest::newRow("limit, 3") << "8796093022208.000" << 3 << true;
    QTest::newRow("past limit, 3") << "8796093022208.001" << 3 << false;
}

void tst_Amount::storedRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(int, places);
    QFETCH(bool, exact);
    const Amount a = Amount::fromText(typed, places).value();
    QCOMPARE(a.stored().typeId(), int(QMetaType::Double));
    QCOMPARE(Amount::fromStored(a.stored(), places) == a, exact);
}

// Amounts of different places add, subtract and compare as money; a result
// that does not fit is refused.
void tst_Amount::mixedPlaces_data()
{
    QTest::addColumn<Amount>("a");
    QTest::addColumn<Amount>("b");
    QTest::addColumn<QString>("sum");        // empty: refused
    QTest::addColumn<QString>("difference"); // a - b; empty: refused
    QTest::addColumn<int>("order");          // a compared with b
    QTest::newRow("1.00 and 1.000") << Amount{100, 2} << Amount{1000, 3} << "2.000" << "0.000" << 0;
    QTest::newRow("1.00 and 0.100") << Amount{100, 2} << Amount{100, 3} << "1.100" << "0.900" << 1;
    QTest::newRow("same places") << Amount{-250, 2} << Amount{75, 2} << "-1.75" << "-3.25" << -1;
    const qint64 max = std::numeric_limits<qint64>::max();
    QTest::newRow("sum overflows") << Amount{max, 3} << Amount{1, 3} << "" << QString::number(max - 1).insert(16, '.') << 1;
    QTest::newRow("places overflow") << Amount{max / 2, 2} << Amount{1, 3} << "" << "" << 1;
}

void tst_Amount::mixedPlaces()
{
    QFETCH(Amount, a);
    QFETCH(Amount, b);
    QFETCH(QString, sum);
    QFETCH(QString, difference);
    QFETCH(int, order);
    const std::optional<Amount> s = a.plus(b);
    QCOMPARE(s ? s->text() : QString(), sum);
    const std::optional<Amount> d = a.minus(b);
    QCOMPARE(d ? d->text() : QString(), difference);
    QCOMPARE(a.compare(b), order);
    QCOMPARE(b.compare(a), -order);
    QCOMPARE(a == b, order == 0);
    QCOMPARE(a < b, order < 0);
}

QTEST_GUILESS_MAIN(tst_Amount)
#include "tst_amount.moc"
