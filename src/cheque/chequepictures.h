#pragma once
// Pictures the cheque screen draws itself: the two crossing stamps, the
// header bar's emblem and the bottom bar's strip. Drawn in code, so the
// program ships no image files for them.
#include <QPixmap>

// "A/C PAYEE ONLY" in red capitals between two red lines, 130 x 34 pixels.
QPixmap AccountPayeeStampPicture();
// "A/C PAYEE" over "NON NEGOTIABLE" between two red lines, 130 x 46 pixels.
QPixmap NonNegotiableStampPicture();
// The emblem on the header bar.
QPixmap ChequeEmblemPicture(const QSize &size);
// The decorative strip at the top of the bottom bar.
QPixmap BarStripPicture();

// The cheque screen names fonts (Arial, Tahoma, Arabic Transparent...) that
// the start-up maps onto installed ones; makes sure of it once per process,
// also where the screen is made without the start-up (tests, tools).
void UseInstalledFonts();
