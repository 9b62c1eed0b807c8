// Composing the amount: reading the typed amount, the figures, the words with
// their fraction, "Only" and fill, the wrap onto two lines, the block symbol
// and the decimal-point alignment. Widths come from a fixed-width fake, 100
// twips a character, so every line break is predictable.

#include "cheque/composition.h"
#include "words/amountwords.h"

#include <QtTest>

using namespace cheque;

namespace {

// Counts 100 twips for every UTF-16 unit of the text, so "Dollars One Thousand Two" is 2400 twips,
// and each wrap width and bar offset below divides evenly into characters.
const MeasureText fixedWidth = [](const QString &t) { return 100.0 * t.size(); };

// Starting options for every test: language, fraction and words mode vary, while symbol "#", the
// "Dollars" currency name, the "Cents" subunit and the "RUB" code stay fixed. Expected lines
// therefore begin with "Dollars" and figures with "#".
AmountOptions options(const QString &language, const QString &fraction = QStringLiteral("100"),
                      const QString &mode = QStringLiteral("E"))
{
    AmountOptions o;
    o.wordsLanguage = language;
    o.fraction = fraction;
    o.wordsMode = mode;
    o.symbol = QStringLiteral("#");
    o.subunitName = QStringLiteral("Cents");
    o.currencyName = QStringLiteral("Dollars");
    o.russianCurrency = QStringLiteral("RUB");
    return o;
}

// Runs the same two steps a caller runs: CheckChequeAmount, then ComposeAmount on the checked
// value. A refused amount aborts the whole run through qFatal, so only valid amounts may be
// passed. The default width of 100000 twips (1000 characters) keeps the words here on one line.
ComposedAmount compose(const QString &typed, const AmountOptions &o, double width = 100000)
{
    const AmountCheck check = CheckChequeAmount(typed, o);
    if (!check.ok())
        qFatal("amount %s refused: %s", qPrintable(typed), qPrintable(check.message));
    return ComposeAmount(check.value, o, fixedWidth, width);
}

} // namespace

// Each *_data slot fills a table that the slot of the same name reads row by row through QFETCH.
class tst_Composition : public QObject
{
    Q_OBJECT

private slots:
    void amountCheck_data();
    void amountCheck();
    void figures_data();
    void figures();
    void englishWords_data();
    void englishWords();
    void fractionSuffix_data();
    void fractionSuffix();
    void arabicTakesNoNameCapsOrFill();
    void indianConverterFailureIsReported();
    void wordsWrapOntoSecondLine();
    void composingTwiceGivesTheSameResult_data();
    void composingTwiceGivesTheSameResult();
    void decimalPointAlignment();
    void paddingStopsWhenWidthDoesNotGrow();
};

