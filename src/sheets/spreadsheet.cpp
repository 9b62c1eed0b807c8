#include "sheets/spreadsheet.h"
#include "base/livefiles.h"
#include "base/regularfile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>
#include <QTime>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>

#include <cmath>
#include <memory>
#include <optional>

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

QString SheetCells::cellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

void SheetCells::addProblem(int row, int column, const QString &why)
{
    m_problems.append({row, column, why});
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

QString TooManyRowsText(const QString &sheetName, int limit)
{
    return QStringLiteral("The worksheet \"%1\" has more than %2 rows in use; no more than %2 can be taken in, so it "
                          "was not read.")
        .arg(sheetName)
        .arg(limit);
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

Failure fail(const QString &path, const QString &why)
{
    return Failure{QStringLiteral("The file \"%1\" cannot be read: %2").arg(QFileInfo(path).fileName(), why)};
}

QString sizeText(qint64 bytes)
{
    if (bytes < (1 << 20))
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GB").arg(bytes >> 30);
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1 << 20), 'f', bytes % (1 << 20) ? 1 : 0));
}

// Only a regular file is opened: a pipe or a device named like a workbook
// would hang the reader or feed it for ever. Nor a file of the database in
// use: closing a descriptor of ours on it would drop SQLite's locks.
Result<void> checkRegularFile(const QString &path)
{
    if (const QString why = NotARegularFile(path); !why.isEmpty())
        return fail(path, why);
    if (const QString live = LiveFileRefusal(path); !live.isEmpty())
        return Failure{live};
    return {};
}

Result<void> checkFileSize(const QString &path, const SpreadsheetLimits &limits)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(path, QStringLiteral("it does not exist."));
    if (info.size() > limits.fileBytes)
        return fail(path, QStringLiteral("it is larger than %1.").arg(sizeText(limits.fileBytes)));
    return {};
}

Failure tooManyRows(const QString &sheetName, int limit)
{
    return Failure{TooManyRowsText(sheetName, limit)};
}

// The most rows in use a read takes: the caller's limit and its title rows.
int rowsTaken(const SpreadsheetLimits &limits)
{
    return limits.usedRows + qMax(0, limits.titleRows);
}

// Checked as each cell comes in, so a sheet far over the limit stops at once.
bool overUsedRows(const SheetCells &cells, const SpreadsheetLimits &limits)
{
    return limits.usedRows > 0 && cells.rowCount() > rowsTaken(limits);
}

// One read's progress over a known amount of work; the caller hears of it
// only when the percentage moves.
class ReadProgress
{
public:
    explicit ReadProgress(const SheetProgress &report) : m_report(report) {}
    void setTotal(qint64 total) { m_total = qMax<qint64>(total, 1); }
    // False once the caller has stopped the read.
    bool at(qint64 done)
    {
        if (!m_report || m_stopped)
            return !m_stopped;
        const int percent = int(qBound(qint64(0), done * 100 / m_total, qint64(100)));
        if (percent != m_percent) {
            m_percent = percent;
            m_stopped = !m_report(percent);
        }
        return !m_stopped;
    }

private:
    const SheetProgress &m_report;
    qint64 m_total = 1;
    int m_percent = -1;
    bool m_stopped = false;
};

Failure stoppedRead(const QString &sheetName)
{
    return Failure{QStringLiteral("The reading of the worksheet \"%1\" was stopped.").arg(sheetName)};
}

// ---------------------------------------------------------------------------
// Zip entries, each read whole and bounded by what actually inflates (the
// sizes in the zip's own headers are not trusted).

