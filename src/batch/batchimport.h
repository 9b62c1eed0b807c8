#pragma once
// Filling a batch grid from a worksheet or from clipboard text, without the
// window: which sheet column or clipboard cell goes to which grid column on
// each of the two batch screens, the dates and amounts rewritten on the way,
// and every cell that could not be taken as it should, collected so the
// screen can name them all in one message.
#include "batch/batchgrid.h"
#include "sheets/spreadsheet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace batch {

// The two grids a worksheet goes into.
enum class ImportTarget {
    BatchScreen,  // "Batch Printing": 11 columns, sheet columns 1-8
    ManualScreen, // "Print from Manual Batch.": 9 columns, sheet columns 1-6
};

int ImportGridColumns(ImportTarget target);
int ImportSheetColumns(ImportTarget target);

// What every imported row takes from the screen.
struct ImportSetup
{
    ImportTarget target = ImportTarget::BatchScreen;
    QDate today;
    QString bankLabel; // the account shown on the cheque screen
    int places = 2;    // the account's decimals (3 for a fraction of "1000")
    int maxRows = 0;   // the most rows the grid takes; a longer sheet is refused unread (0: any)
};

// A cell that did not come in as it should: its place ("G5" on a worksheet,
// "line 3, cell 5" on the clipboard) and what was wrong with it.
struct ImportProblem
{
    enum Kind { MissingColumns, NotADate, DateMadeToday, NotANumber };
    Kind kind = NotANumber;
    QString place;
    QString text; // the cell's text as it came
};

struct ImportedRows
{
    QList<GridRow> rows;            // data rows of the target grid's width
    QList<ImportProblem> problems;  // in sheet (or line) order
    QString unfinishedLine;         // clipboard text after its last line end, left out
    // The first row when its texts name the columns: passed over, not made a
    // cheque. Its place ("row 2", "line 1") and its texts; empty when the
    // first row is data.
    QString titlePlace;
    QStringList titles;
};

// A date as the batch grids write it, from the forms a worksheet or a paste
// brings: the grid's own dd-MM-yyyy, other day-first forms with "-", "/" or
// ".", ISO yyyy-MM-dd (with or without a time of day), and "31-Jan-2024".
// Nothing when the text is no date in any of them.
std::optional<QDate> RecognisedDate(const QString &text);

// An amount cell: a number rounded to the account's decimals and written
// with at least `minPlaces` of them (trailing zeros past those dropped), so
// "5" gives "5.00" and "5.125" on a three-decimal account stays "5.125";
// other text is kept as it stands and an empty cell stays empty.
QString ImportedAmountText(const QString &text, int places, int minPlaces);

// Whether a row's cells, laid out as `gridColumns` says (a grid column for
// each cell in turn, -1 for one read but not kept), name the columns rather
// than hold a cheque: its date and amount cells do not read as a date and a
// number, and at least two of its cells name the column they stand in
// ("Party Name", "Chque Date", "Amount", ...).
bool RowNamesColumns(const QStringList &cells, const QList<int> &gridColumns);

// Every used row of the sheet, from the first used column on, one grid row
// each; a first row that names the columns is passed over (titlePlace).
ImportedRows RowsFromWorksheet(const masters::SheetCells &cells, const ImportSetup &setup);

// The lines of clipboard text (cells split at TAB), for the batch screen's
// paste. Each line ends with CR LF or LF; text after the last line end is no
// line and comes back as unfinishedLine. A first line that names the
// columns is passed over, as on a worksheet.
ImportedRows RowsFromClipboardText(const QString &text, const ImportSetup &setup);

// The column letters of a worksheet column counted from 1 (1 = A, 27 = AA).
QString SheetColumnName(int column);

// One message naming the problem cells, the first `listed` of them by place
// and the rest by count; empty when there is none.
QString ImportProblemsText(const QList<ImportProblem> &problems, const QString &heading, int listed = 12);

// The sentence saying the title row was passed over; empty when there was none.
QString TitleRowText(const ImportedRows &rows);

// The first data row a batch screen refuses to print or record because a
// cell does not read: its name (the row's S N, else its place from 1) and
// why, naming the cell ("the amount \"12a\" is not a number."). The amount
// must read as a number and the cheque date as a grid date; with
// `payeeNeeded` the payee must not be empty. Nothing when every row reads.
struct UnreadableRow
{
    QString name;
    QString why;
};
std::optional<UnreadableRow> FirstUnreadableRow(const QList<GridRow> &rows, bool payeeNeeded);

} // namespace batch
