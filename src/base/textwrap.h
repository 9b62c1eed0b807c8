#pragma once
// Breaking a text into lines that each fit a width when drawn in a font.
// The caller supplies the measuring surface (widgets/fonts.h measures in a font), so the widths used for wrapping
// are the widths used when the lines are drawn.
#include <QStringList>

class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // Drawn width of the text, in the surface's units.
    virtual double textWidth(const QString &text) const = 0;
};

// Lines of the text (the first line is element 0). Characters up to and
// including the blank separate words; a CR starts a new line, a LF alone
// does nothing, a TAB counts as a blank, other control characters are dropped.
// A word is never split; a line exactly as wide as the width fits.
QStringList WrapTextToWidth(const QString &text, const TextMeasurer &surface, double width);
