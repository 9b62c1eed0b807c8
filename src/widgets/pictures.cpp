/*
 * Draws, with QPainter on transparent ARGB images, every picture the program makes itself:
 * launcher tiles, red stamps, the banner with the program name, a rosette panel and the multi-size
 * application icon. A launcher picture is a coloured rounded tile with a gloss, plus a glow and a
 * white ring when highlighted. Its white glyph is then drawn on a separate layer and composited
 * over the tile with a faint shadow. Launcher glyphs and the icon use a 100-unit grid scaled to
 * the pixel size. drawCheque is shared by the banner and the icon. PictureLabel lets mouse events
 * through whenever it shows no pixmap.
 */
#include "widgets/pictures.h"
#include "base/paths.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// Every launcher picture is drawn on a 100 x 100 grid and scaled.
constexpr qreal kGrid = 100.0;

QColor tileColour(LauncherIcon icon)
{
    switch (icon) {
    case LauncherIcon::SelectBank: return QColor(0x2f, 0x6f, 0xb5);
    case LauncherIcon::AddPayee: return QColor(0x2e, 0x9d, 0x6a);
    case LauncherIcon::Settings: return QColor(0x5d, 0x6b, 0x80);
    case LauncherIcon::DesignCheque: return QColor(0xc7, 0x7d, 0x1a);
    case LauncherIcon::AddBank: return QColor(0x3a, 0x58, 0xa8);
    case LauncherIcon::BatchPrint: return QColor(0x86, 0x4f, 0xb3);
    case LauncherIcon::DateFormat: return QColor(0xd0, 0x49, 0x3b);
    case LauncherIcon::Reports: return QColor(0x1f, 0x8c, 0x9a);
    case LauncherIcon::Users: return QColor(0xb5, 0x56, 0x2f);
    case LauncherIcon::Exit: return QColor(0xa2, 0x28, 0x3a);
    }
    // Reached only for a value outside the listed enumerators.
    return Qt::gray;
}

