/*
 * Applies the batch grid's rules to plain cell texts. Amounts are read with entry::ReadNumber and,
 * where exactness matters, turned into scaled 128-bit whole numbers, so division and instalment
 * remainders are worked on decimal digits, not doubles. BuildSeriesRows joins the pieces: it
 * divides the amount, decides whether the last row takes the rounding remainder, and dates and
 * numbers each row from the start of the series. FirstInvalidRow, Renumber and RowsEntered work on
 * rows already in the grid. Renumber pads short rows to full width before it writes serial and
 * cheque numbers.
 */
#include "batch/batchgrid.h"
#include "base/valuecodec.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace batch {

namespace {

// A decimal as a scaled whole number: value = units / 10^scale.
struct Scaled
{
    // Signed. With at most 27 digits it stays far below the 128-bit limit.
    __int128 units = 0;
    int scale = 0;
};

// Digits beyond these do not fit the exact division below; no box needs them.
constexpr int MaxWholeDigits = 18;
constexpr int MaxFractionDigits = 9;

// Builds units digit by digit, whole part then fraction: whole "12" and fraction "345" give units
// 12345 at scale 3. A whole part over 18 digits gives nothing.
std::optional<Scaled> scaled(const words::DecimalText &d)
{
    if (d.whole.size() > MaxWholeDigits)
        return std::nullopt;
    // Fraction digits past the ninth are dropped, not rounded: 0.1234567899 becomes 123456789 at
    // scale 9.
    const QString fraction = d.fraction.left(MaxFractionDigits);
    Scaled s;
    for (QChar c : d.whole + fraction)
        s.units = s.units * 10 + (c.unicode() - '0');
    s.scale = int(fraction.size());
    // The sign is applied after all digits are read, so a negative zero still gives units 0.
    if (d.negative)
        s.units = -s.units;
    return s;
}

// 10^n by repeated multiplication. An n of zero or below gives 1.
__int128 pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Writes units as a decimal with `places` fraction digits: 8337 at 2 places is "83.37", and 5 at 2
// places is padded to "005" and becomes "0.05".
QString unitsText(__int128 units, int places)
{
    const bool negative = units < 0;
    if (negative)
        units = -units;
    QString digits;
    do {
        digits.prepend(QChar(char('0' + int(units % 10))));
        units /= 10;
    } while (units > 0);
    // Pads to at least places + 1 digits, so a whole digit always stands before the point.
    while (digits.size() <= places)
        digits.prepend(QLatin1Char('0'));
    QString text = places > 0 ? digits.left(digits.size() - places) + QLatin1Char('.') + digits.right(places) : digits;
    return negative ? QLatin1Char('-') + text : text; // a negative count of units is never zero
}

// The amount in units of its last decimal at `places`, rounded half away from zero.
std::optional<__int128> unitsAt(const QString &text, int places)
{
    const auto value = entry::ReadNumber(text);
    if (!value)
        return std::nullopt;
    // Rounds first, then scales to units of the last decimal: "83.3" at 2 places gives 833 x 10 =
    // 8330.
    const auto s = scaled(words::roundedTo(*value, places));
    if (!s)
        return std::nullopt;
    return s->units * pow10(places - s->scale);
}

} // namespace

QString GridDateText(const QDate &date)
{
    return codec::ShownDate(date);
}

