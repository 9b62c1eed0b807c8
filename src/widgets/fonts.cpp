/*
 * Converts text widths into twips (1440 per inch) for the TextMeasurer interface, using the font's
 * metrics on the given device and that device's horizontal logical DPI, or the screen's metrics
 * when no device is set. It also adds fallback families to Qt's process-wide substitution table
 * for font names the windows ask for.
 */
#include "widgets/fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

FontTextMeasurer::FontTextMeasurer(const QFont &font, const QPaintDevice *device) : m_font(font), m_device(device) {}

double FontTextMeasurer::textWidth(const QString &text) const
{
    if (m_device) {
        const QFontMetricsF fm(m_font, m_device);
        // A 96-pixel advance on a device at 96 logical DPI is one inch: 96 * 1440 / 96 = 1440
        // twips.
        return fm.horizontalAdvance(text) * 1440.0 / m_device->logicalDpiX();
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the width is still converted, at 96 DPI.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // Without a device the metrics are the font's default ones, which pair with the screen DPI
    // above.
    const QFontMetricsF fm(m_font);
    return fm.horizontalAdvance(text) * 1440.0 / dpi;
}


void InstallFontSubstitutes()
{
    // Qt tries these families, in the listed order, when it cannot match the named family.
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"), {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Arabic Transparent"), {QStringLiteral("KacstOne"), QStringLiteral("KacstBook"), QStringLiteral("DejaVu Sans")});
}