// Drawing in white; "punch" clears to let the tile show through.
struct Glyph
{
    // Every helper paints white; line and outline put the pen back to NoPen, so later shapes get
    // no stroke.
    QPainter &p;
    // fillPath ignores the painter's pen and brush, so the NoBrush left by outline does not affect
    // later fills.
    void fill(const QPainterPath &path) { p.fillPath(path, Qt::white); }
    void rect(qreal x, qreal y, qreal w, qreal h, qreal r = 0)
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y, w, h), r, r);
        fill(path);
    }
    void circle(qreal cx, qreal cy, qreal r)
    {
        QPainterPath path;
        path.addEllipse(QPointF(cx, cy), r, r);
        fill(path);
    }
    void line(QPointF a, QPointF b, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
    {
        p.setPen(QPen(Qt::white, width, Qt::SolidLine, cap, Qt::RoundJoin));
        p.drawLine(a, b);
        p.setPen(Qt::NoPen);
    }
    void outline(const QRectF &r, qreal width, qreal radius)
    {
        p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(Qt::NoPen);
    }
    // From the left middle, a -180 degree sweep runs over the top to the right middle, and
    // closeSubpath returns along the diameter. The result is a dome; e.g. QRectF(20,56,44,46)
    // gives a dome from y 56 down to y 79.
    void upperHalfEllipse(const QRectF &r)
    {
        QPainterPath path;
        path.moveTo(r.left(), r.center().y());
        path.arcTo(r, 180, -180);
        path.closeSubpath();
        fill(path);
    }
    template <typename F>
    void punch(F draw)
    {
        // Clear makes every covered pixel fully transparent. Holes show the tile only because the
        // glyph is painted on its own layer in LauncherPicture.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        draw();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
};

void drawGlyph(QPainter &p, LauncherIcon icon)
{
    Glyph g{p};
    p.setPen(Qt::NoPen);
    switch (icon) {
    case LauncherIcon::SelectBank: {
        QPainterPath roof;
        roof.moveTo(20, 40);
        roof.lineTo(50, 21);
        roof.lineTo(80, 40);
        roof.closeSubpath();
        g.fill(roof);
        g.rect(25, 42, 50, 5);
        // Four columns, 6 wide, at 12-unit spacing.
        for (qreal x : {29.0, 41.0, 53.0, 65.0})
            g.rect(x, 49, 6, 21, 1);
        g.rect(21, 72, 58, 7, 1);
        g.punch([&] { g.circle(50, 33, 3.5); });
        break;
    }
    case LauncherIcon::AddPayee:
        g.circle(42, 38, 12);
        g.upperHalfEllipse(QRectF(20, 56, 44, 46));
        g.line({74, 30}, {74, 52}, 6);
        g.line({63, 41}, {85, 41}, 6);
        break;
    case LauncherIcon::Settings: {
        p.save();
        // Rotating 45 degrees about the centre after each tooth places eight teeth around the full
        // 360 degrees; save/restore returns to the unrotated state.
        p.translate(50, 50);
        for (int i = 0; i < 8; ++i) {
            g.rect(-6.5, -31, 13, 16, 2);
            p.rotate(45);
        }
        p.restore();
        g.circle(50, 50, 23);
        g.punch([&] { g.circle(50, 50, 9); });
        break;
    }
    case LauncherIcon::DesignCheque: {
        g.outline(QRectF(18, 28, 60, 36), 4, 4);
        g.line({25, 40}, {50, 40}, 3.5);
        g.line({25, 50}, {44, 50}, 3.5);
        g.rect(56, 36, 15, 8, 1.5);
        // The pencil, cut free of the cheque's outline.
        const QPointF a(54, 76), b(82, 46);
        // A clear stroke 17 wide cuts a gap through the outline and the lines, 4 units wider than
        // the 9-wide pencil body on each side.
        g.punch([&] { g.line(a, b, 17); });
        g.line(a + QPointF(1.6, -1.7), b, 9, Qt::FlatCap);
        // Unit vector from a to b: (28,-30) divided by about 41.04, giving about (0.68,-0.73); n
        // is its perpendicular.
        const QPointF d = (b - a) / qSqrt(QPointF::dotProduct(b - a, b - a));
        const QPointF n(-d.y(), d.x());
        const QPointF base = a + d * 1.6;
        QPainterPath tip;
        // The tip is a triangle 9 wide at its base to match the body, reaching 8 units past a;
        // FlatCap lets the square body end meet it.
        tip.moveTo(base + n * 4.5);
        tip.lineTo(a - d * 8);
        tip.lineTo(base - n * 4.5);
        tip.closeSubpath();
        g.fill(tip);
        break;
    }
    case LauncherIcon::AddBank:
        g.rect(20, 20, 42, 60, 4);
        g.punch([&] {
            g.rect(20, 20, 5, 60); // the spine
            for (qreal y : {34.0, 45.0, 56.0})
                g.rect(31, y, 24, 4, 2);
        });
        // The cover was cleared 5 wide along the spine, and redrawing it 3 wide leaves a 2-unit
        // gap between spine and cover.
        g.rect(20, 20, 3, 60);
        g.punch([&] { g.circle(72, 68, 17); });
        // The 17-radius clear and the 13.5-radius disc leave a 3.5-unit ring of tile around the
        // plus badge.
        g.circle(72, 68, 13.5);
        g.punch([&] {
            g.rect(70, 59, 4, 18);
            g.rect(63, 66, 18, 4);
        });
        break;
    case LauncherIcon::BatchPrint:
        g.rect(32, 16, 36, 20, 2);
        g.rect(18, 36, 64, 28, 6);
        g.punch([&] {
            g.rect(28, 56, 44, 4);
            g.circle(72, 45, 3);
        });
        g.rect(31, 58, 38, 24, 2);
        g.punch([&] {
            g.rect(37, 65, 26, 3);
            g.rect(37, 72, 18, 3);
        });
        break;
    case LauncherIcon::DateFormat:
        g.rect(20, 26, 60, 54, 6);
        g.punch([&] {
            g.rect(25, 42, 50, 33, 2);
            g.rect(30, 16, 12, 18, 3);
            // These notches are wider than the 6-wide rings drawn next, so each ring stands free
            // of the calendar body.
            g.rect(58, 16, 12, 18, 3);
        });
        g.rect(33, 18, 6, 14, 3);
        g.rect(61, 18, 6, 14, 3);
        // Three rows of four day cells minus the last, giving 11 cells.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                if (!(r == 2 && c == 3))
                    g.rect(28 + c * 11.5, 46 + r * 9.5, 8, 6.5, 1.2);
        break;
    case LauncherIcon::Reports:
        g.outline(QRectF(22, 18, 56, 64), 4, 5);
        g.rect(32, 54, 9, 18, 1.5);
        g.rect(45.5, 42, 9, 30, 1.5);
        g.rect(59, 30, 9, 42, 1.5);
        g.line({30, 74.5}, {70, 74.5}, 3);
        break;
    case LauncherIcon::Users:
        g.circle(62, 34, 10);
        g.upperHalfEllipse(QRectF(44, 48, 36, 40));
        // The front figure's shape is cleared slightly larger (radius 15 against 12) before it is
        // drawn, which outlines it apart from the figure behind.
        g.punch([&] {
            g.circle(40, 40, 15);
            g.upperHalfEllipse(QRectF(15, 53, 50, 52));
        });
        g.circle(40, 40, 12);
        g.upperHalfEllipse(QRectF(18, 56, 44, 46));
        break;
    case LauncherIcon::Exit:
        p.setPen(QPen(Qt::white, 7.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree. Starting at 122 and sweeping 296 ends at 58,
        // leaving a gap centred on the top for the line below.
        p.drawArc(QRectF(26, 28, 48, 48), 122 * 16, 296 * 16);
        p.setPen(Qt::NoPen);
        g.line({50, 20}, {50, 50}, 7.5);
        break;
    }
}

QPixmap finish(const QImage &image)
{
    return QPixmap::fromImage(image);
}

void fitFont(QFont &font, const QString &text, qreal width)
{
    // Shrinks one pixel at a time until the text fits or the size reaches 6; it never grows the
    // font. drawStamp runs it for each line on the same font, so the result fits the widest line.
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
}

QPixmap drawStamp(const QSize &size, const QStringList &lines)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor red(0xd0, 0x10, 0x10);
    p.setPen(QPen(red, 2));
    // Red rules 2 pixels inside the top and bottom edges.
    p.drawLine(QPointF(1, 2), QPointF(size.width() - 1, 2));
    p.drawLine(QPointF(1, size.height() - 2), QPointF(size.width() - 1, size.height() - 2));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(14);
    for (const QString &line : lines)
        fitFont(font, line, size.width() - 8);
    p.setFont(font);
    // The height minus 6 is shared equally; e.g. 46 high with two lines gives bands of 20 starting
    // at y 3 and 23.
    const qreal band = (size.height() - 6.0) / lines.size();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(0, 3 + i * band, size.width(), band), Qt::AlignCenter, lines.at(i));
    return finish(image);
}

// A cheque on paper with a security pattern, used by the panel picture and the icon.
void drawCheque(QPainter &p, const QRectF &r, bool detailed)
{
    QLinearGradient paper(r.topLeft(), r.bottomRight());
    paper.setColorAt(0, QColor(0xf3, 0xfa, 0xf1));
    paper.setColorAt(1, QColor(0xe2, 0xf0, 0xe6));
    p.setPen(QPen(QColor(0x9c, 0xb8, 0xa6), r.width() / 300.0));
    p.setBrush(paper);
    p.drawRoundedRect(r, r.width() / 60, r.width() / 60);
    // One hundredth of the width; horizontal placement uses u, vertical placement uses fractions
    // of the height.
    const qreal u = r.width() / 100.0;
    if (detailed) {
        // Security pattern: fine waves across the paper.
        p.save();
        // Clipped one unit inside the border so the waves never cross it.
        p.setClipRect(r.adjusted(u, u, -u, -u));
        p.setPen(QPen(QColor(0xb9, 0xd8, 0xc4, 150), u * 0.25));
        for (int k = 0; k < 14; ++k) {
            QPainterPath wave;
            // 14 waves at heights 1/15 to 14/15 of the cheque.
            const qreal y0 = r.top() + (k + 1) * r.height() / 15;
            wave.moveTo(r.left(), y0);
            for (qreal x = 0; x <= 100; x += 2)
                wave.lineTo(r.left() + x * u, y0 + qSin(x / 6.0 + k) * u * 1.2);
            p.drawPath(wave);
        }
        p.restore();
    }
    const QColor ink(0x2c, 0x3e, 0x50);
    // The thicker 1.6u pen in the plain variant keeps the lines visible at icon sizes.
    p.setPen(QPen(ink, u * (detailed ? 0.35 : 1.6), Qt::SolidLine, Qt::RoundCap));
    // Payee line, words lines, date boxes, amount box.
    p.drawLine(QPointF(r.left() + 8 * u, r.top() + 0.38 * r.height()), QPointF(r.left() + 70 * u, r.top() + 0.38 * r.height()));
    p.drawLine(QPointF(r.left() + 8 * u, r.top() + 0.55 * r.height()), QPointF(r.left() + 70 * u, r.top() + 0.55 * r.height()));
    if (detailed)
        p.drawLine(QPointF(r.left() + 8 * u, r.top() + 0.68 * r.height()), QPointF(r.left() + 55 * u, r.top() + 0.68 * r.height()));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + 74 * u, r.top() + 0.44 * r.height(), 20 * u, 0.16 * r.height()));
    if (detailed) {
        // Eight date boxes, 3.2u wide at a 3.6u step, starting at 66u.
        for (int i = 0; i < 8; ++i)
            p.drawRect(QRectF(r.left() + (66 + i * 3.6) * u, r.top() + 0.1 * r.height(), 3.2 * u, 0.12 * r.height()));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(qMax(6, int(4.2 * u)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QPointF(r.left() + 2.5 * u, r.top() + 0.38 * r.height() - u), QStringLiteral("PAY"));
        p.drawText(QPointF(r.left() + 76 * u, r.top() + 0.56 * r.height() - u), QStringLiteral("1,250.00"));
        // Signature.
        QPainterPath sig;
        const QPointF s(r.left() + 70 * u, r.top() + 0.8 * r.height());
        sig.moveTo(s);
        sig.cubicTo(s + QPointF(4 * u, -10 * u), s + QPointF(6 * u, 6 * u), s + QPointF(10 * u, -3 * u));
        sig.cubicTo(s + QPointF(13 * u, -9 * u), s + QPointF(15 * u, 4 * u), s + QPointF(22 * u, -4 * u));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x1b, 0x3a, 0x8c), u * 0.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(sig);
        // Account line along the bottom.
        f.setPixelSize(qMax(6, int(3.6 * u)));
        f.setBold(false);
        f.setFamily(QStringLiteral("Courier New"));
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QPointF(r.left() + 14 * u, r.bottom() - 2.5 * u), QStringLiteral("000123  4567890123  000"));
    }
}

} // namespace

