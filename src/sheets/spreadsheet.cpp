#include "sheets/spreadsheet.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTime>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>

#include <cmath>
#include <memory>

namespace masters {

// ---------------------------------------------------------------------------
// SheetCells

QString SheetCells::text(int row, int column) const
{
    return m_cells.value(key(row, column));
}

QStringList SheetCells::columnTexts(int column) const
{
    QStringList texts;
    if (isEmpty())
        return texts;
    texts.reserve(rowCount());
    for (int row = m_firstRow; row <= m_lastRow; ++row)
        texts.append(text(row, column));
    return texts;
}

void SheetCells::setText(int row, int column, const QString &text)
{
    if (text.isEmpty() || row < 1 || column < 1)
        return;
    if (m_cells.isEmpty()) {
        m_firstRow = m_lastRow = row;
        m_firstColumn = m_lastColumn = column;
    } else {
        m_firstRow = qMin(m_firstRow, row);
        m_lastRow = qMax(m_lastRow, row);
        m_firstColumn = qMin(m_firstColumn, column);
        m_lastColumn = qMax(m_lastColumn, column);
    }
    m_cells.insert(key(row, column), text);
}

QString SpreadsheetNumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(value, 'G', 15);
}

namespace {

// The largest sheet the current formats allow.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

bool fail(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QStringLiteral("The file \"%1\" cannot be read: %2").arg(QFileInfo(path).fileName(), why);
    return false;
}

QString sizeText(qint64 bytes)
{
    if (bytes < (1 << 20))
        return QStringLiteral("%1 bytes").arg(bytes);
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1 << 20), 'f', bytes % (1 << 20) ? 1 : 0));
}

bool checkFileSize(const QString &path, const SpreadsheetLimits &limits, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(error, path, QStringLiteral("it does not exist."));
    if (info.size() > limits.fileBytes)
        return fail(error, path, QStringLiteral("it is larger than %1.").arg(sizeText(limits.fileBytes)));
    return true;
}

// ---------------------------------------------------------------------------
// Zip entries, each read whole and bounded by what actually inflates (the
// sizes in the zip's own headers are not trusted).

class ZipArchive
{
public:
    ZipArchive(const QString &path, const SpreadsheetLimits &limits) : m_path(path), m_limits(limits) {}
    ~ZipArchive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool open(QString *error)
    {
        const QByteArray name = QFile::encodeName(m_path);
        m_zip = unzOpen64(name.constData());
        if (!m_zip)
            return fail(error, m_path, QStringLiteral("it is damaged or incomplete (its zip directory cannot be read)."));
        unz_global_info64 info{};
        if (unzGetGlobalInfo64(m_zip, &info) != UNZ_OK)
            return fail(error, m_path, QStringLiteral("it is damaged (its zip directory cannot be read)."));
        if (info.number_entry > quint64(m_limits.zipEntries))
            return fail(error, m_path, QStringLiteral("it holds more than %1 parts.").arg(m_limits.zipEntries));
        return true;
    }

    // Reads the entry `name` (matched case-blind, as part names are).
    // Returns false with *error on a damaged or oversized entry; an absent
    // entry sets *found to false and returns true.
    bool read(const QString &name, QByteArray *data, bool *found, QString *error)
    {
        data->clear();
        *found = false;
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return true;
        *found = true;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, m_path, QStringLiteral("its part \"%1\" is damaged.").arg(name));
        if (info.flag & 1)
            return fail(error, m_path, QStringLiteral("it is encrypted."));
        const QString tooLarge = QStringLiteral("its part \"%1\" unpacks to more than %2.")
                                     .arg(name, sizeText(m_limits.entryBytes));
        if (info.uncompressed_size > quint64(m_limits.entryBytes))
            return fail(error, m_path, tooLarge);
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return fail(error, m_path, QStringLiteral("its part \"%1\" is damaged.").arg(name));
        char buffer[65536];
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
            if (n < 0) {
                unzCloseCurrentFile(m_zip);
                data->clear();
                return fail(error, m_path, QStringLiteral("its part \"%1\" is damaged or incomplete.").arg(name));
            }
            if (n == 0)
                break;
            if (data->size() + n > m_limits.entryBytes) {
                unzCloseCurrentFile(m_zip);
                data->clear();
                return fail(error, m_path, tooLarge);
            }
            data->append(buffer, n);
        }
        // The checksum is checked here, once everything was read.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK) {
            data->clear();
            return fail(error, m_path, QStringLiteral("its part \"%1\" is damaged (checksum mismatch).").arg(name));
        }
        return true;
    }

    // Reads an entry that the workbook cannot do without.
    bool readRequired(const QString &name, QByteArray *data, QString *error)
    {
        bool found = false;
        if (!read(name, data, &found, error))
            return false;
        if (!found)
            return fail(error, m_path, QStringLiteral("its part \"%1\" is missing.").arg(name));
        return true;
    }

    const QString &path() const { return m_path; }

