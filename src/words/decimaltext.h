#pragma once
// Amount text read as an exact decimal: the converters never go through
// binary floating point, so every digit the user typed is the digit written.

#include <QString>
#include <optional>

namespace words {

struct DecimalText {
    bool negative = false;   // a "-" sign stood in front (the value may still be zero)
    QString whole;           // digits before the point, no leading zeros; "0" for none
    QString fraction;        // digits after the point, as typed (may be empty)

    bool isZero() const;
    // The first `places` fraction digits, padded with zeros.
    QString fractionDigits(int places) const;
};

enum class Rounding { HalfAwayFromZero, HalfEven };

// Reads optional surrounding blanks, an optional sign, ASCII digits with at
// most one ".", at least one digit. Anything else gives no value.
std::optional<DecimalText> parseDecimalText(const QString &text);

// Rounds to `places` fraction digits on the digits themselves (ties by `mode`),
// carrying into the whole part when needed.
DecimalText roundedTo(const DecimalText &value, int places,
                      Rounding mode = Rounding::HalfAwayFromZero);

// Whole digits with zeros in front up to `width`; longer numbers stay as they are.
QString padLeft(const QString &digits, int width);

// The value of a run of at most eighteen ASCII digits.
qint64 digitsValue(QStringView digits);
// The value of a run of at most nine ASCII digits (a group of three, the
// cents), which an int always holds.
int shortDigitsValue(QStringView digits);

} // namespace words
