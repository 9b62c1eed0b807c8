#include "printing/painter.h"

#include "printing/spooler.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStringList>

namespace {

QFont printFont(const FieldFont &f)
{
    QFont font(f.name);
    font.setPointSizeF(f.size > 0 ? f.size : 8.25);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    // Positions are measured in twips; hinting would move glyphs off them.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

} // namespace

double InkEndTwips(const FieldFont &font, const QString &text, const QPaintDevice &device)
{
    const double dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 1440;
    return QFontMetricsF(printFont(font), &device).tightBoundingRect(text).right() * 1440.0 / dpi;
}

double PrintedInkEndTwips(const FieldFont &font, const QString &text)
{
    // A picture at a printer's resolution measures as the printer draws.
    QImage probe(1, 1, QImage::Format_Mono);
    const int dpm = qRound(1200 / 0.0254);
    probe.setDotsPerMeterX(dpm);
    probe.setDotsPerMeterY(dpm);
    return InkEndTwips(font, text, probe);
}

QString FiguresPastPage(const ChequePlacement &placement, const QSizeF &pageTwips, const QPaintDevice &device)
{
    for (const PlacedItem &item : placement.items) {
        if (item.kind != PlacedItem::Text || item.name != QLatin1String("Label10"))
            continue;
        const double dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 1440;
        const double advance =
            QFontMetricsF(printFont(item.font), &device).horizontalAdvance(item.text) * 1440.0 / dpi;
        // Where the text starts: its box's left edge, unless it fits its box and is aligned in it.
        double start = item.rect.left();
        if (item.boxed && advance <= item.rect.width()) {
            if (item.alignment & Qt::AlignRight)
                start = item.rect.right() - advance;
            else if (item.alignment & Qt::AlignHCenter)
                start = item.rect.center().x() - advance / 2;
        }
        return FiguresPastEdge(item.text, start + InkEndTwips(item.font, item.text, device), pageTwips.width(),
                               QStringLiteral("paper"));
    }
    return QString();
}

void PaintChequeItems(QPainter &painter, const ChequePlacement &placement, double dpiX, double dpiY)
{
    const double sx = dpiX / 1440.0, sy = dpiY / 1440.0;
    auto toDevice = [&](const QRectF &twips) {
        return QRectF(twips.left() * sx, twips.top() * sy, twips.width() * sx, twips.height() * sy);
    };
    painter.setPen(Qt::black);
    for (const PlacedItem &item : placement.items) {
        const QRectF r = toDevice(item.rect);
        if (item.kind == PlacedItem::Picture) {
            painter.drawImage(r, item.picture);
            continue;
        }
        painter.setFont(printFont(item.font));
        // Figures wider than their box print whole from its left edge below.
        const bool fits = !item.neverCut
                          || QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(item.text) <= r.width();
        if (item.boxed && fits) {
            painter.save();
            painter.setClipRect(r);
            painter.drawText(r, int(item.alignment | Qt::AlignTop | Qt::TextWordWrap), item.text);
            painter.restore();
            continue;
        }
        // The whole caption from the label's top-left corner, line by line,
        // neither wrapped nor clipped to the label.
        const QFontMetricsF fm(painter.font(), painter.device());
        double baseline = r.top() + fm.ascent();
        const QStringList lines = item.text.split(QLatin1Char('\n'));
        for (QString line : lines) {
            line.remove(QLatin1Char('\r'));
            painter.drawText(QPointF(r.left(), baseline), line);
            baseline += fm.lineSpacing();
        }
    }
}

namespace {

QSizeF pageTwips(const QPageLayout &layout)
{
    const QRectF mm = layout.fullRect(QPageLayout::Millimeter);
    return QSizeF(qRound(mm.width() * 1440.0 / 25.4), qRound(mm.height() * 1440.0 / 25.4));
}

} // namespace

QSizeF PreparePrinterForFeed(QPrinter &printer, const QString &feedText)
{
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setPageOrientation(FeedOrientation(PaperFeedFromText(feedText)));
    return pageTwips(printer.pageLayout());
}

QPageLayout FeedPageLayout(const QPageSize &paper, const QString &feedText)
{
    QPageLayout layout(paper, FeedOrientation(PaperFeedFromText(feedText)), QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

namespace {

// Paints the placement as one document on the device; false with the reason
// when the document could not be started or finished.
bool paintDocument(QPrinter &device, const ChequePlacement &placement, const QSizeF &page, const QString &name,
                   QString *error)
{
    // Figures that would run off the paper are refused before any ink.
    if (const QString cut = FiguresPastPage(placement, page, device); !cut.isEmpty()) {
        *error = cut;
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        *error = QStringLiteral("%1 could not start the document.").arg(name);
        return false;
    }
    // Full-page mode: the painter's origin is the paper's corner.
    PaintChequeItems(painter, placement, device.resolution(), device.resolution());
    if (device.printerState() == QPrinter::Error) {
        device.abort();
        painter.end();
        *error = QStringLiteral("%1 reported an error while printing.").arg(name);
        return false;
    }
    if (!painter.end() || device.printerState() == QPrinter::Error) {
        *error = QStringLiteral("%1 could not finish the document.").arg(name);
        return false;
    }
    return true;
}

// A PDF is whole when it ends with its end-of-file mark: a full disk or a
// failed write leaves it short of it.
bool pdfWrittenWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 8)
        return false;
    f.seek(qMax<qint64>(0, f.size() - 64));
    return f.readAll().contains("%%EOF");
}

} // namespace

CopyDocument PrintChequeCopy(QPrinter &printer, const PrintForm &form, const QString &feedText, const QString &title,
                             SpoolFollow follow)
{
    CopyDocument copy;
    const QSizeF page = PreparePrinterForFeed(printer, feedText);
    if (page.isEmpty()) {
        copy.error = QStringLiteral("The printer reports no page size.");
        return copy;
    }
    const ChequePlacement placement = PlaceCheque(form, feedText, page);

    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString file = printer.outputFileName();
        if (file.isEmpty()) {
            copy.error = QStringLiteral("No printer is installed or chosen: select one in the settings.");
            return copy;
        }
        const QString name = QStringLiteral("The file \"%1\"").arg(file);
        if (!paintDocument(printer, placement, page, name, &copy.error))
            return copy;
        if (!pdfWrittenWhole(file)) {
            copy.error = QStringLiteral("%1 could not be written whole.").arg(name);
            return copy;
        }
        copy.printed = true;
        return copy;
    }

