/*
 * Reads PDFs back through the pdftotext and pdfimages command-line tools, each run as a child
 * process with a timeout. ReadPdfWords parses pdftotext's bbox output in one pass, giving each
 * word the page that was opened last. PdfOutputWatch records the PDF names and modification times
 * of a folder when it is made; newFile then looks for a file whose name is new or whose time has
 * changed since.
 */
#include "pdfwords.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>

// Linear search in document order. The pointer points into `words` and stays valid only while that
// list is unchanged.
const PdfWord *PdfText::find(const QString &text) const
{
    for (const PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QStringList PdfText::texts() const
{
    QStringList t;
    for (const PdfWord &w : words)
        t << w.text;
    return t;
}

// Only checks that the tool is found on the PATH; it is not run.
bool PdfToTextAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

int PdfImageCount(const QString &pdfFile)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfFile});
    // -1 when the process fails to start or takes over 10 s; the exit code is not read.
    if (!p.waitForFinished(10000))
        return -1;
    // One line per image after two heading lines; a picture's alpha comes as an extra "smask" line.
    int images = 0;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image"))
            ++images;
    return images;
}

PdfText ReadPdfWords(const QString &pdfFile)
{
    PdfText out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    // On a timeout or a non-zero exit, `ok` stays false and the tool's stderr becomes the error.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        out.error = QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    // Walk pages and words in document order.
    static const QRegularExpression anyRe(pageRe.pattern() + QStringLiteral("|") + wordRe.pattern());
    auto it = anyRe.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            out.pages.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
            continue;
        }
        PdfWord w;
        const double x0 = m.captured(3).toDouble(), y0 = m.captured(4).toDouble();
        w.box = QRectF(QPointF(x0, y0), QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
        // Decodes HTML entities in the word, so &amp; becomes &.
        w.text = QTextDocumentFragment::fromHtml(m.captured(7)).toPlainText();
        // The index of the last page seen; a word found before any page tag would get -1.
        w.page = int(out.pages.size()) - 1;
        out.words.append(w);
    }
    out.ok = true;
    return out;
}

PdfOutputWatch::PdfOutputWatch(const QString &folder) : m_dir(folder)
{
    // Snapshot taken when the watch is made; later writes are judged against it.
    for (const QFileInfo &f : m_dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        m_before.insert(f.fileName(), f.lastModified());
}

QString PdfOutputWatch::newFile(const QString &named) const
{
    // The list is sorted newest first, so the first match is returned. An empty `named` matches
    // every file. If the newest match is still empty, the result is empty and no older file is
    // tried.
    for (const QFileInfo &f : m_dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time)) {
        if (!f.fileName().contains(named))
            continue;
        const auto old = m_before.constFind(f.fileName());
        if (old == m_before.constEnd() || f.lastModified() != old.value())
            return f.size() > 0 ? f.filePath() : QString();
    }
    return QString();
}
