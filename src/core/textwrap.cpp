/*
 * Measures text in twips and breaks it into lines that fit a width given in twips.
 * FontTextMeasurer turns a font's pixel advance into twips at the paint device's logical
 * resolution, or at the primary screen's when no device is given (96 dpi when there is no screen).
 * WrapTextToWidth asks only the TextMeasurer it is handed for widths, so any measurer can drive
 * the same wrapping.
 */
#include "core/textwrap.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

FontTextMeasurer::FontTextMeasurer(const QFont &font, const QPaintDevice *device) : m_font(font), m_device(device) {}

double FontTextMeasurer::textWidth(const QString &text) const
{
    if (m_device) {
        const QFontMetricsF fm(m_font, m_device);
        // Pixels to twips: at 96 dpi a 48-pixel advance is 48 × 1440 / 96 = 720 twips.
        return fm.horizontalAdvance(text) * 1440.0 / m_device->logicalDpiX();
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    const QFontMetricsF fm(m_font);
    return fm.horizontalAdvance(text) * 1440.0 / dpi;
}

namespace {
bool isSeparator(QChar c)
{
    // Every control character counts as a separator, as a space does, so a line feed or a tab ends
    // a word; only a carriage return starts a new line.
    return c.unicode() <= 0x20;
}
} // namespace

QStringList WrapTextToWidth(const QString &text, const TextMeasurer &surface, double width)
{
    // Text with no carriage return that fits the width comes back whole, as a single line.
    if (!text.contains(QLatin1Char('\r')) && !(surface.textWidth(text) > width))
        return {text};

    QStringList lines{QString()};
    double current = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        const qsizetype start = pos;
        while (pos < n && !isSeparator(text.at(pos)))
            ++pos;
        const QString word = text.mid(start, pos - start);
        // Even an empty current line moves on: a word never splits, so one wider
        // than the width takes a line of its own.
        if (current + surface.textWidth(word) > width) {
            lines.append(QString());
            current = 0;
        }
        lines.last() += word;
        // The whole line is measured again rather than summed word by word, so the spaces and the
        // joins between words are counted.
        current = surface.textWidth(lines.last());
        while (pos < n && isSeparator(text.at(pos))) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                lines.last() += QLatin1Char(' ');
                current = surface.textWidth(lines.last());
            } else if (c == QLatin1Char('\r')) {
                // A carriage return starts a new line; a following line feed is a separator that
                // adds nothing, so CR LF gives a single break.
                lines.append(QString());
                current = 0;
            }
            ++pos;
        }
    }
    // Spaces left at a line's ends by the joins are stripped; a line that held only spaces becomes
    // empty but stays in the list.
    for (QString &line : lines) {
        qsizetype b = 0, e = line.size();
        while (b < e && line.at(b) == QLatin1Char(' '))
            ++b;
        while (e > b && line.at(e - 1) == QLatin1Char(' '))
            --e;
        line = line.mid(b, e - b);
    }
    return lines;
}