    // A printer of the system (the printer dialog chose it): its page as the
    // dialog and the feed left it.
    SpoolTarget target;
    target.queue = printer.printerName();
    target.paper = printer.pageLayout().pageSize();
    target.chosen = DialogSpoolOptions(printer);
    return PrintChequeToSpooler(target, form, feedText, title, std::move(follow));
}

CopyDocument PrintPageToSpooler(const SpoolTarget &target, const QPageLayout &layout, const QString &title,
                                const std::function<void(QPainter &, double dpi)> &paint,
                                const std::function<QString(const QPaintDevice &)> &refusal, SpoolFollow follow)
{
    // The spooler's answer counts, which Qt's own engine drops, so the page
    // goes to it as a PDF of our own, painted in memory (nothing of it on disk).
    CopyDocument copy;
    copy.queue = target.queue;
    const QString name = QStringLiteral("The printer \"%1\"").arg(copy.queue);
    if (copy.queue.isEmpty()) {
        copy.error = QStringLiteral("No printer is installed or chosen: select one in the settings.");
        return copy;
    }
    if (!target.paper.isValid() || pageTwips(layout).isEmpty()) {
        copy.error = QStringLiteral("%1 reports no page size.").arg(name);
        return copy;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(1200);
    pdf.setPageLayout(layout);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Vellumo"));
    if (refusal)
        if (const QString refused = refusal(pdf); !refused.isEmpty()) {
            copy.error = refused;
            return copy;
        }
    SpoolOptions options = PageSpoolOptions(layout, target.media);
    options += target.chosen;
    // Painted here while the spooler makes the copy's job; only a whole
    // document goes to it.
    QString unpainted;
    const auto painted = [&]() -> QByteArray {
        QPainter painter;
        if (!painter.begin(&pdf)) {
            unpainted = QStringLiteral("%1 could not start the document.").arg(name);
            return QByteArray();
        }
        // Full page: the painter's origin is the paper's corner.
        paint(painter, pdf.resolution());
        if (!painter.end()) {
            unpainted = QStringLiteral("%1 could not finish the document.").arg(name);
            return QByteArray();
        }
        if (!bytes.right(64).contains("%%EOF")) {
            unpainted = QStringLiteral("%1 could not start the document: it could not be painted whole.").arg(name);
            return QByteArray();
        }
        return bytes;
    };
    const SpoolAnswer answer = SpoolPaintedWaiting(painted, copy.queue, title, options, title.toLower(), std::move(follow));
    if (!unpainted.isEmpty()) {
        copy.error = unpainted;
        return copy;
    }
    if (!answer.taken()) {
        copy.error = answer.error;
        copy.unknown = answer.unknown;
        copy.answerFollows = answer.answerFollows;
        return copy;
    }
    copy.printed = true;
    copy.spoolJobId = answer.jobId;
    copy.job = answer.job;
    return copy;
}

CopyDocument PrintChequeToSpooler(const SpoolTarget &target, const PrintForm &form, const QString &feedText,
                                  const QString &title, SpoolFollow follow)
{
    const QPageLayout layout = FeedPageLayout(target.paper, feedText);
    const QSizeF page = target.paper.isValid() ? pageTwips(layout) : QSizeF();
    // A paper of no size is refused before anything is placed on it.
    const ChequePlacement placement = page.isEmpty() ? ChequePlacement() : PlaceCheque(form, feedText, page);
    return PrintPageToSpooler(
        target, layout, title.isEmpty() ? QStringLiteral("Cheque") : title,
        [&placement](QPainter &painter, double dpi) { PaintChequeItems(painter, placement, dpi, dpi); },
        // Figures that would run off the paper are refused before any ink.
        [&placement, &page](const QPaintDevice &pdf) { return FiguresPastPage(placement, page, pdf); },
        std::move(follow));
}

bool PrintChequeDocument(QPrinter &printer, const PrintForm &form, const QString &feedText, QString *error)
{
    const CopyDocument copy = PrintChequeCopy(printer, form, feedText);
    if (!copy.printed && error)
        *error = copy.error;
    return copy.printed;
}

QImage RenderChequeImage(const PrintForm &form, double dpi)
{
    const int w = qMax(1, qRound(form.width * dpi / 1440.0));
    const int h = qMax(1, qRound(form.height * dpi / 1440.0));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintChequeItems(painter, PlaceCheque(form, QStringLiteral("Portrait"), QSizeF(form.width, form.height)), dpi,
                     dpi);
    return image;
}
