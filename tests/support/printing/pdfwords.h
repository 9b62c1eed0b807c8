#pragma once
// Reads the words of a PDF back with their boxes (pdftotext -bbox), in
// points from the page's top-left corner.
#include <QDateTime>
#include <QDir>
#include <QHash>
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
// The pictures a PDF carries (pdfimages -list); -1 when it cannot be read.
int PdfImageCount(const QString &pdfFile);

// The PDF files a printer queue writes into one folder. The queue names its
// files by job number, which starts again with every daemon, so a new job can
// replace an earlier run's file of the same name: a file counts as new when
// its name or its time of writing is.
class PdfOutputWatch
{
public:
    explicit PdfOutputWatch(const QString &folder);
    // The newest file written since, when it has content; else empty. With
    // `named`, only a file whose name holds it: the folder may be shared by
    // every spooler of the machine, so a test names its own job's file.
    QString newFile(const QString &named = QString()) const;

private:
    QDir m_dir;
    QHash<QString, QDateTime> m_before;
};
