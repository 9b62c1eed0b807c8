#pragma once
// The worksheet import both batch screens share: "Open" asks for the
// workbook and lists its worksheets, "Import Data" reads the chosen sheet
// whole and hands back the grid rows, and the rows go into a grid in one
// pass. Every failure is said once, in one message; a sheet that cannot be
// read changes no grid row.
#include "batch/batchimport.h"

#include <QString>
#include <QStringList>

#include <optional>

class FlexGrid;
class QComboBox;
class QLineEdit;
class QWidget;

namespace batch {

// The kinds of file the chooser offers: every kind the reader takes, the
// newest first, together and one by one, then any file.
QStringList WorkbookFilters();

// Asks for the workbook; on a choice puts its path into `pathBox`, empties
// `sheetBox` and lists the workbook's worksheets there, none chosen. A
// cancelled dialog says `cancelledText` and changes nothing; a file that
// is no readable workbook is said and leaves the path shown, the list empty.
// Returns the path of a workbook whose sheets were listed, else empty.
QString ChooseWorkbookAndListSheets(QWidget *screen, QLineEdit *pathBox, QComboBox *sheetBox,
                                    const QString &cancelledText);

// Reads the worksheet and maps it onto the screen's grid; nothing (after
// one message saying why) when the workbook or the sheet cannot be read,
// the sheet is empty or holds only column titles, or has more cheque rows
// than setup.maxRows (a title row not counted; a sheet longer by more than
// that row is found before it is read whole). A long read shows its
// progress with Cancel; cancelled, it gives nothing and says nothing.
// Problem cells are named in one message after the read.
std::optional<ImportedRows> ImportWorksheetRows(QWidget *screen, const QString &path, const QString &sheet,
                                                const ImportSetup &setup);

// Says in one message the title row passed over, which cells did not come
// in as they should and the clipboard line left out; nothing when all came
// in as rows.
void ReportImportProblems(QWidget *screen, const ImportedRows &rows);

// Replaces the grid's data rows by `rows` (heading row kept), in one step.
void FillGridRows(FlexGrid *grid, const QList<GridRow> &rows);

} // namespace batch
