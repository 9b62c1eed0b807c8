/*
 * Splits text into rows at LF, drops trailing CRs, and cuts rows into cells at TAB.
 */
#include "base/tabbedtext.h"

QList<QStringList> TabbedLines(const QString &text, QString *unfinished)
{
    QStringList pieces = text.split(u'\n');
    // split gives at least one piece, even for empty text.
    QString last = pieces.takeLast();
    if (last.endsWith(u'\r'))
        last.chop(1);
    if (unfinished)
        *unfinished = last;
    QList<QStringList> lines;
    lines.reserve(pieces.size());
    for (QString &line : pieces) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines << line.split(u'\t');
    }
    return lines;
}
