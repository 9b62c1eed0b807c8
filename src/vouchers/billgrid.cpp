/*
 * Lays one QPlainTextEdit over a FlexGrid cell so the bill lines can be typed in place. An event
 * filter on the editor, the grid and the grid's viewport turns keys, clicks and focus changes into
 * BeginCellEdit, CommitCellEdit, commitAsTyped or cancelEdit. m_row and m_col hold the cell the
 * open editor belongs to. Rows here count the grid's heading rows, so every model index subtracts
 * fixedRows. m_closing is set around each hide of the editor so the focus-out and current-cell
 * handlers do not write the cell a second time, and every write through the editor emits
 * linesChanged.
 */
#include "vouchers/billgrid.h"

#include "vouchers/voucherformat.h"
#include "widgets/flexgrid.h"
#include "widgets/pixels.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace vouchers {

namespace {
// True for a Tab or Backtab key press without Control or Alt; Shift is not checked, so Shift+Tab
// counts as well.
bool isTab(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
} // namespace

// Tab must move focus rather than type a tab character, hence setTabChangesFocus. Filters go on
// the editor, the grid and its viewport because key presses, clicks and focus events reach
// different ones of them.
BillGridEditor::BillGridEditor(FlexGrid *grid, QWidget *window, BillGridOptions options)
    : QObject(window), m_grid(grid), m_window(window), m_options(options)
{
    m_editor = new QPlainTextEdit(window);
    m_editor->setObjectName(QStringLiteral("Text1"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setTabChangesFocus(true);
    m_editor->document()->setDocumentMargin(1);
    QFont font = grid->font();
    font.setBold(true);
    m_editor->setFont(font);
    m_editor->hide();
    m_editor->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    // A space is not printable by BeginCellEdit's test (code 32 is not above 32), so a double
    // click opens the editor holding the cell's text.
    connect(m_grid, &FlexGrid::cellDoubleClicked, this, [this] { BeginCellEdit(QStringLiteral(" ")); });
    // Moving the current cell while editing checks and writes the edit. This is skipped while the
    // editor is being closed, so a close does not commit twice.
    connect(m_grid, &FlexGrid::currentCellChanged, this, [this] {
        if (editing() && !m_closing)
            CommitCellEdit();
    });
}

bool BillGridEditor::editing() const
{
    return m_editor->isVisible();
}

// FlexGrid's currentRow counts only the rows below the heading. Adding fixedRows gives the row
// number textMatrix takes: with one heading row, model row 0 is grid row 1. The result is -1 when
// no cell is current.
int BillGridEditor::currentRow() const
{
    const int r = m_grid->currentRow();
    return r < 0 ? -1 : r + m_grid->fixedRows();
}

int BillGridEditor::currentCol() const
{
    return m_grid->currentColumn();
}

void BillGridEditor::BeginCellEdit(const QString &typed)
{
    const int row = currentRow();
    const int col = currentCol();
    // Heading rows and a missing current column open nothing.
    if (row < m_grid->fixedRows() || col < 0)
        return;
    // An editor still open over another cell is written there as typed before it moves, so that
    // text is not lost.
    if (editing())
        commitAsTyped();
    m_row = row;
    m_col = col;
    const QRect cell = m_grid->visualRect(m_grid->model()->index(row - m_grid->fixedRows(), col));
    const QPoint topLeft = m_grid->viewport()->mapTo(m_window, cell.topLeft());
    int height = cell.height();
    // Column 3 is the description. When descriptionHeight is given, the editor takes that height
    // (converted from twips) instead of the cell's.
    if (col == 3 && m_options.descriptionHeight > 0)
        height = TwipsToPixelsY(m_options.descriptionHeight, m_window);
    m_editor->setGeometry(topLeft.x(), topLeft.y(), cell.width(), height);
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
    // Only one character above the space replaces the cell's text. The " " that space, Enter, F2
    // and a double click pass keeps the cell's text, and the cursor goes to its end.
    const bool printable = typed.size() == 1 && typed.at(0).unicode() > 32;
    m_editor->setPlainText(printable ? typed : m_grid->textMatrix(row, col));
    m_editor->moveCursor(QTextCursor::End);
}

// Writes only inside the line rows and the existing columns; a cell outside them is ignored.
void BillGridEditor::writeCell(int row, int col, const QString &text)
{
    if (row >= m_grid->fixedRows() && row < m_grid->rows() && col >= 0 && col < m_grid->cols())
        m_grid->setTextMatrix(row, col, text);
}

// Column 2 (date) that ReadBillDate cannot read becomes today's date as dd-MM-yyyy. Column 4
// (amount) that ReadNumber cannot read becomes zero, formatted by FormatPlain at m_places. Any
// other column is written as typed.
void BillGridEditor::CommitCellEdit()
{
    if (!editing())
        return;
    QString text = m_editor->toPlainText();
    if (m_col == 2 && !ReadBillDate(text))
        text = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    if (m_col == 4 && !entry::ReadNumber(text))
        text = FormatPlain(*entry::ReadNumber(QStringLiteral("0")), m_places);
    // Set during the write and the hide, so the focus-out and current-cell-changed handlers
    // triggered by them do not commit again.
    m_closing = true;
    writeCell(m_row, m_col, text);
    m_editor->hide();
    m_closing = false;
    emit linesChanged();
}

// Writes the editor's text into its cell with no date or amount check.
void BillGridEditor::commitAsTyped()
{
    if (!editing())
        return;
    m_closing = true;
    writeCell(m_row, m_col, m_editor->toPlainText());
    m_editor->hide();
    m_closing = false;
    emit linesChanged();
}

// Does not test whether the editor is open. It hides the editor without writing, and focus returns
// to the grid.
void BillGridEditor::cancelEdit()
{
    m_closing = true;
    m_editor->hide();
    m_closing = false;
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Reports whether an edit was open, so Esc can close the edit first and the screen only on a later
// press.
bool BillGridEditor::cancelOpenEdit()
{
    if (!editing())
        return false;
    cancelEdit();
    return true;
}

// Stays within the line rows; with no current column the move goes to column 0.
void BillGridEditor::moveRow(int delta)
{
    const int row = currentRow() + delta;
    if (row < m_grid->fixedRows() || row >= m_grid->rows())
        return;
    m_grid->setCurrentCell(row - m_grid->fixedRows(), qMax(0, currentCol()));
}

// With one heading row and three grid rows, forward from (1,4) gives (2,1), while forward from
// (2,4) reaches row 3, past the last row, and gives none. Backward from (1,1) reaches row 0 and
// likewise gives none.
std::optional<std::pair<int, int>> BillGridEditor::neighbourCell(int row, int col, bool forward) const
{
    // The cells a user fills: bill number, date, description and amount.
    constexpr int first = 1, last = 4;
    if (row < m_grid->fixedRows() || col < first || col > last)
        return forward ? std::pair{m_grid->fixedRows(), first} : std::pair{m_grid->rows() - 1, last};
    if (forward)
        col < last ? ++col : (++row, col = first);
    else
        col > first ? --col : (--row, col = last);
    if (row < m_grid->fixedRows() || row >= m_grid->rows())
        return std::nullopt;
    return std::pair{row, col};
}

// While editing, the edited cell is the starting point rather than the grid's current cell.
void BillGridEditor::tabFromCell(bool forward)
{
    const std::optional<std::pair<int, int>> next = neighbourCell(editing() ? m_row : currentRow(),
                                                                   editing() ? m_col : currentCol(), forward);
    if (!next) {
        // Past the first or the last cell the grid is left as for any other control.
        commitAsTyped();
        focusBeside(forward);
        return;
    }
    // Within the grid the edit is checked as on any cell change before the current cell moves.
    CommitCellEdit();
    m_grid->setCurrentCell(next->first - m_grid->fixedRows(), next->second);
    m_grid->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Walks the focus chain from the grid and skips the grid's own children, the editor, widgets of
// other windows and those hidden, disabled or not taking Tab. It gives up if the walk comes back
// round to the grid.
void BillGridEditor::focusBeside(bool forward)
{
    QWidget *w = m_grid;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == m_grid)
            return;
    } while (m_grid->isAncestorOf(w) || w == m_editor || w->window() != m_grid->window() || !w->isVisible()
             || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus));
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// The row and column are read before the commit. Columns before 4 move one step right. From the
// amount column a row is appended and the cursor goes to column 1 of the row below.
void BillGridEditor::moveAfterEnter()
{
    const int row = currentRow();
    const int col = currentCol();
    CommitCellEdit();
    if (col < 4) {
        m_grid->setCurrentCell(row - m_grid->fixedRows(), col + 1);
    } else {
        // An empty row at the end, then column 1 of the row below.
        m_grid->setRows(m_grid->rows() + 1);
        m_grid->setCurrentCell(row + 1 - m_grid->fixedRows(), 1);
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Tab is handled first for all three watched objects; the editor's keys and focus loss come next;
// then clicks and key presses on the grid.
bool BillGridEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (const bool tab = isTab(event); tab && (watched == m_editor || watched == m_grid || watched == m_grid->viewport())) {
        // Tab and Shift+Tab go cell by cell, in the grid as in its editor.
        const auto *key = static_cast<QKeyEvent *>(event);
        tabFromCell(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Come to by Tab, the grid starts at its first cell (its last by
    // Shift+Tab), so typing goes into a cell at once.
    if (watched == m_grid && event->type() == QEvent::FocusIn && !m_grid->currentIndex().isValid()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // neighbourCell given (-1, -1) returns the first fillable cell going forward and the last
        // going backward.
        if (const auto cell = neighbourCell(-1, -1, reason != Qt::BacktabFocusReason))
            m_grid->setCurrentCell(cell->first - m_grid->fixedRows(), cell->second);
    }
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            switch (key->key()) {
            case Qt::Key_Escape:
                // Escape is taken here only on screens with arrow keys or Enter moving on;
                // elsewhere it passes on unhandled.
                if (m_options.arrowKeys || m_options.enterMovesOn) {
                    cancelEdit();
                    return true;
                }
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (m_options.enterMovesOn) {
                    moveAfterEnter();
                    return true;
                }
                if (!m_options.multiLine)
                    return true; // a one-line box takes no line break
                break;
            case Qt::Key_Down:
            case Qt::Key_Up:
                if (m_options.arrowKeys) {
                    // Back to the grid, which leaves the cell.
                    CommitCellEdit();
                    m_grid->setFocus(Qt::OtherFocusReason);
                    // Pending events, the focus change among them, are handled before the current
                    // row moves.
                    QApplication::processEvents();
                    moveRow(key->key() == Qt::Key_Down ? 1 : -1);
                    return true;
                }
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut && editing() && !m_closing) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // A popup or a switch of window leaves the edit open and untouched.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                return false;
            // Back to the grid the edit leaves its cell (checked); anywhere else it is written as typed.
            QWidget *next = QApplication::focusWidget();
            if (next == m_grid || next == m_grid->viewport())
                CommitCellEdit();
            else
                commitAsTyped();
        }
        return false;
    }
    // A click on the grid leaves the edited cell: checked, then written.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress && editing())
        CommitCellEdit();
    // With no edit open, a key on the grid may open one; Space, Enter and F2 keep the cell's text.
    if ((watched == m_grid || watched == m_grid->viewport()) && event->type() == QEvent::KeyPress && !editing()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_F2) {
            BeginCellEdit(QStringLiteral(" "));
            return true;
        }
        // A printable character without Control or Alt opens the editor starting with that
        // character.
        if (text.size() == 1 && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            BeginCellEdit(text);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// One entry per line row, empty cells included, in row order.
QStringList BillGridEditor::amountCells() const
{
    QStringList cells;
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r)
        cells << m_grid->textMatrix(r, 4);
    return cells;
}

// Column 0 (SN) and any column after 4 are left out.
QList<QStringList> BillGridEditor::lineRows() const
{
    QList<QStringList> rows;
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r)
        rows.append({m_grid->textMatrix(r, 1), m_grid->textMatrix(r, 2), m_grid->textMatrix(r, 3),
                     m_grid->textMatrix(r, 4)});
    return rows;
}

// Every column goes into the picture, SN and columns without headings included. Headings come from
// row 0, widths are in twips, and only the amount column is right-aligned.
BillGrid BillGridEditor::picture(double widthTwips, double heightTwips) const
{
    BillGrid g;
    const int cols = m_grid->cols();
    const int first = m_grid->fixedRows(), rows = m_grid->rows();
    for (int c = 0; c < cols; ++c) {
        g.columnWidths << m_grid->colWidthTwips(c);
        g.headers << m_grid->textMatrix(0, c);
        g.alignments << (c == 4 ? Qt::AlignRight : Qt::AlignLeft);
    }
    g.rows.reserve(qMax(0, rows - first));
    for (int r = first; r < rows; ++r) {
        QStringList cells;
        cells.reserve(cols);
        for (int c = 0; c < cols; ++c)
            cells << m_grid->textMatrix(r, c);
        g.rows.append(std::move(cells));
    }
    g.width = widthTwips;
    g.height = heightTwips;
    return g;
}

void BillGridEditor::addRow()
{
    m_grid->setRows(m_grid->rows() + 1);
}

// A heading row, no current row, or a single remaining line row removes nothing and emits nothing.
void BillGridEditor::removeRow()
{
    const int row = currentRow();
    // The grid always keeps one line row.
    if (row < m_grid->fixedRows() || m_grid->rows() - m_grid->fixedRows() <= 1)
        return;
    m_grid->removeRow(row - m_grid->fixedRows());
    emit linesChanged();
}

} // namespace vouchers
