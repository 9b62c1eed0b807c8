#include "storage/storedamount.h"

namespace {

// Doubles from 2^k up to 2^(k+1) lie 2^(k-52) apart. While that spacing is
// below one step of the last decimal, the double nearest to an amount is
// less than half a step off and reads back as the amount. For cents the
// spacing is 2^-7 below 2^46 and 2^-6 (0.015625) above it, where
// 70368744177664.01 reads back as .02; for fils it is 2^-10 below 2^43 and
// 2^-9 above. 2^46 and 2^43 themselves are held exactly.
struct Limit {
    QLatin1String whole;
    QLatin1String shown;
};

Limit limitFor(int places)
{
    if (places >= 3)
        return {QLatin1String("8796093022208"), QLatin1String("8,796,093,022,208.000")}; // 2^43
    return {QLatin1String("70368744177664"), QLatin1String("70,368,744,177,664.00")}; // 2^46
}

QStringView withoutLeadingZeros(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return digits;
}

} // namespace

bool ExceedsStoredAmount(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    const QStringView whole = withoutLeadingZeros(r.whole);
    const QLatin1String largest = limitFor(places).whole;
    if (whole.size() != largest.size())
        return whole.size() > largest.size();
    const int order = whole.compare(largest);
    if (order != 0)
        return order > 0;
    return r.fractionDigits(places) != QString(places, u'0');
}

QString StoredAmountTooLargeMessage(int places)
{
    return QStringLiteral("The amount is too large to be recorded exactly; the largest amount is %1.")
        .arg(limitFor(places).shown);
}

AmountRefusal RefuseStoredAmount(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    if (r.isZero())
        return AmountRefusal::Zero;
    if (r.negative)
        return AmountRefusal::Negative;
    return ExceedsStoredAmount(r, places) ? AmountRefusal::TooLarge : AmountRefusal::None;
}

QString AmountRefusalMessage(AmountRefusal refusal, int places)
{
    switch (refusal) {
    case AmountRefusal::None:
        break;
    case AmountRefusal::Negative:
        return QStringLiteral("The amount cannot be negative.");
    case AmountRefusal::Zero:
        return QStringLiteral("The amount should be more than zero.");
    case AmountRefusal::TooLarge:
        return StoredAmountTooLargeMessage(places);
    }
    return QString();
}
