#pragma once
// Layout positions are twips (1440 per inch); a device converts them at its
// own resolution in dots per inch.
#include <QtGlobal>

int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(int pixels, double dpi);
