// Amount in words: every converter against its table of amounts, including the
// blanks, which are part of the legal amount on a cheque.

#include "words/amountwords.h"

#include <QRandomGenerator>
#include <QtTest>

// Each converter has a data slot that fills a table and a test slot that compares the converter's
// output with every row. malformedAmountsReturn has no table: it only feeds odd input to all
// converters.
class tst_AmountWords : public QObject
{
    Q_OBJECT

private slots:
    void english_data();
    void english();
    void indian_data();
    void indian();
    void arabicNumber_data();
    void arabicNumber();
    void arabic_data();
    void arabic();
    void russian_data();
    void russian();
    void frenchGerman_data();
    void frenchGerman();
    void portuguese_data();
    void portuguese();
    void spanish_data();
    void spanish();
    void malformedAmountsReturn();
};

// GetFigures and EnglishNumberWords are checked against these same rows, so the two must give
// identical text. Words are padded with one space at each end.
void tst_AmountWords::english_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("words");
    // The row is named after its input text, so each number can appear only once in the table.
    auto row = [](const char *number, const char *words) {
        QTest::newRow(number) << QString::fromUtf8(number) << QString::fromUtf8(words);
    };
    row("0", " Zero ");
    row("7", " Seven ");
    row("10", " Ten ");
    row("15", " Fifteen ");
    row("19", " Nineteen ");
    row("40", " Forty ");
    row("45", " Forty Five ");
    row("100", " One Hundred ");
    row("105", " One Hundred Five ");
    row("110", " One Hundred Ten ");
    row("999", " Nine Hundred Ninety Nine ");
    row("1000", " One Thousand ");
    row("1001", " One Thousand One ");
    row("12345", " Twelve Thousand Three Hundred Forty Five ");
    row("100000", " One Hundred Thousand ");
    row("1000000", " One Million ");
    row("1000010", " One Million Ten ");
    row("2000000000", " Two Billion ");
    row("123456789012", " One Hundred Twenty Three Billion Four Hundred Fifty Six Million"
                        " Seven Hundred Eighty Nine Thousand Twelve ");
    row("1000000000000", " One Trillion ");
    row("999999999999999", " Nine Hundred Ninety Nine Trillion Nine Hundred Ninety Nine Billion"
                           " Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand"
                           " Nine Hundred Ninety Nine ");
    // Sixteen digits is past the trillions, so the words drop out but the padding stays, giving a
    // lone space rather than the empty result that non-numbers get.
    row("1000000000000000", " ");
    // Leading zeros and leading spaces are skipped, and a trailing dot with no digits after it is
    // accepted, as the rows from here show.
    row("05", " Five ");
    row("50", " Fifty ");
    row("  0000000000000000012", " Twelve ");
    row("1234.", " One Thousand Two Hundred Thirty Four ");
    // No number: the caller gets no words.
    row("-5", "");
    row("", "");
    row("abc", "");
    row(".", "");
    // A fractional part is refused outright, unlike the bare trailing dot in "1234.", which is
    // read as a whole number.
    row("12.5", "");
    row("12abc", "");
}

// Both English entry points must return exactly the same string for each row.
void tst_AmountWords::english()
{
    QFETCH(QString, number);
    QFETCH(QString, words);
    QCOMPARE(GetFigures(number), words);
    QCOMPARE(EnglishNumberWords(number), words);
}

