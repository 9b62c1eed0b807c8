#pragma once
// The list grid the windows use, keeping the vocabulary they are written in:
// rows and columns counting the fixed (heading) row, TextMatrix, column
// widths in twips, cell colours, a format string for the headings.
//
// The rows are plain texts in a table model shown by a table view: no
// object per cell, only the rows on screen are painted, and a cell's colour,
// font or alignment is kept only for the cells that have one. A long list
// can be fed in pages (setFeed): the view asks for the next page as the
// user scrolls towards the end, so memory follows the rows shown, not the
// rows matched; a feed that can read its rows again hands over the rest
// unread after its first page, and a row's texts are read when it is shown.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <QTableWidgetItem>

#include <functional>
#include <memory>
#include <vector>

// Rows handed to the grid a page at a time, in order.
class FlexGridFeed
{
public:
    virtual ~FlexGridFeed() = default;
    virtual bool hasMore() const = 0;
    // At most `count` further rows (fewer only at the end).
    virtual QList<QStringList> nextRows(int count) = 0;
    // A feed that can hand out again rows it has already given (counted from
    // 0 in the order given) lets the grid keep the texts of only the pages
    // near those last shown, and read the others again when they are wanted.
    virtual bool canReread() const { return false; }
    // Exactly `count` rows from `first` on; a row gone since is empty.
    virtual QList<QStringList> rowsAgain(int first, int count)
    {
        Q_UNUSED(first);
        return QList<QStringList>(count);
    }
    // A feed that can reread and knows each of its rows' bits (see
    // FlexGridModel::setRowClass) without reading their texts hands over the
    // rows after its first page unread, all at once: they count as given,
    // and the grid reads a row's texts (through rowsAgain, a page at a time)
    // only when it is shown or asked for. So a long list is scrolled to its
    // end, or all of it marked, without reading the rows passed over.
    virtual bool canGiveUnread() const { return false; }
    // The bits of every row not given yet, in order; they are given now.
    virtual std::vector<quint8> restUnread() { return {}; }
    // Whether restUnread hands the rest over now, without waiting for it to
    // be read: until then the grid takes a page at a time as it scrolls,
    // unless every row is asked for.
    virtual bool restUnreadAtOnce() const { return true; }
    // Until then, the bits of the rows after those given that it has at
    // hand without waiting (they are given now), so the grid's length
    // follows the rows read.
    virtual std::vector<quint8> unreadSoFar() { return {}; }
};

class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Editable where a window turns editing on (its edit triggers).
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void fetchAll(); // every row the feed still holds, unread where it can

    // Cells by table row (the heading not counted); row -1 is the heading.
    QVariant cell(int row, int col, int role) const;
    void setCell(int row, int col, int role, const QVariant &value);
    // One look (any role but the text) for a column's cells in these rows,
    // told to the views once.
    void setColumnCells(const QList<int> &rows, int col, int role, const QVariant &value);

    void setRowCountTo(int rows);
    void setColumnCountTo(int cols);
    int appendRow(const QStringList &cells);
    void insertRowAt(int row);
    void removeRowAt(int row);
    // Replaces every row at once (one reset, no per-row signals).
    void resetRows(std::vector<QStringList> rows);
    void setFeed(std::unique_ptr<FlexGridFeed> feed, int tailRows, int pageRows);

    void setColumnAlignment(int col, Qt::Alignment align);
    Qt::Alignment columnAlignment(int col) const;
    void setCellsFollowColumnAlignment(bool on) { m_alignCells = on; }

    // A few bits a window reads of every row, worked out from the row's
    // texts whenever they change and kept when the texts are let go, so a
    // pass over a long list does not read every page again.
    using RowClass = std::function<quint8(const QStringList &cells)>;
    void setRowClass(RowClass rowClass);
    quint8 rowClass(int row) const;
    // A row's place among the rows its feed gave (-1 for none), and whether
    // its texts are held (read when given or shown, and not let go since).
    int fedPlace(int row) const;
    bool textsHeld(int row) const;
    // The rows a feed has at hand unread (FlexGridFeed::unreadSoFar), now.
    void takeUnreadSoFar();

signals:
    // Rows came in before the kept tail rows: later rows moved down by count.
    void rowsFed(int at, int count);

private:
    struct Look
    {
        int col;
        int role;
        QVariant value;
    };
    struct Row
    {
        QStringList cells;
        // Looks other than the text, only for rows that have any. A row
        // holds a handful, so a short list: a hash per row costs a table of
        // buckets each time a row is marked.
        std::unique_ptr<std::vector<Look>> looks;
        int fed = -1;         // its place among the fed rows; -1 for none
        bool dropped = false; // its texts let go, to be read again
        bool written = false; // a text set here, which the feed does not know
        quint8 rowClass = 0;  // see setRowClass
    };
    void classify(Row &r) const { r.rowClass = m_rowClass ? m_rowClass(r.cells) : 0; }
    static void storeCell(Row &r, int col, int role, const QVariant &value);
    // The fed rows' texts: a row let go is read again with its page, and
    // pages beyond the last few used are let go.
    void readAgain(int row) const;
    void readPageAgain(int page) const;
    void keepPage(int page) const;
    void rowsMoved(int at, int count);
    // Puts fed rows in before the kept tail rows: the page's texts, or as
    // many rows unread with their bits.
    void insertFed(QList<QStringList> page);
    void insertUnread(const std::vector<quint8> &classes);
    void fetchNext(bool all);
    int beginFed(int n);
    void endFed(int at, int n);
    mutable std::vector<Row> m_rows;
    std::vector<int> m_rowOfFed;          // model row of each fed row; -1 when removed
    mutable std::vector<int> m_livePages; // pages holding their texts, least recently used first
    std::vector<QHash<int, QVariant>> m_header;
    QList<Qt::Alignment> m_colAlign;
    int m_cols = 0;
    bool m_alignCells = false;
    std::unique_ptr<FlexGridFeed> m_feed;
    int m_tailRows = 0;
    int m_pageRows = 200;
    RowClass m_rowClass;
};

