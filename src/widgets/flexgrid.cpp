#include "widgets/flexgrid.h"

#include "widgets/pixels.h"

#include <QFontMetrics>
#include <QHeaderView>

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
    return rowCount() + m_fixedRows;
}

void FlexGrid::setRows(int rows)
{
    setRowCount(qMax(0, rows - m_fixedRows));
}

void FlexGrid::setCols(int cols)
{
    setColumnCount(qMax(0, cols));
}

void FlexGrid::setFixedRows(int n)
{
    const int total = rows();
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
    auto *it = cellItem(row, col);
    if (!it)
        return;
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

QTableWidgetItem *FlexGrid::cellItem(int row, int col)
{
    const int r = toTableRow(row);
    if (r < 0 || r >= rowCount() || col < 0 || col >= columnCount())
        return nullptr;
    auto *it = item(r, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(r, col, it);
    }
    return it;
}

void FlexGrid::setCellBackColor(int row, int col, const QColor &c)
{
    if (auto *it = cellItem(row, col))
        it->setBackground(c);
}

void FlexGrid::setCellForeColor(int row, int col, const QColor &c)
{
    if (auto *it = cellItem(row, col))
        it->setForeground(c);
}

int FlexGrid::addItem(const QStringList &cells)
{
    const int r = rowCount();
    insertRow(r);
    for (int c = 0; c < cells.size() && c < columnCount(); ++c)
        setItem(r, c, new QTableWidgetItem(cells[c]));
    return r + m_fixedRows;
}

void FlexGrid::clearRows()
{
    setRowCount(0);
}

void FlexGrid::setFormatString(const QString &format, bool fitWidths)
{
    const QStringList headings = format.section(QLatin1Char(';'), 0, 0).split(QLatin1Char('|'));
    if (headings.size() > cols())
        setCols(int(headings.size()));
    m_colAlign.resize(headings.size());
    const QFontMetrics fm(horizontalHeader()->font());
    for (int col = 0; col < headings.size(); ++col) {
        QString text = headings[col];
        Qt::Alignment align = Qt::AlignLeft;
        if (text.startsWith(QLatin1Char('^')))
            align = Qt::AlignHCenter;
        else if (text.startsWith(QLatin1Char('>')))
            align = Qt::AlignRight;
        if (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('^')) || text.startsWith(QLatin1Char('>')))
            text.remove(0, 1);
        m_colAlign[col] = align;
        if (m_fixedRows == 0)
            continue;
        setTextMatrix(0, col, text);
        if (QTableWidgetItem *h = horizontalHeaderItem(col))
            h->setTextAlignment(align | Qt::AlignVCenter);
        if (fitWidths)
            setColumnWidth(col, fm.horizontalAdvance(text) + fm.averageCharWidth() * 2);
    }
}
