// French and German words: one procedure, two vocabularies. Words are joined exactly as
// the tables give them (tens word then units word, digit word then hundred word).

#include "words/amountwords.h"
#include "words/decimaltext.h"

using namespace words;

namespace {

struct Vocabulary {
    const char16_t *scale[4];  // milliards, millions, thousands, units (a single blank)
    const char16_t *hundred;
    const char16_t *teens[10];       // 10..19
    const char16_t *tens[10];        // 20, 30, .. 90 at their tens digit
};

const Vocabulary french = {
    {u"Milliard ", u"Million ", u"Mille ", u" "},
    u"Cent ",
    {u"dix ", u"onze ", u"douze ", u"treize ", u"quatorze ", u"quinze ", u"seize ",
     u"dix-sept ", u"dix-huit ", u"dix-neuf "},
    {u"", u"", u"vingt ", u"trente ", u"quarante ", u"cinquante ", u"soixante ",
     u"soixante-dix ", u"quatre-vingts ", u"quatre-vingt-dix "},
};
const char16_t *const frenchUnits[10] = {u"", u"un ", u"deux ", u"trois ", u"quatre ",
                                         u"cinq ", u"six ", u"sept ", u"huit ", u"neuf "};

const Vocabulary german = {
    {u"Milliarde ", u"Million ", u"tausend ", u" "},
    u"hundert ",
    {u"zehn ", u"elf ", u"zwölf ", u"dreizehn ", u"vierzehn ", u"fünfzehn ", u"sechzehn ",
     u"siebzehn ", u"achtzehn ", u"neunzehn "},
    {u"", u"", u"zwanzig ", u"dreißig ", u"vierzig ", u"fünfzig ", u"sechzig ", u"siebzig ",
     u"achtzig ", u"neunzig "},
};
const char16_t *const germanUnits[10] = {u"", u"eins ", u"zwei ", u"drei ", u"vier ",
                                         u"fünf ", u"sechs ", u"sieben ", u"acht ", u"neun "};

// Number word of 1 to 19 and of the whole tens 20 to 90; empty for any other value.
QString numberWord(const Vocabulary &v, const char16_t *const units[10], int value)
{
    if (value >= 1 && value <= 9)
        return QString::fromUtf16(units[value]);
    if (value >= 10 && value <= 19)
        return QString::fromUtf16(v.teens[value - 10]);
    if (value >= 20 && value <= 90 && value % 10 == 0)
        return QString::fromUtf16(v.tens[value / 10]);
    return QString();
}

// Words of the last two digits: tens word then units word, or the word of 1 to 19.
QString twoDigitWords(const Vocabulary &v, const char16_t *const units[10], int value)
{
    if (value >= 20)
        return numberWord(v, units, value / 10 * 10) + numberWord(v, units, value % 10);
    return numberWord(v, units, value);
}

// Lower case, then the first letter after each blank in upper case; a hyphen does not
// start a word.
QString properCase(const QString &text)
{
    QString result = text.toLower();
    bool start = true;
    for (QChar &c : result) {
        if (start && c != u' ')
            c = c.toUpper();
        start = c == u' ';
    }
    return result;
}

QString amountWords(const QString &amount, const Vocabulary &v, const char16_t *const units[10])
{
    const auto parsed = parseDecimalText(amount);
    if (!parsed || (parsed->negative && !parsed->isZero()))
        return QString();
    const DecimalText value = roundedTo(*parsed, 2);
    if (value.whole.size() > 12)
        return QString();
    const QString digits = padLeft(value.whole, 12);

    QString text;
    for (int group = 0; group < 4; ++group) {
        const int g = shortDigitsValue(QStringView(digits).mid(group * 3, 3));
        if (g == 0)
            continue;
        if (g >= 100)
            text += numberWord(v, units, g / 100) + QString::fromUtf16(v.hundred);
        text += twoDigitWords(v, units, g % 100);
        text += QString::fromUtf16(v.scale[group]);
    }
    const int cents = shortDigitsValue(value.fractionDigits(2));
    if (cents > 0) {
        if (value.whole != QLatin1String("0"))
            text += QStringLiteral("And ");
        text += twoDigitWords(v, units, cents) + QStringLiteral("Cents ");
    }
    return properCase(text);
}

} // namespace

QString AmountInWordsFrench(const QString &amount)
{
    return amountWords(amount, french, frenchUnits);
}

QString AmountInWordsGerman(const QString &amount)
{
    return amountWords(amount, german, germanUnits);
}