private:
    QString m_path;
    SpreadsheetLimits m_limits;
    unzFile m_zip = nullptr;
};

// ---------------------------------------------------------------------------
// XML parts. A document type declaration is refused outright: the parts of a
// workbook never carry one, and refusing it rules out entity tricks.

QXmlStreamReader::TokenType nextToken(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType t = xml.readNext();
    if (t == QXmlStreamReader::DTD) {
        xml.raiseError(QStringLiteral("a document type declaration is not accepted"));
        return QXmlStreamReader::Invalid;
    }
    return t;
}

bool xmlFailed(const QXmlStreamReader &xml, const QString &path, const QString &part, QString *error)
{
    if (!xml.hasError())
        return false;
    fail(error, path, QStringLiteral("its part \"%1\" is not well-formed (%2, line %3).")
                          .arg(part, xml.errorString())
                          .arg(xml.lineNumber()));
    return true;
}

// The text of an element made of text runs (<t>, or <r><t> runs), leaving
// out phonetic guides (<rPh>), whose text is not part of the cell's.
QString runText(QXmlStreamReader &xml)
{
    QString text;
    const QString outerName = xml.name().toString();
    while (!xml.atEnd()) {
        const auto t = nextToken(xml);
        if (t == QXmlStreamReader::Invalid)
            break;
        if (t == QXmlStreamReader::EndElement && xml.name() == outerName)
            break;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.name() == u"rPh")
            xml.skipCurrentElement();
    }
    return text;
}

// Characters a string part cannot carry directly are written _xHHHH_.
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

struct Relationship
{
    QString type;
    QString target; // the part's name inside the zip
};

// A relationship target resolved against the folder of its source part.
QString resolvePart(const QString &sourcePart, const QString &target)
{
    QString joined;
    if (target.startsWith(u'/'))
        joined = target.mid(1);
    else {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        joined = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + target;
    }
    const QString clean = QDir::cleanPath(joined);
    if (clean.startsWith(QLatin1String("..")) || clean.startsWith(u'/'))
        return {};
    return clean;
}

// The relationships part of `sourcePart` ("" for the package itself), by id.
bool readRelationships(ZipArchive &zip, const QString &sourcePart, QHash<QString, Relationship> *rels, QString *error)
{
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString relsPart = sourcePart.left(slash + 1) + QStringLiteral("_rels/")
                             + sourcePart.mid(slash + 1) + QStringLiteral(".rels");
    QByteArray data;
    if (!zip.readRequired(relsPart, &data, error))
        return false;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        rels->insert(a.value(QLatin1String("Id")).toString(),
                     {a.value(QLatin1String("Type")).toString(), resolvePart(sourcePart, a.value(QLatin1String("Target")).toString())});
    }
    return !xmlFailed(xml, zip.path(), relsPart, error);
}

bool typeIs(const Relationship &rel, QLatin1String last)
{
    return rel.type.endsWith(u'/' + QString(last));
}

struct SheetEntry
{
    QString name;
    QString part;
};

struct XlsxWorkbook
{
    QString part;
    QString sharedStringsPart; // empty when the workbook has none
    QString stylesPart;        // empty when the workbook has none
    bool date1904 = false;     // serial dates count from 1904 instead of 1900
    QList<SheetEntry> sheets;  // worksheets only, in workbook order
};