QPixmap LauncherPicture(LauncherIcon icon, bool highlighted, int sizePx)
{
    QImage image(sizePx, sizePx, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Grid units become pixels; e.g. sizePx 48 scales by 0.48.
    p.scale(sizePx / kGrid, sizePx / kGrid);

    const QColor base = tileColour(icon);
    // An 86-unit tile leaves room inside the 100 grid for the shadow and the glow.
    const QRectF tile(7, 6, 86, 86);
    // Soft shadow under the tile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, highlighted ? 70 : 45));
    // The shadow is offset 2 units down, or 3 and darker when highlighted.
    p.drawRoundedRect(tile.translated(0, highlighted ? 3 : 2), 20, 20);
    if (highlighted) {
        // The glow fades to transparent at radius 52 and is painted over a 98-unit square beyond
        // the tile.
        QRadialGradient glow(QPointF(50, 48), 52);
        glow.setColorAt(0.75, base.lighter(150));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawRoundedRect(QRectF(1, 0, 98, 98), 24, 24);
    }
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, highlighted ? base.lighter(150) : base.lighter(118));
    fill.setColorAt(1, highlighted ? base.lighter(105) : base.darker(118));
    p.setBrush(fill);
    p.drawRoundedRect(tile, 20, 20);
    // A gloss over the upper half.
    QLinearGradient gloss(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, highlighted ? 90 : 60));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    // The upper half only: y runs from 8 to 49 (6+2 to 92-43).
    p.drawRoundedRect(tile.adjusted(2, 2, -2, -tile.height() / 2), 18, 18);
    if (highlighted) {
        p.setPen(QPen(QColor(255, 255, 255, 220), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(1.5, 1.5, -1.5, -1.5), 18.5, 18.5);
        p.setPen(Qt::NoPen);
    }

    // The glyph goes on its own layer so its holes show the tile beneath.
    QImage layer(sizePx, sizePx, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter gp(&layer);
        gp.setRenderHint(QPainter::Antialiasing);
        gp.scale(sizePx / kGrid, sizePx / kGrid);
        gp.translate(50, 50);
        gp.scale(0.82, 0.82);
        // Shrinks the glyph to 82 percent about the grid point (50,49), which lands at (50,50);
        // e.g. (20,20) → about (25.4,26.2).
        gp.translate(-50, -49);
        drawGlyph(gp, icon);
    }
    // Cleared so the drawImage offsets below are in pixels, not grid units.
    p.resetTransform();
    // A faint drop shadow keeps the glyph crisp on the lighter highlighted tile.
    QImage shadow = layer;
    {
        QPainter sp(&shadow);
        // SourceIn keeps the layer's alpha and replaces its colour, giving a translucent black
        // copy of the glyph's shape.
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shadow.rect(), QColor(0, 0, 0, 70));
    }
    // The shadow sits one grid unit lower, converted to pixels.
    p.drawImage(QPointF(0, sizePx / 100.0), shadow);
    p.drawImage(QPointF(0, 0), layer);
    p.end();
    return finish(image);
}

