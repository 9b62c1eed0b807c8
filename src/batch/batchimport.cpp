#include "batch/batchimport.h"
#include "base/valuecodec.h"

#include "base/tabbedtext.h"

#include <QRegularExpression>

namespace batch {

namespace {

// Where each sheet column (from 1) goes in the grid; -1: read but not kept
// (the sheet's bank name: the grid shows the paying account instead).
constexpr int SheetToGrid[] = {ColPayee, ColDate, -1, ColNumber, ColReference, ColAmount, ColCustomer, ColCustomerBank};
// Where each clipboard cell (from 1) goes: the clipboard layout has no bank name.
constexpr int ClipboardToGrid[] = {ColPayee, ColDate, ColNumber, ColReference, ColAmount, ColCustomer, ColCustomerBank};

GridRow emptyRow(int width)
{
    GridRow row;
    row.reserve(width);
    for (int i = 0; i < width; ++i)
        row << QString();
    return row;
}

// The cells every imported row gets from the screen.
GridRow startedRow(const ImportSetup &setup, int serial)
{
    GridRow row = emptyRow(ImportGridColumns(setup.target));
    row[ColSerial] = QString::number(serial);
    row[ColAccount] = GridDateText(setup.today); // "Account" / "Entered Date": today
    row[ColBank] = setup.bankLabel;
    return row;
}

// The words a title cell uses for each column (a word of the cell equals
// one, or starts with one of three letters or more: "Cust" for
// "Customer"). -1 is the sheet's bank name, read but not kept.
QStringList columnWords(int gridColumn)
{
    switch (gridColumn) {
    case ColPayee:
        return {"party", "payee", "name", "unit", "pay", "beneficiary"};
    case ColDate:
        return {"date", "dt"};
    case ColNumber:
        return {"cheque", "chque", "check", "chq", "cno", "number", "no", "num"};
    case ColReference:
        return {"ref", "owner", "remark"};
    case ColAmount:
        return {"amount", "amt", "value", "sum", "total"};
    case ColCustomer:
        return {"cust", "client", "name"};
    case -1:
    case ColBank:
    case ColCustomerBank:
        return {"bank"};
    default:
        return {};
    }
}

bool namesColumn(const QString &cell, int gridColumn)
{
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    const QStringList keys = columnWords(gridColumn);
    const QStringList words = cell.toLower().split(nonLetters, Qt::SkipEmptyParts);
    for (const QString &word : words)
        for (const QString &key : keys)
            if (word == key || (key.size() >= 3 && word.startsWith(key)))
                return true;
    return false;
}

QList<int> asList(const int *columns, std::size_t n)
{
    return QList<int>(columns, columns + n);
}

int amountMinPlaces(const ImportSetup &setup)
{
    // The batch screen's worksheet import writes every amount with the
    // account's decimals; the manual screen writes two, more only where the
    // amount has them.
    return setup.target == ImportTarget::BatchScreen ? setup.places : 2;
}

} // namespace

int ImportGridColumns(ImportTarget target)
{
    return target == ImportTarget::BatchScreen ? ColumnCount : 9;
}

int ImportSheetColumns(ImportTarget target)
{
    return target == ImportTarget::BatchScreen ? 8 : 6;
}

std::optional<QDate> RecognisedDate(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A time of day after the date (a date-time cell) is dropped.
    static const QRegularExpression withTime(QStringLiteral("^(\\S+)[ T]\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?$"));
    if (text.contains(u':')) // most cells hold a date alone: no match to try
        if (const QRegularExpressionMatch m = withTime.match(text); m.hasMatch())
            text = m.captured(1);
    return codec::ReadTypedDate(text, codec::DateAccept::Worksheet);
}

namespace {
// A number read from an amount cell, written as ImportedAmountText says.
QString amountText(const words::DecimalText &value, int places, int minPlaces)
{
    QString out = FormatAmount(value, places);
    const qsizetype point = out.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype end = out.size();
        while (end - point - 1 > minPlaces && out.at(end - 1) == QLatin1Char('0'))
            --end;
        out.truncate(end);
        if (out.endsWith(QLatin1Char('.')))
            out.chop(1);
    }
    return out;
}

// An amount cell: its grid text and whether it needs a look (text that is
// no number); the cell is read once.
QString amountCell(const QString &text, int places, int minPlaces, bool *notANumber)
{
    *notANumber = false;
    if (text.trimmed().isEmpty())
        return QString();
    const auto value = entry::ReadNumber(text);
    if (!value) {
        *notANumber = true;
        return text;
    }
    return amountText(*value, places, minPlaces);
}
} // namespace

