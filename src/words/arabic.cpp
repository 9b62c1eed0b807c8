// Arabic words: whole units with the account's currency name, the fraction with its
// sub-unit name, and the closing words.

#include "words/amountwords.h"
#include "words/decimaltext.h"

using namespace words;

namespace {

const qint64 largest = 999'999'999'999;

// Indexed 1 to 9 (index 0 unused).
const char16_t *const onesWords[] = {
    u"", u"واحد", u"اثنان", u"ثلاثة", u"اربعة", u"خمسة", u"ستة", u"سبعة", u"ثمانية", u"تسعة"};
const char16_t *const tensWords[] = {
    u"", u"عشر", u"عشرون", u"ثلاثون", u"اربعون", u"خمسون", u"ستون", u"سبعون", u"ثمانون", u"تسعون"};

const QString waw = QStringLiteral(" و");

QString word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Joins a part to the part below it with "and", or passes the lower part on.
QString joined(const QString &part, const QString &below)
{
    if (part.isEmpty())
        return below;
    if (below.isEmpty())
        return part;
    return part + waw + below;
}

// A group of thousands, millions or milliards: its own words for 1 and 2, otherwise
// the count's words and the scale word for 3 to 10 or for 11 and more.
QString groupWords(qint64 count, const char16_t *one, const char16_t *two,
                   const char16_t *few, const char16_t *many)
{
    if (count == 0)
        return QString();
    if (count == 1)
        return word(one);
    if (count == 2)
        return word(two);
    return NumberInWordsArabic(count) + word(count <= 10 ? few : many);
}

} // namespace

QString NumberInWordsArabic(qint64 number)
{
    if (number <= 0 || number > largest)
        return QString();
    const qint64 u = number % 10;
    const qint64 t = number / 10 % 10;
    const qint64 h = number / 100 % 10;
    const qint64 th = number / 1000 % 1000;
    const qint64 m = number / 1'000'000 % 1000;
    const qint64 b = number / 1'000'000'000;

    const QString w1 = word(onesWords[u]);
    QString w2 = word(tensWords[t]);
    if (t > 1 && !w1.isEmpty())
        w2 = w1 + waw + w2;  // units before tens: 25 is five and twenty
    if (w2.isEmpty())
        w2 = w1;
    if (t == 1) {
        if (u == 0)
            w2 += u'ة';
        else if (u == 1)
            w2 = QStringLiteral("احدى عشر");
        else if (u == 2)
            w2 = QStringLiteral("اثنى عشر");
        else
            w2 = w1 + u' ' + w2;
    }

    QString w3;
    if (h == 1)
        w3 = QStringLiteral("مائة");
    else if (h == 2)
        w3 = QStringLiteral("مئتان");
    else if (h == 8)
        w3 = word(onesWords[h]).chopped(2) + QStringLiteral("مائة");
    else if (h != 0)
        w3 = word(onesWords[h]).chopped(1) + QStringLiteral("مائة");
    w3 = joined(w3, w2);

    const QString w4 = joined(groupWords(th, u"الف", u"الفان", u" آلاف", u" الف"), w3);
    const QString w5 = joined(groupWords(m, u"مليون", u"مليونان", u" ملايين", u" مليون"), w4);
    const QString w6 = joined(groupWords(b, u"مليار", u"ملياران", u" مليار", u" مليار"), w5);
    return w6;
}

QString AmountInWordsArabic(const QString &amount, const QString &fraction,
                            const ArabicWordsOptions &options)
{
    QString text = amount;
    text.remove(u',');
    if (!options.currencySymbol.isEmpty())
        text.remove(options.currencySymbol);
    const auto parsed = parseDecimalText(text);
    if (!parsed || (parsed->negative && !parsed->isZero()))
        return QString();
    // Whole part and fraction come from the same rounded amount, so that 12.999 in
    // hundredths is 13 and not 12 with no fraction.
    // The rule of codec::FractionPlaces, written out: the words library sits
    // beside the codec's, not above it, and cannot call it.
    const int places = fraction == QLatin1String("1000") ? 3 : 2;
    const DecimalText value = roundedTo(*parsed, places);
    if (value.whole.size() > 12)
        return QString();

    const QString currency = options.currencyName.isEmpty() ? QStringLiteral(" درهم")
                                                            : options.currencyName;
    const QString subunit = options.subunitName.isEmpty() ? QStringLiteral(" فلس")
                                                          : options.subunitName;
    const qint64 f = digitsValue(value.fractionDigits(places));
    const QString iw = NumberInWordsArabic(digitsValue(value.whole));
    const QString fw = NumberInWordsArabic(f);

    if (!iw.isEmpty() && f != 0)
        return iw + currency + waw + fw + subunit + QStringLiteral(" فقط لا غير ");
    if (f != 0)
        return fw + subunit + QStringLiteral(" فقط لا غير");
    if (iw.isEmpty())
        return QStringLiteral(" صفر");
    return iw + currency + QStringLiteral(" فقط لا غير");
}