// An empty error column means success. In that case the words must match and the error text must
// be empty. Otherwise the words must be empty.
void tst_AmountWords::indian_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("error");
    // The error defaults to empty, so success rows only give the amount and the words.
    auto row = [](const char *amount, const char *words, const char *error = "") {
        QTest::newRow(amount) << QString::fromUtf8(amount) << QString::fromUtf8(words)
                              << QString::fromUtf8(error);
    };
    // Spacing is part of the expected text: a double space comes before Only when there are no
    // paisas, and tens of paisas like Twenty or Fifty are followed by two spaces.
    row("0", "Rupees Zero  Only");
    row("0.05", "Rupees Zero and Five Paisas Only");
    row("0.20", "Rupees Zero and Twenty  Paisas Only");
    row("1", "Rupees One  Only");
    row("1.10", "Rupees One and Ten Paisas Only");
    row("5.50", "Rupees Five and Fifty  Paisas Only");
    // One decimal digit counts as tens of paisas, so 5.5 reads the same as 5.50.
    row("5.5", "Rupees Five and Fifty  Paisas Only");
    row("10", "Rupees Ten  Only");
    row("11", "Rupees Eleven  Only");
    row("12.01", "Rupees Twelve  and One Paisa Only");
    // Only the first two decimals become paisas and the third is not rounded in: 12.009 gives no
    // paisa at all.
    row("12.009", "Rupees Twelve  Only");
    row("12.11", "Rupees Twelve and Eleven Paisas Only");
    row("90", "Rupees Ninety  Only");
    row("99.99", "Rupees Ninety Nine and Ninety Nine Paisas Only");
    // A capital And comes before a last part under ten that follows a larger group, as in 105 and
    // 1001. It does not appear before Ten or Eleven (110, 11011). The lowercase and joins the
    // paisas.
    row("105", "Rupees One Hundred And Five  Only");
    row("110", "Rupees One Hundred Ten  Only");
    row("1001", "Rupees One Thousand And One  Only");
    row("1234.56", "Rupees One Thousand Two Hundred Thirty Four and Fifty Six Paisas Only");
    row("11001", "Rupees Eleven Thousand And One  Only");
    row("11011", "Rupees Eleven Thousand Eleven  Only");
    // Grouping follows lakh (100000) and crore (10000000). A crore count above 99 is itself read
    // with lakhs and thousands, so 10^14 reads One Crore Crore.
    row("100000", "Rupees One Lakh  Only");
    row("105000", "Rupees One Lakh And Five Thousand  Only");
    row("2000000", "Rupees Twenty Lakh  Only");
    row("10000000", "Rupees One Crore  Only");
    row("10000001", "Rupees One Crore And One  Only");
    row("100000000", "Rupees Ten Crore  Only");
    row("101010101", "Rupees Ten Crore Ten Lakh Ten Thousand One Hundred And One  Only");
    row("1000000000", "Rupees One Hundred Crore  Only");
    row("100000000000000", "Rupees One Crore Crore  Only");
    // The top of the currency type's range: the fraction .5807 is cut to Fifty Eight paisas. The
    // next row, one ten-thousandth past it, fails with Overflow.
    row("922337203685477.5807",
        "Rupees Nine Crore Twenty Two Lakh Thirty Three Thousand Seven Hundred Twenty Crore"
        " Thirty Six Lakh Eighty Five Thousand Four Hundred Seventy Seven and Fifty Eight"
        " Paisas Only");
    // Past the currency type's range, and amounts that are no number.
    row("922337203685477.5808", "", "Overflow");
    row("1000000000000000", "", "Overflow");
    // A negative amount is an error, not words with a sign.
    row("-5", "", "Type mismatch");
    // The sign is read after rounding to the currency type's four decimals.
    row("-0.00004", "Rupees Zero  Only");
    // Unlike -0.00004, which rounds to zero, -0.0001 stays negative after rounding to four
    // decimals and is refused.
    row("-0.0001", "", "Type mismatch");
    row("", "", "Type mismatch");
    // A comma is not read as a decimal point.
    row("12,5", "", "Type mismatch");
}

// The three checks tie ok(), valueOr and error() to each other for every row.
void tst_AmountWords::indian()
{
    QFETCH(QString, amount);
    QFETCH(QString, words);
    QFETCH(QString, error);
    const Result<QString> indian = AmountInWordsIndian(amount);
    QCOMPARE(indian.ok(), error.isEmpty());
    QCOMPARE(indian.valueOr(QString()), words);
    QCOMPARE(indian.error(), error);
}

