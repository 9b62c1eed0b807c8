#pragma once
// The list grid the windows use, keeping the vocabulary they are written in:
// rows and columns counting the fixed (heading) row, TextMatrix, column
// widths in twips, cell colours.
#include <QColor>
#include <QTableWidget>

class FlexGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    int rows() const;          // all rows, the fixed rows included
    void setRows(int rows);
    int cols() const { return columnCount(); }
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);  // 0 or 1: the heading row

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    int colWidthTwips(int col) const;
    void setColWidthTwips(int col, int twips);

    void setCellBackColor(int row, int col, const QColor &c);
    void setCellForeColor(int row, int col, const QColor &c);

    // Appends a row of cells; returns its row number (fixed rows counted).
    int addItem(const QStringList &cells);
    void clearRows(); // keeps the heading row

    // The heading texts as one format string: "|No.|<Name|^Active" gives one
    // column per "|"-separated text (more columns when needed); a leading
    // "<", "^" or ">" aligns the column left, centred or right. Row headings
    // after a ";" are not shown by this grid and are dropped. With fitWidths
    // each of those columns becomes as wide as its heading needs.
    void setFormatString(const QString &format, bool fitWidths = false);
    // The alignment the format string gave the column (left when none).
    Qt::Alignment colAlignment(int col) const { return m_colAlign.value(col, Qt::AlignLeft); }

private:
    int m_fixedRows = 1;
    QList<Qt::Alignment> m_colAlign;
    int toTableRow(int row) const { return row - m_fixedRows; }
    QTableWidgetItem *cellItem(int row, int col); // made on demand; nullptr outside the grid
};
