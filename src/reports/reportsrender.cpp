// Laying a report out in pages and drawing them: one painter serves the
// viewer, the printer and PDF files alike.
#include "reports/reports.h"
#include "base/livefiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace {

// Builds the hash key for one query's column, for example query 2 and column "Amount" give
// "2/amount". The column is lower-cased, so fields naming a column in any case share one total.
// Query -1 gives "-1/…", which collectAggregates reads back as -1 and skips.
QString key(int query, const QString &column)
{
    return QString::number(query) + QLatin1Char('/') + column.toLower();
}

// Turns the fetched data into placed items on pages appended to the document's page list. m_y is
// the vertical cursor in twips; each band placed moves it down by the band's height.
class Layouter
{
public:
    Layouter(const ReportDocument &doc, QList<ReportPage> *pages) : m_doc(doc), m_t(doc.reportTemplate()), m_pages(pages) {}

    // Aggregates are collected before any band is placed, because a page header may already show
    // another query's total.
    void run()
    {
        m_pages->clear();
        collectAggregates();
        const int dq = m_t.detailQuery;
        const QList<QVariantList> noRows;
        const QList<QVariantList> &rows = has(dq) ? m_doc.data()[dq].rows : noRows;
        // This is the lowest point a detail or summary band may reach. For example, A4 height
        // 16838 minus the 720 bottom margin minus a 500 footer gives 15618.
        const qreal bottom = m_t.pageSize.height() - m_t.margins.bottom()
                             - (m_t.pageFooter.present ? m_t.pageFooter.height : 0);

        // The first page header sees the first detail row. With no rows it gets null, so its
        // detail-query fields come out empty.
        startPage(rows.isEmpty() ? nullptr : &rows.first());
        int rowsOnPage = 0;
        const QVariantList *lastRow = nullptr;
        // Without a detail band, or without a detail query, rows are not placed. They still feed
        // the running sums, so summary totals stay right.
        if (m_t.detail.present && dq >= 0) {
            for (const QVariantList &row : rows) {
                // A band taller than the page still gets a page of its own.
                if (m_y + m_t.detail.height > bottom && rowsOnPage > 0) {
                    // The footer of the finished page shows the last row placed on it. The new
                    // page's header shows the row that opens that page.
                    endPage(lastRow);
                    startPage(&row);
                    rowsOnPage = 0;
                }
                // The sum is added before the band is placed, so a sum field in the detail band
                // shows the total up to and including its own row.
                addToRunning(row);
                placeBand(m_t.detail, &row);
                lastRow = &row;
                ++rowsOnPage;
            }
        } else if (!rows.isEmpty()) {
            for (const QVariantList &row : rows)
                addToRunning(row);
            lastRow = &rows.last();
        }
        if (m_t.summary.present) {
            // The summary moves to a new page only when it does not fit and the current page
            // already holds detail rows. Otherwise it stays where m_y is.
            if (m_y + m_t.summary.height > bottom && rowsOnPage > 0) {
                endPage(lastRow);
                startPage(lastRow);
            }
            placeBand(m_t.summary, lastRow);
        }
        // Every run ends exactly one page here, so even a report with no rows has one page.
        endPage(lastRow);

        // The number of pages is known only now.
        const QString total = QString::number(m_pages->size());
        // Fields marked "pages" were placed empty by fieldText and get the final count now.
        for (ReportPage &page : *m_pages)
            for (ReportPlacedItem &p : page)
                if (p.source && p.source->kind == ReportItem::Field && p.source->special == QLatin1String("pages"))
                    p.text = total;
    }

private:
    // Whether the query's results are there (a report not fetched has none).
    bool has(int query) const { return query >= 0 && query < m_doc.data().size(); }