// Whole numbers only, passed as qint64. No currency and no fraction are involved here.
void tst_AmountWords::arabicNumber_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("words");
    auto row = [](qint64 number, const char *words) {
        QTest::newRow(QByteArray::number(number).constData())
            << number << QString::fromUtf8(words);
    };
    // Zero gives an empty string here, unlike the English converter, which writes a word for it.
    row(0, "");
    row(1, "واحد");
    row(2, "اثنان");
    row(10, "عشرة");
    row(11, "احدى عشر");
    row(12, "اثنى عشر");
    row(13, "ثلاثة عشر");
    row(20, "عشرون");
    row(21, "واحد وعشرون");
    row(99, "تسعة وتسعون");
    row(100, "مائة");
    row(101, "مائة وواحد");
    row(110, "مائة وعشرة");
    row(200, "مئتان");
    row(300, "ثلاثمائة");
    row(800, "ثمانمائة");
    row(999, "تسعمائة وتسعة وتسعون");
    row(1000, "الف");
    row(1500, "الف وخمسمائة");
    row(2000, "الفان");
    row(3000, "ثلاثة آلاف");
    row(10000, "عشرة آلاف");
    row(11000, "احدى عشر الف");
    row(100000, "مائة الف");
    row(1000000, "مليون");
    row(2000000, "مليونان");
    row(5000000, "خمسة ملايين");
    row(11000000, "احدى عشر مليون");
    row(1234567, "مليون ومئتان واربعة وثلاثون الف وخمسمائة وسبعة وستون");
    row(1000000000, "مليار");
    row(2000000000, "ملياران");
    row(3000000000, "ثلاثة مليار");
    row(999999999999, "تسعمائة وتسعة وتسعون مليار وتسعمائة وتسعة وتسعون مليون"
                      " وتسعمائة وتسعة وتسعون الف وتسعمائة وتسعة وتسعون");
    // 10^12 is one past the largest number the table expects words for, and it gives empty.
    row(1000000000000, "");
}

void tst_AmountWords::arabicNumber()
{
    QFETCH(qint64, number);
    QFETCH(QString, words);
    QCOMPARE(NumberInWordsArabic(number), words);
}

// The fraction column is the number of subunits in one unit. The options are symbol, currency name
// and subunit name, all defaulting to empty, in which case the default unit and subunit words in
// the rows are used.
void tst_AmountWords::arabic_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("subunit");
    QTest::addColumn<QString>("words");
    auto row = [](const char *name, const char *amount, const char *fraction,
                  const char *words, const char *symbol = "", const char *currency = "",
                  const char *subunit = "") {
        QTest::newRow(name) << QString::fromUtf8(amount) << QString::fromUtf8(fraction)
                            << QString::fromUtf8(symbol) << QString::fromUtf8(currency)
                            << QString::fromUtf8(subunit) << QString::fromUtf8(words);
    };
    // Thousands separators are accepted. The result ends in a trailing space when both unit and
    // subunit words appear, but not when only one does.
    row("whole and fraction", "1,234.50", "100",
        "الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير ");
    row("whole only", "5.00", "100", "خمسة درهم فقط لا غير");
    row("fraction only", "0.50", "100", "خمسون فلس فقط لا غير");
    // Zero yields a single word with a leading space and no currency words.
    row("zero", "0.00", "100", " صفر");
    // With 1000 per unit, the three decimals count thousandths, so .500 reads as five hundred
    // subunits.
    row("thousandths", "1234.500", "1000",
        "الف ومئتان واربعة وثلاثون درهم وخمسمائة فلس فقط لا غير ");
    row("thousandths only", "0.125", "1000", "مائة وخمسة وعشرون فلس فقط لا غير");
    // A single decimal digit is scaled to the fraction, so 0.5 with 1000 becomes 500 subunits.
    row("half in thousandths", "0.5", "1000", "خمسمائة فلس فقط لا غير");
    // The symbol is stripped from both ends of the amount. The given currency and subunit names
    // carry their own leading space, which ends up in the words.
    row("account names and symbol", "#1,000.25#", "100",
        "الف دينار وخمسة وعشرون درهم فقط لا غير ", "#", " دينار", " درهم");
    // A name given without a leading space is joined straight onto the number words, exactly as
    // passed.
    row("name as stored", "AED2", "100", "اثنانريال فقط لا غير", "AED", "ريال");
    row("largest", "999,999,999,999.99", "100",
        "تسعمائة وتسعة وتسعون مليار وتسعمائة وتسعة وتسعون مليون وتسعمائة وتسعة وتسعون الف"
        " وتسعمائة وتسعة وتسعون درهم وتسعة وتسعون فلس فقط لا غير ");
    // Rounded to the fraction before the whole part is taken: no unit is lost.
    row("rounds up a unit", "12.999", "100", "ثلاثة عشر درهم فقط لا غير");
    // Past the largest amount in the table, the result is empty rather than truncated.
    row("past the limit", "1,000,000,000,000", "100", "");
    row("negative", "-5", "100", "");
    row("empty", "", "100", "");
    row("letters", "abc", "100", "");
}