class ZipEntryDevice;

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

    Result<void> open()
    {
        const QByteArray name = QFile::encodeName(m_path);
        m_zip = unzOpen64(name.constData());
        if (!m_zip)
            return fail(m_path, QStringLiteral("it is damaged or incomplete (its zip directory cannot be read)."));
        unz_global_info64 info{};
        if (unzGetGlobalInfo64(m_zip, &info) != UNZ_OK)
            return fail(m_path, QStringLiteral("it is damaged (its zip directory cannot be read)."));
        if (info.number_entry > quint64(m_limits.zipEntries))
            return fail(m_path, QStringLiteral("it holds more than %1 parts.").arg(m_limits.zipEntries));
        return {};
    }

    // Reads the entry `name` (matched case-blind, as part names are); nothing
    // when there is no such entry, an error when it is damaged or oversized.
    Result<std::optional<QByteArray>> read(const QString &name);

    // Opens the entry `name` for reading as it inflates, bounded by
    // `limit` bytes (the worksheet and the shared strings, which may be far
    // larger than the rest). An error when it is missing or damaged.
    Result<void> openStream(const QString &name, qint64 limit, ZipEntryDevice *device);

    // The entry's size once inflated as its header gives it (for progress
    // only: it is not trusted); 0 when there is no such entry.
    qint64 declaredSize(const QString &name)
    {
        unz_file_info64 info{};
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK
            || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return 0;
        return qint64(qMin<quint64>(info.uncompressed_size, quint64(1) << 62));
    }

    // Reads an entry that the workbook cannot do without.
    Result<QByteArray> readRequired(const QString &name)
    {
        const Result<std::optional<QByteArray>> data = read(name);
        if (!data.ok())
            return Failure{data.error()};
        if (!data.value())
            return fail(m_path, QStringLiteral("its part \"%1\" is missing.").arg(name));
        return *data.value();
    }

    const QString &path() const { return m_path; }

private:
    QString m_path;
    SpreadsheetLimits m_limits;
    unzFile m_zip = nullptr;
};

// The open entry of a ZipArchive as a device the XML reader pulls from:
// memory holds only what is being parsed, whatever the entry's size. It
// stops with an error past its bound or on damaged data; the reason is kept
// for the message.
class ZipEntryDevice : public QIODevice
{
public:
    // An entry left early (a refusal) is closed without reading on.
    ~ZipEntryDevice() override
    {
        if (m_zip)
            unzCloseCurrentFile(m_zip);
    }