bool readXlsxWorkbook(ZipArchive &zip, XlsxWorkbook *book, QString *error)
{
    QHash<QString, Relationship> packageRels;
    if (!readRelationships(zip, QString(), &packageRels, error))
        return false;
    for (const Relationship &rel : std::as_const(packageRels))
        if (typeIs(rel, QLatin1String("officeDocument")))
            book->part = rel.target;
    if (book->part.isEmpty())
        return fail(error, zip.path(), QStringLiteral("it is not a spreadsheet workbook."));

    QHash<QString, Relationship> rels;
    if (!readRelationships(zip, book->part, &rels, error))
        return false;
    for (const Relationship &rel : std::as_const(rels))
        if (typeIs(rel, QLatin1String("sharedStrings")))
            book->sharedStringsPart = rel.target;
        else if (typeIs(rel, QLatin1String("styles")))
            book->stylesPart = rel.target;

    QByteArray data;
    if (!zip.readRequired(book->part, &data, error))
        return false;
    QXmlStreamReader xml(data);
    bool isWorkbook = false;
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbook")
            isWorkbook = true;
        if (xml.name() == u"workbookPr") {
            const QStringView v = xml.attributes().value(QLatin1String("date1904"));
            book->date1904 = v == u"1" || v == u"true";
        }
        if (xml.name() != u"sheet")
            continue;
        // r:id is the one attribute named "id" in the relationships namespace.
        QString id;
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &a : attributes)
            if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                id = a.value().toString();
        const auto rel = rels.constFind(id);
        if (rel == rels.cend() || rel->target.isEmpty())
            return fail(error, zip.path(), QStringLiteral("its sheet \"%1\" has no part.").arg(xml.attributes().value(QLatin1String("name"))));
        if (typeIs(*rel, QLatin1String("worksheet")))
            book->sheets.append({xml.attributes().value(QLatin1String("name")).toString(), rel->target});
    }
    if (xmlFailed(xml, zip.path(), book->part, error))
        return false;
    if (!isWorkbook)
        return fail(error, zip.path(), QStringLiteral("it is not a spreadsheet workbook."));
    return true;
}

bool readSharedStrings(ZipArchive &zip, const QString &part, const SpreadsheetLimits &limits, QStringList *strings,
                       QString *error)
{
    QByteArray data;
    if (!zip.readRequired(part, &data, error))
        return false;
    QXmlStreamReader xml(data);
    qint64 chars = 0;
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement || xml.name() != u"si")
            continue;
        if (strings->size() >= limits.sharedStrings)
            return fail(error, zip.path(), QStringLiteral("its shared-strings table has more than %1 entries.")
                                               .arg(limits.sharedStrings));
        const QString text = decodeEscapes(runText(xml));
        chars += text.size();
        if (chars > limits.sharedTextChars)
            return fail(error, zip.path(), QStringLiteral("its shared-strings table holds more than %1 characters.")
                                               .arg(limits.sharedTextChars));
        strings->append(text);
    }
    return !xmlFailed(xml, zip.path(), part, error);
}

// True when a number format shows a number as a date or a time: the
// built-in date and time formats, or a format code with day, month, year,
// hour or second letters outside quoted text, escapes and [colour] parts.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (code.isEmpty())
        return false;
    const QString first = code.section(u';', 0, 0);
    bool quoted = false;
    for (qsizetype i = 0; i < first.size(); ++i) {
        const QChar ch = first.at(i);
        if (ch == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i; // the next character is shown as it is (or is padding)
        } else if (ch == u'[') {
            const qsizetype end = first.indexOf(u']', i);
            if (end < 0)
                return false;
            i = end;
        } else if (QStringLiteral("dDmMyYhHsS").contains(ch)) {
            return true;
        }
    }
    return false;
}

// For each cell style (the cells' "s" index), whether it shows numbers as dates.
bool readDateStyles(ZipArchive &zip, const QString &part, QList<bool> *dateStyles, QString *error)
{
    QByteArray data;
    if (!zip.readRequired(part, &data, error))
        return false;
    QXmlStreamReader xml(data);
    QHash<int, QString> codes;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto t = nextToken(xml);
        if (t == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                         xml.attributes().value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            if (dateStyles->size() >= 65536)
                return fail(error, zip.path(), QStringLiteral("it has more cell styles than a workbook holds."));
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            dateStyles->append(isDateFormat(id, codes.value(id)));
        }
    }
    return !xmlFailed(xml, zip.path(), part, error);
}

