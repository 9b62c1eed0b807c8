/*
 * Converts between twips and pixels at a logical resolution. The resolution is taken from the
 * widget when one is given, otherwise from the primary screen, and is 96 dpi when there is no
 * screen.
 */
#include "core/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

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

int TwipsToPixels(double twips, double dpi) { return int(std::lround(twips * dpi / 1440.0)); }
double PixelsToTwips(int pixels, double dpi) { return pixels * 1440.0 / dpi; }

double TwipsPerPixelX(const QWidget *w) { return 1440.0 / dpiX(w); }
double TwipsPerPixelY(const QWidget *w) { return 1440.0 / dpiY(w); }
int TwipsToPixelsX(double twips, const QWidget *w) { return TwipsToPixels(twips, dpiX(w)); }
int TwipsToPixelsY(double twips, const QWidget *w) { return TwipsToPixels(twips, dpiY(w)); }
double PixelsToTwipsX(int pixels, const QWidget *w) { return PixelsToTwips(pixels, dpiX(w)); }
double PixelsToTwipsY(int pixels, const QWidget *w) { return PixelsToTwips(pixels, dpiY(w)); }