void tst_AmountWords::arabic()
{
    QFETCH(QString, amount);
    QFETCH(QString, fraction);
    QFETCH(QString, symbol);
    QFETCH(QString, currency);
    QFETCH(QString, subunit);
    QFETCH(QString, words);
    // The braced initializer fills the options in the order symbol, currency, subunit.
    QCOMPARE(AmountInWordsArabic(amount, fraction, {symbol, currency, subunit}), words);
}

// The currency text selects the unit and subunit words. The row name adds the currency because the
// same amount appears with different currencies.
void tst_AmountWords::russian_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("words");
    auto row = [](const char *amount, const char *currency, const char *words) {
        QTest::newRow(QByteArray(amount).append(' ').append(currency).constData())
            << QString::fromUtf8(amount) << QString::fromUtf8(currency)
            << QString::fromUtf8(words);
    };
    // A zero whole part writes no number word, only the capitalised unit name. The subunit count
    // is always written as two digits.
    row("0", "руб", "Рублей 00 копеек");
    row("0.5", "руб", "Рублей 50 копеек");
    row("1", "руб", "Один рубль 00 копеек");
    row("2", "дол", "Два доллара 00 центов");
    row("5", "евр", "Пять евро 00 центов");
    row("11", "грив", "Одиннадцать гривен 00 копеек");
    row("21.01", "руб", "Двадцать один рубль 01 копейка");
    row("12.10", "руб", "Двенадцать рублей 10 копеек");
    row("3.03", "руб", "Три рубля 03 копейки");
    // A capitalised currency abbreviation is matched as well as the lowercase one.
    row("1000", "Руб", "Одна тысяча рублей 00 копеек");
    row("2000", "руб", "Две тысячи рублей 00 копеек");
    row("11000", "руб", "Одиннадцать тысяч рублей 00 копеек");
    row("21000", "руб", "Двадцать одна тысяча рублей 00 копеек");
    row("10000", "руб", "Десять тысяч рублей 00 копеек");
    row("1000000", "руб", "Один миллион рублей 00 копеек");
    row("1000000001", "руб", "Один миллиард один рубль 00 копеек");
    row("101.11", "дол", "Сто один доллар 11 центов");
    row("1234.56", "руб", "Одна тысяча двести тридцать четыре рубля 56 копеек");
    // An empty currency leaves blanks where the unit and subunit names would go.
    row("5", "", "Пять  00 ");
    // An unrecognised currency name is inserted as given, with a generic word for the subunit.
    row("5", "Тенге", "Пять Тенге 00 сотых");
    row("1.01", "Тенге", "Один Тенге 01 сотая");
    // When the text contains more than one known currency, these rows expect the ruble forms.
    row("2", "доллары рубли", "Два рубля 00 копеек");
    // Hundredths are rounded half to even on the decimal digits: 12.5 gives 12 and 13.5 gives 14.
    row("0.125", "руб", "Рублей 12 копеек");
    row("0.135", "руб", "Рублей 14 копеек");
    // Taken on the decimal digits: 99.5 hundredths is a tie, which goes to the even 100.
    row("12.995", "руб", "Двенадцать рублей 100 копеек");
    // A subunit count rounded up to 100 is not carried into the whole units, so the rubles stay at
    // twelve.
    row("12.996", "руб", "Двенадцать рублей 100 копеек");
    row("999999999999", "руб",
        "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот"
        " девяносто девять тысяч девятьсот девяносто девять рублей 00 копеек");
    // 10^12 and above, negatives, empty text and a doubled dot all yield an empty string.
    row("1000000000000", "руб", "");
    row("-5", "руб", "");
    row("", "руб", "");
    row("1..5", "руб", "");
}