    void start(unzFile zip, const QString &path, const QString &name, qint64 limit)
    {
        m_zip = zip;
        m_path = path;
        m_name = name;
        m_limit = limit;
        m_read = 0;
        m_failure.clear();
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // Bytes inflated so far.
    qint64 inflated() const { return m_read; }
    // Why reading stopped early; empty when it did not.
    const QString &failure() const { return m_failure; }

    // Reads what the parser left (the checksum is checked only at the
    // entry's end) and closes the entry; an error when it was damaged or too
    // large.
    Result<void> finish()
    {
        if (!m_zip)
            return {};
        char rest[65536];
        while (m_failure.isEmpty() && readData(rest, sizeof rest) > 0) {
        }
        const int closed = unzCloseCurrentFile(m_zip);
        m_zip = nullptr;
        close();
        if (m_failure.isEmpty() && closed != UNZ_OK)
            m_failure = QStringLiteral("its part \"%1\" is damaged (checksum mismatch).").arg(m_name);
        if (!m_failure.isEmpty())
            return fail(m_path, m_failure);
        return {};
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_zip || !m_failure.isEmpty())
            return -1;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(qMin<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            m_failure = QStringLiteral("its part \"%1\" is damaged or incomplete.").arg(m_name);
            return -1;
        }
        m_read += n;
        if (m_read > m_limit) {
            m_failure = QStringLiteral("its part \"%1\" unpacks to more than %2.").arg(m_name, sizeText(m_limit));
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip = nullptr;
    QString m_path, m_name, m_failure;
    qint64 m_limit = 0, m_read = 0;
};

Result<void> ZipArchive::openStream(const QString &name, qint64 limit, ZipEntryDevice *device)
{
    if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
        return fail(m_path, QStringLiteral("its part \"%1\" is missing.").arg(name));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return fail(m_path, QStringLiteral("its part \"%1\" is damaged.").arg(name));
    if (info.flag & 1)
        return fail(m_path, QStringLiteral("it is encrypted."));
    if (info.uncompressed_size > quint64(limit))
        return fail(m_path, QStringLiteral("its part \"%1\" unpacks to more than %2.").arg(name, sizeText(limit)));
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return fail(m_path, QStringLiteral("its part \"%1\" is damaged.").arg(name));
    device->start(m_zip, m_path, name, limit);
    return {};
}

Result<std::optional<QByteArray>> ZipArchive::read(const QString &name)
{
    if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
        return std::optional<QByteArray>();
    ZipEntryDevice device;
    if (const Result<void> opened = openStream(name, m_limits.entryBytes, &device); !opened.ok())
        return Failure{opened.error()};
    const QByteArray data = device.readAll();
    // The checksum is checked once everything was read.
    if (const Result<void> finished = device.finish(); !finished.ok())
        return Failure{finished.error()};
    return std::optional<QByteArray>(data);
}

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

// The parser's fault, when it found one.
Result<void> xmlChecked(const QXmlStreamReader &xml, const QString &path, const QString &part)
{
    if (!xml.hasError())
        return {};
    return fail(path, QStringLiteral("its part \"%1\" is not well-formed (%2, line %3).")
                          .arg(part, xml.errorString())
                          .arg(xml.lineNumber()));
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
Result<QHash<QString, Relationship>> readRelationships(ZipArchive &zip, const QString &sourcePart)
{
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString relsPart = sourcePart.left(slash + 1) + QStringLiteral("_rels/")
                             + sourcePart.mid(slash + 1) + QStringLiteral(".rels");
    const Result<QByteArray> data = zip.readRequired(relsPart);
    if (!data.ok())
        return Failure{data.error()};
    QHash<QString, Relationship> rels;
    QXmlStreamReader xml(data.value());
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        rels.insert(a.value(QLatin1String("Id")).toString(),
                    {a.value(QLatin1String("Type")).toString(), resolvePart(sourcePart, a.value(QLatin1String("Target")).toString())});
    }
    if (const Result<void> parsed = xmlChecked(xml, zip.path(), relsPart); !parsed.ok())
        return Failure{parsed.error()};
    return rels;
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
    bool dates1904 = false;    // day 0 is 1904-01-01 instead of 1899-12-31
    QList<SheetEntry> sheets;  // worksheets only, in workbook order
};

Result<XlsxWorkbook> readXlsxWorkbook(ZipArchive &zip)
{
    XlsxWorkbook book;
    const Result<QHash<QString, Relationship>> packageRels = readRelationships(zip, QString());
    if (!packageRels.ok())
        return Failure{packageRels.error()};
    for (const Relationship &rel : packageRels.value())
        if (typeIs(rel, QLatin1String("officeDocument")))
            book.part = rel.target;
    if (book.part.isEmpty())
        return fail(zip.path(), QStringLiteral("it is not a spreadsheet workbook."));

    const Result<QHash<QString, Relationship>> bookRels = readRelationships(zip, book.part);
    if (!bookRels.ok())
        return Failure{bookRels.error()};
    const QHash<QString, Relationship> &rels = bookRels.value();
    for (const Relationship &rel : rels)
        if (typeIs(rel, QLatin1String("sharedStrings")))
            book.sharedStringsPart = rel.target;
        else if (typeIs(rel, QLatin1String("styles")))
            book.stylesPart = rel.target;

    const Result<QByteArray> data = zip.readRequired(book.part);
    if (!data.ok())
        return Failure{data.error()};
    QXmlStreamReader xml(data.value());
    bool isWorkbook = false;
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbook")
            isWorkbook = true;
        if (xml.name() == u"workbookPr") {
            const QStringView d1904 = xml.attributes().value(QLatin1String("date1904"));
            book.dates1904 = d1904 == u"1" || d1904 == u"true";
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
            return fail(zip.path(), QStringLiteral("its sheet \"%1\" has no part.").arg(xml.attributes().value(QLatin1String("name"))));
        if (typeIs(*rel, QLatin1String("worksheet")))
            book.sheets.append({xml.attributes().value(QLatin1String("name")).toString(), rel->target});
    }
    if (const Result<void> parsed = xmlChecked(xml, zip.path(), book.part); !parsed.ok())
        return Failure{parsed.error()};
    if (!isWorkbook)
        return fail(zip.path(), QStringLiteral("it is not a spreadsheet workbook."));
    return book;
}

// A streamed part's fault: the device's own reason (damaged, too large)
// before the parser's, which only sees the data end early; else the rest of
// the entry as the device finishes it.
Result<void> streamFinished(const QXmlStreamReader &xml, ZipEntryDevice &device, const QString &path,
                            const QString &part)
{
    if (!device.failure().isEmpty())
        return fail(path, device.failure());
    if (const Result<void> parsed = xmlChecked(xml, path, part); !parsed.ok())
        return parsed;
    return device.finish();
}

Result<QStringList> readSharedStrings(ZipArchive &zip, const QString &part, const SpreadsheetLimits &limits,
                                      ReadProgress &progress, const QString &sheetName)
{
    ZipEntryDevice device;
    if (const Result<void> opened = zip.openStream(part, limits.streamedBytes, &device); !opened.ok())
        return Failure{opened.error()};
    QStringList strings;
    QXmlStreamReader xml(&device);
    qint64 chars = 0;
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement || xml.name() != u"si")
            continue;
        if (!progress.at(device.inflated()))
            return stoppedRead(sheetName);
        if (strings.size() >= limits.sharedStrings)
            return fail(zip.path(), QStringLiteral("its shared-strings table has more than %1 entries.")
                                        .arg(limits.sharedStrings));
        const QString text = decodeEscapes(runText(xml));
        chars += text.size();
        if (chars > limits.sharedTextChars)
            return fail(zip.path(), QStringLiteral("its shared-strings table holds more than %1 characters.")
                                        .arg(limits.sharedTextChars));
        strings.append(text);
    }
    if (const Result<void> finished = streamFinished(xml, device, zip.path(), part); !finished.ok())
        return Failure{finished.error()};
    return strings;
}

