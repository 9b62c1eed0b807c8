/*
 * Keeps a print-run state for each row of a batch grid on that row's serial cell. MarkRowsUntried
 * starts a run, and NextUntriedRow and UntriedRowCount find and count the rows still to try.
 * PrintGridRow marks a row tried, prints it and, on success, marks it printed through a token;
 * EndRunMarks then closes the run. The mark and token sit in item data roles, so they follow the
 * item when rows shift. Table rows (heading not counted) and grid rows (heading counted) differ by
 * fixedRows().
 */
#include "batch/runmarks.h"

#include "batch/batchgrid.h"
#include "cheque/frmMain.h"
#include "cheque/screenprint.h"

#include "widgets/flexgrid.h"

namespace batch {

namespace {
constexpr int RunMarkRole = Qt::UserRole + 40;
constexpr int RunTokenRole = Qt::UserRole + 41;
enum RunMark { Untried = 0, Printed = 1, NotPrinted = 2 };
constexpr int SerialColumn = 0;

// Shared by every grid and pre-incremented, so tokens start at 1 and a cleared token, which reads
// as 0, never matches.
quint64 s_lastToken = 0;

// Takes a table row. A missing item, or one with no mark set, reads as Untried, since an empty
// QVariant converts to 0.
int markOf(const FlexGrid *grid, int tableRow)
{
    const QTableWidgetItem *item = grid->item(tableRow, SerialColumn);
    return item ? item->data(RunMarkRole).toInt() : Untried;
}
} // namespace

void MarkRowsUntried(FlexGrid *grid)
{
    // Walks grid rows from 1, the first row below the heading; the item lookup converts back to a
    // table row.
    for (int r = 1; r < grid->rows(); ++r) {
        grid->setTextMatrix(r, SerialColumn, grid->textMatrix(r, SerialColumn)); // the cell exists to carry the mark
        if (QTableWidgetItem *item = grid->item(r - grid->fixedRows(), SerialColumn))
            item->setData(RunMarkRole, Untried);
    }
}

int NextUntriedRow(const FlexGrid *grid)
{
    // The result is a grid row, so with one heading row it is never 0 for a real row, leaving 0
    // free to mean none is left.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (markOf(grid, r) == Untried)
            return r + grid->fixedRows();
    return 0;
}

int UntriedRowCount(const FlexGrid *grid)
{
    int n = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        n += markOf(grid, r) == Untried;
    return n;
}

quint64 MarkRowTried(FlexGrid *grid, int row)
{
    // Rewriting the cell's own text makes sure an item exists to hold the mark and token.
    grid->setTextMatrix(row, SerialColumn, grid->textMatrix(row, SerialColumn));
    const quint64 token = ++s_lastToken;
    if (QTableWidgetItem *item = grid->item(row - grid->fixedRows(), SerialColumn)) {
        item->setData(RunMarkRole, NotPrinted);
        item->setData(RunTokenRole, token);
    }
    return token;
}

void MarkRowPrinted(FlexGrid *grid, quint64 token)
{
    // Found by token, not by row, since rows may move while the print runs; a row removed
    // meanwhile is not found and nothing changes.
    for (int r = 0; r < grid->rowCount(); ++r) {
        QTableWidgetItem *item = grid->item(r, SerialColumn);
        if (item && item->data(RunTokenRole).toULongLong() == token) {
            item->setData(RunMarkRole, Printed);
            return;
        }
    }
}

QStringList EndRunMarks(FlexGrid *grid, int numberColumn)
{
    QStringList notPrinted;
    const int fixed = grid->fixedRows();
    // Walks upwards so removing row r leaves the rows still to visit at their indexes; prepending
    // keeps the list top to bottom.
    for (int r = grid->rowCount() - 1; r >= 0; --r) {
        const int mark = markOf(grid, r);
        if (mark == Printed)
            grid->removeRow(r);
        else if (mark == NotPrinted)
            notPrinted.prepend(QStringLiteral("%1 (%2)").arg(grid->textMatrix(r + fixed, SerialColumn),
                                                            grid->textMatrix(r + fixed, numberColumn)));
    }
    // With both roles cleared, every remaining row reads as untried for the next run.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem *item = grid->item(r, SerialColumn)) {
            item->setData(RunMarkRole, QVariant());
            item->setData(RunTokenRole, QVariant());
        }
    return notPrinted;
}

ScreenPrintResult PrintGridRow(FlexGrid *grid, int row, ChequePrintRun &run)
{
    const quint64 token = MarkRowTried(grid, row);
    ScreenCheque cheque;
    cheque.payee = grid->textMatrix(row, ColPayee);
    // An unparsable date gives an invalid QDate rather than stopping the print.
    cheque.date = ParseGridDate(grid->textMatrix(row, ColDate)).value_or(QDate());
    cheque.amount = grid->textMatrix(row, ColAmount);
    cheque.reference = grid->textMatrix(row, ColReference);
    cheque.chequeNumber = grid->textMatrix(row, ColNumber);
    const ScreenPrintResult result = run.print(cheque);
    // Any other result leaves the row marked not printed, so EndRunMarks lists it.
    if (result == ScreenPrintResult::Printed)
        MarkRowPrinted(grid, token);
    return result;
}

} // namespace batch
