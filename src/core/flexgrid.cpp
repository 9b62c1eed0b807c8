/*
 * A table widget addressed as a row-numbered matrix in which row 0 can be a fixed heading row,
 * kept in the horizontal header rather than as a table row. Every row number callers pass counts
 * that heading row, and toTableRow turns it into a table row. Column widths are set and read in
 * twips.
 */
#include "core/flexgrid.h"

#include "core/twips.h"

#include <QHeaderView>

// Cells are read-only, clicks select whole rows, no row numbers show, and the grid starts with two
// columns.
FlexGrid::FlexGrid(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    setAlternatingRowColors(false);
    setColumnCount(2);
}

int FlexGrid::rows() const
{
    // The heading row counts among the rows: a heading plus 3 table rows gives 4.
    return rowCount() + m_fixedRows;
}

void FlexGrid::setRows(int rows)
{
    // With a heading, setRows(1) leaves no table rows; a count below the fixed rows clamps to 0.
    setRowCount(qMax(0, rows - m_fixedRows));
}

void FlexGrid::setCols(int cols)
{
    setColumnCount(qMax(0, cols));
}

void FlexGrid::setFixedRows(int n)
{
    // The total is taken before the fixed-row count changes so it stays the same: 5 rows with a
    // heading (4 table rows) become 5 table rows without one.
    const int total = rows();
    // Only one heading row exists, so the count is 0 or 1.
    m_fixedRows = qBound(0, n, 1);
    horizontalHeader()->setVisible(m_fixedRows == 1);
    setRows(total);
}

QString FlexGrid::textMatrix(int row, int col) const
{
    if (row < m_fixedRows) {
        const QTableWidgetItem *h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem *it = item(toTableRow(row), col);
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (col < 0 || col >= columnCount())
        return;
    if (row < m_fixedRows) {
        auto *h = horizontalHeaderItem(col);
        if (!h) {
            h = new QTableWidgetItem;
            setHorizontalHeaderItem(col, h);
        }
        h->setText(text);
        return;
    }
    const int r = toTableRow(row);
    if (r < 0 || r >= rowCount())
        return;
    auto *it = item(r, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(r, col, it);
    }
    it->setText(text);
}

int FlexGrid::colWidthTwips(int col) const
{
    return int(PixelsToTwipsX(columnWidth(col), this));
}

void FlexGrid::setColWidthTwips(int col, int twips)
{
    setColumnWidth(col, TwipsToPixelsX(twips, this));
}

void FlexGrid::setCellBackColor(int row, int col, const QColor &c)
{
    // The heading row takes no cell colours.
    if (row < m_fixedRows)
        return;
    auto *it = item(toTableRow(row), col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(toTableRow(row), col, it);
    }
    it->setBackground(c);
}

void FlexGrid::setCellForeColor(int row, int col, const QColor &c)
{
    if (row < m_fixedRows)
        return;
    auto *it = item(toTableRow(row), col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(toTableRow(row), col, it);
    }
    it->setForeground(c);
}

int FlexGrid::addItem(const QStringList &cells)
{
    // The new row goes last; cells past the column count are dropped, and the returned number
    // includes the heading row.
    const int r = rowCount();
    insertRow(r);
    for (int c = 0; c < cells.size() && c < columnCount(); ++c)
        setItem(r, c, new QTableWidgetItem(cells[c]));
    return r + m_fixedRows;
}

void FlexGrid::clearRows()
{
    // Only table rows go; the heading and its texts stay.
    setRowCount(0);
}
