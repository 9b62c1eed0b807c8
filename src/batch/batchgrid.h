#pragma once
// The batch grid's rules without the window: how Set Data lays out a series
// of cheques (amounts, dates, numbers), what makes a row valid, and the
// renumbering after a row goes. A row is its eleven cell texts.
#include "base/valuecodec.h"
#include "cheque/entryformats.h"
#include "words/amount.h"
#include "words/decimaltext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace batch {

enum Column : int {
    ColSerial = 0,       // "S N"
    ColAccount = 1,      // "Account": the free account text
    ColPayee = 2,        // "Unit No"
    ColDate = 3,         // "Cheque Date", dd-MM-yyyy
    ColBank = 4,         // "Bank Name": the paying account's label
    ColNumber = 5,       // "Cheque#", six digits
    ColReference = 6,    // "Ref" (owner)
    ColAmount = 7,       // "Amount"
    ColCustomer = 8,     // "Customer"
    ColCustomerBank = 9, // "Bank Name": the customer's bank
    ColumnCount = 11,
};

using GridRow = QStringList;

// The date form of every batch grid (and the display form of its pickers).
inline const QString GridDateFormat = codec::ShownDateFormat;
QString GridDateText(const QDate &date);
// A date cell read with the grid's own form only; nothing when it is no date.
std::optional<QDate> ParseGridDate(const QString &text);

// Decimals an account's currency fraction gives: 3 for "1000", else 2.
using entry::AmountPlaces;
// "0.00" / "0.000".
QString ZeroAmount(int places);

// The number rounded (half away from zero) to `places`, without separators.
QString FormatAmount(const words::DecimalText &value, int places);
// The amount box on leaving it: a number formatted, anything else "0.00".
QString NormalizedAmountText(const QString &text, int places);

// Amount divided by the count, rounded half away from zero to `places`,
// computed on the decimal digits; nothing when either is no number or the
// count is zero.
std::optional<QString> DividedAmount(const QString &amountText, const QString &countText, int places);

// The last of `rows` instalments of an amount, each `each`: what the others
// leave, so the rows add up to the amount; nothing when either is no number.
std::optional<QString> LastInstalment(const QString &amountText, const QString &each, qint64 rows, int places);

// Cheque numbers are six digits, zeros in front.
QString ChequeNumberText(qint64 number);
// The number `offset` places after `first`, as a cell shows it; empty past
// the last number a cheque can carry, never wrapped round below zero.
QString SeriesChequeNumberText(qint64 first, qint64 offset);
// A cheque number from a cell or a start box: whole digits read exactly over
// all 64 bits; other numeric text read as a count reads it. Nothing for a
// text that is no number or one past 64 bits.
std::optional<qint64> ChequeNumberIn(const QString &text);

// The cheque date of the row at `index` (0 for the first): counted from the
// start, never from the row before; months keep the day or take the last day
// of a shorter month (31-01-2024 + 1 month = 29-02-2024).
QDate SeriesDate(const QDate &start, int index, int interval, bool months);

// The count of a series: the number rounded to the nearest whole (a half to
// the even neighbour); nothing when the text is no number.
std::optional<qint64> SeriesCount(const QString &text);
// A count that must be whole: nothing when the text is no number or has a
// fraction other than zeros ("1.5" is refused, never rounded).
std::optional<qint64> WholeCount(const QString &text);
// The most rows one series may have (a hundred years of monthly cheques).
inline constexpr qint64 MaxSeriesCount = 1200;

// What Set Data needs.
struct SeriesSetup
{
    bool batchMode = false;
    QStringList members;   // batch mode: the batch's payees, one row each
    QString unit;          // company mode: the payee of every row
    qint64 count = 0;      // company mode: number of rows
    QString amountText;    // the amount to divide
    QString divisorText;   // "No. of Chqs", the divisor in both modes
    QDate start;
    int interval = 1;
    bool months = true;
    qint64 firstNumber = 1;
    QString bankLabel;     // the paying account shown on the cheque screen
    QString reference, customer, customerBank;
    int places = 2;
    QDate today;
};

// The rows Set Data writes (header row not included).
QList<GridRow> BuildSeriesRows(const SeriesSetup &setup);

// Why a row may not be printed or recorded.
enum class RowProblem { None, Amount, Date };
// The first data row (1-based) that is not valid and why; nothing when all are.
struct InvalidRow
{
    int row = 0;
    RowProblem problem = RowProblem::None;
};
std::optional<InvalidRow> FirstInvalidRow(const QList<GridRow> &rows);

// Serial numbers 1, 2, ... and cheque numbers from `start`, in every row.
void Renumber(QList<GridRow> &rows, qint64 start);

// An empty row of the grid's width.
GridRow EmptyRow();

// True when `now` holds entries that `kept` (the rows as last printed,
// recorded or loaded) does not. A row with nothing in its payee, date,
// reference or amount cells is no entry: the screen numbers and dates rows
// by itself.
bool RowsEntered(const QList<GridRow> &now, const QList<GridRow> &kept);
// Asked when Esc would close a batch screen holding such entries.
inline const QString UnsavedRowsQuestion =
    QStringLiteral("The cheques in the grid have not been printed or recorded. Close the window and lose them?");

} // namespace batch
