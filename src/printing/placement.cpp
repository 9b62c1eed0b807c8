#include "printing/placement.h"

namespace {

// Sizes the print form keeps of its own where the cheque gives none.
constexpr double PayeeLine2Height = 255;
constexpr double PayeeHeight = 375;
constexpr double DateWidth = 1815, DateHeight = 255;
constexpr double AmountWidth = 1815, AmountHeight = 495;

PrintControl label(const QString &name, const QString &caption, const QRectF &rect, const FieldFont &font,
                   Qt::Alignment alignment = Qt::AlignLeft)
{
    PrintControl c;
    c.kind = PrintControl::Label;
    c.name = name;
    c.caption = caption;
    c.rect = rect;
    c.font = font;
    c.alignment = alignment;
    return c;
}

PrintControl picture(const QString &name, const QImage &image, const QRectF &rect)
{
    PrintControl c;
    c.kind = PrintControl::Picture;
    c.name = name;
    c.picture = image;
    c.rect = rect;
    return c;
}

QRectF atWithSize(const QRectF &source, double width, double height)
{
    return QRectF(source.left(), source.top(), width, height);
}

} // namespace

PaperFeed PaperFeedFromText(const QString &feedText)
{
    if (feedText == QLatin1String("Portrait"))
        return PaperFeed::Portrait;
    if (feedText == QLatin1String("Vista Landscape"))
        return PaperFeed::VistaLandscape;
    if (feedText == QLatin1String("Landscape"))
        return PaperFeed::Landscape;
    if (feedText == QLatin1String("Ex-Landscape Center"))
        return PaperFeed::ExLandscapeCenter;
    if (feedText == QLatin1String("Ex-Landscape"))
        return PaperFeed::ExLandscape;
    return PaperFeed::LandscapeCenter;
}