// What a cell's number format makes of its number.
enum class NumberKind : quint8 { Number, Date, DateTime, Time };

// Date and time formats are told by their codes: the built-in ones by
// number, the workbook's own by the letters their code shows (d, m, y for a
// date, h, s for a time), leaving out quoted text, escaped characters and
// bracketed colours or conditions.
NumberKind formatKind(int id, const QString &code)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return id == 22 ? NumberKind::DateTime : NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberKind::Time;
    if (id < 164 && code.isEmpty())
        return NumberKind::Number;
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time
            if (!inside.isEmpty() && (inside.startsWith(u'h') || inside.startsWith(u'm') || inside.startsWith(u's'))
                && inside.count(inside.at(0)) == inside.size())
                time = true;
            if (close < 0)
                break;
            i = close;
        } else if (c == u'd' || c == u'y') {
            date = true;
        } else if (c == u'm') {
            month = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u';') {
            break; // the first section decides
        }
    }
    if (month && !time)
        date = true; // "mm" beside an hour or second is minutes
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    return time ? NumberKind::Time : NumberKind::Number;
}

// The kind of number each cell style (the s attribute, an index into the
// cellXfs list) gives.
Result<QList<NumberKind>> readStyles(ZipArchive &zip, const QString &part)
{
    const Result<std::optional<QByteArray>> data = zip.read(part);
    if (!data.ok())
        return Failure{data.error()};
    QList<NumberKind> kinds;
    if (!data.value())
        return kinds; // no styles: every number is a number
    QXmlStreamReader xml(*data.value());
    QHash<int, QString> codes;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto t = nextToken(xml);
        if (t == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"numFmt") {
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            if (kinds.size() >= 65536)
                return fail(zip.path(), QStringLiteral("it has more cell styles than a workbook holds."));
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            kinds.append(formatKind(id, codes.value(id)));
        }
    }
    if (const Result<void> parsed = xmlChecked(xml, zip.path(), part); !parsed.ok())
        return Failure{parsed.error()};
    return kinds;
}

