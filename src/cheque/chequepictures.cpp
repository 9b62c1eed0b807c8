/*
 * Draws the cheque screen's stamps, emblem and bar strip into pixmaps with QPainter, and runs the
 * font substitution once per process. The stamps and the emblem start from a transparent fill, so
 * only what is painted shows.
 */
#include "cheque/chequepictures.h"
#include "base/paths.h"

#include "widgets/fonts.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

// The lines are drawn at y 2 and height - 3, and the text is split into equal bands. For the
// 46-pixel stamp with two lines, band = (46 - 8) / 2 = 19, so the rows start at y 4 and 23.
QPixmap stamp(int height, const QStringList &lines)
{
    QPixmap pm(130, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(200, 0, 0);
    p.setPen(QPen(red, 2));
    p.drawLine(2, 2, 128, 2);
    p.drawLine(2, height - 3, 128, height - 3);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    const int band = (height - 8) / int(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(0, 4 + i * band, 130, band), Qt::AlignCenter, lines.at(i));
    return pm;
}

} // namespace

QPixmap AccountPayeeStampPicture()
{
    return stamp(34, {QStringLiteral("A/C PAYEE ONLY")});
}

QPixmap NonNegotiableStampPicture()
{
    return stamp(46, {QStringLiteral("A/C PAYEE"), QStringLiteral("NON NEGOTIABLE")});
}

QPixmap ChequeEmblemPicture(const QSize &size)
{
    // An invalid size falls back to 123 x 44.
    QPixmap pm(size.isValid() ? size : QSize(123, 44));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(pm.rect()).adjusted(2, 4, -2, -4);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(240, 246, 236));
    g.setColorAt(1, QColor(198, 222, 190));
    p.setBrush(g);
    p.setPen(QPen(QColor(90, 120, 70), 1.5));
    p.drawRoundedRect(r, 6, 6);
    p.setPen(QPen(QColor(90, 120, 70), 1));
    // A rule 30% up from the bottom, running from 45% of the width to 8 pixels short of the right
    // edge.
    const qreal y = r.bottom() - r.height() * 0.3;
    p.drawLine(QPointF(r.left() + r.width() * 0.45, y), QPointF(r.right() - 8, y));
    QFont f(QStringLiteral("Times New Roman"));
    // The text is 55% of the inset height: a 44-pixel-high pixmap gives an inset of 36, so the
    // text is 19 pixels.
    f.setPixelSize(int(r.height() * 0.55));
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(60, 80, 40));
    p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ProgramName());
    return pm;
}

QPixmap BarStripPicture()
{
    // Not filled transparent: the gradient paints every pixel.
    QPixmap pm(64, 7);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 7);
    g.setColorAt(0, QColor(255, 255, 255, 200));
    g.setColorAt(1, QColor(120, 140, 100));
    p.fillRect(pm.rect(), g);
    return pm;
}

void UseInstalledFonts()
{
    // The initializer of a function-local static runs once per process, even with several threads.
    static const bool done = [] {
        InstallFontSubstitutes();
        return true;
    }();
    Q_UNUSED(done);
}
