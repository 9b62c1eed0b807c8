/*
 * Holds a grid's rows as text lists in a table model, with other looks kept only for rows that
 * have them. Rows may come from a feed a page at a time. With a feed that can read rows again,
 * pages not used lately let go of their texts and are read back when asked for, and the rest may
 * arrive unread with just class bits. FlexGrid shows the model, counts rows with its heading row,
 * hands out items backed by cells, and asks for more rows when the last row is on screen. A
 * delegate paints each text in a colour that reads on what lies under it.
 */
#include "widgets/flexgrid.h"

#include "widgets/pixels.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

// ------------------------------------------------------------ model

int FlexGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children, so only the root reports rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FlexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

// Any role of a cell by table row, where any negative row is the heading. Text comes from the
// row's cells and every other role from its looks list; out-of-range cells read as invalid.
QVariant FlexGridModel::cell(int row, int col, int role) const
{
    if (col < 0 || col >= m_cols)
        return {};
    if (row < 0) {
        if (col >= int(m_header.size()))
            return {};
        // Heading texts are stored under DisplayRole, since setCell folds EditRole into it, so an
        // edit-role read looks there.
        return m_header[col].value(role == Qt::EditRole ? Qt::DisplayRole : role);
    }
    if (row >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[row];
    // A row whose texts were let go is read back with its whole page before its text is returned.
    // That read can in turn let go of the least recently used page.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && r.dropped)
        readAgain(row);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Cells added by growing the list hold null strings, so a cell never set reads as invalid
        // rather than as an empty text.
        if (col < r.cells.size() && !r.cells[col].isNull())
            return r.cells[col];
        return {};
    }
    // Other roles are found by a linear scan of the row's few looks; a row without looks has no
    // list at all.
    if (r.looks)
        for (const Look &look : *r.looks)
            if (look.col == col && look.role == role)
                return look.value;
    return {};
}

// Rows past the end are ignored, and any negative row writes the heading. An invalid value clears
// the role, texts included, since it is stored as a null string.
void FlexGridModel::setCell(int row, int col, int role, const QVariant &value)
{
    if (col < 0 || col >= m_cols || row >= int(m_rows.size()))
        return;
    // EditRole and DisplayRole share one slot, so a view's edit and a later text read agree.
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    if (row < 0) {
        // The heading list grows only as far as the highest column written.
        if (int(m_header.size()) <= col)
            m_header.resize(col + 1);
        if (value.isValid())
            m_header[col].insert(role, value);
        else
            m_header[col].remove(role);
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    if (role == Qt::DisplayRole) {
        // The rest of a let-go row is read back first: readPageAgain replaces the cells of let-go
        // rows, so leaving it let go would lose this new text on a later read-back.
        if (m_rows[row].dropped)
            readAgain(row);
        m_rows[row].written = true; // kept: the feed would give the old text
    }
    storeCell(m_rows[row], col, role, value);
    // Class bits depend only on texts, so only a text write works them out again.
    if (role == Qt::DisplayRole)
        classify(m_rows[row]);
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {role});
}

namespace {
// Pages of fed rows that keep their texts: a few screens' worth about the
// pages last shown or asked for.
constexpr int kLivePages = 16;
int g_livePages = 0; // 0 for the built-in number
} // namespace

void SetFlexGridLivePages(int pages)
{
    // A negative number counts as 0, which means the built-in number.
    g_livePages = qMax(0, pages);
}

// Reads back the page holding this row and marks that page most recently used. A row with no fed
// place, or with no feed, is just marked held with whatever cells it has. Example: with 200 rows a
// page, fed place 450 is on page 2, which is fed rows 400 to 599.
void FlexGridModel::readAgain(int row) const
{
    const int fed = m_rows[row].fed;
    if (fed < 0 || !m_feed) {
        m_rows[row].dropped = false;
        return;
    }
    // The read comes before keepPage, which pushes the page last, so any page keepPage lets go is
    // never this one.
    readPageAgain(fed / m_pageRows);
    keepPage(fed / m_pageRows);
}

// Replaces the texts of the page's let-go rows and classifies them again. Removed rows (-1) and
// held rows, written ones included, are left as they are. The count stops at the fed rows given:
// with 450 given and 200 a page, page 2 asks for 50. A row the feed returns no list for gets an
// empty one.
void FlexGridModel::readPageAgain(int page) const
{
    const int first = page * m_pageRows;
    const int count = std::min(m_pageRows, int(m_rowOfFed.size()) - first);
    const QList<QStringList> again = m_feed->rowsAgain(first, count);
    for (int i = 0; i < count; ++i) {
        const int at = m_rowOfFed[first + i];
        if (at < 0 || !m_rows[at].dropped)
            continue;
        m_rows[at].cells = again.value(i);
        m_rows[at].dropped = false;
        classify(m_rows[at]);
    }
}