// A serial day number as the cell's format shows it, in the forms the .xls
// reader gives too: "2024-01-01", "2024-01-01 13:30:00", "13:30:00". Empty
// when the number is no day a calendar holds.
QString serialDateText(double serial, NumberKind kind, bool dates1904)
{
    if (!(serial >= 0 && serial < 2958466)) // up to 9999-12-31
        return {};
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    if (dates1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // The 1900 system counts a 29 February 1900 that never was (day 60).
        if (days == 60 && kind != NumberKind::Time)
            return {};
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    switch (kind) {
    case NumberKind::Date:
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    case NumberKind::DateTime:
        return date.toString(QStringLiteral("yyyy-MM-dd ")) + time.toString(QStringLiteral("HH:mm:ss"));
    case NumberKind::Time:
        return time.toString(QStringLiteral("HH:mm:ss"));
    case NumberKind::Number:
        break;
    }
    return {};
}

// Whether a stored number already is the text a General cell shows for it
// (SpreadsheetNumberText): plain digits with at most one point, no sign but
// a minus, no zero a General cell leaves out (leading, or trailing after the
// point), at most 15 significant digits and not so small that it would
// show in exponent form. Most cells of a cheque list are such ("100123",
// "1001.25"); they are taken as they stand, saving a conversion to binary
// and back that gives the same text.
bool isGeneralNumberText(QStringView v)
{
    qsizetype i = 0;
    if (i < v.size() && v[i] == u'-')
        ++i;
    const qsizetype intStart = i;
    while (i < v.size() && v[i] >= u'0' && v[i] <= u'9')
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && v[intStart] == u'0'))
        return false;
    const bool zeroWhole = v[intStart] == u'0';
    qsizetype significant = zeroWhole ? 0 : intDigits;
    if (i < v.size()) {
        if (v[i] != u'.' || i + 1 == v.size())
            return false;
        qsizetype leadingZeros = 0;
        bool seenDigit = false;
        for (qsizetype j = i + 1; j < v.size(); ++j) {
            if (v[j] < u'0' || v[j] > u'9')
                return false;
            if (zeroWhole && !seenDigit && v[j] == u'0')
                ++leadingZeros;
            else {
                seenDigit = true;
                ++significant;
            }
        }
        if (v.back() == u'0' || leadingZeros > 3) // 0.00001 shows as 1E-05
            return false;
    } else if (zeroWhole && intStart > 0) {
        return false; // "-0" shows as "0"
    }
    return significant <= 15;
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

struct SheetFormats
{
    QStringList shared;
    QList<NumberKind> styles;
    bool dates1904 = false;
};

Result<SheetCells> readXlsxSheet(ZipArchive &zip, const QString &part, const SheetFormats &formats,
                                 const SpreadsheetLimits &limits, ReadProgress &progress, qint64 doneBefore,
                                 const QString &sheetName)
{
    ZipEntryDevice device;
    if (const Result<void> opened = zip.openStream(part, limits.streamedBytes, &device); !opened.ok())
        return Failure{opened.error()};
    SheetCells cells;
    QXmlStreamReader xml(&device);
    const auto malformed = [&](const QString &why) {
        return fail(zip.path(), QStringLiteral("its part \"%1\" is malformed (%2, line %3).")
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
            if (!progress.at(doneBefore + device.inflated()))
                return stoppedRead(sheetName);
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
        const QStringView type = attributes.value(QLatin1String("t")); // lives as long as `attributes`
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

        // A cell whose value cannot be read is left empty and named, so
        // the rest of the sheet still comes through.
        QString text;
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= formats.shared.size()) {
                cells.addProblem(row, column, QStringLiteral("it names shared string \"%1\", which the table lacks.")
                                                  .arg(value.left(40)));
                continue;
            }
            text = formats.shared.at(index);
        } else if (type == u"inlineStr" || hasInline) {
            text = decodeEscapes(value);
        } else if (type == u"b") {
            if (!value.isEmpty())
                text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"str" || type == u"e" || type == u"d") {
            text = decodeEscapes(value); // formula text, error code, ISO date as stored
        } else if (const QStringView stored = QStringView(value).trimmed(); !stored.isEmpty()) {
            const NumberKind kind = style >= 0 && style < formats.styles.size() ? formats.styles.at(style) : NumberKind::Number;
            if (kind == NumberKind::Number && isGeneralNumberText(stored)) {
                text = stored.size() == value.size() ? value : stored.toString();
            } else {
                bool ok = false;
                const double number = stored.toDouble(&ok);
                if (!ok || !std::isfinite(number)) {
                    cells.addProblem(row, column, QStringLiteral("it holds \"%1\", which is no number.").arg(value.left(40)));
                    continue;
                }
                if (kind != NumberKind::Number)
                    text = serialDateText(number, kind, formats.dates1904);
                if (text.isEmpty())
                    text = SpreadsheetNumberText(number);
            }
        }
        if (text.isEmpty())
            continue;
        if (cells.cellCount() >= limits.cells)
            return fail(zip.path(), QStringLiteral("its sheet has more than %1 cells with values.").arg(limits.cells));
        cells.setText(row, column, text);
        if (overUsedRows(cells, limits))
            return tooManyRows(sheetName, limits.usedRows);
    }
    if (const Result<void> finished = streamFinished(xml, device, zip.path(), part); !finished.ok())
        return Failure{finished.error()};
    return cells;
}

