#pragma once
// Colour themes: a theme is a pair of colours, the background (windows,
// frames, check boxes, option buttons) and the accent (buttons, the bottom
// bar, grid headings and selection). ApplyTheme recolours a window when it
// loads; ApplyThemeToOpenWindows recolours the windows already open.
#include <QColor>
#include <QString>

class QWidget;

struct ThemeColours
{
    QColor background;
    QColor accent;
};

// The names, in the order the settings dialog lists them.
QStringList ThemeNames();

// The colour pair of a theme name, matched exactly (letter case included);
// any other name gives the default pair. "System" takes the desktop's
// window and highlight colours as they are now.
ThemeColours ThemeColoursFor(const QString &themeName);

// Colours a window and its bottom bar after the named theme. With "System"
// the window follows later changes of the desktop's colours.
void ApplyTheme(QWidget *form, QWidget *bottomBar, const QString &themeName);

// Puts the named theme on every window that has taken one (open or hidden),
// each with the bottom bar it was themed with.
void ApplyThemeToOpenWindows(const QString &themeName);

// Gives one control a back colour as the theme does, in the palette role its
// kind paints with. A button's text turns black or white, whichever reads
// better on the new colour; so does a frame's, label's or check box's on a
// dark colour.
void SetBackColour(QWidget *control, const QColor &colour);

// A button's look while disabled, for its enabled back colour: background
// is the greyed back colour, accent the greyed text, readable on it (at least
// kDisabledTextContrast) and dimmer than enabled text.
inline constexpr double kDisabledTextContrast = 3.0;
ThemeColours DisabledButtonColours(const QColor &button);

// Contrast of two colours as readability guidelines measure it: from 1 (the
// same) to 21 (black on white); text wants 4.5 or more.
double ContrastRatio(const QColor &a, const QColor &b);

// The text colour to paint on a back colour: the text's own while it reads
// there (contrast 4.5 or more), otherwise black or white, whichever reads
// better; one of them always does.
QColor ReadableTextOn(const QColor &text, const QColor &back);

// A colour written as hex 00BBGGRR (blue in the high byte), as the themes and
// layouts were first written down.
QColor BgrColor(quint32 bgr);