void tst_AmountWords::russian()
{
    QFETCH(QString, amount);
    QFETCH(QString, currency);
    QFETCH(QString, words);
    QCOMPARE(AmountInWordsRussian(amount, currency), words);
}

// French and German share one table because both converters take the same amounts and fail on the
// same inputs.
void tst_AmountWords::frenchGerman_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("german");
    auto row = [](const char *amount, const char *french, const char *german) {
        QTest::newRow(amount) << QString::fromUtf8(amount) << QString::fromUtf8(french)
                              << QString::fromUtf8(german);
    };
    // Zero gives no words in either language.
    row("0", "", "");
    row("1", "Un  ", "Eins  ");
    row("12", "Douze  ", "Zwölf  ");
    row("17", "Dix-sept  ", "Siebzehn  ");
    // Tens and units are joined with a plain space, with no conjunction.
    row("21", "Vingt Un  ", "Zwanzig Eins  ");
    row("30", "Trente  ", "Dreißig  ");
    row("71", "Soixante-dix Un  ", "Siebzig Eins  ");
    row("80", "Quatre-vingts  ", "Achtzig  ");
    row("99", "Quatre-vingt-dix Neuf  ", "Neunzig Neun  ");
    row("100", "Un Cent  ", "Eins Hundert  ");
    row("200", "Deux Cent  ", "Zwei Hundert  ");
    // Trailing blanks differ: two after a final group under a thousand, one after a scale word
    // such as Mille or Tausend.
    row("1000", "Un Mille ", "Eins Tausend ");
    row("1001", "Un Mille Un  ", "Eins Tausend Eins  ");
    row("100000", "Un Cent Mille ", "Eins Hundert Tausend ");
    row("123456", "Un Cent Vingt Trois Mille Quatre Cent Cinquante Six  ",
        "Eins Hundert Zwanzig Drei Tausend Vier Hundert Fünfzig Sechs  ");
    row("1000000", "Un Million ", "Eins Million ");
    row("2000000000", "Deux Milliard ", "Zwei Milliarde ");
    row("999999999999",
        "Neuf Cent Quatre-vingt-dix Neuf Milliard Neuf Cent Quatre-vingt-dix Neuf Million"
        " Neuf Cent Quatre-vingt-dix Neuf Mille Neuf Cent Quatre-vingt-dix Neuf  ",
        "Neun Hundert Neunzig Neun Milliarde Neun Hundert Neunzig Neun Million"
        " Neun Hundert Neunzig Neun Tausend Neun Hundert Neunzig Neun  ");
    // The fractional part is joined with an English And and ends in Cents in both languages.
    row("123.45", "Un Cent Vingt Trois  And Quarante Cinq Cents ",
        "Eins Hundert Zwanzig Drei  And Vierzig Fünf Cents ");
    // A zero whole part leaves only the cents words.
    row("0.30", "Trente Cents ", "Dreißig Cents ");
    row("1000000000000", "", "");
    row("-5", "", "");
    row("", "", "");
    row("12a", "", "");
}

void tst_AmountWords::frenchGerman()
{
    QFETCH(QString, amount);
    QFETCH(QString, french);
    QFETCH(QString, german);
    QCOMPARE(AmountInWordsFrench(amount), french);
    QCOMPARE(AmountInWordsGerman(amount), german);
}