// Whether the sheet uses more rows than the limits take, learnt before the
// shared strings and the cells are read: the sheet's own dimension when it
// is within the limit, else a pass that looks only at which rows hold a
// value and stops as soon as there are too many (a dimension counts cells
// with only formatting too, so a large one alone refuses nothing).
Result<bool> sheetRowsOver(ZipArchive &zip, const QString &part, const SpreadsheetLimits &limits)
{
    ZipEntryDevice device;
    if (const Result<void> opened = zip.openStream(part, limits.streamedBytes, &device); !opened.ok())
        return Failure{opened.error()};
    QXmlStreamReader xml(&device);
    int row = 0, firstUsed = 0, lastUsed = 0;
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"dimension") {
            const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
            const qsizetype colon = ref.indexOf(u':');
            int top = 0, bottom = 0, column = 0;
            const bool read = colon < 0 ? parseCellReference(ref, &top, &column) && (bottom = top)
                                        : parseCellReference(QStringView(ref).left(colon), &top, &column)
                                              && parseCellReference(QStringView(ref).mid(colon + 1), &bottom, &column);
            if (read && bottom - top + 1 <= rowsTaken(limits))
                return false;
        } else if (name == u"row") {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt();
        } else if (name == u"c") {
            const QStringView ref = xml.attributes().value(QLatin1String("r"));
            int cellRow = row, column = 0;
            if (!ref.isEmpty() && !parseCellReference(ref, &cellRow, &column))
                return false; // the read proper names the fault
            bool hasValue = false;
            while (!xml.atEnd()) {
                const auto t = nextToken(xml);
                if (t == QXmlStreamReader::Invalid || (t == QXmlStreamReader::EndElement && xml.name() == u"c"))
                    break;
                if (t == QXmlStreamReader::StartElement) {
                    hasValue = hasValue || xml.name() == u"v" || xml.name() == u"is";
                    xml.skipCurrentElement();
                }
            }
            if (!hasValue || cellRow < 1)
                continue;
            firstUsed = firstUsed ? qMin(firstUsed, cellRow) : cellRow;
            lastUsed = qMax(lastUsed, cellRow);
            if (lastUsed - firstUsed + 1 > rowsTaken(limits))
                return true;
        }
    }
    return false; // a damaged part is named by the read proper
}

// The open zip's workbook.
Result<XlsxWorkbook> openXlsxWorkbook(ZipArchive &zip)
{
    if (const Result<void> opened = zip.open(); !opened.ok())
        return Failure{opened.error()};
    return readXlsxWorkbook(zip);
}

Result<QStringList> listXlsx(const QString &path, const SpreadsheetLimits &limits)
{
    ZipArchive zip(path, limits);
    const Result<XlsxWorkbook> book = openXlsxWorkbook(zip);
    if (!book.ok())
        return Failure{book.error()};
    QStringList names;
    for (const SheetEntry &sheet : book.value().sheets)
        names.append(sheet.name);
    return names;
}

Failure missingSheet(const QString &path, const QString &sheetName)
{
    return fail(path, QStringLiteral("it has no worksheet named \"%1\".").arg(sheetName));
}