QString ImportedAmountText(const QString &text, int places, int minPlaces)
{
    bool ignored = false;
    return amountCell(text, places, minPlaces, &ignored);
}

bool RowNamesColumns(const QStringList &cells, const QList<int> &gridColumns)
{
    int named = 0;
    for (int i = 0; i < cells.size() && i < gridColumns.size(); ++i) {
        const QString &text = cells[i];
        if (gridColumns[i] == ColDate && RecognisedDate(text))
            return false;
        if (gridColumns[i] == ColAmount && entry::ReadNumber(text))
            return false;
        if (namesColumn(text, gridColumns[i]))
            ++named;
    }
    return named >= 2;
}

QString SheetColumnName(int column)
{
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

ImportedRows RowsFromWorksheet(const masters::SheetCells &cells, const ImportSetup &setup)
{
    ImportedRows out;
    if (cells.isEmpty())
        return out;
    const int read = ImportSheetColumns(setup.target);
    const int have = qMin(read, cells.columnCount());
    const int first = cells.firstColumn();
    if (have < read) {
        ImportProblem missing;
        missing.kind = ImportProblem::MissingColumns;
        missing.place = have + 1 == read ? SheetColumnName(first + have)
                                         : SheetColumnName(first + have) + QLatin1Char('-') + SheetColumnName(first + read - 1);
        out.problems << missing;
    }
    const int minPlaces = amountMinPlaces(setup);
    out.rows.reserve(cells.rowCount());
    const GridRow started = startedRow(setup, 0); // today's date written once
    int firstData = cells.firstRow();
    {
        QStringList top;
        for (int c = 1; c <= have; ++c)
            top << cells.text(firstData, first + c - 1);
        if (RowNamesColumns(top, asList(SheetToGrid, std::size(SheetToGrid)))) {
            out.titlePlace = QStringLiteral("Row %1").arg(firstData);
            out.titles = top;
            ++firstData;
        }
    }
    for (int r = firstData, serial = 1; r <= cells.lastRow(); ++r, ++serial) {
        GridRow row = started;
        row[ColSerial] = QString::number(serial);
        for (int c = 1; c <= have; ++c) {
            const int column = SheetToGrid[c - 1];
            if (column < 0)
                continue;
            const QString text = cells.text(r, first + c - 1);
            // Named only for a cell that needs a look.
            const auto place = [&] { return SheetColumnName(first + c - 1) + QString::number(r); };
            if (column == ColDate) {
                // A date becomes the grid's form; any other text stays for the user to mend.
                if (const auto d = RecognisedDate(text))
                    row[column] = GridDateText(*d);
                else {
                    row[column] = text;
                    if (!text.trimmed().isEmpty())
                        out.problems << ImportProblem{ImportProblem::NotADate, place(), text};
                }
            } else if (column == ColAmount) {
                bool notANumber = false;
                row[column] = amountCell(text, setup.places, minPlaces, &notANumber);
                if (notANumber)
                    out.problems << ImportProblem{ImportProblem::NotANumber, place(), text};
            } else {
                row[column] = text;
            }
        }
        out.rows << row;
    }
    return out;
}

ImportedRows RowsFromClipboardText(const QString &text, const ImportSetup &setup)
{
    ImportedRows out;
    // The piece after the last line end is no line (it may be empty).
    const QList<QStringList> lines = TabbedLines(text, &out.unfinishedLine);
    const int minPlaces = 2; // a pasted amount shows two decimals, more only where it has them
    out.rows.reserve(lines.size());
    qsizetype firstData = 0;
    if (!lines.isEmpty() && RowNamesColumns(lines.first(), asList(ClipboardToGrid, std::size(ClipboardToGrid)))) {
        out.titlePlace = QStringLiteral("Line 1");
        out.titles = lines.first().mid(0, qsizetype(std::size(ClipboardToGrid)));
        firstData = 1;
    }
    for (qsizetype k = firstData; k < lines.size(); ++k) {
        const QStringList &cells = lines[k];
        GridRow row = startedRow(setup, int(k - firstData + 1));
        for (int c = 1; c <= cells.size() && c <= int(std::size(ClipboardToGrid)); ++c) {
            const int column = ClipboardToGrid[c - 1];
            const QString &cell = cells[c - 1];
            const auto place = [&] { return QStringLiteral("line %1, cell %2").arg(k + 1).arg(c); };
            if (column == ColDate) {
                const auto d = RecognisedDate(cell);
                row[column] = GridDateText(d.value_or(setup.today));
                if (!d && !cell.trimmed().isEmpty())
                    out.problems << ImportProblem{ImportProblem::DateMadeToday, place(), cell};
            } else if (column == ColAmount) {
                bool notANumber = false;
                row[column] = amountCell(cell, setup.places, minPlaces, &notANumber);
                if (notANumber)
                    out.problems << ImportProblem{ImportProblem::NotANumber, place(), cell};
            } else {
                row[column] = cell;
            }
        }
        out.rows << row;
    }
    return out;
}

QString ImportProblemsText(const QList<ImportProblem> &problems, const QString &heading, int listed)
{
    if (problems.isEmpty())
        return QString();
    QStringList lines{heading};
    for (int i = 0; i < problems.size() && i < listed; ++i) {
        const ImportProblem &p = problems[i];
        const QString shown = p.text.left(40);
        switch (p.kind) {
        case ImportProblem::MissingColumns:
            lines << QStringLiteral("Column %1 is not in the worksheet: its cells were left empty.").arg(p.place);
            break;
        case ImportProblem::NotADate:
            lines << QStringLiteral("%1: \"%2\" is no date.").arg(p.place, shown);
            break;
        case ImportProblem::DateMadeToday:
            lines << QStringLiteral("%1: \"%2\" is no date; today's date was written.").arg(p.place, shown);
            break;
        case ImportProblem::NotANumber:
            lines << QStringLiteral("%1: \"%2\" is no amount.").arg(p.place, shown);
            break;
        }
    }
    if (problems.size() > listed)
        lines << QStringLiteral("... and %1 more.").arg(problems.size() - listed);
    return lines.join(QLatin1Char('\n'));
}

QString TitleRowText(const ImportedRows &rows)
{
    if (rows.titlePlace.isEmpty())
        return QString();
    QStringList shown;
    for (const QString &t : rows.titles)
        if (!t.trimmed().isEmpty())
            shown << t.trimmed().left(30);
    return QStringLiteral("%1 names the columns (%2), so it was passed over: it is not a cheque.")
        .arg(rows.titlePlace, shown.join(QStringLiteral(", ")));
}

std::optional<UnreadableRow> FirstUnreadableRow(const QList<GridRow> &rows, bool payeeNeeded)
{
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow &row = rows[i];
        QString why;
        // The same reads as the screens' own checks, so a row they refuse is the row named.
        const QString amount = row.value(ColAmount);
        const QString date = row.value(ColDate);
        if (amount.trimmed().isEmpty())
            why = QStringLiteral("the amount is empty.");
        else if (!entry::ReadNumber(amount))
            why = QStringLiteral("the amount \"%1\" is not a number.").arg(amount.left(40));
        else if (date.trimmed().isEmpty())
            why = QStringLiteral("the cheque date is empty.");
        else if (!ParseGridDate(date))
            why = QStringLiteral("the cheque date \"%1\" is not a date (dd-mm-yyyy).").arg(date.left(40));
        else if (payeeNeeded && row.value(ColPayee).trimmed().isEmpty())
            why = QStringLiteral("the payee is empty.");
        if (!why.isEmpty()) {
            const QString serial = row.value(ColSerial).trimmed();
            return UnreadableRow{serial.isEmpty() ? QString::number(i + 1) : serial, why};
        }
    }
    return std::nullopt;
}

} // namespace batch
