#pragma once
// What the voucher screens and their printing compute without any window:
// amounts in the decimals of the voucher's account, the amount in words and
// in figures as the printed voucher carries them, the total of the bill
// lines, and bill lines pasted from a spreadsheet through the clipboard.
// Amounts are read as exact decimals (never binary floating point) and split
// at their decimal point.
#include "storage/vouchers.h"
#include "cheque/entryformats.h"
#include "words/amountwords.h"
#include "words/decimaltext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vouchers {

// Decimals for a currency fraction (3 for "1000", else 2); typed amounts are
// read with entry::ReadNumber, as the cheque dialogs read theirs.
using entry::AmountPlaces;
// "0.00" or "0.000" for the fraction.
QString AmountFormatFor(const QString &fraction);

// "12.50" / "12.500": rounded half away from zero to `places`.
QString FormatPlain(const words::DecimalText &value, int places);
// A typed or stored amount in `places` decimals; the text unchanged when it is no number.
QString FormatCell(const QString &text, int places);

// The bill lines as the store takes them: each amount read as the grid reads
// it ("1,500" is 1500) and rounded to `places`; a cell that is no number is
// marked so, for the store's own check to refuse or zero it.
QList<VoucherLine> LinesToStore(const QList<QStringList> &rows, int places);

// The printed figures: above 999.99 with thousands separators ("1,500.00"),
// else plain; in the voucher account's decimals. Empty for no number.
QString VoucherFigures(const QString &amountText, int places);

// The printed amount in words of a payment or receipt voucher: the words of
// the whole units in the words language (English international scale,
// French, Russian, Portuguese, Spanish, German; empty for any other), then
// "- " + the decimals + "/100 ***" ("/1000 ***" for thousandths), or "***"
// when the decimals are all zero. Arabic: the Arabic converter's whole line.
QString VoucherWordsLine(const QString &amountText, const QString &fraction, const QString &wordsLanguage,
                         const ArabicWordsOptions &arabic = {});

// The cheque-with-voucher screen's words: Indian scale for words mode "A",
// else the English words of the whole units, a blank, the decimals and
// "/100 Only" ("/1000 Only" for thousandths). Empty for no number.
QString ChequeVoucherWords(const QString &amountText, const QString &fraction, const QString &wordsMode);

// The sum of the cells that hold a number, in `places` decimals.
QString LinesTotal(const QStringList &amountCells, int places);

// A bill date typed or pasted: read with explicit patterns (day first);
// nothing when it is no date.
std::optional<QDate> ReadBillDate(const QString &text);

// Clipboard text as bill lines: one row per line that ends in a line break
// (CR LF or LF; text after the last break is ignored), cells split at TAB:
// serial, bill number, date ("dd-MM-yyyy"; `today` when the cell is no date,
// empty when the line has no such cell), description, amount (in `places`
// decimals; a text that is no number stays). Nothing for empty text.
std::optional<QList<QStringList>> PastedBillRows(const QString &clipboard, const QDate &today, int places);

// Told after a save when the proposed number went to another workstation
// first and the voucher took the next free one.
QString NumberTakenMeanwhileMessage(const QString &typed, const QString &stored);

} // namespace vouchers