Result<SheetCells> readXlsx(const QString &path, const QString &sheetName, const SpreadsheetLimits &limits,
                            ReadProgress &progress)
{
    ZipArchive zip(path, limits);
    const Result<XlsxWorkbook> opened = openXlsxWorkbook(zip);
    if (!opened.ok())
        return Failure{opened.error()};
    const XlsxWorkbook &book = opened.value();
    QString part;
    for (const SheetEntry &sheet : book.sheets)
        if (sheet.name == sheetName) {
            part = sheet.part;
            break;
        }
    if (part.isEmpty())
        return missingSheet(path, sheetName);
    if (limits.usedRows > 0) {
        const Result<bool> over = sheetRowsOver(zip, part, limits);
        if (!over.ok())
            return Failure{over.error()};
        if (over.value())
            return tooManyRows(sheetName, limits.usedRows);
    }
    // Progress counts the bytes of the shared strings, then of the sheet.
    const qint64 sharedBytes = book.sharedStringsPart.isEmpty() ? 0 : zip.declaredSize(book.sharedStringsPart);
    progress.setTotal(sharedBytes + zip.declaredSize(part));
    SheetFormats formats;
    formats.dates1904 = book.dates1904;
    if (!book.sharedStringsPart.isEmpty()) {
        Result<QStringList> shared = readSharedStrings(zip, book.sharedStringsPart, limits, progress, sheetName);
        if (!shared.ok())
            return Failure{shared.error()};
        formats.shared = std::move(shared).value();
    }
    if (!book.stylesPart.isEmpty()) {
        Result<QList<NumberKind>> styles = readStyles(zip, book.stylesPart);
        if (!styles.ok())
            return Failure{styles.error()};
        formats.styles = std::move(styles).value();
    }
    return readXlsxSheet(zip, part, formats, limits, progress, sharedBytes, sheetName);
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

Result<FreexlHandle> openXls(const QString &path, bool cellsToo, const SpreadsheetLimits &limits)
{
    if (const Result<void> size = checkFileSize(path, limits); !size.ok())
        return Failure{size.error()};
    const QByteArray name = QFile::encodeName(path);
    const void *h = nullptr;
    const int rc = cellsToo ? freexl_open(name.constData(), &h) : freexl_open_info(name.constData(), &h);
    FreexlHandle handle(h);
    if (rc != FREEXL_OK)
        return fail(path, freexlReason(rc));
    unsigned int protection = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        return fail(path, QStringLiteral("it is protected by a password."));
    return handle;
}

Result<QStringList> xlsSheetNames(const QString &path, const void *h)
{
    unsigned int count = 0;
    int rc = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    if (rc != FREEXL_OK)
        return fail(path, freexlReason(rc));
    QStringList names;
    for (unsigned int i = 0; i < count; ++i) {
        const char *sheet = nullptr;
        rc = freexl_get_worksheet_name(h, quint16(i), &sheet);
        if (rc != FREEXL_OK)
            return fail(path, freexlReason(rc));
        names.append(QString::fromUtf8(sheet));
    }
    return names;
}

Result<QStringList> listXls(const QString &path, const SpreadsheetLimits &limits)
{
    const Result<FreexlHandle> h = openXls(path, false, limits);
    if (!h.ok())
        return Failure{h.error()};
    return xlsSheetNames(path, h.value().get());
}

Result<SheetCells> readXls(const QString &path, const QString &sheetName, const SpreadsheetLimits &limits,
                           ReadProgress &progress)
{
    const Result<FreexlHandle> opened = openXls(path, true, limits);
    if (!opened.ok())
        return Failure{opened.error()};
    const void *h = opened.value().get();
    const Result<QStringList> names = xlsSheetNames(path, h);
    if (!names.ok())
        return Failure{names.error()};
    const qsizetype index = names.value().indexOf(sheetName);
    if (index < 0)
        return missingSheet(path, sheetName);
    SheetCells cells;
    unsigned int rows = 0;
    unsigned short columns = 0;
    int rc = freexl_select_active_worksheet(h, quint16(index));
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(h, &rows, &columns);
    if (rc != FREEXL_OK)
        return fail(path, freexlReason(rc));
    progress.setTotal(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        if (!progress.at(r))
            return stoppedRead(sheetName);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            rc = freexl_get_cell_value(h, r, c, &cell);
            if (rc != FREEXL_OK)
                return fail(path, freexlReason(rc));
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
            if (cells.cellCount() >= limits.cells)
                return fail(path, QStringLiteral("its sheet has more than %1 cells with values.").arg(limits.cells));
            cells.setText(int(r) + 1, int(c) + 1, text);
            if (overUsedRows(cells, limits))
                return tooManyRows(sheetName, limits.usedRows);
        }
    }
    return cells;
}

