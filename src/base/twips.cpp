/*
 * Converts twips to rounded pixels and back; 720 twips at 96 dpi is 48.
 */
#include "base/twips.h"

#include <cmath>

int TwipsToPixels(double twips, double dpi) { return int(std::lround(twips * dpi / 1440.0)); }
double PixelsToTwips(int pixels, double dpi) { return pixels * 1440.0 / dpi; }
