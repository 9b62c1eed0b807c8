/*
 * Wraps text greedily: each word joins the current line unless the current width plus the word's
 * width would pass the limit, and each run of separators after it becomes blanks or line breaks;
 * every line is trimmed at the end.
 */
#include "base/textwrap.h"

namespace {
bool isSeparator(QChar c)
{
    return c.unicode() <= 0x20;
}
} // namespace

QStringList WrapTextToWidth(const QString &text, const TextMeasurer &surface, double width)
{
    // Text with no CR that fits whole comes back as one line, untrimmed.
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
        // The whole line is measured again, so blanks count at their drawn width.
        current = surface.textWidth(lines.last());
        while (pos < n && isSeparator(text.at(pos))) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                lines.last() += QLatin1Char(' ');
                current = surface.textWidth(lines.last());
            } else if (c == QLatin1Char('\r')) {
                // Each CR starts a line, so CR CR leaves an empty line between.
                lines.append(QString());
                current = 0;
            }
            ++pos;
        }
    }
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