// A serial date (days, with the time of day as the fraction) as ISO text:
// "2025-04-30", "2025-04-30 13:45:00", or "13:45:00" for a time alone.
QString serialDateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // past 9999-12-31
        return SpreadsheetNumberText(serial);
    qint64 days = qint64(std::floor(serial));
    int seconds = int(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
    if (days == 0 && !date1904)
        return time;
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else // the 1900 count holds a 29 February 1900 that never was
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    const QString text = date.toString(Qt::ISODate);
    return seconds ? text + u' ' + time : text;
}

// "BC12" -> row 12, column 55. False when it is no cell reference in range.
bool parseCellReference(QStringView ref, int *row, int *column)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && i < 3) {
        const QChar ch = ref.at(i).toUpper();
        if (ch < u'A' || ch > u'Z')
            break;
        c = c * 26 + (ch.unicode() - u'A' + 1);
        ++i;
    }
    if (i == 0 || c > kMaxColumns || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxRows || !ref.at(i).isDigit())
        return false;
    *row = r;
    *column = c;
    return true;
}

bool readXlsxSheet(ZipArchive &zip, const QString &part, const QStringList &shared, const QList<bool> &dateStyles,
                   bool date1904, const SpreadsheetLimits &limits, SheetCells *cells, QString *error)
{
    QByteArray data;
    if (!zip.readRequired(part, &data, error))
        return false;
    QXmlStreamReader xml(data);
    const auto malformed = [&](const QString &why) {
        return fail(error, zip.path(), QStringLiteral("its part \"%1\" is malformed (%2, line %3).")
                                           .arg(part, why)
                                           .arg(xml.lineNumber()));
    };
    int row = 0, column = 0;
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            // Rows and cells may leave out their position: they follow the previous one.
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            row = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!ok || row < 1 || row > kMaxRows)
                return malformed(QStringLiteral("row number \"%1\"").arg(r));
            column = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView ref = attributes.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++column;
            if (row < 1 || column > kMaxColumns)
                return malformed(QStringLiteral("a cell without a position"));
        } else if (!parseCellReference(ref, &row, &column)) {
            return malformed(QStringLiteral("cell reference \"%1\"").arg(ref));
        }
        const QString type = attributes.value(QLatin1String("t")).toString();
        const int style = attributes.value(QLatin1String("s")).toInt();
        QString value;
        bool hasInline = false;
        while (!xml.atEnd()) {
            const auto t = nextToken(xml);
            if (t == QXmlStreamReader::Invalid || (t == QXmlStreamReader::EndElement && xml.name() == u"c"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.name() == u"is") {
                value = runText(xml);
                hasInline = true;
            } else
                xml.skipCurrentElement(); // the formula, extensions
        }
        if (xml.hasError())
            break;

        QString text;
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= shared.size())
                return malformed(QStringLiteral("cell %1 names shared string \"%2\", which the table lacks").arg(ref, value));
            text = shared.at(index);
        } else if (type == u"inlineStr" || hasInline) {
            text = decodeEscapes(value);
        } else if (type == u"b") {
            if (!value.isEmpty())
                text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"str" || type == u"e" || type == u"d") {
            text = decodeEscapes(value); // formula text, error code, ISO date as stored
        } else if (!value.trimmed().isEmpty()) {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(number))
                return malformed(QStringLiteral("cell %1 holds \"%2\", which is no number").arg(ref, value));
            text = style >= 0 && style < dateStyles.size() && dateStyles.at(style) ? serialDateText(number, date1904)
                                                                                  : SpreadsheetNumberText(number);
        }
        if (text.isEmpty())
            continue;
        if (cells->cellCount() >= limits.cells)
            return fail(error, zip.path(), QStringLiteral("its sheet has more than %1 cells with values.").arg(limits.cells));
        cells->setText(row, column, text);
    }
    return !xmlFailed(xml, zip.path(), part, error);
}

bool listXlsx(const QString &path, const SpreadsheetLimits &limits, QStringList *names, QString *error)
{
    ZipArchive zip(path, limits);
    XlsxWorkbook book;
    if (!zip.open(error) || !readXlsxWorkbook(zip, &book, error))
        return false;
    for (const SheetEntry &sheet : std::as_const(book.sheets))
        names->append(sheet.name);
    return true;
}

