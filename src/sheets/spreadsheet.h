#pragma once
// Reads worksheets out of spreadsheet files without an office suite:
// .xlsx (a zip of XML parts), .xls (the older binary format, through freexl)
// and .csv. The kind is told by the file's first bytes, so a workbook saved
// under the wrong extension still opens; a .csv is told by its extension.
//
// Every call opens the file afresh and reads it whole: it delivers a complete
// result, or an error text and nothing. A single cell whose value cannot be
// read does not refuse the sheet: it is left blank and named among the
// result's problems. Only regular files are opened. Sizes are bounded
// throughout (see SpreadsheetLimits), since the files come from outside the
// office. Numbers in cells formatted as dates or times come as the dates and
// times they show ("2024-01-01", "2024-01-01 13:30:00", "13:30:00").
#include "base/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace masters {

// Bounds on what one read may take in. The defaults hold a sheet of
// 1,048,576 rows, the most a worksheet has, of a few columns; tests lower
// them to reach the refusals cheaply.
struct SpreadsheetLimits
{
    qint64 fileBytes = qint64(256) << 20;  // the file as stored (.xls, .csv)
    qint64 entryBytes = qint64(64) << 20;  // one zip entry once inflated, counted while inflating
    // The worksheet and the shared strings are parsed as they inflate, so
    // memory holds their cells, not their text; this bounds the time.
    qint64 streamedBytes = qint64(1) << 30;
    int zipEntries = 10000;                // entries listed in the zip directory
    qint64 sharedStrings = qint64(4) << 20;    // entries of the shared-strings table
    qint64 sharedTextChars = qint64(64) << 20; // characters in the whole table
    qint64 cells = qint64(8) << 20;            // cells holding a value in one sheet
    // Rows of the used range the caller can take (a grid's limit): a sheet
    // with more is refused as soon as the reading finds them, before the
    // rest is read. 0 takes any.
    int usedRows = 0;
    // Rows taken beyond usedRows all the same, for a caller that passes over
    // a first row of column titles; a refusal still names usedRows.
    int titleRows = 0;
};

// The refusal of a sheet with more than `limit` rows in use, as the reader
// words it; a caller that counts the rows itself says it the same way.
QString TooManyRowsText(const QString &sheetName, int limit);

// How far a read has come, in percent, told as it moves; answering false
// stops the read, which then fails.
using SheetProgress = std::function<bool(int percent)>;

// One worksheet's cell texts, addressed by row and column from 1 as the
// spreadsheet shows them (A1 is row 1, column 1). The used range is the
// smallest rectangle holding every cell that has a value; blank cells and
// cells carrying only formatting do not widen it.
class SheetCells
{
public:
    bool isEmpty() const { return m_cells.isEmpty(); }
    // The used range's edges; all 0 for an empty sheet.
    int firstRow() const { return m_firstRow; }
    int lastRow() const { return m_lastRow; }
    int firstColumn() const { return m_firstColumn; }
    int lastColumn() const { return m_lastColumn; }
    int rowCount() const { return isEmpty() ? 0 : m_lastRow - m_firstRow + 1; }
    int columnCount() const { return isEmpty() ? 0 : m_lastColumn - m_firstColumn + 1; }
    int cellCount() const { return int(m_cells.size()); }

    // The cell's text as the spreadsheet shows it; empty for a blank cell.
    // A date (a number in a date or time format, an .xls date cell) comes
    // in ISO form: "2025-04-30", "2025-04-30 13:45:00", or "13:45:00".
    QString text(int row, int column) const;
    // One column's texts down the used range, one entry per row from its
    // first to its last, a blank cell giving an empty entry. Empty for an
    // empty sheet.
    QStringList columnTexts(int column) const;

    // Sets a cell; an empty text leaves the cell blank.
    void setText(int row, int column, const QString &text);

    // A cell whose value could not be read; it is left blank and the rest
    // of the sheet is read.
    struct Problem
    {
        int row = 0, column = 0;
        QString why; // "it holds "12abc", which is no number."
    };
    const QList<Problem> &problems() const { return m_problems; }
    void addProblem(int row, int column, const QString &why);
    // "A1", "XFD1048576": a cell's place as the spreadsheet names it.
    static QString cellName(int row, int column);

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    QHash<quint64, QString> m_cells;
    QList<Problem> m_problems;
    int m_firstRow = 0, m_lastRow = 0, m_firstColumn = 0, m_lastColumn = 0;
};

// The names of the workbook's worksheets in workbook order (chart sheets are
// not worksheets and are left out; hidden sheets are listed). A .csv file has
// one sheet, named after the file. An error when the file cannot be read.
Result<QStringList> ListWorksheets(const QString &path, const SpreadsheetLimits &limits = {});

// Reads the named worksheet's cells. An error when the file or the sheet
// cannot be read, the sheet is not in the workbook, it has more used rows
// than limits.usedRows, or `progress` stopped the read.
Result<SheetCells> ReadWorksheet(const QString &path, const QString &sheetName, const SpreadsheetLimits &limits = {},
                                 const SheetProgress &progress = {});

// A number as a spreadsheet shows it in a General cell: up to 15
// significant digits, whole numbers without a decimal part ("42", not
// "42.0"), very large or small ones in exponent form ("1E+20").
QString SpreadsheetNumberText(double value);

} // namespace masters
