/*
 * Builds the payment and receipt page designs as lists of PageItems measured in twips, fills a
 * copy with one voucher's texts, and paints it on any QPainter. PaymentVoucherPage and
 * ReceiptVoucherPage lay out their shared parts through buildCommon at form-specific Places.
 * FillVoucherPage and HideEmptySignatureLines find items by case-insensitive name plus index, so
 * several items share a name such as "Label2" and differ only by index. PaintVoucherPage scales
 * twips to device units at 1440 per inch, so one page serves the window, a QPrinter and the
 * spooler alike.
 */
#include "vouchers/voucherpage.h"

#include "base/livefiles.h"
#include "printing/placement.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

namespace vouchers {

namespace {

const QColor kFrameGrey(0xC0, 0xC0, 0xC0);
const QColor kShadowGrey(0x80, 0x80, 0x80);

// The reference each method returns points into page.items and holds only until the next append,
// which may reallocate the list. Callers set the item's extra fields straight away.
struct Builder
{
    VoucherPage &page;

    PageItem &label(const char *name, int index, const QString &text, double l, double t, double w, double h,
                    double size = 0, bool bold = false, const char *family = "Arial")
    {
        PageItem i;
        i.kind = PageItem::Label;
        i.name = QLatin1String(name);
        i.index = index;
        i.text = text;
        i.rect = QRectF(l, t, w, h);
        // A size of 0 takes the page's default family and size, and the family argument is then
        // ignored.
        i.fontFamily = size > 0 ? QLatin1String(family) : page.fontFamily;
        i.fontSize = size > 0 ? size : page.fontSize;
        i.bold = bold;
        page.items.append(i);
        return page.items.last();
    }
    PageItem &shape(PageItem::Kind kind, const char *name, int index, double l, double t, double w, double h)
    {
        PageItem i;
        i.kind = kind;
        i.name = QLatin1String(name);
        i.index = index;
        i.rect = QRectF(l, t, w, h);
        page.items.append(i);
        return page.items.last();
    }
    // A line from (x1, y1) to (x2, y2).
    void line(const char *name, int index, double x1, double y1, double x2, double y2)
    {
        // Stored as a rect from the first point, with the differences as width and height;
        // painting draws from topLeft to bottomRight, so a horizontal line has height 0.
        shape(PageItem::Line, name, index, x1, y1, x2 - x1, y2 - y1);
    }
};

// The parts both forms share, at the places the form gives.
struct Places
{
    // Pairs are (left, top); shape and picture2 are (left, top, width, height); titleLine is (x1,
    // x2, y); detailsCaption is (left, top, width); picture1 is (width, height); each signLines
    // entry is (x1, x2) at signTop.
    double comp[2], add[2], image[2], title[2], titleLine[3], vno[2];
    double captionLeft, captionWidth, valueLeft;
    double dateTop, toTop, amt[2], beingTop, sumTop, wordsHeight;
    double detailsLabel[2], shape[4], chequeCaptionLeft, chequeCaptionWidth, chequeValueLeft;
    double detailsCaption[3], picture2[4], picture1[2], signTop, signCaptionTop;
    double signLines[4][2], signCaptions[4];
};

// Items are painted in the order they are appended here, so later items cover earlier ones. The
// indexes given are the ones FillVoucherPage, HideEmptySignatureLines and the language captions
// look items up by. `receipt` changes texts and widths and hides the bank row.
void buildCommon(VoucherPage &page, const Places &p, bool receipt)
{
    Builder b{page};
    b.label("lblComp", -1, QString(), p.comp[0], p.comp[1], 6015, 375, 11.25, true);
    b.label("lblAdd", -1, QString(), p.add[0], p.add[1], 3735, 735);
    PageItem &image = b.shape(PageItem::Image, "Image1", -1, p.image[0], p.image[1], 2295, 1215);
    image.stretch = true;
    PageItem &title = receipt ? b.label("Label1", -1, QStringLiteral("Receipt Voucher"), p.title[0], p.title[1], 3975, 375, 12.75, true)
                              : b.label("Label1", 0, QStringLiteral("Payment Voucher"), p.title[0], p.title[1], 3975, 375, 12.75, true);
    title.align = Qt::AlignHCenter;
    b.line("Line2", -1, p.titleLine[0], p.titleLine[2], p.titleLine[1], p.titleLine[2]);
    b.label("lblVno", -1, QStringLiteral("Voucher No."), p.vno[0], p.vno[1], 3375, 375, 12, true).align = Qt::AlignRight;
    b.label("Label2", 0, receipt ? QStringLiteral("Voucher Date    :") : QStringLiteral("Voucher Date:"), p.captionLeft,
            p.dateTop, receipt ? 1695 : 1455, 255, 9.75, true);
    b.label("VDate", -1, QString(), p.valueLeft, p.dateTop, 1815, 255, 9.75);
    b.label("Label2", 1, receipt ? QStringLiteral("Received From :       :") : QStringLiteral("Paid To         :"),
            p.captionLeft, p.toTop, p.captionWidth, 255, 9.75, true);
    // With autoSize the payee is drawn as one unclipped line from its top-left, so the payment
    // form's 60-twip width does not cut it.
    b.label("To", -1, QString(), p.valueLeft, p.toTop, receipt ? 4260 : 60, 240, 9.75).autoSize = true;
    // A grey box 120 twips right and 60 down of lblAmt, appended before it, so lblAmt's white fill
    // covers all but a shadow edge.
    PageItem &shadow = b.label("Label5", -1, QString(), p.amt[0] + 120, p.amt[1] + 60, 2175, 315);
    shadow.background = kShadowGrey;
    PageItem &amount = b.label("lblAmt", -1, QStringLiteral("0.00"), p.amt[0], p.amt[1], 2175, 315, 12, true);
    amount.align = Qt::AlignRight;
    amount.background = Qt::white;
    amount.border = Qt::black;
    b.label("Label2", 2, receipt ? QStringLiteral("Being for          :") : QStringLiteral("Being for       :"),
            p.captionLeft, p.beingTop, p.captionWidth, 255, 9.75, true);
    b.label("ref", -1, QString(), p.valueLeft, p.beingTop, 8655, 255, 9.75);
    b.label("Label2", 3, receipt ? QStringLiteral("Sum of             :") : QStringLiteral("Sum of          :"),
            p.captionLeft, p.sumTop, receipt ? 1695 : 1455, 255, 9.75, true);
    b.label("txtWords", -1, QString(), p.valueLeft, p.sumTop, 8655, p.wordsHeight);
    PageItem &frame = b.shape(PageItem::RoundedRect, "Shape1", -1, p.shape[0], p.shape[1], p.shape[2], p.shape[3]);
    frame.border = kFrameGrey;
    // Appended after Shape1 and straddling its top edge (4080 + 255 past 4200), so the white fill
    // breaks the frame line behind the caption.
    b.label("Label4", -1, QStringLiteral(" Cheque Details"), p.detailsLabel[0], p.detailsLabel[1], 1215, 255).background =
        Qt::white;
    // The three cheque rows sit 240, 600 and 960 twips below the frame's top.
    const double cl = p.chequeCaptionLeft, vl = p.chequeValueLeft, top = p.shape[1] + 240;
    b.label("Label2", 4, QStringLiteral("Cheque No."), cl, top, p.chequeCaptionWidth, 255, 9.75, true);
    b.label("cno", -1, QString(), vl, top, 1815, 255, 9.75);
    b.label("Label2", 5, QStringLiteral("Cheque Date."), cl, top + 360, 1455, 255, 9.75, true);
    b.label("cdate", -1, QString(), vl, top + 360, 1815, 255, 9.75);
    b.label("Label2", 6, QStringLiteral("Bank Name."), cl, top + 720, 1455, 255, 9.75, true).visible = !receipt;
    b.label("cbank", -1, QString(), vl, top + 720, 4095, 255, 9.75).visible = !receipt;
    PageItem &details = b.label("Label3", -1, receipt ? QStringLiteral("Details") : QStringLiteral(" Details"),
                                p.detailsCaption[0], p.detailsCaption[1], p.detailsCaption[2], 255);
    if (!receipt)
        details.background = Qt::white;
    PageItem &box = b.shape(PageItem::Box, "Picture2", -1, p.picture2[0], p.picture2[1], p.picture2[2], p.picture2[3]);
    box.border = Qt::black;
    box.background = Qt::white;
    // The bills show at the top left of Picture2, inside its border, at Picture1's size.
    b.shape(PageItem::Bills, "Picture1", -1, p.picture2[0] + 15, p.picture2[1] + 15, p.picture1[0], p.picture1[1]);
    // Hidden; it only carries the description text for whoever reads the page.
    b.label("txtDet", -1, QString(), p.picture2[0], p.picture2[1], 15, 210, 8.25, true).visible = false;
    // These caption/line index pairs must match the table in HideEmptySignatureLines, or an empty
    // caption hides the wrong line.
    static const int captionIndex[4] = {7, 9, 10, 11};
    static const int lineIndex[4] = {1, 2, 3, 0};
    static const char *const captions[4] = {"Prepared By", "Finance Manager", "G.M.", "Received By"};
    static const double captionWidth[4] = {2535, 2535, 1215, 1455};
    for (int s = 0; s < 4; ++s) {
        b.line("Line1", lineIndex[s], p.signLines[s][0], p.signTop, p.signLines[s][1], p.signTop);
        b.label("Label2", captionIndex[s], QLatin1String(captions[s]), p.signCaptions[s], p.signCaptionTop,
                captionWidth[s], 255, 9.75, true);
    }
}

QFont pageFont(const QString &family, double size, bool bold)
{
    QFont font(family);
    // A size of 0 or less falls back to 8.25 points.
    font.setPointSizeF(size > 0 ? size : 8.25);
    font.setBold(bold);
    // Positions are measured in twips; hinting would move glyphs off them.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

void paintBills(QPainter &painter, const BillGrid &grid, const QRectF &box, double sx, double sy)
{
    painter.save();
    // Clipped to the box, narrowed further to the grid's own width and height when those are set.
    QRectF clip = box;
    if (grid.width > 0)
        clip.setWidth(qMin(clip.width(), grid.width * sx));
    if (grid.height > 0)
        clip.setHeight(qMin(clip.height(), grid.height * sy));
    painter.setClipRect(clip);
    const QPen line(QColor(0xC0, 0xC0, 0xC0), 0);
    const double x0 = box.left();
    auto drawRow = [&](const QStringList &cells, double top, double height, bool heading) {
        double x = x0;
        for (int c = 0; c < grid.columnWidths.size(); ++c) {
            const double w = grid.columnWidths[c] * sx;
            const QRectF cell(x, top, w, height);
            painter.setPen(line);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const Qt::Alignment align = heading ? Qt::AlignLeft : grid.alignments.value(c, Qt::AlignLeft);
            // The text sits 30 twips (2 pixels at 96 dpi) inside each side of its cell.
            painter.drawText(cell.adjusted(2 * sx * 15, 0, -2 * sx * 15, 0), int(align | Qt::AlignVCenter),
                             cells.value(c));
            x += w;
        }
    };
    // The heading row uses the painter's current font made bold; the body rows then switch to the
    // grid's own font.
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    drawRow(grid.headers, box.top(), grid.headerHeight * sy, true);
    painter.setFont(pageFont(grid.fontFamily, grid.fontSize, false));
    double top = box.top() + grid.headerHeight * sy;
    // Whole rows only: a row cut in half would print half its letters.
    for (const QStringList &row : grid.rows) {
        // A row stops the loop as soon as its bottom would pass the clip; the 0.5 device units
        // absorb rounding in the scaled heights.
        if (top + grid.rowHeight * sy > clip.bottom() + 0.5)
            break;
        drawRow(row, top, grid.rowHeight * sy, false);
        top += grid.rowHeight * sy;
    }
    painter.restore();
}

} // namespace

// Returns the first item with that index whose name matches ignoring case; index -1 matches only
// items that have no index. Null when none match.
PageItem *VoucherPage::item(const QString &name, int index)
{
    for (PageItem &i : items)
        if (i.index == index && i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const PageItem *VoucherPage::item(const QString &name, int index) const
{
    // Reuses the non-const search; nothing in it changes the page.
    return const_cast<VoucherPage *>(this)->item(name, index);
}

VoucherPage PaymentVoucherPage()
{
    VoucherPage page;
    page.form = VoucherForm::Payment;
    page.caption = QStringLiteral("PV Print");
    page.width = 11610;
    page.height = 10080;
    page.fontFamily = QStringLiteral("Arial");
    // The braces follow Places' field order exactly: a field added or moved in Places shifts every
    // later value here.
    const Places p{{840, 360},
                   {840, 720},
                   {8640, 120},
                   {3480, 1920},
                   {4320, 6600, 2280},
                   {7560, 1920},
                   720,
                   1455,
                   2160,
                   2400,
                   2760,
                   {8640, 2520},
                   3120,
                   3480,
                   375,
                   {960, 4080},
                   {720, 4200, 10095, 1455},
                   1200,
                   1215,
                   2640,
                   {960, 5760, 615},
                   {720, 6120, 10095, 1815},
                   {9975, 1575},
                   9120,
                   9240,
                   {{720, 2880}, {3480, 5640}, {6240, 8400}, {9000, 11160}},
                   {1080, 3720, 7080, 9600}};
    buildCommon(page, p, false);
    Builder b{page};
    // Only the payment page has this 15 by 15 twip grey-bordered square, at Picture2's left edge
    // level with the Details caption.
    PageItem &corner = b.shape(PageItem::Rect, "Shape2", -1, 720, 5760, 15, 15);
    corner.border = kFrameGrey;
    b.label("Label1", 8, QStringLiteral("Total"), 7560, 8040, 1215, 255, 8.25, true, "Tahoma");
    b.label("lblTotal", -1, QStringLiteral("0.00"), 8640, 8040, 1935, 255, 8.25, true, "Tahoma").align = Qt::AlignRight;
    return page;
}

VoucherPage ReceiptVoucherPage()
{
    VoucherPage page;
    page.form = VoucherForm::Receipt;
    page.caption = QStringLiteral("RV Print.");
    page.width = 11310;
    page.height = 9585;
    page.fontFamily = QStringLiteral("MS Sans Serif");
    const Places p{{600, 480},
                   {600, 960},
                   {8040, 360},
                   {3240, 1920},
                   {4200, 6240, 2280},
                   {6960, 2040},
                   480,
                   1575,
                   2160,
                   2520,
                   2880,
                   {8040, 2640},
                   3240,
                   3720,
                   495,
                   {720, 4080},
                   {480, 4200, 9855, 1455},
                   960,
                   5775,
                   2400,
                   {480, 5640, 975},
                   {480, 5880, 9875, 1815},
                   {9845, 1695},
                   8640,
                   8760,
                   {{480, 2640}, {3240, 5400}, {6000, 8160}, {8760, 10920}},
                   {840, 3480, 6840, 9360}};
    buildCommon(page, p, true);
    return page;
}

void FillVoucherPage(VoucherPage &page, const VoucherPrint &print)
{
    auto set = [&page](const char *name, const QString &text, int index = -1) {
        if (PageItem *i = page.item(QLatin1String(name), index))
            i->text = text;
    };
    auto hide = [&page](const char *name, int index = -1) {
        if (PageItem *i = page.item(QLatin1String(name), index))
            i->visible = false;
    };
    set("lblComp", print.companyName);
    set("lblAdd", print.companyAddress);
    // With the company shown, the logo stretches to its design box. With it hidden, the logo takes
    // the picture's own size and is centred: at 11610 twips wide and the design's 2295, left is
    // 5805 - 1147.5 = 4657.5. With no picture loaded the design size stays.
    PageItem *image = page.item(QStringLiteral("Image1"));
    if (image) {
        image->stretch = !print.hideCompany;
        const QString path = print.logoPath.trimmed();
        // Checked at every print, not only when chosen: a file of the
        // database in use is never read (that would drop its locks).
        if (!path.isEmpty() && path != QLatin1String("None") && LiveFileRefusal(path).isEmpty()) {
            QImage picture(path);
            if (!picture.isNull())
                image->picture = picture; // a file that is missing or no picture leaves the logo empty
        }
        if (print.hideCompany) {
            hide("lblAdd");
            hide("lblComp");
            if (!image->picture.isNull())
                image->rect.setSize(PictureSizeTwips(image->picture));
            image->rect.moveLeft(page.width / 2 - image->rect.width() / 2);
        }
    }
    // Cash reuses the Cheque No. caption (index 4) for the payment type and hides the date and
    // bank captions, the cheque frame and its values.
    if (print.cash) {
        set("Label2", QStringLiteral("Payment Type : Cash"), 4);
        for (int i : {5, 6})
            hide("Label2", i);
        for (const char *name : {"Label4", "Shape1", "cno", "cdate", "cbank"})
            hide(name);
    }
    // Appends the number to the caption's current text, so the page must be a fresh copy of the
    // design; a second fill would append a second number.
    if (PageItem *vno = page.item(QStringLiteral("lblVno")))
        vno->text = vno->text + u' ' + print.number;
    set("VDate", print.voucherDate);
    set("To", print.payee);
    set("ref", print.reference);
    set("cno", print.chequeNumber);
    set("cdate", print.chequeDate);
    set("cbank", print.bank);
    set("txtWords", print.words);
    // The payment form keeps the figure one blank clear of the box's right border.
    set("lblAmt", page.form == VoucherForm::Payment ? print.figures + u' ' : print.figures);
    set("lblTotal", print.total);
    page.bills = print.bills;
    set("txtDet", print.description);
}

void HideEmptySignatureLines(VoucherPage &page)
{
    // The same caption/line pairs buildCommon gives the signature row; a caption left empty, for
    // example by the language file, hides its line.
    static const int pairs[4][2] = {{7, 1}, {9, 2}, {10, 3}, {11, 0}};
    for (const auto &pair : pairs) {
        const PageItem *caption = page.item(QStringLiteral("Label2"), pair[0]);
        PageItem *line = page.item(QStringLiteral("Line1"), pair[1]);
        if (caption && line && caption->text.isEmpty())
            line->visible = false;
    }
    const PageItem *amount = page.item(QStringLiteral("lblAmt"));
    // Keeps the shadow exactly as wide as the amount box.
    if (PageItem *shadow = page.item(QStringLiteral("Label5")); shadow && amount)
        shadow->rect.setWidth(amount->rect.width());
}

void ApplyVoucherFormFonts(VoucherPage &page, const QString &languageName, const QString &wordsLanguage)
{
    QString family;
    // French and Russian interfaces take MS Sans Serif. An Arabic interface, or Arabic words on
    // the payment form, takes Arabic Transparent in their place. Any other combination leaves the
    // fonts untouched.
    if (languageName == QLatin1String("French") || languageName == QLatin1String("Russian"))
        family = QStringLiteral("MS Sans Serif");
    const bool arabic = languageName == QLatin1String("Arabic")
                        || (page.form == VoucherForm::Payment && wordsLanguage == QLatin1String("Arabic"));
    if (arabic)
        family = QStringLiteral("Arabic Transparent");
    if (family.isEmpty())
        return;
    // Every label except txtDet takes the family, and so does the bills grid.
    for (PageItem &i : page.items)
        if (i.kind == PageItem::Label && i.name != QLatin1String("txtDet"))
            i.fontFamily = family;
    page.bills.fontFamily = family;
}

void PaintVoucherPage(QPainter &painter, const VoucherPage &page, double dpiX, double dpiY)
{
    // 1440 twips per inch: at 96 dpi sx is 1/15, so 15 twips is one pixel and the payment page's
    // 11610 twips is 774 pixels.
    const double sx = dpiX / 1440.0, sy = dpiY / 1440.0;
    auto toDevice = [&](const QRectF &t) {
        return QRectF(t.left() * sx, t.top() * sy, t.width() * sx, t.height() * sy);
    };
    painter.save();
    painter.fillRect(toDevice(QRectF(0, 0, page.width, page.height)), Qt::white);
    for (const PageItem &i : page.items) {
        if (!i.visible)
            continue;
        const QRectF r = toDevice(i.rect);
        switch (i.kind) {
        case PageItem::Line:
            // Lines and borders are 15 twips wide, never under one device unit.
            painter.setPen(QPen(Qt::black, qMax(1.0, 15 * sx)));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PageItem::RoundedRect:
        case PageItem::Rect:
        case PageItem::Box:
            if (i.background.isValid())
                painter.fillRect(r, i.background);
            painter.setPen(QPen(i.border.isValid() ? i.border : Qt::black, qMax(1.0, 15 * sx)));
            painter.setBrush(Qt::NoBrush);
            if (i.kind == PageItem::RoundedRect)
                painter.drawRoundedRect(r, 120 * sx, 120 * sy);
            else
                painter.drawRect(r);
            break;
        case PageItem::Image:
            if (!i.picture.isNull()) {
                QRectF target = r;
                // When not stretched, the picture keeps its natural size at the item's top-left.
                if (!i.stretch)
                    target.setSize(toDevice(QRectF(QPointF(), PictureSizeTwips(i.picture))).size());
                painter.drawImage(target, i.picture);
            }
            break;
        case PageItem::Bills:
            // Cut off at the picture box, and at the grid's own size.
            paintBills(painter, page.bills, r, sx, sy);
            break;
        case PageItem::Label: {
            if (i.background.isValid())
                painter.fillRect(r, i.background);
            if (i.border.isValid()) {
                painter.setPen(QPen(i.border, qMax(1.0, 15 * sx)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            if (i.text.isEmpty())
                break;
            painter.setPen(Qt::black);
            painter.setFont(pageFont(i.fontFamily, i.fontSize, i.bold));
            // Drawn from the baseline as one line, neither clipped nor wrapped, whatever the
            // item's width.
            if (i.autoSize) {
                const QFontMetricsF fm(painter.font(), painter.device());
                painter.drawText(QPointF(r.left(), r.top() + fm.ascent()), i.text);
            } else {
                painter.save();
                painter.setClipRect(r);
                // Other labels are clipped to their box and word-wrapped from the top, in the
                // item's horizontal alignment.
                painter.drawText(r, int(i.align | Qt::AlignTop | Qt::TextWordWrap), i.text);
                painter.restore();
            }
            break;
        }
        }
    }
    painter.restore();
}

bool PrintVoucherPage(QPrinter &printer, const VoucherPage &page, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Full page with zero margins, so twip (0, 0) is the paper's corner.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(page.caption);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("The printer \"%1\" could not start the document.").arg(printer.printerName()));
    PaintVoucherPage(painter, page, printer.resolution(), printer.resolution());
    // Fails when ending the painter fails or the printer is left in its error state.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("The printer \"%1\" could not finish the document.").arg(printer.printerName()));
    return true;
}

CopyDocument PrintVoucherPageToSpooler(const SpoolTarget &target, const VoucherPage &page)
{
    // Full page, upright: the page's corner is the paper's, as on the printer object.
    const QPageLayout layout(target.paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // A page with an empty caption goes to the spooler under the name "Voucher".
    return PrintPageToSpooler(target, layout, page.caption.isEmpty() ? QStringLiteral("Voucher") : page.caption,
                              [&page](QPainter &painter, double dpi) { PaintVoucherPage(painter, page, dpi, dpi); });
}

} // namespace vouchers
