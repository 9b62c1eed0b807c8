#pragma once
// Copies a list grid into a new .xlsx workbook of one sheet: the visible
// cells as the grid shows them (texts stay texts, so cheque numbers keep
// their leading zeros and amounts their separators; dates become date
// cells), with the cells' colours and fonts and fitted column widths. The
// file goes into a folder of ours under a name we make; errors come back to
// the caller, which decides how to show them.
#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class FlexGrid;

// The widest sheet the export writes; wider grids are refused whole, so a
// sheet never holds a silently cut copy of the grid.
inline constexpr int kMaxExportColumns = 255;
// The longest sheet name a workbook accepts.
inline constexpr int kMaxSheetNameLength = 31;

struct GridExportOptions
{
    // Where the workbook goes; empty: DefaultExportFolder().
    QString folder;
    // First part of the file name; empty: made from the sheet name. Only
    // ASCII letters, digits, '-' and '_' of it are kept either way.
    QString fileStem;
    // Cell colours and fonts; off, the sheet carries plain cells (dates
    // still as dates).
    bool copyFormats = true;
    // Widths fitted to the longest text of each column; off, the grid's own
    // column widths.
    bool fitColumns = true;
    // Texts that are dates, tried in order. Explicit formats only: what the
    // grid shows must not be read differently under another locale.
    QStringList dateFormats{QStringLiteral("dd-MM-yyyy"), QStringLiteral("dd/MM/yyyy")};
    // Called with the rows written so far and the rows to write, every few
    // hundred rows and once at the end; returning false stops the export
    // and no file is left behind.
    std::function<bool(int done, int total)> progress;
    // The time stamped into the file name; invalid: now.
    QDateTime stamp;
};

enum class GridExportError {
    None,
    TooManyColumns, // more visible columns than kMaxExportColumns
    NoFolder,       // the folder cannot be made or written into
    WriteFailed,    // the workbook could not be written
    Cancelled,      // the progress callback said stop
    OpenFailed,     // written, but the desktop opened nothing for it
};

struct GridExportResult
{
    GridExportError error = GridExportError::None;
    QString filePath;       // the workbook written (also set with OpenFailed)
    QString sheetName;      // the name the sheet was given
    int visibleRows = 0;    // fixed row included
    int visibleColumns = 0;
    QString message;        // a sentence for the user; empty on success
    bool ok() const { return error == GridExportError::None; }
};

// The icon the export's outcome is told with: the list was saved but no
// program opened it is news, not a fault; too many columns is a warning.
QMessageBox::Icon GridExportIcon(GridExportError error);

// The sheet name made from a title: without \ / [ ] ? * : and ", blanks
// trimmed, at most 31 characters. May be empty; the export then keeps the
// workbook's default name, as it does for a name a workbook refuses.
QString CleanSheetName(const QString &title);

// The folder of ours that exports go into: "<documents>/Vellumo Exports",
// or under the program's data folder where there is no documents folder.
QString DefaultExportFolder();

// Writes the grid's visible cells into a new workbook (see the top of the file).
GridExportResult ExportGridToXlsx(const FlexGrid &grid, const QString &title,
                                  const GridExportOptions &options = {});

// Hands a written workbook to the desktop's handler for .xlsx files.
bool OpenExportedFile(const QString &path);

// The windows' "To Excel" button: export into the default folder, then open
// the workbook. The result says what went wrong, for the window to show.
GridExportResult ExportGridToExcel(const FlexGrid &grid, const QString &title,
                                   bool copyFormats, bool fitColumns,
                                   const std::function<bool(int done, int total)> &progress = {});