// A least-recently-used list of the pages that hold their texts, kept only for feeds that can read
// again, since only those can bring texts back. Touching a page moves it to the back. Once the
// list is longer than the limit (16 unless set), the front page is let go: its rows lose their
// texts but keep their fed place and class bits. Removed, written and already let-go rows are
// skipped.
void FlexGridModel::keepPage(int page) const
{
    if (!m_feed || !m_feed->canReread())
        return;
    const auto kept = std::find(m_livePages.begin(), m_livePages.end(), page);
    if (kept != m_livePages.end())
        m_livePages.erase(kept);
    m_livePages.push_back(page);
    if (m_livePages.size() <= size_t(g_livePages > 0 ? g_livePages : kLivePages))
        return;
    const int gone = m_livePages.front();
    m_livePages.erase(m_livePages.begin());
    // The last page may be short, so its end is clamped to the fed rows given.
    const int last = std::min(int(m_rowOfFed.size()), (gone + 1) * m_pageRows);
    for (int f = gone * m_pageRows; f < last; ++f) {
        const int at = m_rowOfFed[f];
        if (at < 0 || m_rows[at].written || m_rows[at].dropped)
            continue;
        m_rows[at].cells = QStringList();
        m_rows[at].dropped = true;
    }
}

void FlexGridModel::rowsMoved(int at, int count)
{
    // Rows put in (count > 0) or taken out (count < 0) at `at`. The fed rows
    // lie in order, so only those from the end back to `at` move: a page fed
    // before the kept tail rows moves none.
    for (auto it = m_rowOfFed.rbegin(); it != m_rowOfFed.rend(); ++it) {
        int &row = *it;
        if (row < 0)
            continue;
        if (row < at)
            break;
        // Example: at 10 with count -3 removes rows 10 to 12, whose fed entries become -1, and
        // moves a fed row at 20 to 17. With count 2, a row at 10 moves to 12.
        if (count < 0 && row < at - count)
            row = -1;
        else
            row += count;
    }
}

// Text roles are turned away here; they go through setCell, which also keeps the written flag and
// the class bits. Rows out of range are skipped.
void FlexGridModel::setColumnCells(const QList<int> &rows, int col, int role, const QVariant &value)
{
    if (col < 0 || col >= m_cols || role == Qt::DisplayRole || role == Qt::EditRole)
        return;
    int first = int(m_rows.size()), last = -1;
    for (int row : rows) {
        if (row < 0 || row >= int(m_rows.size()))
            continue;
        storeCell(m_rows[row], col, role, value);
        // first and last bound the rows set: rows {5, 2, 9} give one notice for rows 2 to 9, the
        // rows between included.
        first = std::min(first, row);
        last = std::max(last, row);
    }
    // One notice for the span: a view told cell by cell repaints cell by cell.
    if (last >= 0)
        emit dataChanged(index(first, col), index(last, col), {role});
}

// Text is stored as a string in the row's cells, which grow with null strings up to the column.
// Any other role lives in the row's looks list, made on first use and holding at most one entry
// per column and role. An existing entry is replaced, and an invalid value removes it.
void FlexGridModel::storeCell(Row &r, int col, int role, const QVariant &value)
{
    if (role == Qt::DisplayRole) {
        if (r.cells.size() <= col)
            r.cells.resize(col + 1);
        r.cells[col] = value.toString();
    } else {
        if (!r.looks)
            r.looks = std::make_unique<std::vector<Look>>();
        const auto kept = std::find_if(r.looks->begin(), r.looks->end(),
                                       [&](const Look &look) { return look.col == col && look.role == role; });
        if (!value.isValid()) {
            if (kept != r.looks->end())
                r.looks->erase(kept);
        } else if (kept != r.looks->end()) {
            kept->value = value;
        } else {
            r.looks->push_back({col, role, value});
        }
    }
}

// When cells follow column alignment, a cell with no alignment of its own takes its column's,
// vertically centred; a column that was never set counts as left.
QVariant FlexGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    QVariant v = cell(index.row(), index.column(), role);
    if (!v.isValid() && role == Qt::TextAlignmentRole && m_alignCells)
        return int(columnAlignment(index.column()) | Qt::AlignVCenter);
    return v;
}