bool missingSheet(const QString &path, const QString &sheetName, QString *error)
{
    return fail(error, path, QStringLiteral("it has no worksheet named \"%1\".").arg(sheetName));
}

bool readXlsx(const QString &path, const QString &sheetName, const SpreadsheetLimits &limits, SheetCells *cells,
              QString *error)
{
    ZipArchive zip(path, limits);
    XlsxWorkbook book;
    if (!zip.open(error) || !readXlsxWorkbook(zip, &book, error))
        return false;
    QString part;
    for (const SheetEntry &sheet : std::as_const(book.sheets))
        if (sheet.name == sheetName) {
            part = sheet.part;
            break;
        }
    if (part.isEmpty())
        return missingSheet(path, sheetName, error);
    QStringList shared;
    if (!book.sharedStringsPart.isEmpty() && !readSharedStrings(zip, book.sharedStringsPart, limits, &shared, error))
        return false;
    QList<bool> dateStyles;
    if (!book.stylesPart.isEmpty() && !readDateStyles(zip, book.stylesPart, &dateStyles, error))
        return false;
    return readXlsxSheet(zip, part, shared, dateStyles, book.date1904, limits, cells, error);
}

// ---------------------------------------------------------------------------
// .xls through freexl

struct FreexlClose
{
    void operator()(const void *handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlClose>;

QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("it does not exist.");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("there is not enough memory to read it.");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("it holds no workbook (a workbook protected by a password cannot be read).");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("its text is in a character set this program does not read.");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("it is damaged in a way that looks deliberate.");
    default:
        return QStringLiteral("it is damaged or incomplete (error %1).").arg(code);
    }
}

bool openXls(const QString &path, bool cellsToo, const SpreadsheetLimits &limits, FreexlHandle *handle, QString *error)
{
    if (!checkFileSize(path, limits, error))
        return false;
    const QByteArray name = QFile::encodeName(path);
    const void *h = nullptr;
    const int rc = cellsToo ? freexl_open(name.constData(), &h) : freexl_open_info(name.constData(), &h);
    handle->reset(h);
    if (rc != FREEXL_OK)
        return fail(error, path, freexlReason(rc));
    unsigned int protection = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        return fail(error, path, QStringLiteral("it is protected by a password."));
    return true;
}

bool xlsSheetNames(const QString &path, const void *h, QStringList *names, QString *error)
{
    unsigned int count = 0;
    int rc = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    if (rc != FREEXL_OK)
        return fail(error, path, freexlReason(rc));
    for (unsigned int i = 0; i < count; ++i) {
        const char *sheet = nullptr;
        rc = freexl_get_worksheet_name(h, quint16(i), &sheet);
        if (rc != FREEXL_OK)
            return fail(error, path, freexlReason(rc));
        names->append(QString::fromUtf8(sheet));
    }
    return true;
}

bool listXls(const QString &path, const SpreadsheetLimits &limits, QStringList *names, QString *error)
{
    FreexlHandle h;
    return openXls(path, false, limits, &h, error) && xlsSheetNames(path, h.get(), names, error);
}

bool readXls(const QString &path, const QString &sheetName, const SpreadsheetLimits &limits, SheetCells *cells,
             QString *error)
{
    FreexlHandle h;
    QStringList names;
    if (!openXls(path, true, limits, &h, error) || !xlsSheetNames(path, h.get(), &names, error))
        return false;
    const qsizetype index = names.indexOf(sheetName);
    if (index < 0)
        return missingSheet(path, sheetName, error);
    unsigned int rows = 0;
    unsigned short columns = 0;
    int rc = freexl_select_active_worksheet(h.get(), quint16(index));
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(h.get(), &rows, &columns);
    if (rc != FREEXL_OK)
        return fail(error, path, freexlReason(rc));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            rc = freexl_get_cell_value(h.get(), r, c, &cell);
            if (rc != FREEXL_OK)
                return fail(error, path, freexlReason(rc));
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = SpreadsheetNumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                break;
            }
            if (text.isEmpty())
                continue;
            if (cells->cellCount() >= limits.cells)
                return fail(error, path, QStringLiteral("its sheet has more than %1 cells with values.").arg(limits.cells));
            cells->setText(int(r) + 1, int(c) + 1, text);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// .csv: comma-separated, fields optionally in double quotes ("" inside for a
