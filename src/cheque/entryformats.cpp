/*
 * Reads typed cheque numbers and amounts as exact DecimalText values and writes them back in fixed
 * forms. ReadNumber trims the text and drops every comma before words::parseDecimalText, and the
 * other readers build on it. Cheque numbers have a strict reader that refuses bad text with a
 * message, and a lenient one for leaving the box that falls back to "0". Amount formatting rounds
 * with words::roundedTo and writes a minus only for a nonzero rounded value.
 */
#include "cheque/entryformats.h"
#include "base/valuecodec.h"
#include "storage/cheques.h"


namespace entry {

std::optional<words::DecimalText> ReadNumber(const QString &text)
{
    QString t = text.trimmed();
    // "1,250.50" is twelve hundred and fifty, not one.
    t.remove(u',');
    return words::parseDecimalText(t);
}

bool IsChequeDigits(const QString &text)
{
    // Checks UTF-16 code units against ASCII '0' to '9' only, so digits of other scripts, signs
    // and blanks all fail.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

Result<std::optional<qint64>> ReadChequeNumber(const QString &text, const QString &field)
{
    const QString t = text.trimmed();
    // Blank text is a valid "no number", not a failure.
    if (t.isEmpty())
        return std::optional<qint64>();
    if (!IsChequeDigits(t))
        return Failure{QStringLiteral("The %1 \"%2\" is not a cheque number: a cheque number is written with the "
                                      "digits 0 to 9 only.")
                           .arg(field, t)};
    bool ok = false;
    // With only digits left, toLongLong fails only when the number overflows qint64.
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return Failure{QStringLiteral("The %1 %2 is past the last number a cheque can carry (%3).")
                           .arg(field, t)
                           .arg(LastChequeNumber)};
    return std::optional<qint64>(n);
}

QString LeaveChequeNumber(const QString &text)
{
    const std::optional<words::DecimalText> n = ReadNumber(text);
    // "-0" passes as zero; any other negative, or text that is no number, becomes "0".
    if (!n || (n->negative && !n->isZero()))
        return QStringLiteral("0");
    const words::DecimalText whole = words::roundedTo(*n, 0);
    // For example "1,234.4" rounds to 1234 and is padded to "001234"; a zero whole part gives
    // "000000".
    return words::padLeft(whole.whole.isEmpty() ? QStringLiteral("0") : whole.whole, 6);
}

qint64 ChequeNumberValue(const QString &text)
{
    // Goes through LeaveChequeNumber so the value matches what the box shows: "abc" becomes "0"
    // and so 0.
    const QString digits = LeaveChequeNumber(text);
    // A number past the column's 64 bits counts as none.
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok ? n : 0;
}

int AmountPlaces(const QString &fraction)
{
    return codec::FractionPlaces(fraction);
}

QString FormatFixed(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    // The minus is written only when the rounded value is nonzero, so -0.001 at two places gives
    // "0.00".
    const QString sign = r.negative && !r.isZero() ? QStringLiteral("-") : QString();
    return sign + (r.whole.isEmpty() ? QStringLiteral("0") : r.whole) + u'.' + r.fractionDigits(places);
}

QString FormatTwoDigitWhole(const words::DecimalText &value)
{
    words::DecimalText r = words::roundedTo(value, 2);
    // For example 5 becomes "05.00", while 123.456 keeps its digits as "123.46".
    r.whole = words::padLeft(r.whole.isEmpty() ? QStringLiteral("0") : r.whole, 2);
    const QString sign = r.negative && !r.isZero() ? QStringLiteral("-") : QString();
    return sign + r.whole + u'.' + r.fractionDigits(2);
}

QString LeaveIssuedAmount(const QString &text, const QString &fraction)
{
    const std::optional<words::DecimalText> n = ReadNumber(text);
    // The fallback has two decimals whatever the fraction, even for a three-decimal account.
    return n ? FormatFixed(*n, AmountPlaces(fraction)) : QStringLiteral("0.00");
}

ReceivedAmount LeaveReceivedAmount(const QString &text)
{
    const std::optional<words::DecimalText> n = ReadNumber(text);
    if (!n)
        return {text, false};
    // A value that rounds to zero at two places, such as "0.004", becomes "1.00" with the zero
    // flag set.
    if (words::roundedTo(*n, 2).isZero())
        return {QStringLiteral("1.00"), true};
    return {FormatTwoDigitWhole(*n), false};
}

} // namespace entry