QPageLayout::Orientation FeedOrientation(PaperFeed feed)
{
    return feed == PaperFeed::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QSizeF PictureSizeTwips(const QImage &image)
{
    if (image.isNull())
        return {};
    // dotsPerMeter 0 or a nonsense value means the file carried no resolution.
    const double dpiX = image.dotsPerMeterX() > 100 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = image.dotsPerMeterY() > 100 ? image.dotsPerMeterY() * 0.0254 : 96.0;
    return QSizeF(image.width() * 1440.0 / dpiX, image.height() * 1440.0 / dpiY);
}

QString PrintedFigures(const QString &amountText)
{
    QString amount = amountText;
    amount.replace(QStringLiteral(" . "), QStringLiteral("   "));
    return amount;
}

QString FiguresPastEdge(const QString &figures, double inkEnd, double edge, const QString &edgeName)
{
    // Half a twip of rounding is no ink past the edge.
    if (inkEnd <= edge + 0.5)
        return QString();
    return QStringLiteral("The figures of the \"Amount\" field, %1, would run past the right edge of the %2 (they "
                          "would end at %3 twips of its %4) and be cut off, so nothing was printed. Move the "
                          "\"Amount\" field to the left or make its font smaller in the cheque layout.")
        .arg(figures.simplified(), edgeName, QString::number(qRound(inkEnd)), QString::number(qRound(edge)));
}

PrintForm MakePrintForm(const ComposedCheque &c, bool printReference)
{
    PrintForm form;
    form.width = c.width;
    form.height = c.height;

    // The preview's second payee line sizes itself to its text and the print
    // form takes that width: the line may be as wide as the payee box, and
    // must not be wrapped at a narrower design width and lose its last words.
    PrintControl pay2 = label(QStringLiteral("txtPay2"), c.payeeLine2.text,
                              atWithSize(c.payeeLine2.rect, c.payeeLine2.rect.width(), PayeeLine2Height),
                              c.payeeLine2.font);
    pay2.sizedToText = c.payeeLine2.rect.width() <= 0;
    form.controls.append(pay2);
    // The stamp prints at its picture's own size; the logo fills its rectangle.
    form.controls.append(picture(QStringLiteral("Image1"), c.stamp,
                                 QRectF(c.stampPos, PictureSizeTwips(c.stamp))));
    form.controls.append(picture(QStringLiteral("Logo"), c.logo, c.logoRect));

    // The reference prints only when the settings ask for it, and then with its prefix.
    QString reference;
    if (printReference && !c.reference.text.isEmpty())
        reference = QStringLiteral("Lic No: ") + c.reference.text;
    form.controls.append(label(QStringLiteral("Label1"), reference, c.reference.rect, c.reference.font));
    form.controls.append(label(QStringLiteral("Label17"), c.date.text,
                               atWithSize(c.date.rect, DateWidth, DateHeight), c.date.font));
    // In decimal-point mode the bar drawn on the cheque stands for the point,
    // so the point itself is left as a gap and the digits keep their places.
    PrintControl figures = label(QStringLiteral("Label10"), PrintedFigures(c.amount.text),
                                 atWithSize(c.amount.rect, AmountWidth, AmountHeight), c.amount.font,
                                 c.amount.alignment);
    figures.neverCut = true;
    form.controls.append(figures);
    form.controls.append(label(QStringLiteral("Label12"), c.wordsLine2.text, c.wordsLine2.rect, c.wordsLine2.font));
    form.controls.append(label(QStringLiteral("Label9"), c.wordsLine1.text, c.wordsLine1.rect, c.wordsLine1.font));
    form.controls.append(label(QStringLiteral("Label8"), c.payee.text,
                               atWithSize(c.payee.rect, c.payee.rect.width(), PayeeHeight), c.payee.font));
    return form;
}

ChequePlacement PlaceCheque(const PrintForm &form, const QString &feedText, const QSizeF &pageTwips)
{
    ChequePlacement p;
    p.feed = PaperFeedFromText(feedText);
    p.orientation = FeedOrientation(p.feed);

    const double pw = pageTwips.width(), ph = pageTwips.height();
    const double fw = form.width, fh = form.height;
    // The offsets were single precision; keep their rounding so positions match.
    auto single = [](double v) { return double(float(v)); };
    double x = 0, y = 0;
    switch (p.feed) {
    case PaperFeed::LandscapeCenter:
        x = single(pw - fw);
        y = single((ph - fh) / 2.0 - 100.0);
        break;
    case PaperFeed::Landscape:
    case PaperFeed::VistaLandscape:
        x = 0;
        y = single(ph - fh);
        break;
    case PaperFeed::ExLandscapeCenter:
        x = 0;
        y = single((ph - fh) / 2.0);
        break;
    case PaperFeed::ExLandscape:
        x = single(pw - fw);
        y = 0;
        break;
    case PaperFeed::Portrait:
        break;
    }
    p.offset = QPointF(x, y);
    const bool boxed = p.feed == PaperFeed::Portrait;

    for (const PrintControl &c : form.controls) {
        PlacedItem item;
        item.name = c.name;
        item.rect = c.rect.translated(x, y);
        if (c.kind == PrintControl::Picture) {
            if (c.picture.isNull() || c.rect.width() <= 0 || c.rect.height() <= 0)
                continue;
            item.kind = PlacedItem::Picture;
            item.picture = c.picture;
        } else {
            if (c.caption.isEmpty())
                continue;
            item.kind = PlacedItem::Text;
            item.text = c.caption;
            item.font = c.font;
            item.boxed = boxed && !c.sizedToText;
            item.neverCut = item.boxed && c.neverCut;
            item.alignment = item.boxed ? c.alignment : Qt::AlignLeft;
        }
        p.items.append(item);
    }
    return p;
}

ChequePlacement PlaceCheque(const ComposedCheque &cheque, const QString &feedText, const QSizeF &pageTwips,
                            bool printReference)
{
    return PlaceCheque(MakePrintForm(cheque, printReference), feedText, pageTwips);
}