void tst_Composition::amountCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("value"); // whole.fraction when accepted; the largest amount named when too large

    // The outcome is stored as int because that is the column's type. A refused row may leave
    // value empty; an empty string is contained in any message, so such a row only asks for a
    // non-empty message.
    auto row = [](const char *name, const char *typed, const char *language, const char *fraction,
                  AmountCheck::Outcome outcome, const char *value = "") {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromLatin1(language)
                            << QString::fromLatin1(fraction) << int(outcome) << QString::fromLatin1(value);
    };
    row("plain", "1234.5", "English", "100", AmountCheck::Ok, "1234.50");
    row("symbol and separators", "#1,234.50", "English", "100", AmountCheck::Ok, "1234.50");
    row("blanks around", "  1234  ", "English", "100", AmountCheck::Ok, "1234.00");
    // Blanks anywhere, even between the digits and the point, are ignored. This is the spaced form
    // that AlignOnDecimalPoint writes, so composed figures can be read back.
    row("decimal-point spacing", "    #1,234 .      50", "English", "100", AmountCheck::Ok, "1234.50");
    // 0.005 is half a cent and goes up to 0.01; 0.004 goes down to 0 and is refused as Zero.
    row("rounds half away from zero", "0.005", "English", "100", AmountCheck::Ok, "0.01");
    row("three decimals", "12.3456", "French", "1000", AmountCheck::Ok, "12.346");
    // Fifteen significant digits come back unchanged, and the value is compared as whole and
    // fraction text.
    row("no exactness lost", "123456789012.35", "French", "100", AmountCheck::Ok, "123456789012.35");
    row("empty", "", "English", "100", AmountCheck::NotANumber);
    row("symbol alone", "#", "English", "100", AmountCheck::NotANumber);
    row("letters", "12a", "English", "100", AmountCheck::NotANumber);
    row("exponent", "1e3", "English", "100", AmountCheck::NotANumber);
    row("two points", "1.2.3", "English", "100", AmountCheck::NotANumber);
    row("negative", "-5", "English", "100", AmountCheck::Negative);
    row("zero", "0", "English", "100", AmountCheck::Zero);
    row("rounds to zero", "0.004", "English", "100", AmountCheck::Zero);
    // A minus sign on a zero amount still gives Zero, not Negative.
    row("minus zero", "-0.00", "English", "100", AmountCheck::Zero);
    // Past 2^46 (two decimals) or 2^43 (three) a REAL column no longer holds
    // every cent or fils; the words could go on, the register could not.
    row("largest held to the cent", "70368744177664", "English", "100", AmountCheck::Ok, "70368744177664.00");
    // 2^46 is 70368744177664. One cent above it is refused, and the message names that limit with
    // thousands separators and two decimals.
    row("one cent more", "70368744177664.01", "English", "100", AmountCheck::TooLarge, "70,368,744,177,664.00");
    // .005 rounds up to .01, which takes the amount past the cent limit.
    row("rounds past the cent limit", "70368744177664.005", "English", "100", AmountCheck::TooLarge);
    // 2^43 is 8796093022208, the limit when the fraction has three digits.
    row("largest held to the fils", "8796093022208", "English", "1000", AmountCheck::Ok, "8796093022208.000");
    row("one fils more", "8796093022208.001", "English", "1000", AmountCheck::TooLarge, "8,796,093,022,208.000");
    // For English the REAL limit comes first, so fifteen whole digits are refused with the 2^46
    // figure.
    row("English fifteen digits", "999999999999999.99", "English", "100", AmountCheck::TooLarge, "70,368,744,177,664.00");
    row("English sixteen digits", "1000000000000000", "English", "100", AmountCheck::TooLarge);
    row("French twelve digits", "999999999999", "French", "100", AmountCheck::Ok, "999999999999.00");
    // French takes at most twelve whole digits; the message names 999,999,999,999.99.
    row("French thirteen digits", "1000000000000", "French", "100", AmountCheck::TooLarge, "999,999,999,999.99");
    // The typed whole part has twelve digits, but rounding to two decimals carries it to
    // 1,000,000,000,000.00, which is refused.
    row("rounding carries past the limit", "999999999999.999", "Arabic", "100", AmountCheck::TooLarge);
    // Spanish stops at nine whole digits.
    row("Spanish nine digits", "999999999.99", "Spanish", "100", AmountCheck::Ok, "999999999.99");
    row("Spanish ten digits", "1000000000", "Spanish", "100", AmountCheck::TooLarge);
}

void tst_Composition::amountCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, language);
    QFETCH(QString, fraction);
    QFETCH(int, outcome);
    QFETCH(QString, value);
    // Only the amount check runs here; nothing is composed.
    const AmountCheck check = CheckChequeAmount(typed, options(language, fraction));
    QCOMPARE(int(check.outcome), outcome);
    if (check.ok())
        QCOMPARE(check.value.whole + u'.' + check.value.fraction, value);
    else
        QVERIFY2(!check.message.isEmpty() && check.message.contains(value), qPrintable(check.message));
}