// Every valid cell is editable, but the grid sets no edit triggers, so editing begins only where a
// window sets them.
Qt::ItemFlags FlexGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// Any role goes to setCell, which ignores cells out of range; true is returned for every valid
// index.
bool FlexGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    setCell(index.row(), index.column(), role, value);
    return true;
}

// Vertical headings are row numbers counted from 1. A horizontal heading with no text shows its
// column number from 1, so column 0 shows 1.
QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    const QVariant v = cell(-1, section, role);
    // A column without a heading shows its number, as a table widget does.
    if (!v.isValid() && role == Qt::DisplayRole && section >= 0 && section < m_cols
        && (section >= int(m_header.size()) || !m_header[section].contains(Qt::DisplayRole)))
        return section + 1;
    return v;
}

// Only the root fetches, and only while a feed is set and says it has more.
bool FlexGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_feed && m_feed->hasMore();
}

void FlexGridModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        fetchNext(false);
}

// Each pass takes either the rest unread at once or one page of texts, until the feed has no more.
void FlexGridModel::fetchAll()
{
    while (canFetchMore({}))
        fetchNext(true);
}

// Reached only after canFetchMore, so a feed is set. The unread path also needs a feed that can
// read again, because those rows' texts must later come through rowsAgain.
void FlexGridModel::fetchNext(bool all)
{
    // The first page is read as it comes: the first screen of a list. A
    // scroll takes the rest unread only once the feed has it at hand.
    if (!m_rowOfFed.empty() && m_feed->canReread() && m_feed->canGiveUnread() && (all || m_feed->restUnreadAtOnce()))
        insertUnread(m_feed->restUnread());
    else
        insertFed(m_feed->nextRows(m_pageRows));
}

// New fed rows go before the kept tail rows. Example: 50 rows, 2 tail rows and n 5 put the new
// rows at 48 to 52 and move the tail to 53 and 54. rowsMoved runs before the new fed entries are
// added, so only older entries shift. Each call is paired with endFed.
int FlexGridModel::beginFed(int n)
{
    const int at = qMax(0, int(m_rows.size()) - m_tailRows);
    beginInsertRows({}, at, at + n - 1);
    rowsMoved(at, n);
    return at;
}

// rowsFed comes after endInsertRows, so FlexGrid moves its items once the view knows of the rows.
void FlexGridModel::endFed(int at, int n)
{
    endInsertRows();
    emit rowsFed(at, n);
}

// One page of texts, given fed places that continue the count. Every page the new rows touch is
// marked recently used, which can let go of older pages. Example: with 150 rows given and 200 a
// page, 200 new rows take fed places 150 to 349, on pages 0 and 1.
void FlexGridModel::insertFed(QList<QStringList> page)
{
    if (page.isEmpty())
        return;
    const int n = int(page.size());
    const int at = beginFed(n);
    const int firstFed = int(m_rowOfFed.size());
    std::vector<Row> fresh(n);
    for (int i = 0; i < n; ++i) {
        fresh[i].cells = std::move(page[i]);
        fresh[i].fed = firstFed + i;
        classify(fresh[i]);
        m_rowOfFed.push_back(at + i);
    }
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    for (int p = firstFed / m_pageRows; p <= (firstFed + n - 1) / m_pageRows; ++p)
        keepPage(p);
    endFed(at, n);
}

// Rows with only class bits and no texts are flagged let go, so the first read of any of them
// reads its page back. Their pages join the kept list only when read.
void FlexGridModel::insertUnread(const std::vector<quint8> &classes)
{
    if (classes.empty())
        return;
    const int n = int(classes.size());
    const int at = beginFed(n);
    const int firstFed = int(m_rowOfFed.size());
    m_rowOfFed.reserve(m_rowOfFed.size() + classes.size());
    // Made in place at the end and turned before the few kept tail rows: a
    // list's rest is a million rows, and building them apart to move them in
    // costs the window a second copy of them all.
    const size_t end = m_rows.size();
    m_rows.resize(end + size_t(n));
    for (int i = 0; i < n; ++i) {
        Row &fresh = m_rows[end + size_t(i)];
        fresh.fed = firstFed + i;
        fresh.dropped = true; // read with its page when wanted
        fresh.rowClass = classes[size_t(i)];
        m_rowOfFed.push_back(at + i);
    }
    // Example: 10 rows, 2 tail rows and 5 new: the new rows are made at 10 to 14, and the rotate
    // puts them at 8 to 12 with the tail at 13 and 14.
    std::rotate(m_rows.begin() + at, m_rows.begin() + qsizetype(end), m_rows.end());
    endFed(at, n);
}