QPixmap AccountPayeeStamp()
{
    return drawStamp(QSize(130, 34), {QStringLiteral("A/C PAYEE ONLY")});
}

QPixmap NonNegotiableStamp()
{
    return drawStamp(QSize(130, 46), {QStringLiteral("A/C PAYEE"), QStringLiteral("NON NEGOTIABLE")});
}

QPixmap BannerPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0, QColor(0x10, 0x2a, 0x4c));
    bg.setColorAt(1, QColor(0x1d, 0x5c, 0x7e));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRect(r);
    // A small cheque with a gold seal at the left.
    const qreal h = r.height();
    // Placed in proportion to the banner height; e.g. h 60 gives a cheque at (13.2,15.6), 57 x 30.
    const QRectF cheque(h * 0.22, h * 0.26, h * 0.95, h * 0.5);
    drawCheque(p, cheque, false);
    p.setBrush(QColor(0xe8, 0xb9, 0x3c));
    p.setPen(Qt::NoPen);
    // The gold seal overlaps the cheque's lower right corner.
    p.drawEllipse(QPointF(cheque.right() - h * 0.05, cheque.bottom() - h * 0.03), h * 0.12, h * 0.12);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(qMax(8, int(h * 0.5)));
    // The text starts 0.3h right of the cheque, so reserving 0.45h leaves about 0.15h at the right
    // edge.
    fitFont(font, ProgramName(), r.width() - cheque.right() - h * 0.45);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(cheque.right() + h * 0.3, 0, r.width(), h), Qt::AlignVCenter | Qt::AlignLeft,
               ProgramName());
    return finish(image);
}

