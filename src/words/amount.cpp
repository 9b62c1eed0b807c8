#include "words/amount.h"

#include <iterator>

#include <QLocale>

#include <charconv>
#include <cmath>

QString ShortestFloatText(float value)
{
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QString::number(double(value), 'f', QLocale::FloatingPointShortest);
    return QString::fromLatin1(text, qsizetype(end - text));
}

std::optional<Amount> Amount::fromDecimal(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    // Past fifteen whole digits the units would not fit, and no REAL holds
    // such an amount to its last decimal anyway.
    if (r.whole.size() > 15)
        return std::nullopt;
    qint64 units = words::digitsValue(r.whole) * scale(places) + words::digitsValue(r.fractionDigits(places));
    if (r.negative)
        units = -units;
    return Amount{units, places};
}

Amount Amount::fromDecimalOrZero(const std::optional<words::DecimalText> &value, int places)
{
    return (value ? fromDecimal(*value, places) : std::nullopt).value_or(Amount{0, places});
}

std::optional<Amount> Amount::fromText(const QString &text, int places)
{
    const std::optional<words::DecimalText> d = words::parseDecimalText(text);
    if (!d)
        return std::nullopt;
    return fromDecimal(*d, places);
}

namespace {

// A REAL of plus or minus infinity, which another program may have stored.
bool isInfinite(const QVariant &stored)
{
    return (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float) && std::isinf(stored.toDouble());
}

// The decimal text a stored value gives: a REAL by its shortest form (a
// single-precision one by the float's own), number text in any form the
// database gives back; nothing for null or no number.
std::optional<words::DecimalText> storedDecimal(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return std::nullopt;
    const int type = stored.typeId();
    QString text;
    if (type == QMetaType::LongLong || type == QMetaType::Int)
        text = QString::number(stored.toLongLong());
    else if (type == QMetaType::Float)
        text = ShortestFloatText(stored.toFloat());
    else if (type == QMetaType::Double)
        text = QString::number(stored.toDouble(), 'f', QLocale::FloatingPointShortest);
    else
        text = stored.toString();
    if (std::optional<words::DecimalText> d = words::parseDecimalText(text))
        return d;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok); // "1e3" given back as text
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return words::parseDecimalText(QString::number(v, 'f', QLocale::FloatingPointShortest));
}

} // namespace

QString StoredNumberText(const QVariant &stored, int places)
{
    if (isInfinite(stored))
        return stored.toDouble() > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf"); // as SQLite writes it
    const std::optional<words::DecimalText> d = storedDecimal(stored);
    if (!d)
        return QString();
    const words::DecimalText r = words::roundedTo(*d, places);
    QString text = r.negative && !r.isZero() ? QStringLiteral("-") : QString();
    text += r.whole;
    if (places > 0)
        text += QLatin1Char('.') + r.fractionDigits(places);
    return text;
}

std::optional<QString> StoredPastPlaces(const QVariant &stored, int places)
{
    const std::optional<words::DecimalText> d = storedDecimal(stored);
    if (!d)
        return std::nullopt;
    qsizetype used = d->fraction.size();
    while (used > 0 && d->fraction.at(used - 1) == u'0')
        --used;
    if (used <= places)
        return std::nullopt;
    return (d->negative ? QStringLiteral("-") : QString()) + (d->whole.isEmpty() ? QStringLiteral("0") : d->whole)
           + u'.' + d->fraction.left(used);
}

QString StoredOwnText(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return QString();
    if (const std::optional<QString> past = StoredPastPlaces(stored, 0))
        return *past;
    const QString whole = StoredNumberText(stored, 0);
    return whole.isEmpty() ? stored.toString() : whole;
}

std::optional<Amount> Amount::readStored(const QVariant &stored, int places)
{
    // Stored so by another program; it has no decimal form and would read as 0.
    if (isInfinite(stored))
        return std::nullopt;
    const Amount a = fromStored(stored, places);
    if (!a.isZero())
        return a;
    // A stored integer or REAL zero (most received amounts in a register)
    // is zero: only a number past the limit also reads as zero.
    if (stored.isNull() || (stored.typeId() == QMetaType::Double && stored.toDouble() == 0.0)
        || ((stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int) && stored.toLongLong() == 0))
        return a;
    // Zero is also what a number past the limit reads as: tell them apart.
    const std::optional<words::DecimalText> d = storedDecimal(stored);
    if (d && !fromDecimal(*d, places))
        return std::nullopt;
    return a;
}

