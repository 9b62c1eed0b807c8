/*
 * Reads back an .xlsx written by the export so tests can inspect it. zipEntry pulls one member out
 * of the archive. Workbook parses the workbook, shared strings, styles and first worksheet in that
 * order, because cells refer to shared-string and style indexes built from the earlier parts.
 * isText tells string cell types from numeric ones.
 */
#pragma once
// Reads back a written .xlsx workbook (minizip + XML): sheet names, cells
// with their types and styles, column widths.
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <unzip.h>

// Returns an empty array when the archive cannot be opened or the member is missing; the 1 makes
// the name match case-sensitive.
inline QByteArray zipEntry(const QString &zipPath, const char *name)
{
    unzFile zip = unzOpen(QFile::encodeName(zipPath).constData());
    if (!zip)
        return {};
    QByteArray data;
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[8192];
        int n;
        // Reads in 8 KiB chunks until unzReadCurrentFile returns 0 at the end or a negative error.
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

struct Cell
{
    QString type; // "s", "inlineStr", "n" (numbers and dates)
    QString text; // the string, or the number as written
    QString numFmt;
    QString fill;  // RRGGBB of a solid fill, empty without
    QString fontName;
    QString fontColor;
    double fontSize = 0;
    bool bold = false;
};

// Reads back what the export wrote: sheet names, cells with their styles,
// column widths.
struct Workbook
{
    QStringList sheetNames;
    QHash<QString, Cell> cells; // by reference, "A1"
    QHash<int, double> widths;  // by column from 1
    int maxRow = 0;
    int maxCol = 0;

    explicit Workbook(const QString &path)
    {
        // An empty array from zipEntry leaves the reader at its end at once, so a missing part
        // yields no names.
        QXmlStreamReader book(zipEntry(path, "xl/workbook.xml"));
        while (!book.atEnd())
            if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet")
                sheetNames << book.attributes().value("name").toString();

        QStringList shared;
        // Each t element is appended in order, so list index i matches shared-string index i in
        // the sheet.
        QXmlStreamReader strings(zipEntry(path, "xl/sharedStrings.xml"));
        while (!strings.atEnd())
            if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
                shared << strings.readElementText();

        struct Font { QString name, color; double size = 0; bool bold = false; };
        QList<Font> fonts;
        QStringList fills;
        QHash<int, QString> numFmts;
        struct Xf { int numFmt = 0, font = 0, fill = 0; };
        QList<Xf> xfs;
        QXmlStreamReader styles(zipEntry(path, "xl/styles.xml"));
        // section records the last container seen, so name, sz, b and color count only inside
        // fonts; cellStyleXfs is tracked so that its xf elements are not taken as cell styles.
        QString section;
        while (!styles.atEnd()) {
            if (styles.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto n = styles.name();
            const auto a = styles.attributes();
            if (n == u"fonts" || n == u"fills" || n == u"cellXfs" || n == u"cellStyleXfs")
                section = n.toString();
            else if (n == u"numFmt")
                numFmts[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            else if (n == u"font")
                fonts << Font{};
            else if (section == u"fonts" && n == u"name")
                fonts.last().name = a.value("val").toString();
            else if (section == u"fonts" && n == u"sz")
                fonts.last().size = a.value("val").toDouble();
            else if (section == u"fonts" && n == u"b")
                fonts.last().bold = true;
            else if (section == u"fonts" && n == u"color")
                fonts.last().color = a.value("rgb").mid(2).toString();
            else if (n == u"fill")
                fills << QString();
            else if (section == u"fills" && n == u"fgColor")
                fills.last() = a.value("rgb").mid(2).toString();
            else if (section == u"cellXfs" && n == u"xf")
                xfs << Xf{a.value("numFmtId").toInt(), a.value("fontId").toInt(), a.value("fillId").toInt()};
        }

        QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
        QString ref;
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto a = sheet.attributes();
            if (sheet.name() == u"col") {
                // One col element sets the same width for every column from min to max.
                for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                    widths[c] = a.value("width").toDouble();
            } else if (sheet.name() == u"c") {
                ref = a.value("r").toString();
                Cell cell;
                // A cell without a t attribute is numeric, which covers numbers and dates.
                cell.type = a.value("t").isEmpty() ? QStringLiteral("n") : a.value("t").toString();
                // A missing s reads as style 0, and value() returns a default Xf for an index past
                // the list.
                const Xf xf = xfs.value(a.value("s").toInt());
                cell.numFmt = numFmts.value(xf.numFmt);
                cell.fill = fills.value(xf.fill);
                const Font f = fonts.value(xf.font);
                cell.fontName = f.name;
                cell.fontSize = f.size;
                cell.bold = f.bold;
                cell.fontColor = f.color;
                cells[ref] = cell;
                // The reference is split into letters and digits, and the letters are read base 26
                // with A = 1: "AB" gives 1 × 26 + 2 = 28.
                static const QRegularExpression split(QStringLiteral("^([A-Z]+)(\\d+)$"));
                const auto m = split.match(ref);
                int col = 0;
                for (QChar ch : m.captured(1))
                    col = col * 26 + (ch.unicode() - 'A' + 1);
                maxCol = qMax(maxCol, col);
                maxRow = qMax(maxRow, m.captured(2).toInt());
            } else if (sheet.name() == u"v") {
                // A v element follows its c, so ref still names that cell; for type "s" the value
                // is an index into shared.
                const QString v = sheet.readElementText();
                cells[ref].text = cells[ref].type == u"s" ? shared.value(v.toInt()) : v;
            } else if (sheet.name() == u"t") {
                // Inline strings carry their text in t rather than v.
                cells[ref].text = sheet.readElementText();
            }
        }
    }
};

inline bool isText(const Cell &c)
{
    // "str" is a formula's string result, which also counts as text.
    return c.type == u"s" || c.type == u"inlineStr" || c.type == u"str";
}

