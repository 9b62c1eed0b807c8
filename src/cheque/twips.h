#pragma once
// Positions and sizes of the cheque layout are kept in twips (1440 to the
// inch); on screen they go through the device's logical resolution.
#include <QColor>
#include <QtGlobal>

inline int TwipsToPixels(double twips, int dpi)
{
    return qRound(twips * dpi / 1440.0);
}

inline double PixelsToTwips(int pixels, int dpi)
{
    return pixels * 1440.0 / dpi;
}

// A colour written as hex 00BBGGRR (blue in the high byte), as the layout
// and the design notes give them.
inline QColor BgrColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
