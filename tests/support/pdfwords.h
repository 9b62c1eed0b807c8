#pragma once
// Reads the words of a PDF back with their boxes (pdftotext -bbox), in
// points from the page's top-left corner.
#include <QList>
#include <QRectF>
#include <QString>

struct PdfWord
{
    QString text;
    QRectF box; // points
    int page = 0;
};

struct PdfText
{
    bool ok = false;
    QString error;
    QList<QSizeF> pages; // page sizes in points
    QList<PdfWord> words;

    // The first word equal to text (on any page), or nullptr.
    const PdfWord *find(const QString &text) const;
    QStringList texts() const;
};

bool PdfToTextAvailable();
PdfText ReadPdfWords(const QString &pdfFile);