Amount Amount::fromStored(const QVariant &stored, int places)
{
    if (stored.isNull() || !stored.isValid())
        return {0, places};
    QString text;
    const int type = stored.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int) {
        // Past fifteen whole digits the units would wrap: read as none, as text past them is.
        const qint64 whole = stored.toLongLong();
        return whole > -1000000000000000LL && whole < 1000000000000000LL ? Amount{whole * scale(places), places}
                                                                          : Amount{0, places};
    }
    if (type == QMetaType::Float)
        text = ShortestFloatText(stored.toFloat());
    else if (type == QMetaType::Double) {
        // Away from a half the binary value rounds as its shortest decimal
        // form does (the error of the scaling is far below the margin kept);
        // near a half only the decimal form decides. Lists read thousands of
        // amounts, so the common case skips the text.
        const double scaled = stored.toDouble() * double(scale(places));
        if (std::isfinite(scaled) && std::fabs(scaled) < 1e12) {
            const double fraction = std::fabs(scaled - std::trunc(scaled));
            if (std::fabs(fraction - 0.5) > 1e-3)
                return {qint64(std::llround(scaled)), places};
        }
        text = QString::number(stored.toDouble(), 'f', QLocale::FloatingPointShortest);
    } else
        text = stored.toString();
    std::optional<Amount> a = fromText(text, places);
    if (!a) {
        // Number text in another form ("1e3") that the database gave back as text.
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (ok)
            a = fromText(QString::number(v, 'f', QLocale::FloatingPointShortest), places);
    }
    return a.value_or(Amount{0, places});
}

std::optional<Amount> Amount::at(int more) const
{
    if (more < places)
        return std::nullopt;
    qint64 scaled = 0;
    if (__builtin_mul_overflow(units, scale(more - places), &scaled))
        return std::nullopt;
    return Amount{scaled, more};
}

namespace {

// Both amounts at the larger places of the two; nothing when one does not fit there.
std::optional<std::pair<Amount, Amount>> alike(const Amount &a, const Amount &b)
{
    const int places = qMax(a.places, b.places);
    const std::optional<Amount> x = a.at(places), y = b.at(places);
    if (!x || !y)
        return std::nullopt;
    return std::make_pair(*x, *y);
}

} // namespace

std::optional<Amount> Amount::plus(const Amount &o) const
{
    const auto both = alike(*this, o);
    qint64 sum = 0;
    if (!both || __builtin_add_overflow(both->first.units, both->second.units, &sum))
        return std::nullopt;
    return Amount{sum, both->first.places};
}

std::optional<Amount> Amount::minus(const Amount &o) const
{
    const auto both = alike(*this, o);
    qint64 difference = 0;
    if (!both || __builtin_sub_overflow(both->first.units, both->second.units, &difference))
        return std::nullopt;
    return Amount{difference, both->first.places};
}

int Amount::compare(const Amount &o) const
{
    // Wide enough for any units at any places: no comparison overflows.
    const int common = qMax(places, o.places);
    const __int128 a = __int128(units) * scale(common - places);
    const __int128 b = __int128(o.units) * scale(common - o.places);
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString Amount::text() const
{
    // Written digit by digit from the end, in one string: long lists show an
    // amount on every row.
    char16_t digits[48];
    qsizetype at = std::size(digits);
    quint64 rest = units < 0 ? 0 - quint64(units) : quint64(units);
    for (int i = 0; i < places; ++i) {
        digits[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
    }
    if (places > 0)
        digits[--at] = u'.';
    do {
        digits[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (units < 0)
        digits[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(digits + at), qsizetype(std::size(digits)) - at);
}

QVariant Amount::stored() const
{
    // The double nearest to text(), as the database reads it: the units and
    // the scale are exact doubles (fifteen digits at most), and a division
    // rounds its exact quotient to the nearest double.
    return QVariant(double(units) / double(scale(places)));
}

words::DecimalText Amount::decimal() const
{
    const qint64 perWhole = scale(places);
    const qint64 a = qAbs(units);
    words::DecimalText d;
    d.negative = units < 0;
    d.whole = QString::number(a / perWhole);
    d.fraction = QStringLiteral("%1").arg(a % perWhole, places, 10, QLatin1Char('0'));
    return d;
}
