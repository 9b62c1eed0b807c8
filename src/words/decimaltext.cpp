/*
 * Reads amount text into a sign, whole digits and fraction digits, and rounds it on the digits
 * themselves, so no value passes through binary floating point. parseDecimalText builds the
 * DecimalText that roundedTo, fractionDigits and isZero work on. roundedTo carries into the whole
 * part through incremented and strips leading zeros again with withoutLeadingZeros.
 */
#include "words/decimaltext.h"

namespace words {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Adds one to a run of digits, growing it when every digit was 9.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    // Every digit was 9 and is now 0, so a 1 goes in front: "999" becomes "1000".
    return QStringLiteral("1") + digits;
}

QString withoutLeadingZeros(const QString &digits)
{
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    // An empty or all-zero run gives "0", so whole is never empty.
    return i == digits.size() ? QStringLiteral("0") : digits.mid(i);
}

} // namespace

bool DecimalText::isZero() const
{
    if (whole != QLatin1String("0"))
        return false;
    for (QChar c : fraction)
        if (c != u'0')
            return false;
    return true;
}

QString DecimalText::fractionDigits(int places) const
{
    QString digits = fraction.left(places);
    while (digits.size() < places)
        digits += u'0';
    return digits;
}

std::optional<DecimalText> parseDecimalText(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    DecimalText value;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        value.negative = t[i] == u'-';
        ++i;
    }
    QString whole;
    while (i < t.size() && isAsciiDigit(t[i]))
        whole += t[i++];
    bool point = false;
    if (i < t.size() && t[i] == u'.') {
        point = true;
        ++i;
    }
    while (point && i < t.size() && isAsciiDigit(t[i]))
        value.fraction += t[i++];
    // Anything left over, such as a second point or a letter, rejects the text; a lone sign or "."
    // has no digit and is rejected too, while "5." and ".5" pass.
    if (i != t.size() || (whole.isEmpty() && value.fraction.isEmpty()))
        return std::nullopt;
    value.whole = withoutLeadingZeros(whole);
    return value;
}

DecimalText roundedTo(const DecimalText &value, int places, Rounding mode)
{
    if (value.fraction.size() <= places)
        return value;
    DecimalText result = value;
    QString kept = value.fraction.left(places);
    const QStringView dropped = QStringView(value.fraction).mid(places);
    bool up = false;
    // dropped has at least one digit, since fraction is longer than places here.
    if (dropped[0] > u'5') {
        up = true;
    } else if (dropped[0] == u'5') {
        bool beyondHalf = false;
        for (qsizetype i = 1; i < dropped.size(); ++i)
            beyondHalf = beyondHalf || dropped[i] != u'0';
        if (beyondHalf || mode == Rounding::HalfAwayFromZero) {
            up = true;
        } else {
            // For a half-even tie, the value goes up only when the last kept digit is odd; at 0
            // places the whole part's last digit decides, so 2.5 stays 2 and 3.5 becomes 4.
            const QChar last = places > 0 ? kept.back() : value.whole.back();
            up = (last.unicode() - u'0') % 2 == 1;
        }
    }
    if (up) {
        // Whole and kept digits are incremented as one run so the carry crosses the point: 9.995
        // at 2 places gives "999" + 1 = "1000", so whole "10" and fraction "00".
        const QString all = incremented(value.whole + kept);
        result.whole = withoutLeadingZeros(all.left(all.size() - places));
        kept = all.right(places);
    }
    result.fraction = kept;
    return result;
}

QString padLeft(const QString &digits, int width)
{
    return digits.size() >= width ? digits : QString(width - digits.size(), u'0') + digits;
}

qint64 digitsValue(QStringView digits)
{
    qint64 v = 0;
    for (QChar c : digits)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

int shortDigitsValue(QStringView digits)
{
    Q_ASSERT(digits.size() <= 9);
    int v = 0;
    for (QChar c : digits)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

} // namespace words