// Shrinking removes rows from the end, marks their fed entries removed and clamps the tail count.
// Growing appends empty rows with no fed place after any tail rows.
void FlexGridModel::setRowCountTo(int rows)
{
    rows = qMax(0, rows);
    const int now = int(m_rows.size());
    if (rows == now)
        return;
    if (rows < now) {
        beginRemoveRows({}, rows, now - 1);
        rowsMoved(rows, rows - now);
        m_rows.resize(rows);
        endRemoveRows();
        m_tailRows = qMin(m_tailRows, rows);
    } else {
        beginInsertRows({}, now, rows - 1);
        m_rows.resize(rows);
        endInsertRows();
    }
}

// Only the count changes: rows keep texts and looks in columns past a smaller count, so growing
// back shows them again.
void FlexGridModel::setColumnCountTo(int cols)
{
    cols = qMax(0, cols);
    if (cols == m_cols)
        return;
    if (cols < m_cols) {
        beginRemoveColumns({}, cols, m_cols - 1);
        m_cols = cols;
        endRemoveColumns();
    } else {
        beginInsertColumns({}, m_cols, cols - 1);
        m_cols = cols;
        endInsertColumns();
    }
}

// Appends at the very end, after any tail rows, with texts past the column count dropped and no
// fed place. Returns the new table row.
int FlexGridModel::appendRow(const QStringList &cells)
{
    const int r = int(m_rows.size());
    beginInsertRows({}, r, r);
    Row row;
    row.cells = cells.mid(0, m_cols);
    classify(row);
    m_rows.push_back(std::move(row));
    endInsertRows();
    return r;
}

// An out-of-range row is clamped to the nearest end. The empty row is classified like any other,
// so its class bits follow the rule.
void FlexGridModel::insertRowAt(int row)
{
    row = qBound(0, row, int(m_rows.size()));
    beginInsertRows({}, row, row);
    rowsMoved(row, 1);
    Row fresh;
    classify(fresh);
    m_rows.insert(m_rows.begin() + row, std::move(fresh));
    endInsertRows();
}

// The tail count is clamped so it never exceeds the rows left.
void FlexGridModel::removeRowAt(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    rowsMoved(row, -1);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    m_tailRows = qMin(m_tailRows, int(m_rows.size()));
}

void FlexGridModel::resetRows(std::vector<QStringList> rows)
{
    // Rows out and rows in, not a reset: the view keeps its column widths
    // and hidden columns as a table widget did.
    m_feed.reset();
    // The feed and its page bookkeeping go too, so the new rows are the grid's own, with no fed
    // place.
    m_rowOfFed.clear();
    m_livePages.clear();
    m_tailRows = 0;
    if (!m_rows.empty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (rows.empty())
        return;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    m_rows.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        m_rows[i].cells = std::move(rows[i]);
        classify(m_rows[i]);
    }
    endInsertRows();
}

void FlexGridModel::setFeed(std::unique_ptr<FlexGridFeed> feed, int tailRows, int pageRows)
{
    // Rows of an earlier feed are rows of their own now, with their texts:
    // those let go are read back from that feed first.
    for (Row &r : m_rows) {
        if (r.dropped && r.fed >= 0 && m_feed)
            readPageAgain(r.fed / m_pageRows);
        r.fed = -1;
        r.dropped = false;
    }
    m_rowOfFed.clear();
    m_livePages.clear();
    // This comes after the loop because the read-back above needs the old feed and the old
    // m_pageRows; the move assignment frees the old feed.
    m_feed = std::move(feed);
    m_tailRows = qBound(0, tailRows, int(m_rows.size()));
    // A page holds at least one row, so pageRows 0 gives 1.
    m_pageRows = qMax(1, pageRows);
}

// Negative columns are ignored, and growing the list fills the new columns with left alignment.
void FlexGridModel::setColumnAlignment(int col, Qt::Alignment align)
{
    if (col < 0)
        return;
    if (m_colAlign.size() <= col)
        m_colAlign.resize(col + 1, Qt::AlignLeft);
    m_colAlign[col] = align;
}

