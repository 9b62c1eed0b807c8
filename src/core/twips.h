#pragma once
// Layout positions are twips (1440 per inch); widgets are placed in pixels
// through the screen's logical resolution.
#include <QtGlobal>

class QWidget;

// At a given resolution in dots per inch.
int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(int pixels, double dpi);

// At the widget's logical resolution (the primary screen's without a widget).

double TwipsPerPixelX(const QWidget *w = nullptr);
double TwipsPerPixelY(const QWidget *w = nullptr);
int TwipsToPixelsX(double twips, const QWidget *w = nullptr);
int TwipsToPixelsY(double twips, const QWidget *w = nullptr);
double PixelsToTwipsX(int pixels, const QWidget *w = nullptr);
double PixelsToTwipsY(int pixels, const QWidget *w = nullptr);