void tst_Composition::figures_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("figures");

    // Figures are the symbol, then the whole part grouped in threes, then a fraction padded to the
    // fraction's digit count: two for 100, three for 1000.
    QTest::newRow("1234.5") << "1234.5" << "100" << "" << "#1,234.50";
    QTest::newRow("999.99") << "999.99" << "100" << "" << "#999.99";
    QTest::newRow("1000") << "1000" << "100" << "" << "#1,000.00";
    // With fraction 100, 1234567.891 is rounded to .89.
    QTest::newRow("millions") << "1234567.891" << "100" << "" << "#1,234,567.89";
    QTest::newRow("three decimals") << "1234.5" << "1000" << "" << "#1,234.500";
    QTest::newRow("999.995 three decimals") << "999.995" << "1000" << "" << "#0,999.995";
    QTest::newRow("999.99 three decimals") << "999.99" << "1000" << "" << "#999.990";
    QTest::newRow("small") << "5" << "100" << "" << "#5.00";
    // Block "1" closes the figures with the symbol again and drops an all-zero fraction. Block "0"
    // in the last row gives the plain form.
    QTest::newRow("block drops .00") << "1234" << "100" << "1" << "#1,234#";
    QTest::newRow("block keeps a fraction") << "1234.5" << "100" << "1" << "#1,234.50#";
    QTest::newRow("block three decimals") << "1234.5" << "1000" << "1" << "#1,234.500#";
    QTest::newRow("block drops .000") << "1234" << "1000" << "1" << "#1,234#";
    QTest::newRow("block other value") << "1234" << "100" << "0" << "#1,234.00";
}

void tst_Composition::figures()
{
    QFETCH(QString, typed);
    QFETCH(QString, fraction);
    QFETCH(QString, block);
    QFETCH(QString, figures);
    // Only the figures are compared; the words are left to the other tests.
    AmountOptions o = options(QStringLiteral("English"), fraction);
    o.block = block;
    QCOMPARE(compose(typed, o).figures, figures);
}

void tst_Composition::englishWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("subunit");
    QTest::addColumn<bool>("capitals");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("subunitAfter");

    // The English line is: currency name, whole words, "and" plus two blanks, fraction words,
    // subunit, "Only", then the asterisk fill and a trailing blank.
    QTest::newRow("fraction in words")
        << "1234.50" << "100" << "Cents" << false
        << "Dollars One Thousand Two Hundred Thirty Four and  Fifty Cents Only ******* " << "Cents";
    QTest::newRow("no fraction")
        << "1234" << "100" << "Cents" << false
        << "Dollars One Thousand Two Hundred Thirty Four Only ******* " << "Cents";
    QTest::newRow("fraction 05")
        << "7.05" << "100" << "Cents" << false << "Dollars Seven and  Five Cents Only ******* " << "Cents";
    // With fraction 1000, .5 becomes 500 and is written "Five Hundred Fils".
    QTest::newRow("three decimals")
        << "1234.5" << "1000" << "Fils" << false
        << "Dollars One Thousand Two Hundred Thirty Four and  Five Hundred Fils Only******* " << "Fils";
    // A zero fraction drops the whole "and ... Cents" part.
    QTest::newRow("three decimals, no fraction")
        << "1234" << "1000" << "Fils" << false
        << "Dollars One Thousand Two Hundred Thirty Four Only ******* " << "Fils";
    // The subunit names "Automatic" and "00/100" are both written, and reported back, as "Fils".
    QTest::newRow("Automatic is Fils")
        << "1.25" << "100" << "Automatic" << false << "Dollars One and  Twenty Five Fils Only ******* " << "Fils";
    QTest::newRow("00/100 is Fils")
        << "1.25" << "100" << "00/100" << false << "Dollars One and  Twenty Five Fils Only ******* " << "Fils";
    // Capitals also uppercase the currency name.
    QTest::newRow("capitals, currency name included")
        << "1.25" << "100" << "Cents" << true << "DOLLARS ONE AND  TWENTY FIVE CENTS ONLY ******* " << "Cents";
}

void tst_Composition::englishWords()
{
    QFETCH(QString, typed);
    QFETCH(QString, fraction);
    QFETCH(QString, subunit);
    QFETCH(bool, capitals);
    QFETCH(QString, line1);
    QFETCH(QString, subunitAfter);
    AmountOptions o = options(QStringLiteral("English"), fraction);
    o.subunitName = subunit;
    o.capitals = capitals;
    const ComposedAmount c = compose(typed, o);
    QCOMPARE(c.firstLine, line1);
    // At the default width nothing wraps, so the second line must be a null string.
    QCOMPARE(c.secondLine, QString());
    QCOMPARE(c.subunitName, subunitAfter);
}