// Columns never set read as left.
Qt::Alignment FlexGridModel::columnAlignment(int col) const
{
    return m_colAlign.value(col, Qt::AlignLeft);
}

// ------------------------------------------------------------ cells as items

// A cell seen as a table-widget item: its text, colours and font are the
// grid's cell, read and written through the model.
class FlexGridItem : public QTableWidgetItem
{
public:
    // The item holds only its grid and its cell place. FlexGrid's rowsFed handler shifts that
    // place when fed rows come in at or above it.
    FlexGridItem(const FlexGrid *grid, int row, int col) : m_grid(grid), m_row(row), m_col(col) {}

    QVariant data(int role) const override { return m_grid->m_model->cell(m_row, m_col, role); }
    void setData(int role, const QVariant &value) override { m_grid->m_model->setCell(m_row, m_col, role, value); }

    const FlexGrid *m_grid;
    int m_row; // table row; -1 for the heading
    int m_col;
};

namespace {
// The row plus one goes in the high half, so the heading's -1 becomes 0: row -1, column 3 gives 3,
// and row 0, column 3 gives 2^32 + 3.
quint64 itemKey(int row, int col)
{
    return (quint64(quint32(row + 1)) << 32) | quint32(col);
}
} // namespace

// ------------------------------------------------------------ painting

namespace {

// Every cell's text reads, whatever colours a theme or a window gives the
// grid: a text that would vanish into what lies under it (a selected row's
// text in the highlight's own colour, black on a dark mark) is painted black
// or white instead. A selected cell with a back colour of its own (a row's
// mark, a totals row) keeps that colour, edged above and below with the
// highlight, so the mark still shows on the selected row.
class FlexGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour group follows the cell's state, so the readable text is worked out against the
    // colours the style will draw with.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QPalette::ColorGroup group = QPalette::Disabled;
        if (opt.state & QStyle::State_Enabled)
            group = opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const bool selected = opt.state & QStyle::State_Selected;
        const bool ownBack = opt.backgroundBrush.style() != Qt::NoBrush;
        const QColor highlight = opt.palette.color(group, QPalette::Highlight);
        QColor under = ownBack ? opt.backgroundBrush.color() : opt.palette.color(group, QPalette::Base);
        QColor text = opt.palette.color(group, QPalette::Text);
        if (selected && ownBack) {
            // Painted as not selected, so the style draws the cell's own back colour instead of
            // the highlight; the highlight edges come after.
            opt.state &= ~QStyle::State_Selected;
        } else if (selected) {
            under = highlight;
            text = opt.palette.color(group, QPalette::HighlightedText);
        }
        text = readable(text, under);
        // Text and HighlightedText both get the readable colour, whichever one the style paints
        // with.
        opt.palette.setColor(group, QPalette::Text, text);
        opt.palette.setColor(group, QPalette::HighlightedText, text);
        const QWidget *widget = opt.widget;
        // Without a widget, the application's style draws.
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (selected && ownBack) {
            // The bands are an eighth of the row height and at least 2 px: a 24 px row gets 3 px
            // bands at top and bottom.
            const int edge = qMax(2, opt.rect.height() / 8);
            painter->fillRect(QRect(opt.rect.left(), opt.rect.top(), opt.rect.width(), edge), highlight);
            painter->fillRect(QRect(opt.rect.left(), opt.rect.bottom() + 1 - edge, opt.rect.width(), edge), highlight);
        }
    }

private:
    // A grid shows a handful of colour pairs: each is worked out once, not
    // for every cell of every paint.
    QColor readable(const QColor &text, const QColor &back) const
    {
        // The text colour goes in the high 32 bits and the back colour in the low 32, so each pair
        // of RGBA values has one key.
        const quint64 key = (quint64(text.rgba()) << 32) | back.rgba();
        auto found = m_readable.constFind(key);
        if (found == m_readable.constEnd())
            found = m_readable.insert(key, ReadableTextOn(text, back));
        return found.value();
    }
    // It is mutable because paint is const, and it only grows.
    mutable QHash<quint64, QColor> m_readable;
};

} // namespace