std::optional<QDate> ParseGridDate(const QString &text)
{
    // Only the shown form is read. An unreadable date and an invalid one both give nothing.
    const QDate d = codec::ReadTypedDate(text, codec::DateAccept::Shown).value_or(QDate());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString ZeroAmount(int places)
{
    // Any places other than 3 give two decimals.
    return places == 3 ? QStringLiteral("0.000") : QStringLiteral("0.00");
}

QString FormatAmount(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    QString text = r.whole + (places > 0 ? QLatin1Char('.') + r.fractionDigits(places) : QString());
    // The minus is added only when the rounded value is not zero, so -0.004 at two places shows
    // "0.00" and not "-0.00".
    if (r.negative && !r.isZero())
        text.prepend(QLatin1Char('-'));
    return text;
}

QString NormalizedAmountText(const QString &text, int places)
{
    const auto n = entry::ReadNumber(text);
    return n ? FormatAmount(*n, places) : QStringLiteral("0.00");
}

std::optional<QString> DividedAmount(const QString &amountText, const QString &countText, int places)
{
    const auto amount = entry::ReadNumber(amountText);
    const auto count = entry::ReadNumber(countText);
    if (!amount || !count)
        return std::nullopt;
    const auto a = scaled(*amount);
    const auto d = scaled(*count);
    if (!a || !d || d->units == 0)
        return std::nullopt;
    // result * 10^places = (a / 10^sa) / (d / 10^sd) * 10^places
    //                    = a * 10^(places + sd) / (d * 10^sa)
    __int128 num = a->units * pow10(places + d->scale);
    __int128 den = d->units * pow10(a->scale);
    // Moving the divisor's sign onto the numerator keeps den positive, so the sign of the result
    // comes from num alone.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    const bool negative = num < 0;
    const __int128 absNum = negative ? -num : num;
    __int128 q = absNum / den;
    const __int128 r = absNum % den;
    // A remainder of exactly half rounds up on the magnitude: 1 over 8 at 2 places is 100/8, q 12
    // with r 4, and 8 >= 8, so the result is "0.13" (or "-0.13" when negative).
    if (r * 2 >= den)
        ++q; // half away from zero
    return unitsText(negative ? -q : q, places);
}

QString ChequeNumberText(qint64 number)
{
    const bool negative = number < 0;
    // Pads the magnitude to six digits and puts any minus in front of the zeros: -42 gives
    // "-000042". Numbers longer than six digits are kept whole.
    QString digits = QString::number(negative ? -number : number).rightJustified(6, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString SeriesChequeNumberText(qint64 first, qint64 offset)
{
    // Refuses a negative offset. For a first number of zero or more, it also refuses any offset
    // that would carry the sum past the largest qint64, and the cell is left empty.
    if (offset < 0 || offset > std::numeric_limits<qint64>::max() - first)
        return QString();
    return ChequeNumberText(first + offset);
}

std::optional<qint64> ChequeNumberIn(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return n;
    // A run of digits too long for 64 bits is no number, not a rounded one.
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
    // A signed run of digits that toLongLong refused can only have overflowed, so it gives
    // nothing. Other text, such as "12.6", falls to SeriesCount and is rounded to 13.
    return digits.match(t).hasMatch() ? std::nullopt : SeriesCount(t);
}

QDate SeriesDate(const QDate &start, int index, int interval, bool months)
{
    // Worked in 64 bits because index times interval can pass int. Day steps go to addDays whole;
    // month steps are clamped to plus or minus 120000 to fit the int that addMonths takes.
    const qint64 steps = qint64(index) * interval;
    // QDate::addMonths keeps the day, or takes the last day of a shorter month.
    return months ? start.addMonths(int(qBound(qint64(-120000), steps, qint64(120000)))) : start.addDays(steps);
}

std::optional<qint64> SeriesCount(const QString &text)
{
    const auto n = entry::ReadNumber(text);
    // A whole part over 15 digits is refused, so it stays within the integers a double holds
    // exactly. Fraction digits past the ninth are cut before conversion.
    if (!n || n->whole.size() > 15)
        return std::nullopt;
    const QString plain = (n->negative ? QStringLiteral("-") : QString()) + n->whole
                          + (n->fraction.isEmpty() ? QString() : QLatin1Char('.') + n->fraction.left(9));
    return qint64(std::nearbyint(plain.toDouble())); // to nearest, ties to even
}

std::optional<QString> LastInstalment(const QString &amountText, const QString &each, qint64 rows, int places)
{
    const auto total = unitsAt(amountText, places);
    const auto part = unitsAt(each, places);
    // Works in units of the last decimal: 1000.00 with 83.33 over 12 rows is 100000 - 8333 x 11 =
    // 8337, written "83.37". A row count below 1 gives nothing.
    if (!total || !part || rows < 1)
        return std::nullopt;
    return unitsText(*total - *part * (rows - 1), places);
}

std::optional<qint64> WholeCount(const QString &text)
{
    const auto n = entry::ReadNumber(text);
    // Every fraction digit must be a zero. An empty fraction passes, because its count of zeros
    // equals its size of 0.
    if (!n || n->fraction.count(QLatin1Char('0')) != n->fraction.size())
        return std::nullopt;
    return SeriesCount(text);
}

QList<GridRow> BuildSeriesRows(const SeriesSetup &s)
{
    // Batch mode gives one row per member. Company mode clamps the count to 0..MaxSeriesCount, so
    // a negative count gives no rows.
    const int rowsWanted = s.batchMode ? int(s.members.size()) : int(qBound<qint64>(0, s.count, MaxSeriesCount));
    const std::optional<QString> amount = DividedAmount(s.amountText, s.divisorText, s.places);
    // Instalments of one amount add up to it: the last row takes what the
    // rounded others leave (1000.00 over 12 is 11 x 83.33 and 83.37).
    const bool instalments = amount && WholeCount(s.divisorText).value_or(-1) == rowsWanted;
    const std::optional<QString> last =
        instalments ? LastInstalment(s.amountText, *amount, rowsWanted, s.places) : std::nullopt;
    QList<GridRow> rows;
    rows.reserve(rowsWanted);
    for (int i = 0; i < rowsWanted; ++i) {
        GridRow row = EmptyRow();
        row[ColSerial] = QString::number(i + 1);
        // Batch mode puts today's date in the Account cell; company mode writes "Payment".
        row[ColAccount] = s.batchMode ? GridDateText(s.today) : QStringLiteral("Payment");
        row[ColPayee] = s.batchMode ? s.members[i] : s.unit;
        const QDate date = SeriesDate(s.start, i, s.interval, s.months);
        // A start that is no valid date leaves the date cell empty.
        row[ColDate] = date.isValid() ? GridDateText(date) : QString();
        row[ColBank] = s.bankLabel;
        row[ColNumber] = SeriesChequeNumberText(s.firstNumber, i);
        row[ColReference] = s.reference;
        // Only the last row takes the instalment remainder. When there is no quotient, every
        // amount cell stays empty.
        row[ColAmount] = i == rowsWanted - 1 && last ? *last : amount.value_or(QString());
        row[ColCustomer] = s.customer;
        row[ColCustomerBank] = s.customerBank;
        rows << row;
    }
    return rows;
}

std::optional<InvalidRow> FirstInvalidRow(const QList<GridRow> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow &row = rows[i];
        // The amount is checked before the date, so a row with both wrong is reported as Amount. A
        // missing cell reads as empty text.
        if (!entry::ReadNumber(row.value(ColAmount)))
            return InvalidRow{i + 1, RowProblem::Amount};
        if (!ParseGridDate(row.value(ColDate)))
            return InvalidRow{i + 1, RowProblem::Date};
    }
    return std::nullopt;
}

void Renumber(QList<GridRow> &rows, qint64 start)
{
    for (int i = 0; i < rows.size(); ++i) {
        // Short rows are padded with empty cells first, so the indexed writes below stay in range.
        if (rows[i].size() < ColumnCount)
            rows[i] = rows[i] + EmptyRow().mid(rows[i].size());
        rows[i][ColSerial] = QString::number(i + 1);
        rows[i][ColNumber] = SeriesChequeNumberText(start, i);
    }
}

GridRow EmptyRow()
{
    GridRow row;
    for (int i = 0; i < ColumnCount; ++i)
        row << QString();
    return row;
}

bool RowsEntered(const QList<GridRow> &now, const QList<GridRow> &kept)
{
    // Keeps only rows with text in a payee, date, reference or amount cell. Blank rows are dropped
    // from both lists, so adding or removing them changes nothing.
    const auto entries = [](const QList<GridRow> &rows) {
        QList<GridRow> out;
        for (const GridRow &row : rows)
            for (int c : {int(ColPayee), int(ColDate), int(ColReference), int(ColAmount)})
                if (c < row.size() && !row[c].trimmed().isEmpty()) {
                    out << row;
                    break;
                }
        return out;
    };
    const QList<GridRow> entered = entries(now);
    // The kept entry rows are compared whole, every cell and in order, so a renumbered entry row
    // also counts as a change. With no entries at all the result is false.
    return !entered.isEmpty() && entered != entries(kept);
}

} // namespace batch