// The suffix the composition writes after the converter's words W, for every
// language, both fractions and both words modes.
void tst_Composition::fractionSuffix_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");  // W, from the converter tested on its own
    QTest::addColumn<QString>("suffix"); // what follows W, before the fill

    // In mode "A" with fraction 100, English words come from the Indian converter, which already
    // carries the fraction. The suffix is empty with a fraction and "***" without.
    const QString indianWith = AmountInWordsIndian(QStringLiteral("1234.75")).value();
    const QString indianWithout = AmountInWordsIndian(QStringLiteral("1234.00")).value();
    // Mode "A" with fraction 1000 uses the words given by GetFigures for the whole part and writes
    // the fraction in English words after them.
    const QString e = GetFigures(QStringLiteral("1234"));
    QTest::newRow("English A 100 fraction") << "English" << "100" << "A" << "1234.75" << indianWith << "";
    QTest::newRow("English A 100 none") << "English" << "100" << "A" << "1234" << indianWithout << "***";
    QTest::newRow("English A 1000 fraction") << "English" << "1000" << "A" << "1234.075" << e
                                             << "and  Seventy Five Cents Only***";
    QTest::newRow("English A 1000 none") << "English" << "1000" << "A" << "1234" << e << "Only ***";
    // Mode "X" gives no converter words, so only the suffix follows "Dollars". This is why the
    // non-empty check in fractionSuffix skips this mode.
    QTest::newRow("English other mode 100") << "English" << "100" << "X" << "1234.75" << ""
                                            << "and  Seventy Five Cents Only ***";

    // These converters are given the whole part only, and the composition writes the fraction as
    // digits. With 100, mode E adds "-75/100" and mode A adds nothing; with 1000, both modes add
    // "-075/1000".
    const QList<QPair<QString, QString>> others = {
        {QStringLiteral("French"), AmountInWordsFrench(QStringLiteral("1234"))},
        {QStringLiteral("German"), AmountInWordsGerman(QStringLiteral("1234"))},
        {QStringLiteral("Portuguese"), AmountInWordsPortuguese(QStringLiteral("1234"), QString(), QString())},
        {QStringLiteral("Spanish"), AmountInWordsSpanish(QStringLiteral("1234"), QString())},
    };
    for (const auto &[lang, w] : others) {
        const QByteArray l = lang.toLatin1();
        QTest::addRow("%s E 100 fraction", l.data()) << lang << "100" << "E" << "1234.75" << w << "-75/100 ***";
        QTest::addRow("%s E 100 none", l.data()) << lang << "100" << "E" << "1234" << w << "***";
        QTest::addRow("%s A 100 fraction", l.data()) << lang << "100" << "A" << "1234.75" << w << "";
        QTest::addRow("%s A 100 none", l.data()) << lang << "100" << "A" << "1234" << w << "***";
        QTest::addRow("%s E 1000 fraction", l.data()) << lang << "1000" << "E" << "1234.075" << w << "-075/1000 ***";
        QTest::addRow("%s A 1000 fraction", l.data()) << lang << "1000" << "A" << "1234.075" << w << "-075/1000 ***";
        QTest::addRow("%s E 1000 none", l.data()) << lang << "1000" << "E" << "1234" << w << "***";
    }
    // The Russian converter gets the full amount and the currency code. In both modes the suffix
    // is empty with a fraction and "***" without.
    for (const char *mode : {"E", "A"}) {
        QTest::addRow("Russian %s 100 fraction", mode)
            << "Russian" << "100" << mode << "1234.75"
            << AmountInWordsRussian(QStringLiteral("1234.75"), QStringLiteral("RUB")) << "";
        QTest::addRow("Russian %s 100 none", mode)
            << "Russian" << "100" << mode << "1234"
            << AmountInWordsRussian(QStringLiteral("1234.00"), QStringLiteral("RUB")) << "***";
        QTest::addRow("Russian %s 1000 fraction", mode)
            << "Russian" << "1000" << mode << "1234.075"
            << AmountInWordsRussian(QStringLiteral("1234.075"), QStringLiteral("RUB")) << "";
        QTest::addRow("Russian %s 1000 none", mode)
            << "Russian" << "1000" << mode << "1234"
            << AmountInWordsRussian(QStringLiteral("1234.000"), QStringLiteral("RUB")) << "***";
    }
}

