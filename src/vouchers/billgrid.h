#pragma once
// The bill-lines grid of the three voucher screens with its in-place cell
// editor: a printable key typed in the grid opens the editor holding that
// character, a space, Enter or a double click opens it with the cell's text;
// leaving the cell for another cell of the grid checks the bill date and the
// amount, leaving it for another control writes the text as it stands;
// Escape drops the edit. Tab and Shift+Tab go cell by cell over the cells a
// user fills and leave the grid past the last (or first) one. The screens differ in the editor's keys and height.
#include "vouchers/voucherpage.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class FlexGrid;
class QPlainTextEdit;
class QWidget;

namespace vouchers {

struct BillGridOptions
{
    bool multiLine = true;          // Enter types a line break (payment)
    double descriptionHeight = 0;   // twips of the editor on the description column; 0: the cell's height
    bool arrowKeys = true;          // Escape, Up and Down handled in the editor (payment, cheque with voucher)
    bool enterMovesOn = false;      // Enter commits and moves to the next cell (cheque with voucher)
};

class BillGridEditor : public QObject
{
    Q_OBJECT
public:
    // The editor is made on `window` (named Text1) and moved over the cell.
    BillGridEditor(FlexGrid *grid, QWidget *window, BillGridOptions options);

    QPlainTextEdit *editor() const { return m_editor; }
    bool editing() const;

    // Decimals an amount cell is checked in.
    void setPlaces(int places) { m_places = places; }

    // Opens the editor over the current cell: a printable character starts
    // it with that character, anything else (space, control key) with the cell's text.
    void BeginCellEdit(const QString &typed);
    // The grid leaves the cell: date and amount checked, then written.
    void CommitCellEdit();
    // The editor loses the focus to another control: written as it stands.
    void commitAsTyped();
    // Hides the editor without writing.
    void cancelEdit();
    // cancelEdit when the editor is open; whether it was (Esc's first step).
    bool cancelOpenEdit();

    // Column 4 of the line rows.
    QStringList amountCells() const;
    // The line rows, columns 1 to 4.
    QList<QStringList> lineRows() const;
    // The grid as the print form's picture of it.
    BillGrid picture(double widthTwips, double heightTwips) const;

    // Adds a row at the end; removes the selected line row unless it is the only one.
    void addRow();
    void removeRow();

signals:
    // The lines shown changed: a cell was written, checked or as typed,
    // however the editor was left, or a line row was removed. The screens'
    // totals follow it, so a total always sums the lines shown.
    void linesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int currentRow() const;     // grid rows, the heading counted
    int currentCol() const;
    void writeCell(int row, int col, const QString &text);
    void moveAfterEnter();
    // The fillable cell after (before) row, col in reading order; a place
    // outside them gives the first (last) cell; none past the ends.
    std::optional<std::pair<int, int>> neighbourCell(int row, int col, bool forward) const;
    void tabFromCell(bool forward);
    void focusBeside(bool forward);
    void moveRow(int delta);

    FlexGrid *m_grid;
    QWidget *m_window;
    QPlainTextEdit *m_editor;
    BillGridOptions m_options;
    int m_places = 2;
    int m_row = -1, m_col = -1; // the cell being edited
    bool m_closing = false;
};

} // namespace vouchers