// ------------------------------------------------------------ grid

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent), m_model(new FlexGridModel(this))
{
    // The model was made with the grid as its parent, so it goes with the grid.
    setModel(m_model);
    setItemDelegate(new FlexGridDelegate(this));
    // Editing is off by default; a window turns it on with its own edit triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    setAlternatingRowColors(false);
    // A new grid starts with two columns.
    setCols(2);
    // The cell signals carry table rows, with the heading not counted.
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { emit cellClicked(i.row(), i.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit cellDoubleClicked(i.row(), i.column()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                emit currentCellChanged(now.row(), now.column(), before.row(), before.column());
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &FlexGrid::itemSelectionChanged);
    // Scrolling checks whether the last row has come on screen.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FlexGrid::fetchIfEndShown);
    connect(m_model, &FlexGridModel::rowsFed, this, [this](int at, int count) {
        // Items of the rows that moved down follow their cells.
        QHash<quint64, QTableWidgetItem *> moved;
        // Items at or below the insert point move down with their rows. The hash is rebuilt
        // because its keys hold the row.
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            auto *item = static_cast<FlexGridItem *>(it.value());
            if (item->m_row >= at)
                item->m_row += count;
            moved.insert(itemKey(item->m_row, item->m_col), item);
        }
        m_items.swap(moved);
    });
}

FlexGrid::~FlexGrid()
{
    // -1 reaches the heading items too.
    dropItems(-1);
}

// Deletes each handed-out item whose row is fromRow or later. Heading items (row -1) go only when
// fromRow is -1 or less.
void FlexGrid::dropItems(int fromRow)
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        auto *item = static_cast<FlexGridItem *>(it.value());
        if (item->m_row >= fromRow) {
            delete item;
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

int FlexGrid::rows() const
{
    return m_model->rowCount() + m_fixedRows;
}

void FlexGrid::setRows(int rows)
{
    // Table rows are the total less the fixed row, so with a heading setRows(1) leaves none. Items
    // of rows about to go are deleted first.
    const int n = qMax(0, rows - m_fixedRows);
    if (n < m_model->rowCount())
        dropItems(n);
    m_model->setRowCountTo(n);
}

void FlexGrid::setCols(int cols)
{
    m_model->setColumnCountTo(cols);
}

void FlexGrid::setFixedRows(int n)
{
    const int total = rows();
    // The new number is clamped to 0 or 1, and the total is kept: 1 heading and 9 table rows,
    // switched to 0 fixed rows, become 10 table rows.
    m_fixedRows = qBound(0, n, 1);
    horizontalHeader()->setVisible(m_fixedRows == 1);
    setRows(total);
}

void FlexGridModel::setRowClass(RowClass rowClass)
{
    // Every row is classified again under the new rule. A let-go row needs its texts, so its page
    // is read back, which classifies that page's rows.
    m_rowClass = std::move(rowClass);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].dropped)
            readAgain(int(i)); // classified as it is read
        else
            classify(m_rows[i]);
    }
}

quint8 FlexGridModel::rowClass(int row) const
{
    // Rows out of range give 0.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row].rowClass : 0;
}

void FlexGrid::setRowClass(FlexGridModel::RowClass rowClass)
{
    m_model->setRowClass(std::move(rowClass));
}

int FlexGridModel::fedPlace(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].fed : -1;
}

bool FlexGridModel::textsHeld(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && !m_rows[size_t(row)].dropped;
}

void FlexGridModel::takeUnreadSoFar()
{
    // This runs only once the first page was read as texts, as in fetchNext, and only for feeds
    // that can read again and give rows unread.
    if (m_feed && !m_rowOfFed.empty() && m_feed->canReread() && m_feed->canGiveUnread() && m_feed->hasMore())
        insertUnread(m_feed->unreadSoFar());
}

int FlexGrid::fedPlace(int row) const
{
    // Rows above the table rows, negatives included, have no fed place.
    return row < m_fixedRows ? -1 : m_model->fedPlace(toTableRow(row));
}

bool FlexGrid::textsHeld(int row) const
{
    // Fixed rows always hold their texts.
    return row < m_fixedRows || m_model->textsHeld(toTableRow(row));
}

void FlexGrid::fetchReadSoFar()
{
    m_model->takeUnreadSoFar();
}

quint8 FlexGrid::rowClass(int row) const
{
    return row < m_fixedRows ? 0 : m_model->rowClass(toTableRow(row));
}

QString FlexGrid::textMatrix(int row, int col) const
{
    // Any row above the table rows reads the heading: with a heading, row 0 is the heading and row
    // 1 is table row 0.
    return m_model->cell(row < m_fixedRows ? -1 : toTableRow(row), col, Qt::DisplayRole).toString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    // Rows outside the grid are ignored; below the heading, toTableRow gives the model's row.
    if (row < 0 || row >= rows())
        return;
    m_model->setCell(row < m_fixedRows ? -1 : toTableRow(row), col, Qt::DisplayRole, text);
}