// ---------------------------------------------------------------------------
// .csv: comma-separated, fields optionally in double quotes ("" inside for a
// quote), any line ending. UTF-8 or UTF-16 by their byte-order mark, UTF-8
// without one; text that is not valid UTF-8 is read as Latin-1.

QString csvSheetName(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

Result<SheetCells> readCsv(const QString &path, const SpreadsheetLimits &limits, ReadProgress &progress)
{
    if (const Result<void> size = checkFileSize(path, limits); !size.ok())
        return Failure{size.error()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path, file.errorString() + u'.');
    const QByteArray data = file.readAll();
    if (data.size() != file.size())
        return fail(path, QStringLiteral("it could not be read whole."));

    QString text;
    const auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    text = decoder.decode(data);
    if (decoder.hasError())
        text = QString::fromLatin1(data);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);

    SheetCells cells;
    int row = 1, column = 1;
    QString field;
    bool quoted = false;     // inside a quoted part
    bool rowHasData = false; // the row so far is more than an empty line
    const auto endField = [&]() -> Result<void> {
        if (cells.cellCount() >= limits.cells)
            return fail(path, QStringLiteral("it has more than %1 cells with values.").arg(limits.cells));
        if (row > kMaxRows || column > kMaxColumns)
            return fail(path, QStringLiteral("it has more rows or columns than a worksheet holds."));
        cells.setText(row, column, field);
        field.clear();
        if (overUsedRows(cells, limits))
            return tooManyRows(csvSheetName(path), limits.usedRows);
        return {};
    };
    progress.setTotal(text.size());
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
            if (const Result<void> ended = endField(); !ended.ok())
                return Failure{ended.error()};
            ++column;
            rowHasData = true;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            if (const Result<void> ended = endField(); !ended.ok())
                return Failure{ended.error()};
            ++row;
            column = 1;
            rowHasData = false;
            if (!progress.at(i))
                return stoppedRead(csvSheetName(path));
        } else {
            field.append(ch);
            rowHasData = true;
        }
    }
    if (quoted)
        return fail(path, QStringLiteral("a quoted field is not closed (the file may be incomplete)."));
    if (rowHasData) {
        if (const Result<void> ended = endField(); !ended.ok())
            return Failure{ended.error()};
    }
    return cells;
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

Failure unreadable(const QString &path, Kind kind)
{
    if (kind == Kind::Missing)
        return fail(path, QFileInfo::exists(path) ? QStringLiteral("it cannot be opened.")
                                                  : QStringLiteral("it does not exist."));
    return fail(path, QStringLiteral("it is not a workbook this program reads (.xlsx, .xls, .csv)."));
}

} // namespace

Result<QStringList> ListWorksheets(const QString &path, const SpreadsheetLimits &limits)
{
    if (const Result<void> regular = checkRegularFile(path); !regular.ok())
        return Failure{regular.error()};
    const Kind kind = kindOf(path);
    switch (kind) {
    case Kind::Xlsx:
        return listXlsx(path, limits);
    case Kind::Xls:
        return listXls(path, limits);
    case Kind::Csv:
        if (const Result<void> size = checkFileSize(path, limits); !size.ok())
            return Failure{size.error()};
        return QStringList{csvSheetName(path)};
    default:
        return unreadable(path, kind);
    }
}

Result<SheetCells> ReadWorksheet(const QString &path, const QString &sheetName, const SpreadsheetLimits &limits,
                                 const SheetProgress &progress)
{
    ReadProgress read(progress);
    if (const Result<void> regular = checkRegularFile(path); !regular.ok())
        return Failure{regular.error()};
    const Kind kind = kindOf(path);
    switch (kind) {
    case Kind::Xlsx:
        return readXlsx(path, sheetName, limits, read);
    case Kind::Xls:
        return readXls(path, sheetName, limits, read);
    case Kind::Csv:
        if (sheetName != csvSheetName(path))
            return missingSheet(path, sheetName);
        return readCsv(path, limits, read);
    default:
        return unreadable(path, kind);
    }
}

} // namespace masters
