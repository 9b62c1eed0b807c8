/*
 * Turns typed amount text into the shapes a voucher shows, with no window involved. Each function
 * reads the text with entry::ReadNumber into exact decimal digits, rounds it with words::roundedTo
 * to the account's places, and builds its result from the whole and fraction digit strings.
 * FormatPlain is the shape most of the others end in. VoucherFigures adds thousands separators,
 * the two words functions pick a converter by language or mode, LinesTotal sums in integer units,
 * and PastedBillRows turns tab-split clipboard lines into five-cell grid rows.
 */
#include "vouchers/voucherformat.h"
#include "base/valuecodec.h"

#include "base/tabbedtext.h"

namespace vouchers {

QString AmountFormatFor(const QString &fraction)
{
    return AmountPlaces(fraction) == 3 ? QStringLiteral("0.000") : QStringLiteral("0.00");
}

namespace {

// Only reached with whole parts of four or more digits (see aboveThreshold). Commas go in from the
// right every three characters: "1234567" gets one at index 4 ("1234,567"), then at index 1,
// giving "1,234,567".
QString wholeWithSeparators(QString whole)
{
    whole = words::padLeft(whole.isEmpty() ? QStringLiteral("0") : whole, 4);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return whole;
}

// Above 999.99: one thousand or more once rounded to the shown decimals.
bool aboveThreshold(const words::DecimalText &r)
{
    // Negative amounts never get separators, so -1500 prints through FormatPlain as "-1500.00".
    return !r.negative && r.whole.size() >= 4;
}

} // namespace

QString FormatPlain(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    // The sign is dropped when rounding reaches zero, so -0.001 at 2 places prints "0.00", not
    // "-0.00".
    const QString sign = r.negative && !r.isZero() ? QStringLiteral("-") : QString();
    return sign + (r.whole.isEmpty() ? QStringLiteral("0") : r.whole) + u'.' + r.fractionDigits(places);
}

QString FormatCell(const QString &text, int places)
{
    const auto value = entry::ReadNumber(text);
    return value ? FormatPlain(*value, places) : text;
}

QString VoucherFigures(const QString &amountText, int places)
{
    const auto value = entry::ReadNumber(amountText);
    if (!value)
        return QString();
    const words::DecimalText r = words::roundedTo(*value, places);
    // The test runs on the rounded value: 999.995 at 2 places rounds to 1000.00, whose four-digit
    // whole takes the separator path and gives "1,000.00".
    if (!aboveThreshold(r))
        return FormatPlain(r, places);
    return wholeWithSeparators(r.whole) + u'.' + r.fractionDigits(places);
}

QString VoucherWordsLine(const QString &amountText, const QString &fraction, const QString &wordsLanguage,
                         const ArabicWordsOptions &arabic)
{
    const auto value = entry::ReadNumber(amountText);
    if (!value)
        return QString();
    const int places = AmountPlaces(fraction);
    const words::DecimalText r = words::roundedTo(*value, places);
    const QString shown = FormatPlain(r, places);
    // Arabic takes the already rounded "12.50"-style text and returns the converter's line as it
    // stands, without the "***" suffix added below.
    if (wordsLanguage == QLatin1String("Arabic"))
        return AmountInWordsArabic(shown, fraction, arabic);

    const QString whole = r.whole.isEmpty() ? QStringLiteral("0") : r.whole;
    QString words;
    // A words language not listed leaves the words empty, so the result is the suffix alone.
    if (wordsLanguage == QLatin1String("English"))
        words = GetFigures(whole);
    else if (wordsLanguage == QLatin1String("French"))
        words = AmountInWordsFrench(whole);
    else if (wordsLanguage == QLatin1String("Russian"))
        words = AmountInWordsRussian(whole, QString());
    else if (wordsLanguage == QLatin1String("Portuguese"))
        words = AmountInWordsPortuguese(whole, QString(), QString());
    else if (wordsLanguage == QLatin1String("Spanish"))
        words = AmountInWordsSpanish(whole, QString());
    else if (wordsLanguage == QLatin1String("German"))
        words = AmountInWordsGerman(whole);

    const QString decimals = r.fractionDigits(places);
    // 12.00 gives words + "***"; 12.50 at 2 places gives words + "- 50/100 ***".
    if (decimals == QString(places, u'0'))
        return words + QStringLiteral("***");
    return words + QStringLiteral("- ") + decimals + (places == 3 ? QStringLiteral("/1000 ***") : QStringLiteral("/100 ***"));
}

QString ChequeVoucherWords(const QString &amountText, const QString &fraction, const QString &wordsMode)
{
    const auto value = entry::ReadNumber(amountText);
    if (!value)
        return QString();
    const int places = AmountPlaces(fraction);
    const words::DecimalText r = words::roundedTo(*value, places);
    // Mode "A" passes the rounded plain text to the Indian converter; when that converter returns
    // no value the line is empty.
    if (wordsMode == QLatin1String("A"))
        return AmountInWordsIndian(FormatPlain(r, places)).valueOr(QString()); // no words for what it cannot write
    const QString whole = r.whole.isEmpty() ? QStringLiteral("0") : r.whole;
    // 12.5 at 3 places gives the English words for "12", then " 500/1000 Only".
    return EnglishNumberWords(whole) + u' ' + r.fractionDigits(places)
           + (places == 3 ? QStringLiteral("/1000 Only") : QStringLiteral("/100 Only"));
}

QList<VoucherLine> LinesToStore(const QList<QStringList> &rows, int places)
{
    QList<VoucherLine> lines;
    lines.reserve(rows.size());
    for (const QStringList &r : rows) {
        // Cells missing from a short row come out empty through value().
        VoucherLine l{r.value(0), r.value(1), r.value(2), std::nullopt, false};
        const QString cell = r.value(3);
        if (const auto value = entry::ReadNumber(cell))
            l.amount = Amount::fromDecimal(*value, places);
        // A text that is no number, or a number past any amount.
        l.amountNotNumber = !l.amount && !cell.trimmed().isEmpty();
        lines.append(l);
    }
    return lines;
}

QString LinesTotal(const QStringList &amountCells, int places)
{
    // Summed in units of the last decimal: exact for every amount shown.
    qint64 units = 0;
    for (const QString &cell : amountCells) {
        const auto value = entry::ReadNumber(cell);
        // Amounts with more than 14 whole digits are left out, so one cell in thousandths stays
        // under 10^17 units, within qint64.
        if (!value || value->whole.size() > 14)
            continue;
        const words::DecimalText r = words::roundedTo(*value, places);
        // 12.345 at 3 places counts as 12 * 1000 + 345 = 12345 units.
        const qint64 v = words::digitsValue(r.whole) * (places == 3 ? 1000 : 100)
                         + words::digitsValue(r.fractionDigits(places));
        units += r.negative ? -v : v;
    }
    const qint64 scale = places == 3 ? 1000 : 100;
    // Rebuilt from the magnitude: -1250 units at 2 places is whole "12", fraction "50", negative,
    // and prints "-12.50".
    const qint64 magnitude = units < 0 ? -units : units;
    words::DecimalText total;
    total.negative = units < 0;
    total.whole = QString::number(magnitude / scale);
    total.fraction = words::padLeft(QString::number(magnitude % scale), places);
    return FormatPlain(total, places);
}

std::optional<QDate> ReadBillDate(const QString &text)
{
    return codec::ReadTypedDate(text, codec::DateAccept::BillCell);
}

std::optional<QList<QStringList>> PastedBillRows(const QString &clipboard, const QDate &today, int places)
{
    if (clipboard.isEmpty())
        return std::nullopt;
    const QList<QStringList> lines = TabbedLines(clipboard);
    QList<QStringList> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList &cells = lines[i];
        // Rows are serial, bill number, date, description, amount. The serial counts from 1 in
        // clipboard line order.
        QStringList row(5);
        row[0] = QString::number(i + 1);
        row[1] = cells.value(0);
        if (cells.size() > 1) {
            const auto d = ReadBillDate(cells[1]);
            // A second cell that reads as no date takes `today`; a line with only one cell leaves
            // the date empty.
            row[2] = (d ? *d : today).toString(QStringLiteral("dd-MM-yyyy"));
        }
        row[3] = cells.value(2);
        // The amount is formatted to `places` only when the line has a fourth cell; text that is
        // no number is kept as pasted.
        if (cells.size() > 3)
            row[4] = FormatCell(cells[3], places);
        rows.append(row);
    }
    return rows;
}

QString NumberTakenMeanwhileMessage(const QString &typed, const QString &stored)
{
    return QStringLiteral("The voucher number %1 was taken by another workstation meanwhile: this voucher is saved as %2.")
        .arg(typed, stored);
}

} // namespace vouchers