// How many pages of a rereadable feed keep their texts (for tests: a small
// number lets a short list show pages let go and read again); 0 for the
// built-in number.
void SetFlexGridLivePages(int pages);

class FlexGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);
    ~FlexGrid() override;

    int rows() const;          // all rows, the fixed rows included
    void setRows(int rows);
    int cols() const { return m_model->columnCount(); }
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);  // 0 or 1: the heading row

    QString textMatrix(int row, int col) const;
    // The row's bits as the rule set by setRowClass gives them (0 for fixed rows).
    void setRowClass(FlexGridModel::RowClass rowClass);
    quint8 rowClass(int row) const;
    // The row's place among the rows the feed gave, in the order given (-1
    // for a row of its own); whether its texts are held now, so reading
    // them reads nothing again.
    int fedPlace(int row) const;
    bool textsHeld(int row) const;
    void setTextMatrix(int row, int col, const QString &text);
    // Any role of a cell (grid rows, the heading row counted); invalid when unset.
    QVariant cellData(int row, int col, int role) const;
    // Sets any role of a cell; it travels with its row (an invalid value clears it).
    void setCellData(int row, int col, int role, const QVariant &value);

    int colWidthTwips(int col) const;
    void setColWidthTwips(int col, int twips);

    void setCellBackColor(int row, int col, const QColor &c);
    void setCellForeColor(int row, int col, const QColor &c);
    QColor cellBackColor(int row, int col) const; // invalid when the cell has none
    // One back colour for a column's cells in many rows, in one step.
    void setCellBackColors(const QList<int> &rows, int col, const QColor &c);

    // Appends a row of cells; returns its row number (fixed rows counted).
    int addItem(const QStringList &cells);
    void clearRows(); // keeps the heading row
    // Replaces the rows below the heading with these, in one step.
    void setRowTexts(std::vector<QStringList> rows);

    // Rows below the heading from a feed, a page at a time as the view needs
    // them; the last `tailRows` rows already in the grid (totals) stay last.
    void setFeed(std::unique_ptr<FlexGridFeed> feed, int tailRows = 0, int pageRows = 200);
    bool canFetchMore() const;
    void fetchMore();
    // Takes the rows the feed has read so far, unread, without waiting for more.
    void fetchReadSoFar();
    void fetchAll(); // every row the feed still holds

    // The heading texts as one format string: "|No.|<Name|^Active" gives one
    // column per "|"-separated text (more columns when needed); a leading
    // "<", "^" or ">" aligns the column left, centred or right. Row headings
    // after a ";" are not shown by this grid and are dropped. With fitWidths
    // each of those columns becomes as wide as its heading needs.
    void setFormatString(const QString &format, bool fitWidths = false);
    // The alignment the format string gave the column (left when none).
    Qt::Alignment colAlignment(int col) const { return m_model->columnAlignment(col); }
    // Cells without an alignment of their own take their column's.
    void setCellsFollowColumnAlignment(bool on) { m_model->setCellsFollowColumnAlignment(on); }

    // The table-widget words the windows and their tests use: table rows
    // (the heading not counted), and a cell seen as an item whose text,
    // colours and font read and write the grid's cell.
    int rowCount() const { return m_model->rowCount(); }
    int columnCount() const { return m_model->columnCount(); }
    void setRowCount(int n) { m_model->setRowCountTo(n); }
    void setColumnCount(int n) { setCols(n); }
    void clearContents();
    void insertRow(int row);
    void removeRow(int row);
    QTableWidgetItem *item(int row, int col) const;
    // Takes the item: its text and looks become the cell's, the item goes.
    void setItem(int row, int col, QTableWidgetItem *item);
    QTableWidgetItem *horizontalHeaderItem(int col) const;
    int row(const QTableWidgetItem *item) const;
    int column(const QTableWidgetItem *item) const;
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int col);
    void scrollToItem(const QTableWidgetItem *item, ScrollHint hint = EnsureVisible);
    QRect visualItemRect(const QTableWidgetItem *item) const;

signals:
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);
    void currentCellChanged(int row, int col, int previousRow, int previousCol);
    void itemSelectionChanged();

protected:
    void updateGeometries() override;

private:
    friend class FlexGridItem;
    // The next page when the last row is on screen (the view's own check
    // looks at the first column, which lists often hide).
    void fetchIfEndShown();
    bool m_fetchQueued = false;
    FlexGridModel *m_model = nullptr;
    int m_fixedRows = 1;
    // Cells handed out as items, kept until their rows go.
    mutable QHash<quint64, QTableWidgetItem *> m_items;
    void dropItems(int fromRow = 0);
    int toTableRow(int row) const { return row - m_fixedRows; }
};