QVariant FlexGrid::cellData(int row, int col, int role) const
{
    return m_model->cell(row < m_fixedRows ? -1 : toTableRow(row), col, role);
}

void FlexGrid::setCellData(int row, int col, int role, const QVariant &value)
{
    if (row < 0 || row >= rows())
        return;
    m_model->setCell(row < m_fixedRows ? -1 : toTableRow(row), col, role, value);
}

int FlexGrid::colWidthTwips(int col) const
{
    // Twips go through the pixel helpers for this widget.
    return int(PixelsToTwipsX(columnWidth(col), this));
}

void FlexGrid::setColWidthTwips(int col, int twips)
{
    setColumnWidth(col, TwipsToPixelsX(twips, this));
}

void FlexGrid::setCellBackColor(int row, int col, const QColor &c)
{
    // Colours are stored as brushes under BackgroundRole, which the delegate sees as the cell's
    // own back colour; the heading row is excluded.
    if (row >= m_fixedRows && row < rows())
        m_model->setCell(toTableRow(row), col, Qt::BackgroundRole, QBrush(c));
}

void FlexGrid::setCellForeColor(int row, int col, const QColor &c)
{
    if (row >= m_fixedRows && row < rows())
        m_model->setCell(toTableRow(row), col, Qt::ForegroundRole, QBrush(c));
}

void FlexGrid::setCellBackColors(const QList<int> &rows, int col, const QColor &c)
{
    QList<int> tableRows;
    tableRows.reserve(rows.size());
    // Rows become table rows, and the heading and rows outside are dropped, so the model sends one
    // notice for all of them.
    for (int row : rows)
        if (row >= m_fixedRows && row < this->rows())
            tableRows << toTableRow(row);
    m_model->setColumnCells(tableRows, col, Qt::BackgroundRole, QBrush(c));
}

QColor FlexGrid::cellBackColor(int row, int col) const
{
    const QVariant v = cellData(row, col, Qt::BackgroundRole);
    if (!v.isValid())
        return {};
    const QBrush b = qvariant_cast<QBrush>(v);
    // A brush with no style counts as no colour.
    return b.style() == Qt::NoBrush ? QColor() : b.color();
}

int FlexGrid::addItem(const QStringList &cells)
{
    // The result counts the fixed row, so with a heading the first row added is 1.
    return m_model->appendRow(cells) + m_fixedRows;
}

void FlexGrid::clearRows()
{
    // Items go first. Heading items stay, as do the heading texts, which resetRows does not touch.
    dropItems(0);
    m_model->resetRows({});
}

void FlexGrid::clearContents()
{
    // The texts and looks go, the rows and the heading stay.
    const int n = rowCount();
    // rowCount is taken before the clear, so the same number of empty rows comes back.
    clearRows();
    m_model->setRowCountTo(n);
}

void FlexGrid::insertRow(int row)
{
    // Items from this row on are deleted, because their rows move.
    dropItems(row);
    m_model->insertRowAt(row);
}

void FlexGrid::removeRow(int row)
{
    dropItems(row);
    m_model->removeRowAt(row);
}

void FlexGrid::setRowTexts(std::vector<QStringList> rows)
{
    dropItems(0);
    m_model->resetRows(std::move(rows));
}

void FlexGrid::setFeed(std::unique_ptr<FlexGridFeed> feed, int tailRows, int pageRows)
{
    m_model->setFeed(std::move(feed), tailRows, pageRows);
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Geometry changes come often while rows go in, so at most one check is queued. It runs from
    // the event loop after the current layout pass, so rowViewportPosition sees the new rows.
    if (m_fetchQueued || !canFetchMore())
        return;
    m_fetchQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fetchQueued = false;
        fetchIfEndShown();
    });
}

void FlexGrid::fetchIfEndShown()
{
    const int last = rowCount() - 1;
    // An empty table fetches. Otherwise the last row's top must lie above the viewport's bottom:
    // with a 400 px viewport, a last row at 380 fetches. Each fetch changes the geometry again, so
    // pages come until the screen is full.
    if (canFetchMore() && (last < 0 || rowViewportPosition(last) < viewport()->height()))
        fetchMore();
}

bool FlexGrid::canFetchMore() const
{
    return m_model->canFetchMore({});
}

