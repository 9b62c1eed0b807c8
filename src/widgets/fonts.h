#pragma once
// Fonts: the names the windows use mapped onto installed fonts, and text
// measured in a font on a device.
#include "base/textwrap.h"

#include <QFont>

// Fonts the windows name, mapped onto fonts Debian installs.
void InstallFontSubstitutes();

class QPaintDevice;

// Measures in twips with a font as drawn on a device (a window, a printer);
// without a device, as drawn on the screen.
class FontTextMeasurer : public TextMeasurer
{
public:
    explicit FontTextMeasurer(const QFont &font, const QPaintDevice *device = nullptr);
    double textWidth(const QString &text) const override;

private:
    QFont m_font;
    const QPaintDevice *m_device;
};

