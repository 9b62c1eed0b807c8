// English words on the Indian scale (Hundred, Thousand, Lakh, Crore) with rupees and paise.

#include "words/amountwords.h"
#include "words/decimaltext.h"
#include "words/englishnumbers.h"

using namespace words;
using namespace words::english;

namespace {

// The rupee words are each followed by a blank, the next word's separator.
QString spaced(const char *word)
{
    const QLatin1String w(word);
    return w.isEmpty() ? QString() : w + QLatin1Char(' ');
}

// Position (1 = units digit) -> is it a tens position, and its scale word.
struct Position {
    bool tens;
    const char *scale;
};
const Position positions[] = {
    {false, ""},          {true, ""},           {false, "Hundred "}, {false, "Thousand "},
    {true, "Thousand "},  {false, "Lakh "},     {true, "Lakh "},     {false, "Crore "},
    {true, "Crore "},     {false, "Hundred "},  {false, "Thousand "}, {true, "Thousand "},
    {false, "Lakh "},     {true, "Lakh "},      {false, "Crore "},
};

// The largest amount the fixed-point currency type holds, 922337203685477.5807.
const QLatin1String largestWhole("922337203685477");
const QLatin1String largestFraction("5807");

bool exceedsCurrencyRange(const DecimalText &value)
{
    if (value.whole.size() != largestWhole.size())
        return value.whole.size() > largestWhole.size();
    if (value.whole != largestWhole)
        return value.whole > largestWhole;
    return value.fraction > largestFraction;
}

QString digitInWordsEnglish(int digit)
{
    return digit == 0 ? QString() : QString(QLatin1String(unitWords[digit]));
}

// Paise words of two digits: a teen word, or a tens word (with its blank) and a digit word.
QString twoDigitsInWordsEnglish(int tens, int units)
{
    if (tens == 1)
        return QLatin1String(teenWords[units]);
    return spaced(tensWords[tens]) + digitInWordsEnglish(units);
}

QString rupeeWords(const QString &digits)
{
    QString text;
    int previous = 0;
    const qsizetype count = digits.size();
    for (qsizetype position = 1; position <= count; ++position) {
        const int d = digits[count - position].unicode() - u'0';
        const Position &where = positions[position - 1];
        if (!where.tens) {
            if (d != 0)
                text.prepend(QLatin1String(where.scale));
            if (d != 0 || position == 1)
                text.prepend(spaced(unitWords[d]));
        } else {
            if (previous == 0) {
                const bool always = position == 9;
                if (always || d != 0)
                    text.prepend(QLatin1String(where.scale));
            }
            if (d == 0) {
                if (previous != 0)
                    text.prepend(QLatin1String("And "));
            } else if (d == 1) {
                if (previous == 0)
                    text.prepend(QLatin1String("Ten "));
                else
                    text.replace(0, spaced(unitWords[previous]).size(), spaced(teenWords[previous]));
            } else {
                text.prepend(spaced(tensWords[d]));
            }
            text.remove(QLatin1String("Zero "));
        }
        previous = d;
    }
    return text;
}

} // namespace

Result<QString> AmountInWordsIndian(const QString &amount)
{
    auto fail = [](const char *description) { return Failure{QLatin1String(description)}; };
    auto parsed = parseDecimalText(amount);
    if (!parsed)
        return fail("Type mismatch");
    // Held as the fixed-point currency type: four decimals. The sign is read
    // from that value, so -0.00004, which it holds as 0, is no negative amount.
    const DecimalText value = roundedTo(*parsed, 4);
    if (value.negative && !value.isZero())
        return fail("Type mismatch");
    if (exceedsCurrencyRange(value))
        return fail("Overflow");

    QString paise;
    const QString paiseDigits = value.fractionDigits(2);
    const QString p = twoDigitsInWordsEnglish(paiseDigits[0].unicode() - u'0',
                                              paiseDigits[1].unicode() - u'0');
    if (p == QLatin1String("One"))
        paise = QStringLiteral(" and One Paisa");
    else if (!p.isEmpty())
        paise = QStringLiteral("and ") + p + QStringLiteral(" Paisas");
    return QStringLiteral("Rupees ") + rupeeWords(value.whole) + paise + QStringLiteral(" Only");
}
