#pragma once
// How the screens and dialogs read and rewrite what is typed into their
// cheque number and amount boxes: one reading of a cheque number for all. Texts are read as exact decimals
// (never through binary floating point) with explicit rules, not the locale.
#include "base/result.h"
#include "words/amount.h"
#include "words/decimaltext.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace entry {

// A number typed into a box: blanks around it, thousands separators and one
// point allowed, an optional sign. Nothing for any other text.
std::optional<words::DecimalText> ReadNumber(const QString &text);

// A cheque number as a box or cell holds it: the digits 0 to 9 only (blanks
// around them allowed), at most the last number a cheque can carry. Nothing
// for empty text. Anything else ("-5", "4 2", "1e5", digits of another
// script, a number past 64 bits) is refused, the message naming `field`:
// a number must never turn into another one, or into none, unsaid.
Result<std::optional<qint64>> ReadChequeNumber(const QString &text, const QString &field);
// True when `text` is digits 0 to 9 and nothing else (what a cheque number
// box lets be typed).
bool IsChequeDigits(const QString &text);

// The cheque number box when it is left: a number becomes six digits
// ("000012"), anything else (empty, a word, a negative number) "0".
QString LeaveChequeNumber(const QString &text);
// The cheque number the box stands for: 0 when it holds no number.
qint64 ChequeNumberValue(const QString &text);

// Decimals of an amount for a currency fraction: 3 for "1000", else 2.
int AmountPlaces(const QString &fraction);
// An amount rounded half away from zero to `places` decimals ("12.50").
QString FormatFixed(const words::DecimalText &value, int places);
// The same with at least two digits before the point ("05.00").
QString FormatTwoDigitWhole(const words::DecimalText &value);

// The issued dialog's amount box when left: a number in the fraction's
// decimals, anything else "0.00".
QString LeaveIssuedAmount(const QString &text, const QString &fraction);

// The received dialog's amount box when left: a number as "00.00"; any
// other text stays as typed, for Save to refuse (a mistyped "5O0" must not
// become a stored 1.00); `zero` tells the caller to warn and put "1.00".
struct ReceivedAmount
{
    QString text;
    bool zero = false;
};
ReceivedAmount LeaveReceivedAmount(const QString &text);

} // namespace entry
