/*
 * Exercises ListWorksheets and ReadWorksheet from the masters namespace against .xlsx, .xls and
 * .csv files built on the fly in a temporary folder. Zip workbooks are assembled part by part
 * (Parts, setPart, handMadeBook, writeZip) or written by libxlsxwriter, and some are then damaged
 * at the byte level by declareSize or by cutting. Old-format files are assembled as BIFF8 records
 * by biffWorkbook and wrapped by compoundFile. Each test writes its file, reads it back through
 * the library and compares the SheetCells texts, used range and problems, or the refusal text
 * carried by the Result. Data-driven tests pair a *_data slot that fills QTest columns with a slot
 * that fetches them, which is why the std::function and SpreadsheetLimits types are declared as
 * metatypes.
 */
#include "sheets/spreadsheet.h"
#include "testbase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <cstring>
#include <functional>

using masters::ListWorksheets;
using masters::ReadWorksheet;
using masters::SheetCells;
using masters::SpreadsheetLimits;

namespace {

// A workbook's zip entries in the order they are written.
using Parts = QList<QPair<QString, QByteArray>>;

// Replaces the data of an entry already named `name` in place, so the entry keeps its position in
// the zip; only a name not yet present is appended at the end. The first match wins and the scan
// stops there.
void setPart(Parts &parts, const QString &name, const QByteArray &data)
{
    for (auto &p : parts)
        if (p.first == name) {
            p.second = data;
            return;
        }
    parts.append(QPair<QString, QByteArray>{name, data});
}

// Returns the data of the first entry called `name`, or an empty array when there is none; a
// caller that edits a missing part with replace() then changes nothing.
QByteArray part(const Parts &parts, const QString &name)
{
    for (const auto &p : parts)
        if (p.first == name)
            return p.second;
    return {};
}

// Writes every entry, deflated, into a new zip at `path` in the list's order. `ok` turns false at
// the first failing minizip call, after which the && short-circuits skip the remaining calls, but
// zipClose still runs so the handle is released; the result is true only when every call and the
// close succeeded.
bool writeZip(const QString &path, const Parts &parts)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const auto &[name, data] : parts) {
        // Zeroed file info leaves the entry's date and attributes at zero.
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Wraps `rows` in a minimal worksheet whose dimension is always the text ref="A1"; usedRowsLimit
// finds that exact text to put its own dimension in, so changing it here would make that replace
// do nothing.
QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<dimension ref=\"A1\"/><sheetData>" + rows + "</sheetData></worksheet>";
}

// Builds a shared-strings part with one <si> per item, each item being the raw XML inside it, so
// rich runs and phonetic parts can be passed as written. The count attribute stays 1 whatever the
// number of items; the refusal for three items against a bound of 2 shows the items themselves are
// what gets counted.
QByteArray sharedXml(const QList<QByteArray> &items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\">";
    for (const QByteArray &si : items)
        xml += "<si>" + si + "</si>";
    return xml + "</sst>";
}