// The row name includes the singular currency name because the same amount appears both with and
// without names, as "1" does.
void tst_AmountWords::portuguese_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("plural");
    QTest::addColumn<QString>("singular");
    QTest::addColumn<QString>("words");
    auto row = [](const char *amount, const char *words, const char *plural = "",
                  const char *singular = "") {
        QTest::newRow(QByteArray(amount).append(' ').append(singular).constData())
            << QString::fromUtf8(amount) << QString::fromUtf8(plural)
            << QString::fromUtf8(singular) << QString::fromUtf8(words);
    };
    row("0", "");
    row("1", "Um ");
    row("2", "Dois ");
    row("16", "Dezasseis ");
    row("21", "Vinte e Um ");
    row("99", "Noventa e Nove ");
    row("100", "Cem ");
    row("101", "Cento e Um ");
    row("115", "Cento e Quinze ");
    row("150", "Cento e Cinquenta ");
    row("999", "Novecentos e Noventa e Nove ");
    // Exactly one thousand leaves a leading blank where a count word would stand. Larger counts
    // like 2000 write it.
    row("1000", " Mil ");
    row("1001", " Mil e Um ");
    row("1100", " Mil e Cem ");
    // After Mil, "e" joins a round hundred or a value under a hundred, while a comma comes before
    // other hundreds such as 150.
    row("1150", " Mil, Cento e Cinquenta ");
    row("2000", "Dois Mil ");
    row("21000", "Vinte e Um Mil ");
    row("100000", "Cem Mil ");
    row("101000", "Cento e Um Mil ");
    row("1000000", "Um Milhão ");
    row("1000001", "Um Milhão e Um ");
    row("1001000", "Um Milhão,  Mil ");
    row("2000000", "Dois Milhões ");
    row("100000000", "Cem Milhões ");
    row("101000000", "Cento e Um Milhões ");
    row("1000000000", "Um Bilião ");
    row("1000000000000", "Um Trilião ");
    // The scale reaches quatriliões. 10^18 and above give an empty string.
    row("1000000000000000", "Um Quatrilião ");
    row("999999999999999", "Novecentos e Noventa e Nove Triliões, Novecentos e Noventa e Nove"
                           " Biliões, Novecentos e Noventa e Nove Milhões, Novecentos e"
                           " Noventa e Nove Mil, Novecentos e Noventa e Nove ");
    row("999999999999999999", "Novecentos e Noventa e Nove Quatriliões, Novecentos e Noventa e"
                              " Nove Triliões, Novecentos e Noventa e Nove Biliões, Novecentos"
                              " e Noventa e Nove Milhões, Novecentos e Noventa e Nove Mil,"
                              " Novecentos e Noventa e Nove ");
    // Negative whole amounts are prefixed with Menos.
    row("-5", "Menos Cinco ");
    // With currency names given, the trailing space goes. The singular is used for one and the
    // plural otherwise, including after Milhão.
    row("1", "Um Real", "Reais", "Real");
    row("2", "Dois Reais", "Reais", "Real");
    row("1000000", "Um Milhão Reais", "Reais", "Real");
    row("2.5", "Dois  e Cinquenta Cêntimos");
    row("0.5", "Cinquenta Cêntimos");
    row("1.01", "Um  e Um Cêntimo");
    // A negative amount below one drops its sign and reads only the cêntimos.
    row("-0.5", "Cinquenta Cêntimos");
    row("1000000000000000000", "");
    row("", "");
    row("5-", "");
}

void tst_AmountWords::portuguese()
{
    QFETCH(QString, amount);
    QFETCH(QString, plural);
    QFETCH(QString, singular);
    QFETCH(QString, words);
    QCOMPARE(AmountInWordsPortuguese(amount, plural, singular), words);
}

