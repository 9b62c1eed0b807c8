#include "printing/painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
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
        if (item.boxed) {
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

QSizeF PreparePrinterForFeed(QPrinter &printer, const QString &feedText)
{
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setPageOrientation(FeedOrientation(PaperFeedFromText(feedText)));
    const QRectF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    return QSizeF(qRound(mm.width() * 1440.0 / 25.4), qRound(mm.height() * 1440.0 / 25.4));
}

bool PrintChequeDocument(QPrinter &printer, const PrintForm &form, const QString &feedText, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QSizeF page = PreparePrinterForFeed(printer, feedText);
    if (page.isEmpty())
        return fail(QStringLiteral("The printer reports no page size."));
    const ChequePlacement placement = PlaceCheque(form, feedText, page);

    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("The printer \"%1\" could not start the document.").arg(printer.printerName()));
    // Full-page mode: the painter's origin is the paper's corner.
    PaintChequeItems(painter, placement, printer.resolution(), printer.resolution());
    if (printer.printerState() == QPrinter::Error) {
        printer.abort();
        painter.end();
        return fail(QStringLiteral("The printer \"%1\" reported an error while printing.").arg(printer.printerName()));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("The printer \"%1\" could not finish the document.").arg(printer.printerName()));
    return true;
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
