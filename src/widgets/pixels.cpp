/*
 * Converts twips to screen pixels and back at a widget's logical resolution, or at the primary
 * screen's without a widget, and at 96 dots per inch when there is no primary screen.
 */
#include "widgets/pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
double dpiX(const QWidget *w)
{
    if (w)
        return w->logicalDpiX();
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double dpiY(const QWidget *w)
{
    if (w)
        return w->logicalDpiY();
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
} // namespace

// 1440 twips make an inch, so at 96 dots per inch one pixel is 15 twips.
double TwipsPerPixelX(const QWidget *w) { return 1440.0 / dpiX(w); }
double TwipsPerPixelY(const QWidget *w) { return 1440.0 / dpiY(w); }
int TwipsToPixelsX(double twips, const QWidget *w) { return TwipsToPixels(twips, dpiX(w)); }
int TwipsToPixelsY(double twips, const QWidget *w) { return TwipsToPixels(twips, dpiY(w)); }
double PixelsToTwipsX(int pixels, const QWidget *w) { return PixelsToTwips(pixels, dpiX(w)); }
double PixelsToTwipsY(int pixels, const QWidget *w) { return PixelsToTwips(pixels, dpiY(w)); }