// quote), any line ending. UTF-8 or UTF-16 by their byte-order mark, UTF-8
// without one; text that is not valid UTF-8 is read as Latin-1.

QString csvSheetName(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

bool readCsv(const QString &path, const SpreadsheetLimits &limits, SheetCells *cells, QString *error)
{
    if (!checkFileSize(path, limits, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, path, file.errorString() + u'.');
    const QByteArray data = file.readAll();
    if (data.size() != file.size())
        return fail(error, path, QStringLiteral("it could not be read whole."));

    QString text;
    const auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    text = decoder.decode(data);
    if (decoder.hasError())
        text = QString::fromLatin1(data);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);

    int row = 1, column = 1;
    QString field;
    bool quoted = false;     // inside a quoted part
    bool rowHasData = false; // the row so far is more than an empty line
    const auto endField = [&]() -> bool {
        if (cells->cellCount() >= limits.cells)
            return fail(error, path, QStringLiteral("it has more than %1 cells with values.").arg(limits.cells));
        if (row > kMaxRows || column > kMaxColumns)
            return fail(error, path, QStringLiteral("it has more rows or columns than a worksheet holds."));
        cells->setText(row, column, field);
        field.clear();
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(ch);
            }
            continue;
        }
        if (ch == u'"' && field.isEmpty()) {
            quoted = true;
            rowHasData = true;
        } else if (ch == u',') {
            if (!endField())
                return false;
            ++column;
            rowHasData = true;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            if (!endField())
                return false;
            ++row;
            column = 1;
            rowHasData = false;
        } else {
            field.append(ch);
            rowHasData = true;
        }
    }
    if (quoted)
        return fail(error, path, QStringLiteral("a quoted field is not closed (the file may be incomplete)."));
    if (rowHasData && !endField())
        return false;
    return true;
}

// ---------------------------------------------------------------------------

enum class Kind { Missing, Xlsx, Xls, Csv, Unknown };

Kind kindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Missing;
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Kind::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Kind::Xls;
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return Kind::Csv;
    return Kind::Unknown;
}

bool unreadable(const QString &path, Kind kind, QString *error)
{
    if (kind == Kind::Missing)
        return fail(error, path, QFileInfo::exists(path) ? QStringLiteral("it cannot be opened.")
                                                          : QStringLiteral("it does not exist."));
    return fail(error, path, QStringLiteral("it is not a workbook this program reads (.xlsx, .xls, .csv)."));
}

} // namespace

bool ListWorksheets(const QString &path, QStringList *names, QString *error, const SpreadsheetLimits &limits)
{
    names->clear();
    if (error)
        error->clear();
    QStringList found;
    bool ok = false;
    const Kind kind = kindOf(path);
    switch (kind) {
    case Kind::Xlsx:
        ok = listXlsx(path, limits, &found, error);
        break;
    case Kind::Xls:
        ok = listXls(path, limits, &found, error);
        break;
    case Kind::Csv:
        ok = checkFileSize(path, limits, error);
        found = QStringList{csvSheetName(path)};
        break;
    default:
        return unreadable(path, kind, error);
    }
    if (ok)
        *names = found;
    return ok;
}

bool ReadWorksheet(const QString &path, const QString &sheetName, SheetCells *cells, QString *error,
                   const SpreadsheetLimits &limits)
{
    *cells = SheetCells();
    if (error)
        error->clear();
    SheetCells read;
    bool ok = false;
    const Kind kind = kindOf(path);
    switch (kind) {
    case Kind::Xlsx:
        ok = readXlsx(path, sheetName, limits, &read, error);
        break;
    case Kind::Xls:
        ok = readXls(path, sheetName, limits, &read, error);
        break;
    case Kind::Csv:
        if (sheetName != csvSheetName(path))
            return missingSheet(path, sheetName, error);
        ok = readCsv(path, limits, &read, error);
        break;
    default:
        return unreadable(path, kind, error);
    }
    if (ok)
        *cells = std::move(read);
    return ok;
}

} // namespace masters