    // Sums and counts over the detail query are kept as running values, updated row by row. Those
    // over other queries are whole-table totals. Several items on the same column share one hash
    // entry.
    void collectAggregates()
    {
        for (const ReportBand *band : {&m_t.pageHeader, &m_t.detail, &m_t.summary, &m_t.pageFooter})
            for (const ReportItem &item : band->items)
                if (!item.aggregate.isEmpty()) {
                    const int q = queryIndex(item);
                    if (q == m_t.detailQuery)
                        m_detailColumns.insert(item.column.toLower(), columnIndex(q, item.column));
                    else
                        m_fixedAggregates.insert(key(q, item.column), columnIndex(q, item.column));
                }
        // Other queries' sums do not move with the rows: taken once.
        for (auto it = m_fixedAggregates.cbegin(); it != m_fixedAggregates.cend(); ++it) {
            // The query index is read back from the key's prefix.
            const int q = it.key().section(QLatin1Char('/'), 0, 0).toInt();
            if (!has(q))
                continue;
            qint64 sum = 0;
            int count = 0;
            for (const QVariantList &row : m_doc.data()[q].rows) {
                // A missing column has index -1, and value(-1) returns a null QVariant, so neither
                // the sum nor the count moves. The count takes every non-null value; the sum takes
                // only values ReportDecimal accepts as decimals.
                const QVariant v = row.value(it.value());
                qint64 m = 0;
                if (ReportDecimal(v, &m))
                    sum += m;
                if (!v.isNull())
                    ++count;
            }
            m_sums.insert(it.key(), sum);
            m_counts.insert(it.key(), count);
        }
    }

    // Sums are kept in millionths, the unit ReportDecimal produces and FormatReportNumber expects.
    void addToRunning(const QVariantList &row)
    {
        for (auto it = m_detailColumns.cbegin(); it != m_detailColumns.cend(); ++it) {
            const QVariant v = row.value(it.value());
            const QString k = key(m_t.detailQuery, it.key());
            qint64 m = 0;
            if (ReportDecimal(v, &m))
                m_sums[k] += m;
            if (!v.isNull())
                ++m_counts[k];
        }
    }

