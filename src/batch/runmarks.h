#pragma once
// Where a timed print run stands with each row of a batch grid. The mark
// lives on the row's serial cell, so it moves with the row when rows are
// added or removed during the run: a row is tried once, and a printed row is
// never printed again.
#include <QStringList>
#include <QtGlobal>

class ChequePrintRun;
class FlexGrid;
enum class ScreenPrintResult;

namespace batch {

// Every data row is still to be tried.
void MarkRowsUntried(FlexGrid *grid);
// The first data row (grid row, heading counted) not yet tried; 0 when none is left.
int NextUntriedRow(const FlexGrid *grid);
int UntriedRowCount(const FlexGrid *grid);
// Marks the row tried (not printed, until MarkRowPrinted says otherwise);
// returns the token that finds the row again wherever it has moved.
quint64 MarkRowTried(FlexGrid *grid, int row);
void MarkRowPrinted(FlexGrid *grid, quint64 token);
// At the end of a run: removes the printed rows and clears the marks. Returns
// the rows tried and not printed, each as "serial (cheque number)".
QStringList EndRunMarks(FlexGrid *grid, int numberColumn);

// Prints one grid row (both batch grids keep payee, date, number, reference
// and amount in the same columns) through the run's cheque screen. The row is
// marked tried before it prints, so whatever happens inside the print (a
// message box, the user's own edits) it is never tried again; printed once it
// printed, wherever it has moved meanwhile.
ScreenPrintResult PrintGridRow(FlexGrid *grid, int row, ChequePrintRun &run);

} // namespace batch
