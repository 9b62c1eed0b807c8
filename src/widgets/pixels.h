#pragma once
// Twips placed on the screen: converted at the widget's logical resolution
// (the primary screen's without a widget).
#include "base/twips.h"

class QWidget;

double TwipsPerPixelX(const QWidget *w = nullptr);
double TwipsPerPixelY(const QWidget *w = nullptr);
int TwipsToPixelsX(double twips, const QWidget *w = nullptr);
int TwipsToPixelsY(double twips, const QWidget *w = nullptr);
double PixelsToTwipsX(int pixels, const QWidget *w = nullptr);
double PixelsToTwipsY(int pixels, const QWidget *w = nullptr);
