// English words on the international scale (Hundred, Thousand, Million, Billion, Trillion).

#include "words/amountwords.h"
#include "words/decimaltext.h"
#include "words/englishnumbers.h"

using namespace words;
using namespace words::english;

namespace {

bool isZeroDigits(QStringView digits)
{
    for (QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

// Words of a digit run (no sign, no point), with one blank at each end.
QString numberWords(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    const qsizetype length = digits.size();
    auto digit = [&](qsizetype i) { return digits[i].unicode() - u'0'; };

    QString core;
    if (length == 1) {
        core = QLatin1String(unitWords[digit(0)]);
    } else if (length == 2) {
        if (digit(0) == 1) {
            core = QLatin1String(teenWords[digit(1)]);
        } else {
            core = QLatin1String(tensWords[digit(0)]);
            if (digit(1) != 0)
                core += numberWords(digits.mid(1));
        }
    } else if (length <= 15) {
        // Digits kept after the scale word: 2 for hundreds, then 3, 6, 9, 12.
        static const char *const scaleWords[] = {"Thousand", "Million", "Billion", "Trillion"};
        qsizetype trailing = 2;
        const char *scale = "Hundred";
        if (length >= 4) {
            const qsizetype step = (length - 4) / 3;
            trailing = 3 * (step + 1);
            scale = scaleWords[step];
        }
        const QStringView lead = digits.left(length - trailing);
        const QStringView rest = digits.right(trailing);
        core = numberWords(lead) + QLatin1String(scale);
        if (!isZeroDigits(rest))
            core += numberWords(rest);
    }
    QString result = u' ' + core + u' ';
    // One pass, as the words of each piece already carry their own outer blanks.
    result.replace(QLatin1String("  "), QLatin1String(" "));
    return result;
}

} // namespace

QString GetFigures(const QString &number)
{
    const auto value = parseDecimalText(number);
    // Only a whole number is written; a final point without decimals is allowed.
    if (!value || value->negative || !value->fraction.isEmpty()
        || number.trimmed().startsWith(u'+'))
        return QString();
    return numberWords(value->whole);
}

QString EnglishNumberWords(const QString &number)
{
    return GetFigures(number);
}