// A hand-made workbook. Its sheets are listed as "Zeta", "Alpha", a chart
// sheet and "Ünï ج", while their parts are named in another order, so the
// listing must follow the workbook and its relationships. "Alpha" holds
// `alphaRows`.
Parts handMadeBook(const QByteArray &alphaRows, const QList<QByteArray> &shared = {"<t>shared one</t>"})
{
    // The package relationships point at xl/workbook.xml, and the sheet relationships use three
    // target forms: relative, absolute from the package root, and relative with a ".." step, each
    // of which must resolve to xl/worksheets/sheetN.xml. Neither sheetId nor rId numbers follow
    // the listing order or the part names, so a reader keyed on either would list or open the
    // wrong sheet. The chart-sheet target has no part in the zip.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts;
    parts.append(QPair<QString, QByteArray>{"[Content_Types].xml",
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    parts.append(QPair<QString, QByteArray>{"_rels/.rels",
                  "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                  "</Relationships>"});
    // The fourth sheet carries state="hidden"; sheetsInWorkbookOrder expects it listed anyway.
    parts.append(QPair<QString, QByteArray>{"xl/workbook.xml",
                  "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"" + rel + "\"><sheets>"
                  "<sheet name=\"Zeta\" sheetId=\"3\" r:id=\"rId3\"/>"
                  "<sheet name=\"Alpha\" sheetId=\"1\" r:id=\"rId1\"/>"
                  "<sheet name=\"Chart1\" sheetId=\"4\" r:id=\"rId4\"/>"
                  "<sheet name=\"\xc3\x9cn\xc3\xaf \xd8\xac\" sheetId=\"2\" r:id=\"rId2\" state=\"hidden\"/>"
                  "</sheets></workbook>"});
    // rId9 leads to the shared-strings part; datesByNumberFormat edits this part to add rId8 for
    // styles.
    parts.append(QPair<QString, QByteArray>{"xl/_rels/workbook.xml.rels",
                  "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                  "<Relationship Id=\"rId3\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/../worksheets/sheet3.xml\"/>"
                  "<Relationship Id=\"rId4\" Type=\"" + rel + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId9\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                  "</Relationships>"});
    // Cell tests refer to shared strings by position in `shared`, so its order matters; with the
    // default only index 0 exists.
    parts.append(QPair<QString, QByteArray>{"xl/sharedStrings.xml", sharedXml(shared)});
    parts.append(QPair<QString, QByteArray>{"xl/worksheets/sheet1.xml", sheetXml(alphaRows)});
    // Sheet 2 (the hidden one) holds an inline string and sheet 3 (Zeta) a number, so reading
    // either proves the right part was opened through its rId.
    parts.append(QPair<QString, QByteArray>{"xl/worksheets/sheet2.xml", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>two</t></is></c></row>")});
    parts.append(QPair<QString, QByteArray>{"xl/worksheets/sheet3.xml", sheetXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>")});
    return parts;
}

// Overwrites the sizes that the zip's headers declare for `entry`, leaving
// the compressed data as it is.
void declareSize(QByteArray &zip, const QByteArray &entry, quint32 size)
{
    // `put` writes `size` as four little-endian bytes at `at`. The scans find every local file
    // header and every central directory header by their signatures; the name starts at byte 30 of
    // a local header and byte 46 of a central one, and the uncompressed-size field sits at 22 and
    // 24, so only the declared inflated size changes while the compressed data and CRC stay. Only
    // entry.size() bytes are compared, so an entry whose name merely begins with `entry` is
    // changed as well.
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xff);
    };
    // Steps past each signature by 4 so a header is matched once; the loop ends when indexOf
    // returns -1.
    for (qsizetype at = 0; (at = zip.indexOf("PK\x03\x04", at)) >= 0; at += 4)
        if (zip.mid(at + 30, entry.size()) == entry)
            put(at + 22);
    for (qsizetype at = 0; (at = zip.indexOf("PK\x01\x02", at)) >= 0; at += 4)
        if (zip.mid(at + 46, entry.size()) == entry)
            put(at + 24);
}

// Gives an empty array when the file cannot be opened, and refusals then passes that empty array
// to its damage function.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites `path` with exactly `data`. On failure the QVERIFY/QCOMPARE macros return only from
// this helper, so the caller carries on while the test is marked failed.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// The two-sheet book that the .xlsx and .xls tests write ("Payees", then
// "Banks"): the listing, and the first column of "Payees", whose seventh row
// differs by what each writer can store.
void checkPayeesBook(const QString &file, const QString &seventh, SheetCells *cells)
{
    // Reports through an out parameter because QVERIFY and QCOMPARE need a void function; on
    // failure they return early and leave *cells unset, so a caller must check
    // QTest::currentTestFailed() before using it, as xls() does. In the expected column, the
    // fourth entry is the blank row 4, which still yields "" because the used range spans rows 1
    // to 7.
    const Result<QStringList> names = ListWorksheets(file);
    QVERIFY2(names.ok(), qPrintable(names.error()));
    QCOMPARE(names.value(), (QStringList{"Payees", "Banks"}));
    const Result<SheetCells> read = ReadWorksheet(file, "Payees");
    QVERIFY2(read.ok(), qPrintable(read.error()));
    *cells = read.value();
    QCOMPARE(cells->columnTexts(1), (QStringList{"Name", "O'Brien Traders", "1234", "", QStringLiteral("محمد علي"),
                                                 "2.75", seventh}));
    // B1 holds "City", which makes the used range two columns wide, as the next check expects.
    QCOMPARE(cells->text(1, 2), QStringLiteral("City"));
    QCOMPARE(cells->lastColumn(), 2);
}

// A tiny .xls in the older binary format: a compound file holding one
// "Workbook" stream of BIFF8 records. Cells are A1-style positions with a
// text (stored through the shared-string table) or a number (a NUMBER
// record, or an RK record when it is a whole number of hundredths).
struct XlsCell
{
    // Zero-based, unlike SheetCells, whose positions start at 1: {1, 2} here reads back as row 2,
    // column 3.
    int row, column; // from 0
    QVariant value;
};
using XlsSheet = QPair<QString, QList<XlsCell>>;

// Little-endian encoding of the low `bytes` bytes of `v`; higher bits are dropped, e.g. le(0x1234,
// 1) gives the single byte 0x34.
QByteArray le(quint64 v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

// A BIFF record: two-byte type, two-byte length, then the data. The length field holds 16 bits, so
// `data` must stay under 65,536 bytes; the 4,200-byte padding and the small string table fit.
QByteArray record(quint16 type, const QByteArray &data)
{
    return le(type, 2) + le(quint64(data.size()), 2) + data;
}

// One little-endian UTF-16 code unit per QChar with no terminator; a character outside the BMP
// gives its two surrogates, since QString stores it so.
QByteArray utf16(const QString &s)
{
    QByteArray out;
    for (QChar c : s)
        out += le(c.unicode(), 2);
    return out;
}

// Builds the Workbook stream: a global part (opening record, fixed records, padding, one entry per
// sheet, the string table and a closing empty record), followed by each sheet's body. Bodies are
// built first because each sheet entry in the global part must hold its body's absolute offset in
// the stream, known only once the global part's total size can be worked out.
QByteArray biffWorkbook(const QList<XlsSheet> &sheets)
{
    // `bof` builds the opening record of both the global part and each sheet body; only `kind`
    // differs, and the record is always 20 bytes, 4 of header and 16 of data.
    const auto bof = [](quint16 kind) { return record(0x0809, le(0x0600, 2) + le(kind, 2) + le(0x0DBB, 2) + le(0x07CC, 2) + le(0, 8)); };
    // Strings of all sheets go into one table in the order met; duplicates are not merged, so the
    // same text in two cells takes two entries.
    QStringList strings;
    QList<QByteArray> bodies;
    for (const XlsSheet &sheet : sheets) {
        QByteArray body = bof(0x0010);
        // The extent is one past the highest zero-based row and column, e.g. cells up to (6, 1)
        // give 7 rows and 2 columns for "Payees".
        int rows = 0, columns = 0;
        for (const XlsCell &c : sheet.second) {
            rows = qMax(rows, c.row + 1);
            columns = qMax(columns, c.column + 1);
        }
        // Records that extent: 0 and `rows` in four bytes each, 0 and `columns` in two each, then
        // two zero bytes.
        body += record(0x0200, le(0, 4) + le(rows, 4) + le(0, 2) + le(columns, 2) + le(0, 2));
        for (const XlsCell &c : sheet.second) {
            // Every cell record starts with row and column in two bytes each, then two zero bytes.
            const QByteArray at = le(c.row, 2) + le(c.column, 2) + le(0, 2);
            if (c.value.typeId() == QMetaType::QString) {
                // The cell refers to its string by position in the shared table, which is the
                // entry just appended.
                strings.append(c.value.toString());
                body += record(0x00FD, at + le(strings.size() - 1, 4));
            } else if (const double d = c.value.toDouble(); d * 100 == std::floor(d * 100)) {
                // The hundredths value goes above the two low bits, which are both set: 2.75
                // becomes 275 << 2 | 3 = 1103. The hundredths must fit in 30 bits to survive the
                // shift.
                body += record(0x027E, at + le(quint32(qint32(d * 100) << 2) | 3u, 4));
            } else {
                // The double's bits are copied unchanged through memcpy and written little-endian,
                // so the reader gets exactly 0.30000000000000004 and must show it as "0.3".
                quint64 bits;
                memcpy(&bits, &d, 8);
                body += record(0x0203, at + le(bits, 8));
            }
        }
        // Each body closes with the same empty record that closes the global part.
        bodies.append(body + record(0x000A, {}));
    }
    // String table data: the string count written twice, then for each string its length in
    // characters, a flag byte and its UTF-16 text; "Name" takes 2 + 1 + 8 = 11 bytes.
    QByteArray sst = le(strings.size(), 4) + le(strings.size(), 4);
    for (const QString &s : std::as_const(strings))
        sst += le(s.size(), 2) + '\x01' + utf16(s);

    // The global part opens with its own opening record, of a different kind than the sheet
    // bodies' ones.
    QByteArray head = bof(0x0005) + record(0x0042, le(0x04B0, 2));
    for (int i = 0; i < 16; ++i) // cell formats: General
        head += record(0x00E0, le(0, 2) + le(0, 2) + le(i < 15 ? 0xFFF5 : 0x0001, 2) + le(0, 14));
    // Padding keeps the stream past the size that would put it in the mini stream.
    head += record(0x005C, QByteArray(4200, ' '));
    // The sheet entries are sized before they are written so the first body's offset is known:
    // each takes a 4-byte record header, 4 bytes of offset, 2 zero bytes, a length byte, a flag
    // byte and two bytes per character, so "Payees" needs 4 + 8 + 12 = 24 bytes and "Banks" 22.
    qint64 sheetsSize = 0;
    for (const XlsSheet &sheet : sheets)
        sheetsSize += 4 + 8 + sheet.first.size() * 2;
    // First body offset = records so far + all sheet entries + the string-table record (4-byte
    // header plus data) + the closing record's 4 bytes; this must match the assembly below
    // exactly, or the entries point into the wrong bytes.
    qint64 offset = head.size() + sheetsSize + 4 + sst.size() + 4;
    for (int i = 0; i < sheets.size(); ++i) {
        // The name length is stored in one byte, so sheet names must stay under 256 characters;
        // the offset then advances by each body's size to reach the next one.
        head += record(0x0085, le(offset, 4) + le(0, 2) + le(sheets[i].first.size(), 1) + '\x01' + utf16(sheets[i].first));
        offset += bodies[i].size();
    }
    QByteArray stream = head + record(0x00FC, sst) + record(0x000A, {});
    for (const QByteArray &b : std::as_const(bodies))
        stream += b;
    return stream;
}

// The compound file: header, one FAT sector, one directory sector, then the stream.
QByteArray compoundFile(const QByteArray &stream)
{
    // Lays out 512-byte sectors: the 512-byte header, then sector 0 holding the allocation table,
    // sector 1 the directory, and sectors 2 onward the stream. One table sector has 128 four-byte
    // entries and two of them are taken, so the stream may span at most 126 sectors (64,512
    // bytes). `free` and `none` share one value but fill different roles.
    const quint32 end = 0xFFFFFFFE, free = 0xFFFFFFFF, none = 0xFFFFFFFF;
    // Rounds up to whole sectors: a 4,800-byte stream needs (4800 + 511) / 512 = 10.
    const int sectors = int((stream.size() + 511) / 512);
    // 80 bytes of fixed fields; with the 108 four-byte slots added below, the header reaches 80 +
    // 432 = 512 bytes, so sector 0 begins right after it.
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, 0) + le(0x3E, 2) + le(3, 2)
                        + le(0xFFFE, 2) + le(9, 2) + le(6, 2) + QByteArray(6, 0) + le(0, 4) + le(1, 4) + le(1, 4)
                        + le(0, 4) + le(4096, 4) + le(end, 4) + le(0, 4) + le(end, 4) + le(0, 4) + le(0, 4);
    for (int i = 1; i < 109; ++i)
        header += le(free, 4);
    // Entries for sector 0 (this table) and sector 1 (the directory, a single sector whose chain
    // ends at once); then each stream sector k = i + 2 points to k + 1 and the last ends the
    // chain, so 10 stream sectors give entries 3 to 11 and then the end mark.
    QByteArray fat = le(0xFFFFFFFD, 4) + le(end, 4);
    for (int i = 0; i < sectors; ++i)
        fat += le(i + 1 < sectors ? quint32(i + 3) : end, 4);
    // Unused entries are marked free up to the full 512-byte sector; nothing is added when the
    // table already fills it.
    while (fat.size() < 512)
        fat += le(free, 4);
    // A 128-byte directory entry: the name in UTF-16 padded with zeros to 64 bytes, its byte
    // length counting a two-byte terminator (0 for an unnamed entry), a type byte, one more byte
    // set to 1, two sibling links set to `none`, the child link, 36 zero bytes, the start sector
    // and the 8-byte size.
    const auto entry = [&](const QString &name, int type, quint32 child, quint32 start, quint64 size) {
        QByteArray e = utf16(name);
        e += QByteArray(64 - e.size(), 0);
        return e + le(name.isEmpty() ? 0 : (name.size() + 1) * 2, 2) + char(type) + char(1) + le(none, 4) + le(none, 4)
               + le(child, 4) + QByteArray(16 + 4 + 16, 0) + le(start, 4) + le(size, 8);
    };
    // Four entries fill the directory sector: the root, whose child link (1) leads to the Workbook
    // entry starting at sector 2 with the stream's exact size, and two unnamed entries as padding.
    // The root has no data, so its start is the end mark and its size 0.
    QByteArray dir = entry("Root Entry", 5, 1, end, 0) + entry("Workbook", 2, none, 2, stream.size())
                     + entry({}, 0, none, 0, 0) + entry({}, 0, none, 0, 0);
    // The stream is padded with zeros to whole sectors; the directory's size field, not the
    // padding, marks where it ends.
    QByteArray body = stream;
    body += QByteArray(sectors * 512 - stream.size(), 0);
    return header + fat + dir + body;
}

} // namespace

// Lets these types sit in QTest data columns and be fetched with QFETCH by the data-driven tests
// below.
Q_DECLARE_METATYPE(std::function<QByteArray(QByteArray)>)
Q_DECLARE_METATYPE(std::function<void(Parts &)>)
Q_DECLARE_METATYPE(SpreadsheetLimits)

class tst_Spreadsheet : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Every test writes into this temporary folder, which QTemporaryDir removes along with the
    // test object; names such as dates.xlsx are reused and simply overwritten.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // The listing follows the order of <sheets> in workbook.xml, not sheetId (3, 1, 4, 2) or part
    // name, and each sheet is read through its own relationship target.
    void sheetsInWorkbookOrder()
    {
        const QString file = path("order.xlsx");
        QVERIFY(writeZip(file, handMadeBook("")));
        const Result<QStringList> names = ListWorksheets(file);
        QVERIFY2(names.ok(), qPrintable(names.error()));
        // Chart sheets are no worksheets; hidden ones are.
        QCOMPARE(names.value(), (QStringList{"Zeta", "Alpha", QStringLiteral("Ünï ج")}));

        // The hidden sheet's target is the absolute /xl/worksheets/sheet2.xml; its inline "two"
        // proves that part was opened.
        Result<SheetCells> cells = ReadWorksheet(file, QStringLiteral("Ünï ج"));
        QVERIFY2(cells.ok(), qPrintable(cells.error()));
        QCOMPARE(cells.value().text(1, 1), QStringLiteral("two"));
        // Zeta goes through the ".." target to sheet3.xml, whose numeric cell 3 reads back as the
        // text "3".
        cells = ReadWorksheet(file, "Zeta");
        QVERIFY2(cells.ok(), qPrintable(cells.error()));
        QCOMPARE(cells.value().text(1, 1), QStringLiteral("3"));

        // A failed read delivers no cells, only the reason.
        cells = ReadWorksheet(file, "Chart1");
        // Chart1 is named in the workbook but is no worksheet, so asking for it is refused with
        // the "no worksheet named" reason.
        QVERIFY(!cells.ok());
        QVERIFY2(cells.error().contains("no worksheet named \"Chart1\""), qPrintable(cells.error()));
    }

    // One cell A1 of each kind, read as the spreadsheet shows it.
    void cellTexts_data()
    {
        // Each row gives the XML of cell A1 and the text ReadWorksheet must show; shared indices
        // 0, 1 and 2 refer to the three items cellTexts puts in the table.
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("shared string") << QByteArray("<c r=\"A1\" t=\"s\"><v>0</v></c>") << "shared one";
        // Item 1 is two runs, the second with bold properties, plus a phonetic run; only the run
        // texts are joined and the phonetic text is dropped.
        QTest::newRow("shared rich text, phonetic guide left out")
            << QByteArray("<c r=\"A1\" t=\"s\"><v>1</v></c>") << QStringLiteral("O'Brien & Søn");
        // Item 2 holds the escape _x000D_, which must become a carriage return.
        QTest::newRow("shared escaped character") << QByteArray("<c r=\"A1\" t=\"s\"><v>2</v></c>") << "a\rb";
        // xml:space="preserve" keeps the spaces around the Arabic text.
        QTest::newRow("inline string") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> محمد </t></is></c>")
                                       << QStringLiteral(" محمد ");
        QTest::newRow("inline rich text") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><r><t>A</t></r><r><t>B</t></r></is></c>")
                                          << "AB";
        QTest::newRow("integer") << QByteArray("<c r=\"A1\"><v>42</v></c>") << "42";
        QTest::newRow("whole number written with a fraction") << QByteArray("<c r=\"A1\" t=\"n\"><v>1234.0</v></c>") << "1234";
        QTest::newRow("fraction") << QByteArray("<c r=\"A1\"><v>-1.5</v></c>") << "-1.5";
        // Numbers show at most 15 significant digits, so the binary remainder of 0.1 + 0.2
        // disappears.
        QTest::newRow("binary noise cut to 15 digits") << QByteArray("<c r=\"A1\"><v>0.30000000000000004</v></c>") << "0.3";
        QTest::newRow("15 digits kept") << QByteArray("<c r=\"A1\"><v>123456789012345</v></c>") << "123456789012345";
        // 1E+20 and 0.00001 both show in exponent form, the exponent padded to two digits as in
        // 1E-05, while -0.0001 further down stays plain.
        QTest::newRow("large in exponent form") << QByteArray("<c r=\"A1\"><v>1E+20</v></c>") << "1E+20";
        QTest::newRow("small in exponent form") << QByteArray("<c r=\"A1\"><v>0.00001</v></c>") << "1E-05";
        QTest::newRow("negative zero") << QByteArray("<c r=\"A1\"><v>-0</v></c>") << "0";
        QTest::newRow("negative zero with a fraction") << QByteArray("<c r=\"A1\"><v>-0.0</v></c>") << "0";
        // Stored texts that are not yet in the shown form.
        QTest::newRow("leading zeros") << QByteArray("<c r=\"A1\"><v>007</v></c>") << "7";
        QTest::newRow("trailing zero") << QByteArray("<c r=\"A1\"><v>1.50</v></c>") << "1.5";
        QTest::newRow("point without digits") << QByteArray("<c r=\"A1\"><v>12.</v></c>") << "12";
        QTest::newRow("plus sign") << QByteArray("<c r=\"A1\"><v>+5</v></c>") << "5";
        QTest::newRow("blanks around") << QByteArray("<c r=\"A1\"><v> 42 </v></c>") << "42";
        QTest::newRow("exponent written") << QByteArray("<c r=\"A1\"><v>1.25E3</v></c>") << "1250";
        // A 16th digit forces rounding to 15: 1234567890123456 becomes 1.23456789012346E+15, while
        // 0.1234567890123456 only loses its last digit, 56 rounding to 6.
        QTest::newRow("16 digits") << QByteArray("<c r=\"A1\"><v>1234567890123456</v></c>") << "1.23456789012346E+15";
        QTest::newRow("16 digits of fraction") << QByteArray("<c r=\"A1\"><v>0.1234567890123456</v></c>") << "0.123456789012346";
        // Zeros after the point do not count as significant, so all 15 digits stay and no exponent
        // appears.
        QTest::newRow("15 significant after zeros") << QByteArray("<c r=\"A1\"><v>0.000123456789012345</v></c>") << "0.000123456789012345";
        QTest::newRow("smallest without exponent") << QByteArray("<c r=\"A1\"><v>-0.0001</v></c>") << "-0.0001";
        QTest::newRow("amount as stored") << QByteArray("<c r=\"A1\"><v>1001.25</v></c>") << "1001.25";
        // Booleans (t="b") become TRUE or FALSE.
        QTest::newRow("true") << QByteArray("<c r=\"A1\" t=\"b\"><v>1</v></c>") << "TRUE";
        QTest::newRow("false") << QByteArray("<c r=\"A1\" t=\"b\"><v>0</v></c>") << "FALSE";
        // Formulas are not evaluated: the cached <v> is shown, as text for t="str" and as a number
        // otherwise.
        QTest::newRow("formula text") << QByteArray("<c r=\"A1\" t=\"str\"><f>B1&amp;\"x\"</f><v>Zx</v></c>") << "Zx";
        QTest::newRow("formula number") << QByteArray("<c r=\"A1\"><f>1/4</f><v>0.25</v></c>") << "0.25";
        QTest::newRow("error value") << QByteArray("<c r=\"A1\" t=\"e\"><v>#N/A</v></c>") << "#N/A";
        // A cell with only a style, or an empty <v>, holds no value; cellTexts then expects no
        // used row at all.
        QTest::newRow("formatted, no value") << QByteArray("<c r=\"A1\" s=\"3\"/>") << "";
        QTest::newRow("empty value") << QByteArray("<c r=\"A1\"><v></v></c>") << "";
    }

    // Builds the book with three shared items so that indices 0 to 2 in the rows above resolve; an
    // expected empty text must leave rowCount at 0, showing that a cell without a value does not
    // widen the used range.
    void cellTexts()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QString, text);
        const QString file = path("cell.xlsx");
        QVERIFY(writeZip(file, handMadeBook("<row r=\"1\">" + cell + "</row>",
                                            {"<t>shared one</t>",
                                             "<r><t>O'Brien</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> &amp; Søn</t></r>"
                                             "<rPh sb=\"0\" eb=\"1\"><t>オ</t></rPh>",
                                             "<t>a_x000D_b</t>"})));
        const Result<SheetCells> read = ReadWorksheet(file, "Alpha");
        QVERIFY2(read.ok(), qPrintable(read.error()));
        const SheetCells &cells = read.value();
        QCOMPARE(cells.text(1, 1), text);
        QCOMPARE(cells.rowCount(), text.isEmpty() ? 0 : 1);
    }

    // The used range is taken from the cells holding values; rows and cells
    // without a position follow the one before.
    void usedRangeWithGaps()
    {
        // Rows 3, 5, 6, 9 and 12: the second cell of row 5 has no r and follows B5 to become C5,
        // and the next row has no r and follows row 5 to become row 6. Row 12 holds only a styled
        // cell and an empty value, so the used range stops at row 9: rows 3 to 9 (7 rows) and
        // columns B to D (2 to 4, 3 columns).
        const QString file = path("gaps.xlsx");
        QVERIFY(writeZip(file, handMadeBook("<row r=\"3\"><c r=\"C3\" t=\"s\"><v>0</v></c><c r=\"D3\"><v>7</v></c></row>"
                                            "<row r=\"5\"><c r=\"B5\"><v>5</v></c><c><v>6</v></c></row>"
                                            "<row><c r=\"C6\" t=\"inlineStr\"><is><t>six</t></is></c></row>"
                                            "<row r=\"9\"><c r=\"C9\" t=\"inlineStr\"><is><t>nine</t></is></c></row>"
                                            "<row r=\"12\"><c r=\"A12\" s=\"2\"/><c r=\"H12\"><v></v></c></row>")));
        Result<SheetCells> read = ReadWorksheet(file, "Alpha");
        QVERIFY2(read.ok(), qPrintable(read.error()));
        SheetCells cells = read.value();
        QCOMPARE(cells.firstRow(), 3);
        QCOMPARE(cells.lastRow(), 9);
        QCOMPARE(cells.firstColumn(), 2);
        QCOMPARE(cells.lastColumn(), 4);
        QCOMPARE(cells.rowCount(), 7);
        QCOMPARE(cells.columnCount(), 3);
        QCOMPARE(cells.text(5, 3), QStringLiteral("6"));
        // Row 1 lies outside the used range and reads as a null QString, not as an error.
        QCOMPARE(cells.text(1, 1), QString());
        // The import's column: one entry per row of the used range, blanks included.
        QCOMPARE(cells.columnTexts(cells.firstColumn()), (QStringList{"", "", "5", "", "", "", ""}));
        // Column B has only B5, the third of the seven rows; column C has the shared string at C3,
        // the 6 that followed B5, row 6's "six" and row 9's "nine", with blanks for rows 4, 7 and
        // 8.
        QCOMPARE(cells.columnTexts(3), (QStringList{"shared one", "", "6", "six", "", "", "nine"}));

        // A sheet whose cells carry only formatting is empty.
        QVERIFY(writeZip(file, handMadeBook("<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>")));
        read = ReadWorksheet(file, "Alpha");
        QVERIFY2(read.ok(), qPrintable(read.error()));
        cells = read.value();
        QVERIFY(cells.isEmpty());
        QCOMPARE(cells.rowCount(), 0);
        QCOMPARE(cells.columnTexts(1), QStringList());
    }

    // Workbooks written by a real writer: shared strings (its default) and
    // inline strings (its constant-memory mode), numbers, a blank cell.
    void writtenByXlsxWriter_data()
    {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }

    // Builds the Payees/Banks book through libxlsxwriter, whose row and column arguments start at
    // 0: (2, 0) is A3, and the boolean at (6, 0) is A7, which reads back as TRUE.
    void writtenByXlsxWriter()
    {
        QFETCH(bool, constantMemory);
        const QString file = path("written.xlsx");
        const QByteArray name = QFile::encodeName(file);
        // Zero-initialised options keep libxlsxwriter's defaults apart from constant_memory.
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook *book = workbook_new_opt(name.constData(), &options);
        QVERIFY(book);
        lxw_worksheet *first = workbook_add_worksheet(book, "Payees");
        lxw_worksheet *second = workbook_add_worksheet(book, "Banks");
        worksheet_write_string(first, 0, 0, "Name", nullptr);
        worksheet_write_string(first, 0, 1, "City", nullptr);
        worksheet_write_string(first, 1, 0, "O'Brien Traders", nullptr);
        worksheet_write_number(first, 2, 0, 1234, nullptr);
        // row 4 left blank
        worksheet_write_string(first, 4, 0, "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xb9\xd9\x84\xd9\x8a", nullptr);
        worksheet_write_number(first, 5, 0, 2.75, nullptr);
        worksheet_write_boolean(first, 6, 0, 1, nullptr);
        worksheet_write_string(second, 0, 0, "Name", nullptr);
        // workbook_close writes the file and frees `book`; the read below needs the file on disk.
        QCOMPARE(int(workbook_close(book)), int(LXW_NO_ERROR));

        // checkPayeesBook fills `cells` only because of its signature; this test checks nothing
        // more.
        SheetCells cells;
        checkPayeesBook(file, "TRUE", &cells);
    }

    // Numbers in a date or time format come as ISO dates, as .xls date cells do;
    // other numbers, even in a format with quoted letters, stay numbers.
    void datesByTheirFormat()
    {
        // Format index 14 is a built-in date format set by index with no code of its own; the
        // custom code has date and time parts, and the quoted one has only digits outside its
        // quotes.
        const QString file = path("dates.xlsx");
        lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
        QVERIFY(book);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Dates");
        lxw_format *builtIn = workbook_add_format(book);
        format_set_num_format_index(builtIn, 14);
        lxw_format *custom = workbook_add_format(book);
        format_set_num_format(custom, "dd/mm/yyyy hh:mm");
        lxw_format *quoted = workbook_add_format(book);
        format_set_num_format(quoted, "0.00 \"days\"");
        // Written with a time of day, so the text carries 13:45:00 after the date.
        lxw_datetime when{2025, 4, 30, 13, 45, 0};
        worksheet_write_datetime(sheet, 0, 0, &when, custom);
        worksheet_write_number(sheet, 1, 0, 45777, builtIn);      // 30 April 2025
        worksheet_write_number(sheet, 2, 0, 45777, quoted);
        worksheet_write_number(sheet, 3, 0, 45777, nullptr);
        // Serial 59 comes before the serial 60 that the 1900 count takes as 29 February, so it
        // lands on 28 February with no shift.
        worksheet_write_number(sheet, 4, 0, 59, builtIn);         // before the 1900 count's false leap day
        QCOMPARE(int(workbook_close(book)), int(LXW_NO_ERROR));
        const Result<SheetCells> read = ReadWorksheet(file, "Dates");
        QVERIFY2(read.ok(), qPrintable(read.error()));
        const SheetCells &cells = read.value();
        QCOMPARE(cells.columnTexts(1),
                 (QStringList{"2025-04-30 13:45:00", "2025-04-30", "45777", "45777", "1900-02-28"}));
    }

    // Each fault refuses the file with a clear reason and delivers nothing.
    void refusals_data()
    {
        QTest::addColumn<std::function<QByteArray(QByteArray)>>("damage"); // whole file -> damaged file
        QTest::addColumn<std::function<void(Parts &)>>("edit");            // parts before zipping
        QTest::addColumn<SpreadsheetLimits>("limits");
        QTest::addColumn<QString>("reason");
        // `keep` and `none` are the no-op damage and edit for rows that change only the other;
        // each reason is a substring that refusals() looks for in the error.
        const std::function<QByteArray(QByteArray)> keep = [](QByteArray z) { return z; };
        const std::function<void(Parts &)> none = [](Parts &) {};
        const SpreadsheetLimits defaults;
        const QByteArray good = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";

        // An entry that inflates past the bound: 3 MB of blanks in a sheet
        // (the worksheet is parsed as it inflates, against its own bound).
        SpreadsheetLimits smallSheets;
        // 1 << 20 bytes is the 1 MB the messages name; the bombs add 3 << 20 blanks, three times
        // that.
        smallSheets.streamedBytes = 1 << 20;
        const auto bomb = [good](Parts &p) {
            setPart(p, "xl/worksheets/sheet1.xml", sheetXml(good + QByteArray(3 << 20, ' ')));
        };
        QTest::newRow("zip bomb") << keep << std::function<void(Parts &)>(bomb) << smallSheets
                                  << "part \"xl/worksheets/sheet1.xml\" unpacks to more than 1 MB";
        // The shared-strings part is held to the same streamedBytes bound, as the 1 MB in its
        // message shows.
        QTest::newRow("shared strings bomb")
            << keep << std::function<void(Parts &)>([](Parts &p) {
                   setPart(p, "xl/sharedStrings.xml", sharedXml({"<t>a</t>" + QByteArray(3 << 20, ' ')}));
               })
            << smallSheets << "part \"xl/sharedStrings.xml\" unpacks to more than 1 MB";
        // Only the declared size is raised, to 3 << 30 bytes, above the default bound that the
        // message gives as 1 GB; the real data stay small, so the refusal comes from the header
        // alone.
        QTest::newRow("sheet declared larger than the bound")
            << std::function<QByteArray(QByteArray)>([](QByteArray z) {
                   declareSize(z, "xl/worksheets/sheet1.xml", 3u << 30);
                   return z;
               })
            << none << defaults << "part \"xl/worksheets/sheet1.xml\" unpacks to more than 1 GB";
        // The same entry whose headers claim a few hundred bytes.
        QTest::newRow("zip bomb with lying headers")
            << std::function<QByteArray(QByteArray)>([](QByteArray z) {
                   // Declares 300 bytes for a part that inflates to over 3 MB; the reader must
                   // stop on the data it actually inflates, so only the part's name is required in
                   // the reason.
                   declareSize(z, "xl/worksheets/sheet1.xml", 300);
                   return z;
               })
            << std::function<void(Parts &)>(bomb) << smallSheets << "xl/worksheets/sheet1.xml";
        SpreadsheetLimits smallEntries;
        // 300 bytes is below the size of xl/workbook.xml, so a part other than the sheet trips the
        // bound, and the reason is kept generic.
        smallEntries.entryBytes = 300;
        QTest::newRow("entry bound checked on every part") << keep << none << smallEntries << "unpacks to more than";

        // A DOCTYPE with nested entities is refused as a whole, before any entity could be
        // expanded.
        QTest::newRow("document type in the workbook")
            << keep
            << std::function<void(Parts &)>([](Parts &p) {
                   QByteArray wb = part(p, "xl/workbook.xml");
                   wb.replace("<?xml version=\"1.0\"?>",
                              "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>");
                   setPart(p, "xl/workbook.xml", wb);
               })
            << defaults << "document type declaration is not accepted";
        // An entity pointing at an outside file is refused the same way, by its DOCTYPE.
        QTest::newRow("external entity in the sheet")
            << keep
            << std::function<void(Parts &)>([](Parts &p) {
                   setPart(p, "xl/worksheets/sheet1.xml",
                           "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                           "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>"
                           "</sheetData></worksheet>");
               })
            << defaults << "document type declaration is not accepted";

        SpreadsheetLimits fewStrings;
        // Three items against a bound of 2.
        fewStrings.sharedStrings = 2;
        QTest::newRow("shared strings, too many")
            << keep << std::function<void(Parts &)>([](Parts &p) {
                   setPart(p, "xl/sharedStrings.xml", sharedXml({"<t>a</t>", "<t>b</t>", "<t>c</t>"}));
               })
            << fewStrings << "shared-strings table has more than 2 entries";
        SpreadsheetLimits shortText;
        // Two items of 6 characters each: neither exceeds 10, but together they hold 12, so the
        // bound applies to the table's total.
        shortText.sharedTextChars = 10;
        QTest::newRow("shared strings, too long")
            << keep << std::function<void(Parts &)>([](Parts &p) {
                   setPart(p, "xl/sharedStrings.xml", sharedXml({"<t>abcdef</t>", "<t>ghijkl</t>"}));
               })
            << shortText << "shared-strings table holds more than 10 characters";
        SpreadsheetLimits fewCells;
        // The good row's A1 plus A2 make two cells against a bound of 1.
        fewCells.cells = 1;
        QTest::newRow("too many cells")
            << keep << std::function<void(Parts &)>([good](Parts &p) {
                   setPart(p, "xl/worksheets/sheet1.xml", sheetXml(good + "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"));
               })
            << fewCells << "more than 1 cells";

        // Half the bytes lose the end of the zip, where its central directory lies.
        QTest::newRow("truncated")
            << std::function<QByteArray(QByteArray)>([](QByteArray z) { return z.left(z.size() / 2); }) << none
            << defaults << "damaged or incomplete";
        // Cutting 5 bytes damages the zip's end record, which sits in its last bytes.
        QTest::newRow("last bytes missing")
            << std::function<QByteArray(QByteArray)>([](QByteArray z) { return z.left(z.size() - 5); }) << none
            << defaults << "damaged or incomplete";
        QTest::newRow("sheet data corrupted")
            << std::function<QByteArray(QByteArray)>([](QByteArray z) {
                   // Aims 30 bytes past where the part's name is first found, beyond the
                   // 24-character name and into the entry's data, and inverts 8 bytes there; the
                   // zip still opens, but that part no longer inflates to its recorded data.
                   const qsizetype at = z.indexOf("xl/worksheets/sheet1.xml") + 30;
                   for (int i = 0; i < 8; ++i)
                       z[at + i] = char(~z[at + i]);
                   return z;
               })
            << none << defaults << "xl/worksheets/sheet1.xml\" is damaged";
        QTest::newRow("sheet not well-formed")
            << keep << std::function<void(Parts &)>([good](Parts &p) {
                   // A2's <v> is closed by </c>, so the part is not well-formed XML.
                   setPart(p, "xl/worksheets/sheet1.xml", sheetXml(good + "<row r=\"2\"><c r=\"A2\"><v>1</c>"));
               })
            << defaults << "\"xl/worksheets/sheet1.xml\" is not well-formed";
        QTest::newRow("cell reference out of range")
            << keep << std::function<void(Parts &)>([good](Parts &p) {
                   // XFE is one column past XFD, the last column cellName reaches (16384).
                   setPart(p, "xl/worksheets/sheet1.xml", sheetXml(good + "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>"));
               })
            << defaults << "cell reference \"XFE2\"";
        // Removing the sheet entry leaves its relationship pointing at a part that is not there.
        QTest::newRow("sheet part missing")
            << keep << std::function<void(Parts &)>([](Parts &p) { p.removeIf([](const auto &e) { return e.first == "xl/worksheets/sheet1.xml"; }); })
            << defaults << "part \"xl/worksheets/sheet1.xml\" is missing";
        // A zip holding only a text file is refused for lacking the package relationships part.
        QTest::newRow("no workbook")
            << keep << std::function<void(Parts &)>([](Parts &p) { p = Parts{{"readme.txt", "hello"}}; })
            << defaults << "part \"_rels/.rels\" is missing";
        // Bytes that are not a zip at all, whatever the extension says.
        QTest::newRow("not a zip")
            << std::function<QByteArray(QByteArray)>([](QByteArray) { return QByteArray("Name\x01\x02 this is no workbook"); })
            << none << defaults << "not a workbook this program reads";
    }

    // Builds the book, applies `edit` to its parts, zips them, then passes the whole file through
    // `damage` and writes it back, so each row can break the file before or after zipping.
    void refusals()
    {
        QFETCH(std::function<QByteArray(QByteArray)>, damage);
        QFETCH(std::function<void(Parts &)>, edit);
        QFETCH(SpreadsheetLimits, limits);
        QFETCH(QString, reason);
        Parts parts = handMadeBook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
        edit(parts);
        const QString file = path("bad.xlsx");
        QVERIFY(writeZip(file, parts));
        writeAll(file, damage(readAll(file)));

        // A refused file delivers no cells, only the reason.
        const Result<SheetCells> cells = ReadWorksheet(file, "Alpha", limits);
        QVERIFY(!cells.ok());
        const QString error = cells.error();
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The message names the file by its name alone, without the folder.
        QVERIFY2(error.startsWith("The file \"bad.xlsx\" cannot be read: "), qPrintable(error));

        // Listing the sheets reads less; where it fails, it too gives nothing but the reason.
        const Result<QStringList> names = ListWorksheets(file, limits);
        // When listing succeeds despite the damage, it must still give the three worksheets of
        // handMadeBook.
        if (!names.ok())
            QVERIFY(!names.error().isEmpty());
        else
            QCOMPARE(names.value().size(), 3);
    }

    // The message for an absent file is compared in full and names only the file.
    void missingFile()
    {
        const Result<QStringList> names = ListWorksheets(path("absent.xlsx"));
        QVERIFY(!names.ok());
        QCOMPARE(names.error(), QStringLiteral("The file \"absent.xlsx\" cannot be read: it does not exist."));
    }

    // The older binary format, through freexl: sheets in workbook order,
    // shared strings, whole and fractional numbers, a blank cell.
    void xls()
    {
        // Payees holds the same column as the .xlsx test but with 0.1 + 0.2 in A7, stored as eight
        // raw bytes and expected as "0.3"; Banks has one cell at zero-based (1, 2), which reads
        // back as row 2, column 3.
        const QString file = path("payees.xls");
        writeAll(file, compoundFile(biffWorkbook(
                           {{"Payees", {{0, 0, "Name"}, {0, 1, "City"}, {1, 0, "O'Brien Traders"}, {2, 0, 1234},
                                        {4, 0, QStringLiteral("محمد علي")}, {5, 0, 2.75}, {6, 0, 0.1 + 0.2}}},
                            {"Banks", {{1, 2, "HDFC"}}}})));
        SheetCells cells;
        checkPayeesBook(file, "0.3", &cells);
        // checkPayeesBook cannot end this function, so a failure there ends the test here before
        // the file is used further.
        if (QTest::currentTestFailed())
            return;
        const Result<SheetCells> banks = ReadWorksheet(file, "Banks");
        QVERIFY2(banks.ok(), qPrintable(banks.error()));
        QCOMPARE(banks.value().firstRow(), 2);
        QCOMPARE(banks.value().firstColumn(), 3);
        QCOMPARE(banks.value().columnTexts(3), QStringList{"HDFC"});

        // Cut short, it is refused and gives nothing but the reason.
        const QByteArray whole = readAll(file);
        // Only the first half is written back, cutting the compound file inside its stream.
        writeAll(file, whole.left(whole.size() / 2));
        const Result<SheetCells> cut = ReadWorksheet(file, "Payees");
        QVERIFY(!cut.ok());
        QVERIFY2(cut.error().startsWith("The file \"payees.xls\" cannot be read: "), qPrintable(cut.error()));
        QVERIFY(!ListWorksheets(file).ok());
    }

    // Only a regular file is opened: a pipe named like a workbook would hang
    // the reader, a device feed it for ever.
    void notARegularFile_data()
    {
        // `kind` is passed to MakeNotAFile to choose what is created at the path; `name` carries
        // an extension the reader would otherwise take, and `reason` is the text the refusal must
        // contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "pipe" << "pipe.csv" << "it is not a regular file";
        QTest::newRow("link to a device") << "device" << "zero.xlsx" << "it is not a regular file";
        QTest::newRow("folder") << "folder" << "folder.xls" << "it is a folder.";
        QTest::newRow("link to nothing") << "dangling" << "gone.csv" << "it is a link to a file that does not exist.";
    }
    void notARegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString file = path(name);
        // Clears a file or empty folder left at that path, so the new object can be made there.
        QFile::remove(file);
        QDir().rmdir(file);
        QVERIFY(MakeNotAFile(kind, file));
        const Result<QStringList> names = ListWorksheets(file);
        QVERIFY(!names.ok());
        QVERIFY2(names.error().startsWith(QStringLiteral("The file \"%1\" cannot be read: ").arg(name)),
                 qPrintable(names.error()));
        QVERIFY2(names.error().contains(reason), qPrintable(names.error()));
        // Asks for the base name as the sheet, e.g. "pipe" for pipe.csv; the same reason must come
        // back as for the listing.
        const Result<SheetCells> cells = ReadWorksheet(file, QFileInfo(file).completeBaseName());
        QVERIFY(!cells.ok());
        QVERIFY2(cells.error().contains(reason), qPrintable(cells.error()));
    }

    // A sheet as tall as a worksheet goes, 1,048,576 rows, is read whole.
    void fullHeightSheet()
    {
        // Rows and cells carry no r attribute, so each follows the one before: the r-th <row> is
        // row r, its cell in column A.
        QByteArray rows;
        // Reserves 30 MB ahead of the loop; each row takes 26 to 32 bytes.
        rows.reserve(30 << 20);
        for (int r = 1; r <= 1048576; ++r)
            rows += "<row><c><v>" + QByteArray::number(r) + "</v></c></row>";
        const QString file = path("tall.xlsx");
        QVERIFY(writeZip(file, handMadeBook(rows)));
        // The text is no longer needed once zipped; clearing it frees its memory before the whole
        // sheet is read.
        rows.clear();
        const Result<SheetCells> read = ReadWorksheet(file, "Alpha");
        QVERIFY2(read.ok(), qPrintable(read.error()));
        const SheetCells &cells = read.value();
        // 1,048,576 is the last row cellName accepts (XFD1048576), so the read must not stop one
        // short of it.
        QCOMPARE(cells.rowCount(), 1048576);
        QCOMPARE(cells.text(1048576, 1), QStringLiteral("1048576"));
        QCOMPARE(cells.text(524288, 1), QStringLiteral("524288"));
    }

    // A caller's row limit refuses a longer sheet: by its dimension and a
    // look at which rows hold values, before any cell is read when the
    // dimension shows it (no progress heard); counted from the first used
    // row; a dimension widened by formatted empty cells refuses nothing.
    void usedRowsLimit_data()
    {
        // `dimension` replaces the part's A1 dimension, `rows` is the sheet data, `usedRows` the
        // expected row count (-1 for a refusal) and `progressHeard` whether the progress callback
        // ran at all.
        QTest::addColumn<QByteArray>("dimension");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<int>("usedRows"); // -1: refused
        QTest::addColumn<bool>("progressHeard");
        // values(from, to) gives one row per number with that number in column B, e.g. values(3,
        // 5) fills B3, B4 and B5.
        const auto values = [](int from, int to) {
            QByteArray rows;
            for (int r = from; r <= to; ++r)
                rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\"><v>" +
                        QByteArray::number(r) + "</v></c></row>";
            return rows;
        };
        // Rows 4 to 4999 each hold only a styled B cell, none with a value.
        QByteArray formatted;
        for (int r = 4; r < 5000; ++r)
            formatted += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\" s=\"1\"/></row>";
        // Rows 3 to 202 are 200 rows counted from row 3, within a limit of 200 though the last row
        // number is 202.
        QTest::newRow("at the limit, from the first used row") << QByteArray("B3:B202") << values(3, 202) << 200 << true;
        // B3:B203 spans 201 rows, so the dimension alone refuses the sheet and progress is never
        // reported.
        QTest::newRow("one over, told by the dimension") << QByteArray("B3:B203") << values(3, 203) << -1 << false;
        // A one-cell dimension tells nothing, so reading starts (progress heard) and the 201st
        // used row refuses it.
        QTest::newRow("one over, the dimension one cell") << QByteArray("A1") << values(3, 203) << -1 << true;
        // The dimension spans 5000 rows, but only rows 1 to 3 hold values, so nothing is refused.
        QTest::newRow("formatted cells below") << QByteArray("B1:B5000") << values(1, 3) + formatted << 3 << true;
        // B5000 holds a value, so the used rows run from 1 to 5000 and the look at the rows
        // refuses the sheet before any cell is read.
        QTest::newRow("a value below formatted cells") << QByteArray("B1:B5000") << values(1, 3) + formatted + values(5000, 5000)
                                                       << -1 << false;
    }

    void usedRowsLimit()
    {
        QFETCH(QByteArray, dimension);
        QFETCH(QByteArray, rows);
        QFETCH(int, usedRows);
        QFETCH(bool, progressHeard);
        Parts parts = handMadeBook({});
        QByteArray sheet = sheetXml(rows);
        // Swaps sheetXml's fixed dimension text for the row's own; the replace depends on that
        // exact text.
        sheet.replace("<dimension ref=\"A1\"/>", "<dimension ref=\"" + dimension + "\"/>");
        setPart(parts, "xl/worksheets/sheet1.xml", sheet);
        const QString file = path("limited.xlsx");
        QVERIFY(writeZip(file, parts));
        SpreadsheetLimits limits;
        limits.usedRows = 200;
        bool heard = false;
        // The assignment yields true, so the callback records that it was called and always lets
        // reading continue.
        const Result<SheetCells> read = ReadWorksheet(file, "Alpha", limits, [&](int) { return heard = true; });
        QCOMPARE(heard, progressHeard);
        if (usedRows < 0) {
            QVERIFY(!read.ok());
            QCOMPARE(read.error(), QStringLiteral("The worksheet \"Alpha\" has more than 200 rows in use; no more than "
                                                  "200 can be taken in, so it was not read."));
        } else {
            QVERIFY2(read.ok(), qPrintable(read.error()));
            QCOMPARE(read.value().rowCount(), usedRows);
        }
    }

    // The other formats keep the limit too, and any read stops when its
    // progress is answered with false.
    void usedRowsLimitAndStopOtherFormats()
    {
        // 201 lines of two fields each, so the CSV has 201 used rows.
        QByteArray csv;
        for (int r = 1; r <= 201; ++r)
            csv += "Payee " + QByteArray::number(r) + ",5\n";
        const QString file = path("long.csv");
        writeAll(file, csv);
        SpreadsheetLimits limits;
        limits.usedRows = 200;
        const Result<SheetCells> over = ReadWorksheet(file, "long", limits);
        QVERIFY(!over.ok());
        QVERIFY2(over.error().contains("more than 200 rows"), qPrintable(over.error()));
        // The same file passes once the limit equals its row count.
        limits.usedRows = 201;
        QVERIFY(ReadWorksheet(file, "long", limits).ok());
        // A title row beyond the limit is taken; one more row is refused, naming the limit.
        limits.usedRows = 200;
        // With one title row the limit counts only the rows after it: 1 + 200 = 201 fit, while 1 +
        // 199 leaves one row over.
        limits.titleRows = 1;
        QCOMPARE(ReadWorksheet(file, "long", limits).value().rowCount(), 201);
        limits.usedRows = 199;
        const Result<SheetCells> overTitled = ReadWorksheet(file, "long", limits);
        QVERIFY(!overTitled.ok());
        // The refusal text comes from TooManyRowsText and carries the limit given (199), not the
        // rows allowed with the title.
        QCOMPARE(overTitled.error(), masters::TooManyRowsText(QStringLiteral("long"), 199));

        int calls = 0;
        // The callback returns true on calls 1 and 2 and false on call 3 (3 < 3 fails), so reading
        // stops right after the third report and gives an error instead of cells.
        const Result<SheetCells> stopped = ReadWorksheet(file, "long", {}, [&](int) { return ++calls < 3; });
        QCOMPARE(calls, 3);
        QVERIFY(!stopped.ok());
        QCOMPARE(stopped.error(), QStringLiteral("The reading of the worksheet \"long\" was stopped."));
    }

    // Numbers shown as dates or times by their cell's number format come as
    // the .xls reader gives them: "2024-01-01", "2024-01-01 13:30:00",
    // "13:30:00". Other formats, and letters inside quotes or brackets,
    // leave the number.
    void datesByNumberFormat_data()
    {
        QTest::addColumn<int>("formatId");
        QTest::addColumn<QString>("code"); // the workbook's own format, for ids from 164
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("dates1904");
        QTest::addColumn<QString>("text");
        // Serial 45292 in the 1900 system is 2024-01-01.
        QTest::newRow("built-in date") << 14 << "" << QByteArray("45292") << false << "2024-01-01";
        // 0.5625 of a day is 13.5 hours, so the time is 13:30:00.
        QTest::newRow("built-in date and time") << 22 << "" << QByteArray("45292.5625") << false << "2024-01-01 13:30:00";
        // 0.75 of a day is 18 hours.
        QTest::newRow("built-in time") << 21 << "" << QByteArray("0.75") << false << "18:00:00";
        QTest::newRow("own day-month-year") << 164 << "dd/mm/yyyy;@" << QByteArray("45351") << false << "2024-02-29";
        QTest::newRow("own month and year") << 164 << "mmm-yy" << QByteArray("1") << false << "1900-01-01";
        // Serial 60 is the 29 February 1900 the count includes though it never existed, so 59
        // stays 28 February and 61 is 1 March.
        QTest::newRow("before the missing 29 February 1900") << 14 << "" << QByteArray("59") << false << "1900-02-28";
        QTest::newRow("after it") << 14 << "" << QByteArray("61") << false << "1900-03-01";
        // The 1904 system counts from 1 January 1904, so serial 0 is that day.
        QTest::newRow("1904 system") << 14 << "" << QByteArray("0") << true << "1904-01-01";
        // Elapsed-hour brackets still mark a time: half a day gives 12:00:00.
        QTest::newRow("elapsed hours") << 164 << "[h]:mm:ss" << QByteArray("0.5") << false << "12:00:00";
        // 0.999999 of a day is 86,399.91 seconds, which rounds to 86,400 and carries into 2
        // January.
        QTest::newRow("seconds rounding into the next day") << 22 << "" << QByteArray("45292.999999") << false
                                                            << "2024-01-02 00:00:00";
        QTest::newRow("general") << 0 << "" << QByteArray("45292") << false << "45292";
        QTest::newRow("amount") << 4 << "" << QByteArray("1234.5") << false << "1234.5";
        // Letters inside quotes, inside brackets or after a backslash are literal, so these cells
        // stay numbers.
        QTest::newRow("quoted letters") << 164 << "0 \"days\"" << QByteArray("12") << false << "12";
        QTest::newRow("colour and escaped letter") << 164 << "[Red]0.00\\d" << QByteArray("3") << false << "3";
        // A negative serial gets no date and keeps its number.
        QTest::newRow("negative date stays a number") << 14 << "" << QByteArray("-5") << false << "-5";
        // An empty value makes datesByNumberFormat write an inline string into the date-formatted
        // cell; the text passes unchanged.
        QTest::newRow("text in a date cell") << 14 << "" << QByteArray() << false << "text";
    }
    // Adds a styles part through a new rId8 relationship; the cell's s="1" picks the second
    // cellXfs entry, which carries the row's format id.
    void datesByNumberFormat()
    {
        QFETCH(int, formatId);
        QFETCH(QString, code);
        QFETCH(QByteArray, value);
        QFETCH(bool, dates1904);
        QFETCH(QString, text);
        const QByteArray cell = value.isEmpty() ? QByteArray("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>text</t></is></c>")
                                                : "<c r=\"A1\" s=\"1\"><v>" + value + "</v></c>";
        Parts parts = handMadeBook("<row r=\"1\">" + cell + "</row>");
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        QByteArray rels = part(parts, "xl/_rels/workbook.xml.rels");
        rels.replace("</Relationships>", "<Relationship Id=\"rId8\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>");
        setPart(parts, "xl/_rels/workbook.xml.rels", rels);
        QByteArray numFmts;
        // Only custom codes need a numFmts entry; the code is HTML-escaped so quotes and
        // ampersands survive inside the attribute, e.g. 0 "days" becomes 0 &quot;days&quot;.
        if (!code.isEmpty())
            numFmts = "<numFmts count=\"1\"><numFmt numFmtId=\"" + QByteArray::number(formatId) + "\" formatCode=\""
                      + code.toHtmlEscaped().toUtf8() + "\"/></numFmts>";
        // The cellStyleXfs entry has date format 14 while cell entry 1 has the row's id; since the
        // general and amount rows expect plain numbers, only the cell entry may decide.
        setPart(parts, "xl/styles.xml",
                "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + numFmts
                    + "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
                      "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"" + QByteArray::number(formatId)
                    + "\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>");
        // date1904 is set on a workbookPr element placed before <sheets>.
        if (dates1904) {
            QByteArray wb = part(parts, "xl/workbook.xml");
            wb.replace("<sheets>", "<workbookPr date1904=\"1\"/><sheets>");
            setPart(parts, "xl/workbook.xml", wb);
        }
        const QString file = path("dates.xlsx");
        QVERIFY(writeZip(file, parts));
        const Result<SheetCells> read = ReadWorksheet(file, "Alpha");
        QVERIFY2(read.ok(), qPrintable(read.error()));
        const SheetCells &cells = read.value();
        QCOMPARE(cells.text(1, 1), text);
    }

    // A cell whose value cannot be read is named by its place and left
    // empty; the rest of the sheet comes through.
    void badCellNamedByPlace()
    {
        // AB2 holds text that is no number and A3 names shared string 5 while the table has only
        // index 0; both cells read as empty and are reported in reading order, while A1, A2 and A4
        // still come through.
        const QString file = path("badcell.xlsx");
        QVERIFY(writeZip(file, handMadeBook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                            "<row r=\"2\"><c r=\"A2\"><v>7</v></c><c r=\"AB2\"><v>12abc</v></c></row>"
                                            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>5</v></c></row>"
                                            "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>last</t></is></c></row>")));
        const Result<SheetCells> read = ReadWorksheet(file, "Alpha");
        QVERIFY2(read.ok(), qPrintable(read.error()));
        const SheetCells &cells = read.value();
        QCOMPARE(cells.columnTexts(1), (QStringList{"shared one", "7", "", "last"}));
        // AB is column 28: 1 × 26 + 2.
        QCOMPARE(cells.text(2, 28), QString());
        QCOMPARE(cells.problems().size(), 2);
        QCOMPARE(SheetCells::cellName(cells.problems()[0].row, cells.problems()[0].column), QStringLiteral("AB2"));
        QCOMPARE(cells.problems()[0].why, QStringLiteral("it holds \"12abc\", which is no number."));
        QCOMPARE(SheetCells::cellName(cells.problems()[1].row, cells.problems()[1].column), QStringLiteral("A3"));
        QCOMPARE(cells.problems()[1].why, QStringLiteral("it names shared string \"5\", which the table lacks."));
        // cellName is checked at the grid's last cell and at the last single-letter column.
        QCOMPARE(SheetCells::cellName(1048576, 16384), QStringLiteral("XFD1048576"));
        QCOMPARE(SheetCells::cellName(1, 26), QStringLiteral("Z1"));
    }

    // `data` is the file's bytes, `firstColumn` column A of every row and `b1` the text of B1.
    void csv_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("firstColumn");
        QTest::addColumn<QString>("b1");
        // A final line without a line break is still a row.
        QTest::newRow("plain, last line unended") << QByteArray("Name,City\nAcme,Pune\nBeta") << QStringList{"Name", "Acme", "Beta"} << "City";
        // Quoted fields keep commas, doubled quotes and line breaks; CRLF ends a row, while the
        // bare LF inside quotes stays in the field.
        QTest::newRow("quotes, commas, line breaks inside")
            << QByteArray("\"Smith, John\",\"He said \"\"hi\"\"\"\r\n\"Two\nLines\",x\r\n")
            << QStringList{"Smith, John", "Two\nLines"} << "He said \"hi\"";
        // The blank second line is a row with one empty field, and ",b" starts with an empty one;
        // B1 is empty because row 1 has a single field.
        QTest::newRow("blank line and empty first field")
            << QByteArray("a\n\n,b\n") << QStringList{"a", "", ""} << "";
        // The byte-order mark is skipped rather than becoming part of the first field.
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf\xd9\x85\xd8\xad\xd9\x85\xd8\xaf,1\n")
                                                     << QStringList{QStringLiteral("محمد")} << "1";
        // Bytes that are not valid UTF-8 are read as Latin-1 instead.
        QTest::newRow("Latin-1 when not UTF-8") << QByteArray("Caf\xe9,\xfc\n") << QStringList{QStringLiteral("Café")}
                                                << QStringLiteral("ü");
        // Unlike .xlsx numbers, CSV fields keep their written form, leading and trailing zeros
        // included.
        QTest::newRow("numbers kept as written") << QByteArray("007,1.50\n") << QStringList{"007"} << "1.50";
    }

    // A CSV's single sheet is named after the file's base name, spaces included.
    void csv()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, firstColumn);
        QFETCH(QString, b1);
        const QString file = path("payees list.csv");
        writeAll(file, data);
        const Result<QStringList> names = ListWorksheets(file);
        QVERIFY2(names.ok(), qPrintable(names.error()));
        QCOMPARE(names.value(), QStringList{"payees list"});
        const Result<SheetCells> cells = ReadWorksheet(file, "payees list");
        QVERIFY2(cells.ok(), qPrintable(cells.error()));
        QCOMPARE(cells.value().columnTexts(1), firstColumn);
        QCOMPARE(cells.value().text(1, 2), b1);
    }

    void csvUnclosedQuote()
    {
        const QString file = path("cut.csv");
        writeAll(file, "a,b\n\"unclosed,c\nd\n");
        const Result<SheetCells> cells = ReadWorksheet(file, "cut");
        QVERIFY(!cells.ok());
        QVERIFY2(cells.error().contains("quoted field is not closed"), qPrintable(cells.error()));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_Spreadsheet)
#include "tst_spreadsheet.moc"