QPixmap PanelPicture()
{
    // A security-print rosette: it reads as a watermark at its own size and
    // still looks deliberate when the panel stretches it.
    const QSize size(520, 320);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const qreal rx = size.width() * 0.46, ry = size.height() * 0.44;
    for (int ring = 0; ring < 3; ++ring) {
        // Rings shrink to scales 1, 0.78 and 0.56, with alpha 70, 58 and 46.
        const qreal scale = 1.0 - ring * 0.22;
        QColor colour = ring == 1 ? QColor(0x1d, 0x5c, 0x7e) : QColor(0x3f, 0x9a, 0x86);
        colour.setAlpha(70 - ring * 12);
        p.setPen(QPen(colour, 1.1));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        // 9, 13 and 17 lobes for the three rings.
        const int lobes = 9 + ring * 4;
        // 721 points take t from 0 to 2π inclusive, so the curve ends where it began.
        for (int i = 0; i <= 720; ++i) {
            const qreal t = i * M_PI / 360.0;
            // The radius swings between 0.56 and 1.0 of the ring's scale.
            const qreal r = scale * (0.78 + 0.22 * qSin(lobes * t));
            const QPointF pt(centre.x() + rx * r * qCos(t), centre.y() + ry * r * qSin(t));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        for (int turn = 0; turn < 12; ++turn) {
            p.save();
            p.translate(centre);
            p.scale(1.0, 1.0 - turn * 0.03);
            // Twelve copies, each squashed 3 percent more vertically and turned 30/lobes degrees
            // further; e.g. about 3.3 degrees for ring 0.
            p.rotate(turn * 30.0 / lobes);
            p.translate(-centre);
            p.drawPath(path);
            p.restore();
        }
    }
    return finish(image);
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // One pixmap per size; QIcon picks the closest one when drawing.
    for (int s : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(s / kGrid, s / kGrid);
        QLinearGradient bg(QPointF(0, 0), QPointF(0, 100));
        bg.setColorAt(0, QColor(0x1d, 0x5c, 0x7e));
        bg.setColorAt(1, QColor(0x10, 0x2a, 0x4c));
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
        drawCheque(p, QRectF(12, 28, 76, 44), false);
        p.setBrush(QColor(0xe8, 0xb9, 0x3c));
        p.drawEllipse(QPointF(80, 70), 11, 11);
        // Ends painting before the image is converted.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

PictureLabel::PictureLabel(QWidget *parent) : QLabel(parent)
{
    followPicture();
}

void PictureLabel::setPixmap(const QPixmap &pixmap)
{
    QLabel::setPixmap(pixmap);
    followPicture();
}

void PictureLabel::clear()
{
    QLabel::clear();
    followPicture();
}

void PictureLabel::paintEvent(QPaintEvent *event)
{
    // QLabel::setPixmap is not virtual, so a call through a QLabel pointer skips the override;
    // checking again at paint time keeps the mouse setting in step.
    followPicture();
    QLabel::paintEvent(event);
}

void PictureLabel::followPicture()
{
    // Without a pixmap, clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, pixmap().isNull());
}