void FlexGrid::fetchMore()
{
    m_model->fetchMore({});
}

void FlexGrid::fetchAll()
{
    m_model->fetchAll();
}

QTableWidgetItem *FlexGrid::item(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return nullptr;
    // Items are made on first ask and kept, so the same cell gives the same pointer until its row
    // goes.
    QTableWidgetItem *&it = m_items[itemKey(row, col)];
    if (!it)
        it = new FlexGridItem(this, row, col);
    return it;
}

void FlexGrid::setItem(int row, int col, QTableWidgetItem *item)
{
    // The item is owned from here and deleted on return, even when it is refused.
    std::unique_ptr<QTableWidgetItem> owned(item);
    if (!item || row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    for (int role : {int(Qt::DisplayRole), int(Qt::BackgroundRole), int(Qt::ForegroundRole), int(Qt::FontRole),
                     int(Qt::TextAlignmentRole), int(Qt::ToolTipRole), int(Qt::CheckStateRole), int(Qt::UserRole)}) {
        const QVariant v = item->data(role);
        // An unset text leaves the cell's text alone, but every other role is copied as it stands,
        // so an item without a colour clears the cell's colour.
        if (v.isValid() || role != Qt::DisplayRole)
            m_model->setCell(row, col, role, v);
    }
}

QTableWidgetItem *FlexGrid::horizontalHeaderItem(int col) const
{
    if (col < 0 || col >= columnCount())
        return nullptr;
    // Heading items share the cache under row -1.
    QTableWidgetItem *&it = m_items[itemKey(-1, col)];
    if (!it)
        it = new FlexGridItem(this, -1, col);
    return it;
}

int FlexGrid::row(const QTableWidgetItem *item) const
{
    // Items of another grid, or items not made by a grid, give -1.
    const auto *it = dynamic_cast<const FlexGridItem *>(item);
    return it && it->m_grid == this ? it->m_row : -1;
}

int FlexGrid::column(const QTableWidgetItem *item) const
{
    const auto *it = dynamic_cast<const FlexGridItem *>(item);
    return it && it->m_grid == this ? it->m_col : -1;
}

int FlexGrid::currentRow() const
{
    return currentIndex().row();
}

int FlexGrid::currentColumn() const
{
    return currentIndex().column();
}

void FlexGrid::setCurrentCell(int row, int col)
{
    setCurrentIndex(m_model->index(row, col));
}

void FlexGrid::scrollToItem(const QTableWidgetItem *item, ScrollHint hint)
{
    const int r = row(item);
    // Only items of this grid scroll.
    if (r >= 0)
        scrollTo(m_model->index(r, column(item)), hint);
}

QRect FlexGrid::visualItemRect(const QTableWidgetItem *item) const
{
    const int r = row(item);
    return r >= 0 ? visualRect(m_model->index(r, column(item))) : QRect();
}

void FlexGrid::setFormatString(const QString &format, bool fitWidths)
{
    // Only the part before the first ';' is used. Example: "|No.|<Name|^Active" splits into four
    // headings, the first of them empty.
    const QStringList headings = format.section(QLatin1Char(';'), 0, 0).split(QLatin1Char('|'));
    // Columns only grow here, never shrink.
    if (headings.size() > cols())
        setCols(int(headings.size()));
    const QFontMetrics fm(horizontalHeader()->font());
    for (int col = 0; col < headings.size(); ++col) {
        QString text = headings[col];
        Qt::Alignment align = Qt::AlignLeft;
        // A leading '^' centres and '>' right-aligns, while '<' keeps the default left; any of the
        // three is removed from the text.
        if (text.startsWith(QLatin1Char('^')))
            align = Qt::AlignHCenter;
        else if (text.startsWith(QLatin1Char('>')))
            align = Qt::AlignRight;
        if (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('^')) || text.startsWith(QLatin1Char('>')))
            text.remove(0, 1);
        m_model->setColumnAlignment(col, align);
        // Without a heading row, only the alignments are kept.
        if (m_fixedRows == 0)
            continue;
        setTextMatrix(0, col, text);
        // The heading cell gets the same alignment, vertically centred.
        m_model->setCell(-1, col, Qt::TextAlignmentRole, int(align | Qt::AlignVCenter));
        // A fitted width is the heading's text width plus two average characters of padding.
        if (fitWidths)
            setColumnWidth(col, fm.horizontalAdvance(text) + fm.averageCharWidth() * 2);
    }
}
