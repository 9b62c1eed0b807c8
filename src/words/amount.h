#pragma once
// An amount of money held exactly: whole units of the account's last decimal
// (cents, or fils at three places). Storage rows carry it, so no amount
// crosses storage as binary floating point or as unchecked text. Made from a
// typed decimal rounded half away from zero; a stored REAL is read by its
// shortest decimal form and written back as the same double.
#include "words/decimaltext.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// The shortest decimal text that reads back as this float: what was typed
// into a single-precision column (54321.99), not the binary value's full
// expansion (54321.98828125), which rounds to another amount at three places.
QString ShortestFloatText(float value);

// A stored number as its decimal text rounded to `places`, whatever its size
// ("12345678901234567.00"); empty when no number is stored.
QString StoredNumberText(const QVariant &stored, int places);

// A stored number's own decimal text ("12.345") when it carries a digit
// other than zero past `places` decimals: read at `places` it would be
// another amount. Nothing when it reads at `places` as it stands.
std::optional<QString> StoredPastPlaces(const QVariant &stored, int places);

// A stored value's own text, every place it carries ("501.004", "501");
// empty for null, the text itself when it is no number.
QString StoredOwnText(const QVariant &stored);

struct Amount
{
    qint64 units = 0;
    int places = 2; // 2 or 3

    // `value` rounded half away from zero to `places`; nothing when it has
    // more whole digits than an amount holds (fifteen).
    static std::optional<Amount> fromDecimal(const words::DecimalText &value, int places);
    // The same, 0 at `places` when there is no value or it does not fit:
    // for boxes and cells whose amount was checked before it is read.
    static Amount fromDecimalOrZero(const std::optional<words::DecimalText> &value, int places);
    // Typed or stored text ("1234.5", "-0.125"), as parseDecimalText reads it.
    static std::optional<Amount> fromText(const QString &text, int places);
    // A stored value: a REAL by its shortest decimal form (a single-precision
    // one by the float's own), an integer, or number text. Null, empty and
    // unreadable values read as 0.
    static Amount fromStored(const QVariant &stored, int places);
    // The same, but nothing when a number is stored that an amount cannot
    // hold (past fifteen whole digits): a list can say so instead of showing 0.
    static std::optional<Amount> readStored(const QVariant &stored, int places);
    // Units in one whole at `places` decimals: 10 to the power `places`.
    static constexpr qint64 scale(int places)
    {
        qint64 s = 1;
        for (int i = 0; i < places; ++i)
            s *= 10;
        return s;
    }

    // "1234.50" / "-0.125": no separators, every place shown.
    QString text() const;
    // The value as a REAL column holds it: the double nearest to text().
    QVariant stored() const;
    // The same value as decimal digits, for the checks that work on them.
    words::DecimalText decimal() const;

    bool isZero() const { return units == 0; }
    bool isNegative() const { return units < 0; }
    // The same money at more places (1.00 as 1.000); nothing when `more` is
    // fewer places or the units would not fit.
    std::optional<Amount> at(int more) const;
    // Sums and differences as money, at the larger places of the two
    // (1.00 + 0.100 = 1.100); nothing when the result does not fit.
    std::optional<Amount> plus(const Amount &o) const;
    std::optional<Amount> minus(const Amount &o) const;
    // Compared as money: 1.00 equals 1.000.
    bool operator==(const Amount &o) const { return compare(o) == 0; }
    bool operator<(const Amount &o) const { return compare(o) < 0; }
    int compare(const Amount &o) const;
};