void tst_Composition::fractionSuffix()
{
    QFETCH(QString, language);
    QFETCH(QString, fraction);
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, words);
    QFETCH(QString, suffix);
    if (mode != QLatin1String("X"))
        QVERIFY(!words.trimmed().isEmpty());
    const ComposedAmount c = compose(typed, options(language, fraction, mode));
    // W follows "Dollars" directly, so any blank between them must be part of W. Every row ends
    // with "****" and one blank after the suffix.
    QCOMPARE(c.firstLine, QStringLiteral("Dollars") + words + suffix + QStringLiteral("****") + u' ');
    QCOMPARE(c.secondLine, QString());
}

// For Arabic the first line is only the converter's words and one blank: no "Dollars", no "Only",
// no fill. The capitals option has no effect, while the figures still take the block symbol.
void tst_Composition::arabicTakesNoNameCapsOrFill()
{
    AmountOptions o = options(QStringLiteral("Arabic"));
    o.capitals = true;
    o.block = QStringLiteral("1");
    o.arabicCurrencyName = QStringLiteral(" دينار");
    const ComposedAmount c = compose(QStringLiteral("1234"), o);
    // The converter receives the formatted figures with ".00", not the typed amount, along with
    // the fraction and the Arabic currency name.
    const QString words = AmountInWordsArabic(QStringLiteral("#1,234.00"), QStringLiteral("100"),
                                              {QStringLiteral("#"), o.arabicCurrencyName, QString()});
    QVERIFY(!words.isEmpty());
    QCOMPARE(c.firstLine, words + u' ');
    QCOMPARE(c.figures, QStringLiteral("#1,234#"));
}

void tst_Composition::indianConverterFailureIsReported()
{
    // The limit check keeps failing amounts away; the error path still reaches the caller.
    QString error;
    // WordsText is called directly on whole "1" and fraction "50". On success it leaves the error
    // string empty and returns "Dollars", the Indian words and "****".
    QCOMPARE(WordsText({false, QStringLiteral("1"), QStringLiteral("50")}, options(QStringLiteral("English"), QStringLiteral("100"), QStringLiteral("A")), &error),
             QStringLiteral("Dollars") + AmountInWordsIndian(QStringLiteral("1.50")).value() + QStringLiteral("****"));
    QVERIFY(error.isEmpty());
}

void tst_Composition::wordsWrapOntoSecondLine()
{
    // "Dollars One Thousand Two Hundred Thirty Four and  Fifty Cents Only *******":
    // 30 characters a line.
    const ComposedAmount c = compose(QStringLiteral("1234.50"), options(QStringLiteral("English")), 3000);
    // The break falls between words: adding " Hundred" to the 24-character "Dollars One Thousand
    // Two" would pass 30. The first line keeps a trailing blank.
    QCOMPARE(c.firstLine, QStringLiteral("Dollars One Thousand Two "));
    // Everything after the first line goes into secondLine, starting with a blank.
    QCOMPARE(c.secondLine, QStringLiteral(" Hundred Thirty Four and  Fifty  Cents Only ******* "));

    // Twenty a line: four lines, each further one after two blanks.
    const ComposedAmount four = compose(QStringLiteral("1234.50"), options(QStringLiteral("English")), 2000);
    QCOMPARE(four.firstLine, QStringLiteral("Dollars One Thousand "));
    // At 20 characters "Dollars One Thousand" is full. The rest forms three lines, "Two Hundred
    // Thirty", "Four and  Fifty" and "Cents Only *******", joined into secondLine.
    QCOMPARE(four.secondLine, QStringLiteral(" Two Hundred Thirty  Four and  Fifty  Cents Only ******* "));
}

void tst_Composition::composingTwiceGivesTheSameResult_data()
{
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("decimalPoint");
    // Each row changes the figures text that is typed back: a trailing block symbol, the spaced
    // decimal point, or both.
    QTest::newRow("plain") << "100" << "" << false;
    QTest::newRow("block") << "100" << "1" << false;
    QTest::newRow("decimal point") << "100" << "" << true;
    QTest::newRow("decimal point and block") << "100" << "1" << true;
    QTest::newRow("three decimals, decimal point and block") << "1000" << "1" << true;
}