// Trailing runs of spaces are part of each expected string and vary with the groups present.
void tst_AmountWords::spanish_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("words");
    auto row = [](const char *amount, const char *words, const char *currency = "") {
        QTest::newRow(QByteArray(amount).append(' ').append(currency).constData())
            << QString::fromUtf8(amount) << QString::fromUtf8(currency)
            << QString::fromUtf8(words);
    };
    row("0", "Cero   ");
    // A negative amount reads as zero rather than being refused.
    row("-5", "Cero   ");
    row("1", "Un   ");
    row("15", "Quince   ");
    row("16", "Dieciseis   ");
    row("20", "Veinte   ");
    row("21", "Veintiun   ");
    row("31", "Treinta y Un   ");
    row("100", "Cien   ");
    row("101", "Ciento Un   ");
    row("200", "Doscientos    ");
    row("600", "Seiscientos    ");
    row("1000", "Mil     ");
    row("1100", "Mil Cien    ");
    row("2021", "Dos Mil  Veintiun   ");
    row("100000", "Cien Mil     ");
    row("200000", "Doscientos  Mil     ");
    row("100100", "Cien Mil Cien    ");
    row("1000000", "Un Millón       ");
    row("1001000", "Un Millón  Un Mil     ");
    row("1100000", "Un Millón Cien  Mil     ");
    row("5200000", "Cinco Millones Doscientos  Mil     ");
    row("100000000", "Cien Millones       ");
    row("200000000", "Doscientos  Millones       ");
    row("999999999", "Novecientos Noventa y Nueve Millones Novecientos Noventa y Nueve Mil"
                     " Novecientos Noventa y Nueve   ");
    // Above 999999999 the converter returns a fixed message instead of words or an empty string.
    row("1000000000", "La cantidad es muy grande (>999999999.xx)");
    row("99999999999999999999", "La cantidad es muy grande (>999999999.xx)");
    row("21", "Veintiun Pesos  ", "Pesos");
    // Without a currency the fractional part is dropped entirely.
    row("21.75", "Veintiun   ");
    row("", "");
    row("x1", "");
}

void tst_AmountWords::spanish()
{
    QFETCH(QString, amount);
    QFETCH(QString, currency);
    QFETCH(QString, words);
    QCOMPARE(AmountInWordsSpanish(amount, currency), words);
}

// Random and malformed amount texts: every converter returns for each of them.
void tst_AmountWords::malformedAmountsReturn()
{
    // A fixed seed makes the random inputs the same on every run, so a failure can be repeated.
    QRandomGenerator random(20261214);
    // The alphabet repeats zeros, nines, dots and minus signs to make number-like text more
    // likely. It also mixes in letters, a separator and non-ASCII characters.
    const QString alphabet = QStringLiteral("0123456789000999..--+ ,#abcé١٢");
    // Hand-picked cases: a null and an empty string, lone signs and dots, several dots, an
    // exponent, and digit runs of 5000 or more.
    QStringList inputs = {QString(), QStringLiteral(""), QStringLiteral("."), QStringLiteral("-"),
                          QStringLiteral("+"), QStringLiteral("..5"), QStringLiteral("1.2.3"),
                          QStringLiteral("--1"), QStringLiteral("1e10"), QStringLiteral(" "),
                          QString(5000, u'9'), QString(5000, u'0') + u'1',
                          QStringLiteral("9.") + QString(5000, u'9'),
                          QStringLiteral("-") + QString(40, u'9')};
    for (int i = 0; i < 3000; ++i) {
        // bounded() excludes its upper limit, so every tenth input has up to 199 characters and
        // the rest up to 24.
        const int length = random.bounded(i % 10 == 0 ? 200 : 25);
        QString text;
        for (int j = 0; j < length; ++j)
            text += alphabet[random.bounded(alphabet.size())];
        inputs << text;
    }
    // The symbol option is set to "#" so the symbol-stripping path also sees the random text.
    const ArabicWordsOptions options{QStringLiteral("#"), QString(), QString()};
    for (const QString &text : std::as_const(inputs)) {
        // For any text, including malformed text, the two English functions must still agree.
        const QString english = GetFigures(text);
        QCOMPARE(EnglishNumberWords(text), english);
        const Result<QString> indian = AmountInWordsIndian(text);
        // Success must come with non-empty words and an empty error, and failure with empty words
        // and a non-empty error.
        QCOMPARE(indian.valueOr(QString()).isEmpty(), !indian.ok());
        QCOMPARE(indian.error().isEmpty(), indian.ok());
        // These results are not compared. The test only needs each call to return for every input.
        AmountInWordsArabic(text, QStringLiteral("100"), options);
        AmountInWordsArabic(text, QStringLiteral("1000"), options);
        AmountInWordsRussian(text, QStringLiteral("руб"));
        AmountInWordsFrench(text);
        AmountInWordsGerman(text);
        AmountInWordsPortuguese(text, QString(), QString());
        AmountInWordsSpanish(text, QString());
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_AmountWords)
#include "tst_amountwords.moc"