    // An item naming no query uses the detail query. Query names match case-blind, and an unknown
    // name gives -1.
    int queryIndex(const ReportItem &item) const
    {
        if (item.query.isEmpty())
            return m_t.detailQuery;
        for (int i = 0; i < m_t.queries.size(); ++i)
            if (m_t.queries[i].name.compare(item.query, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // Returns -1 when the query has no fetched data or no column of that name; column names match
    // case-blind.
    int columnIndex(int query, const QString &column) const
    {
        if (!has(query))
            return -1;
        const QStringList &cols = m_doc.data()[query].columns;
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // The page is appended first. placeBand always writes to the last page, and fieldText's "page"
    // number is the current page count.
    void startPage(const QVariantList *firstRow)
    {
        m_pages->append(ReportPage());
        m_y = m_t.margins.top();
        if (m_t.pageHeader.present)
            placeBand(m_t.pageHeader, firstRow);
    }

    void endPage(const QVariantList *lastRow)
    {
        if (m_t.pageFooter.present) {
            // The footer is pinned to the page bottom whatever m_y is. With a 500-twip footer on
            // A4 it starts at 16838 - 720 - 500 = 15618.
            m_y = m_t.pageSize.height() - m_t.margins.bottom() - m_t.pageFooter.height;
            placeBand(m_t.pageFooter, lastRow);
        }
    }

    // A named parameter takes precedence over any column. A detail-query column reads the current
    // row; another query shows only its first row.
    QVariant rawValue(const ReportItem &item, const QVariantList *detailRow) const
    {
        if (!item.parameter.isEmpty())
            return m_doc.parameterValue(item.parameter);
        const int q = queryIndex(item);
        if (!has(q))
            return QVariant();
        const int c = columnIndex(q, item.column);
        if (q == m_t.detailQuery)
            return detailRow ? detailRow->value(c) : QVariant();
        const QList<QVariantList> &rows = m_doc.data()[q].rows;
        return rows.isEmpty() ? QVariant() : rows.first().value(c);
    }

    // Cases are tried in order: special, aggregate, number format, date format, plain double, then
    // plain text.
    QString fieldText(const ReportItem &item, const QVariantList *detailRow) const
    {
        if (item.special == QLatin1String("page"))
            return QString::number(m_pages->size());
        if (item.special == QLatin1String("pages"))
            return QString(); // filled in once all pages are known
        if (item.special == QLatin1String("printdate"))
            return QDate::currentDate().toString(item.dateFormat.isEmpty() ? QStringLiteral("dd-MM-yyyy") : item.dateFormat);
        if (!item.aggregate.isEmpty()) {
            const QString k = key(queryIndex(item), item.column);
            if (item.aggregate == QLatin1String("count"))
                return QString::number(m_counts.value(k));
            // A sum with no number format of its own is shown with two decimals.
            return FormatReportNumber(m_sums.value(k), item.numberFormat.isEmpty() ? QStringLiteral("0.00") : item.numberFormat);
        }
        const QVariant v = rawValue(item, detailRow);
        if (!item.numberFormat.isEmpty()) {
            qint64 m = 0;
            // A value that is no decimal is shown as its text even when a number format is set.
            return ReportDecimal(v, &m) ? FormatReportNumber(m, item.numberFormat) : v.toString();
        }
        if (!item.dateFormat.isEmpty())
            return FormatReportDate(v, item.dateFormat);
        if (v.typeId() == QMetaType::Double) {
            // A plain number shows the decimal it was stored as, not binary noise.
            qint64 m = 0;
            if (ReportDecimal(v, &m)) {
                // For example, 2.5 becomes "2.500000" and is trimmed to "2.5"; 3.0 becomes
                // "3.000000", then "3.", then "3".
                QString t = FormatReportNumber(m, QStringLiteral("0.000000"));
                while (t.endsWith(QLatin1Char('0')))
                    t.chop(1);
                if (t.endsWith(QLatin1Char('.')))
                    t.chop(1);
                return t;
            }
        }
        return v.toString();
    }

    // Item boxes are offset from the left margin and the cursor. p.source points into the template
    // held by the document, so pages stay valid only while that template is unchanged.
    void placeBand(const ReportBand &band, const QVariantList *detailRow)
    {
        ReportPage &page = m_pages->last();
        const QPointF origin(m_t.margins.left(), m_y);
        for (const ReportItem &item : band.items) {
            ReportPlacedItem p;
            p.kind = item.kind;
            p.source = &item;
            p.box = item.box.translated(origin);
            switch (item.kind) {
            case ReportItem::Text:
                p.text = item.text;
                break;
            case ReportItem::Field:
                p.text = fieldText(item, detailRow);
                break;
            case ReportItem::Picture: {
                // A picture without a file of its own takes its name from a column or parameter. A
                // relative name is resolved against the template's folder.
                QString file = item.file;
                if (file.isEmpty())
                    file = rawValue(item, detailRow).toString();
                if (!file.isEmpty() && QFileInfo(file).isRelative())
                    file = QFileInfo(m_doc.fileName()).absoluteDir().filePath(file);
                // A picture named by a setting or a row is never read from a
                // file of the database in use (that would drop its locks).
                if (LiveFileRefusal(file).isEmpty())
                    p.imageFile = file;
                break;
            }
            case ReportItem::Line:
            case ReportItem::Rectangle:
                break;
            }
            page.append(p);
        }
        // The cursor moves by the band's declared height, not by the extent of its items.
        m_y += band.height;
    }

    const ReportDocument &m_doc;
    const ReportTemplate &m_t;
    QList<ReportPage> *m_pages;
    qreal m_y = 0;
    QHash<QString, int> m_detailColumns;   // column (lower case) -> index in the detail query
    // Each value is a column index within the query that the key's prefix names.
    QHash<QString, int> m_fixedAggregates; // key -> column index
    // Totals in millionths and counts of non-null values, keyed by key().
    QHash<QString, qint64> m_sums;
    QHash<QString, int> m_counts;
};

} // namespace

void ReportDocument::layout() const
{
    // Pages are laid out once, on the first call to pages(), and kept in m_pages.
    Layouter(*this, &m_pages).run();
    m_laidOut = true;
}

const QList<ReportPage> &ReportDocument::pages() const
{
    if (!m_laidOut)
        layout();
    return m_pages;
}

void ReportDocument::paintPage(QPainter &painter, int pageIndex) const
{
    const QList<ReportPage> &all = pages();
    if (pageIndex < 0 || pageIndex >= all.size())
        return;
    const QPaintDevice *dev = painter.device();
    // Twips are 1/1440 inch. At 96 dpi, sx = 96/1440, so a box 1440 twips wide draws 96 pixels
    // wide.
    const qreal sx = dev->logicalDpiX() / 1440.0;
    const qreal sy = dev->logicalDpiY() / 1440.0;
    auto toDevice = [&](const QRectF &r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };

    painter.save();
    for (const ReportPlacedItem &p : all[pageIndex]) {
        const ReportItem &item = *p.source;
        const QRectF box = toDevice(p.box);
        QPen pen(Qt::black);
        // Pens are at least one device pixel wide. The default 15 twips gives 1.0 at 96 dpi and
        // 12.5 at 1200 dpi.
        pen.setWidthF(std::max<qreal>(1.0, item.penWidth * sx));
        switch (p.kind) {
        case ReportItem::Text:
        case ReportItem::Field: {
            QFont font(item.fontFamily);
            font.setPointSizeF(item.fontSize);
            font.setBold(item.bold);
            font.setItalic(item.italic);
            font.setUnderline(item.underline);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // Wrapped text flows from the top of its box. Unwrapped text is centred vertically on
            // one line; the horizontal alignment is kept in both cases.
            int flags = int(item.align) | (item.wrap ? int(Qt::TextWordWrap) : int(Qt::AlignVCenter));
            if (item.wrap)
                flags |= Qt::AlignTop;
            painter.drawText(box, flags, p.text);
            break;
        }
        case ReportItem::Line:
            painter.setPen(pen);
            painter.drawLine(box.topLeft(), box.bottomRight());
            break;
        case ReportItem::Rectangle:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            break;
        case ReportItem::Picture: {
            // The image is read afresh on each paint. An empty or unreadable file yields a null
            // image, so nothing is drawn.
            QImageReader reader(p.imageFile);
            const QImage image = reader.read();
            if (!image.isNull())
                painter.drawImage(box, image);
            break;
        }
        }
    }
    painter.restore();
}

void ReportDocument::configurePrinter(QPrinter *printer) const
{
    // Twips divided by 1440 give inches, so A4 becomes about 8.27 × 11.69.
    const QSizeF size = m_template.pageSize / 1440.0;
    const bool landscape = size.width() > size.height();
    // A template wider than tall is given as a portrait size turned to landscape. FuzzyMatch lets
    // a size close to a standard one take that standard size.
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    // Margins are zero because the template's margins are already built into every item's
    // position.
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0)));
    if (!m_template.title.isEmpty())
        printer->setDocName(m_template.title);
}

bool ReportDocument::print(QPrinter *printer) const
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    for (int i = 0; i < pageCount(); ++i) {
        // Every page after the first starts with newPage; a refusal stops the print.
        if (i > 0 && !printer->newPage())
            return false;
        paintPage(painter, i);
    }
    return painter.end();
}

bool ReportDocument::exportPdf(const QString &path, QString *error) const
{
    // Never written over a file of the database in use under another name.
    if (const QString live = LiveFileRefusal(path); !live.isEmpty()) {
        if (error)
            *error = live;
        return false;
    }
    // High resolution gives the PDF fine device units, and paintPage scales twips to them.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // print does not size the page itself, so the printer is configured first.
    configurePrinter(&printer);
    if (!print(&printer)) {
        if (error)
            *error = QStringLiteral("The report could not be written to \"%1\".").arg(path);
        return false;
    }
    return true;
}