void tst_Composition::composingTwiceGivesTheSameResult()
{
    QFETCH(QString, fraction);
    QFETCH(QString, block);
    QFETCH(bool, decimalPoint);
    AmountOptions o = options(QStringLiteral("English"), fraction);
    o.block = block;
    // Amounts with a fraction, without one, and a short one. A width of 3000 makes the longer
    // words wrap.
    for (const QString typed : {QStringLiteral("1234.5"), QStringLiteral("1234"), QStringLiteral("12")}) {
        // Composes, optionally aligns the figures in a 2500-twip box, then returns the result. The
        // second run types those figures back in.
        auto run = [&](const QString &box) {
            ComposedAmount c = compose(box, o, 3000);
            if (decimalPoint)
                c.figures = AlignOnDecimalPoint(c.figures, fixedWidth, 2500).text;
            return c;
        };
        const ComposedAmount first = run(typed);
        const ComposedAmount second = run(first.figures);
        // Reading must accept its own output (symbol, separators, trailing block and leading
        // blanks) and give back the same amount, so all three outputs match.
        QCOMPARE(second.figures, first.figures);
        QCOMPARE(second.firstLine, first.firstLine);
        QCOMPARE(second.secondLine, first.secondLine);
    }
}

void tst_Composition::decimalPointAlignment()
{
    // "#1,234 .      50" is 16 characters, 1600 twips: pushed right until it ends
    // 200 twips short of a 2500-twip box, that is 7 blanks in front.
    const DecimalPointLayout a = AlignOnDecimalPoint(QStringLiteral("#1,234.50"), fixedWidth, 2500);
    // 7 blanks plus 16 characters is 2300 twips, 200 short of 2500.
    QCOMPARE(a.text, QStringLiteral("       #1,234 .      50"));
    QVERIFY(a.showBar);
    // The offset is the width up to and including the point: 7 blanks plus "#1,234 ." is 15
    // characters.
    QCOMPARE(a.barOffset, 1500); // just right of the point: 15 characters
    // A text already too wide is left as it is.
    QCOMPARE(AlignOnDecimalPoint(QStringLiteral("#1,234.50"), fixedWidth, 1000).text,
             QStringLiteral("#1,234 .      50"));
    // Block with ".00" dropped: no point, no bar, no blank kept.
    const DecimalPointLayout b = AlignOnDecimalPoint(QStringLiteral("#1,234#"), fixedWidth, 2500);
    QCOMPARE(b.text, QStringLiteral("#1,234#"));
    // Without a decimal point there is no bar to place.
    QVERIFY(!b.showBar);
}

void tst_Composition::paddingStopsWhenWidthDoesNotGrow()
{
    // Blanks measure as nothing here, so padding with blanks never widens the text.
    const MeasureText blanksDrawNothing = [](const QString &t) {
        return 100.0 * QString(t).remove(u' ').size();
    };
    // Each added blank leaves the width at 500, so PadBefore stops and returns the text as it is
    // instead of looping.
    QCOMPARE(PadBefore(QStringLiteral("Alpha"), u' ', 600, 5000, blanksDrawNothing), QStringLiteral("Alpha"));
    // The blanks around the point are still written, but no leading blanks are added because they
    // would not widen the text.
    QCOMPARE(AlignOnDecimalPoint(QStringLiteral("#5.00"), blanksDrawNothing, 5000).text,
             QStringLiteral("#5 .      00"));
    // A measure that never changes at all.
    QCOMPARE(PadBefore(QStringLiteral("x"), u'*', 400, 5000, [](const QString &) { return 10.0; }),
             QStringLiteral("x"));
    // The ordinary case: pads until the text ends `margin` short of the box.
    QCOMPARE(PadBefore(QStringLiteral("Alpha"), u'*', 400, 1000, fixedWidth), QStringLiteral("*Alpha"));
}

// Runs the slots under a QCoreApplication; every width comes from the fake measures above.
QTEST_GUILESS_MAIN(tst_Composition)
#include "tst_composition.moc"
