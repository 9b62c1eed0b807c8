/*
 * Tests the grid-to-workbook export end to end. Each test builds a FlexGrid and runs
 * ExportGridToXlsx through exportTo into its own subfolder of one temporary directory. It then
 * reads the written file back with Workbook to compare cells, styles, widths and sheet names.
 * fillRegister supplies a shared register-like grid whose hidden row and column, odd dates,
 * leading zeros and formula-looking payee drive most checks. Because every test writes to its own
 * folder, file counts taken in one test never see another's output.
 */
#include "register/gridexport.h"
#include "widgets/flexgrid.h"
#include "testbase.h"
#include "xlsxreader.h"

#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

// Workbook keeps colours as upper-case RRGGBB without the '#', so this converts a QColor to the
// same form; kHeading, for example, gives "204080".
QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb).mid(1).toUpper();
}

// Each colour is distinct, so a check can tell which source a cell's fill or font colour came
// from.
const QColor kBroughtForward(0xC0, 0xE0, 0xFF);
const QColor kHeading(0x20, 0x40, 0x80);
const QColor kHeadingText(0xFF, 0xFF, 0xF0);
const QColor kStatusText(0xC0, 0x00, 0x00);

// A register-like grid: heading, a brought-forward row, cheque rows, one
// hidden row and one hidden column, a long payee.
void fillRegister(FlexGrid &grid)
{
    // A bold 9-point grid font, which the export should copy to plain cells; A3 is checked for it
    // later.
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setBold(true);
    grid.setFont(font);
    // The heading colours are taken from the header palette's Button and ButtonText roles; sheet
    // row 1 is expected to carry them as fill and font colour.
    QPalette hp = grid.horizontalHeader()->palette();
    hp.setColor(QPalette::Button, kHeading);
    hp.setColor(QPalette::ButtonText, kHeadingText);
    grid.horizontalHeader()->setPalette(hp);
    grid.horizontalHeader()->setFont(font);

    // Grid row 0 is the heading filled by setTextMatrix; each addItem appends one data row after
    // it.
    grid.setCols(6);
    const QStringList heading{"Cheque No", "Date", "Amount", "Hidden", "Payee", "Status"};
    for (int c = 0; c < heading.size(); ++c)
        grid.setTextMatrix(0, c, heading[c]);
    grid.addItem({"", "", "12,500.000", "x", "Brought Forward", ""});
    grid.addItem({"000123", "05-03-2024", "1,250.50", "x", "Gulf Trading and Contracting Company W.L.L. (Head Office)", "Printed"});
    grid.addItem({"000124", "06-03-2024", "10.00", "x", "Row to hide", "Printed"});
    // A date that cannot exist and a payee starting with '=' must both come out as plain text.
    grid.addItem({"000125", "31-02-2024", "0.125", "x", "=HYPERLINK(\"http://x\")", "Cancelled"});
    // A slash-separated date still becomes a date cell (B5), while the amount "2024" stays text.
    grid.addItem({"000126", "07/03/2024", "2024", "x", "", ""});
    // Every column of the brought-forward row is coloured, empty ones too, so the test can check
    // that blank cells keep the fill.
    for (int c = 0; c < grid.cols(); ++c)
        grid.setCellBackColor(1, c, kBroughtForward);
    grid.setCellForeColor(2, 5, kStatusText);
    // item() counts rows from the first added item, so (0, 4) is the brought-forward payee; the
    // sheet shows it as D2 in its own 12-point, non-bold font.
    grid.item(0, 4)->setFont(QFont(QStringLiteral("Liberation Serif"), 12));
    // A zero width hides column 3, and the export closes it up, so the payee moves to sheet column
    // D.
    grid.setColumnWidth(3, 0);
    grid.setRowHidden(2, true); // grid row 3
}

} // namespace

class tst_GridExport : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves the whole test object; folder() names a subfolder inside it.
    QTemporaryDir m_dir;
    QString folder(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // The options are taken by value, so a caller's options can be reused; the folder is always
    // overwritten with where.
    GridExportResult exportTo(const FlexGrid &grid, const QString &title, const QString &where,
                              GridExportOptions options = {})
    {
        options.folder = where;
        return ExportGridToXlsx(grid, title, options);
    }

private slots:
    void cellsColoursFontsAndWidths()
    {
        FlexGrid grid;
        fillRegister(grid);
        const GridExportResult r = exportTo(grid, QStringLiteral("Cheque List"), folder("register"));
        QVERIFY2(r.ok(), qPrintable(r.message));
        // Six columns less the zero-width one give 5; the heading plus five items less the hidden
        // one give 5 rows.
        QCOMPARE(r.visibleColumns, 5);
        QCOMPARE(r.visibleRows, 5);
        const Workbook wb(r.filePath);
        QCOMPARE(wb.sheetNames, QStringList{QStringLiteral("Cheque List")});
        QCOMPARE(wb.maxCol, 5);
        QCOMPARE(wb.maxRow, 5);

        // The hidden column and row close up.
        QCOMPARE(wb.cells["D1"].text, QStringLiteral("Payee"));
        // A4 holds 000125 because the hidden 000124 row closed up.
        QCOMPARE(wb.cells["A4"].text, QStringLiteral("000125"));

        // Cheque numbers and amounts stay texts, with their zeros and separators.
        for (const char *ref : {"A3", "A4", "A5", "C2", "C3", "C4", "C5"})
            QVERIFY2(isText(wb.cells[ref]), ref);
        QCOMPARE(wb.cells["A3"].text, QStringLiteral("000123"));
        QCOMPARE(wb.cells["C2"].text, QStringLiteral("12,500.000"));
        QCOMPARE(wb.cells["D2"].text, QStringLiteral("Brought Forward"));
        // A formula typed as a payee stays a text.
        QVERIFY(isText(wb.cells["D4"]));
        QCOMPARE(wb.cells["D4"].text, QStringLiteral("=HYPERLINK(\"http://x\")"));

        // Dates become date cells; an impossible date stays text.
        const auto serial = [](int y, int m, int d) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); };
        QCOMPARE(wb.cells["B3"].type, QStringLiteral("n"));
        QCOMPARE(wb.cells["B3"].text, serial(2024, 3, 5));
        QCOMPARE(wb.cells["B3"].numFmt, QStringLiteral("dd-mm-yyyy"));
        // The slash form 07/03/2024 is read day first, as 7 March.
        QCOMPARE(wb.cells["B5"].text, serial(2024, 3, 7));
        QVERIFY(isText(wb.cells["B4"]));
        QCOMPARE(wb.cells["B4"].text, QStringLiteral("31-02-2024"));

        // Colours: heading as drawn, the brought-forward row's fill (empty
        // cells too), no fill on plain rows; a status's own text colour.
        QCOMPARE(wb.cells["A1"].fill, hex(kHeading));
        QCOMPARE(wb.cells["A1"].fontColor, hex(kHeadingText));
        QCOMPARE(wb.cells["A2"].fill, hex(kBroughtForward));
        QCOMPARE(wb.cells["D2"].fill, hex(kBroughtForward));
        QCOMPARE(wb.cells["A3"].fill, QString());
        QCOMPARE(wb.cells["E3"].fontColor, hex(kStatusText));
        QCOMPARE(wb.cells["A3"].fontColor, QString());

        // Fonts: the grid's, or the cell's own.
        QCOMPARE(wb.cells["A3"].fontName, QStringLiteral("DejaVu Sans"));
        QCOMPARE(wb.cells["A3"].fontSize, 9.0);
        QVERIFY(wb.cells["A3"].bold);
        QCOMPARE(wb.cells["D2"].fontName, QStringLiteral("Liberation Serif"));
        QCOMPARE(wb.cells["D2"].fontSize, 12.0);
        QVERIFY(!wb.cells["D2"].bold);

        // Widths fitted: the long payee column is wide, the number column narrow.
        QVERIFY2(wb.widths.value(4) > 50, qPrintable(QString::number(wb.widths.value(4))));
        QVERIFY2(wb.widths.value(1) < 15, qPrintable(QString::number(wb.widths.value(1))));
        QVERIFY(wb.widths.value(1) > 5);
    }

    void switchesOff()
    {
        FlexGrid grid;
        fillRegister(grid);
        grid.setColWidthTwips(4, 1500); // 100 pixels
        GridExportOptions o;
        o.copyFormats = false;
        o.fitColumns = false;
        const GridExportResult r = exportTo(grid, QStringLiteral("Plain"), folder("plain"), o);
        QVERIFY2(r.ok(), qPrintable(r.message));
        const Workbook wb(r.filePath);
        QCOMPARE(wb.cells["A2"].fill, QString());
        // The date format survives copyFormats = false, so date conversion is not among the
        // formats that switch turns off.
        QCOMPARE(wb.cells["B3"].numFmt, QStringLiteral("dd-mm-yyyy"));
        // The grid's width: 100 pixels, stored as 13.57 characters of the
        // sheet's font and the cell margin.
        QVERIFY2(qAbs(wb.widths.value(4) - 14.29) < 0.01, qPrintable(QString::number(wb.widths.value(4))));
    }

    void sheetName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("plain") << "Cheque List" << "Cheque List";
        QTest::newRow("slash joins words") << "Issued/Received" << "IssuedReceived";
        QTest::newRow("all removed, blanks trimmed")
            << " \\Cheques: [2024]? *all* \"list\" " << "Cheques 2024 all list";
        QTest::newRow("40 characters cut to 31")
            << "Cheque register of the head office 2024" << "Cheque register of the head off";
        QTest::newRow("nothing left") << "[/?*]" << "Sheet1";
        QTest::newRow("empty title") << "" << "Sheet1";
        QTest::newRow("apostrophe at the start refused") << "'Cheques" << "Sheet1";
    }
    void sheetName()
    {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        FlexGrid grid;
        grid.setCols(1);
        grid.setTextMatrix(0, 0, QStringLiteral("No"));
        const GridExportResult r = exportTo(grid, title, folder("names"));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.sheetName, sheet);
        QCOMPARE(Workbook(r.filePath).sheetNames, QStringList{sheet});
    }

    void columnLimit_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("exported");
        // Up to 255 visible columns are accepted and 256 are refused; hidden columns do not count,
        // so 256 with one hidden still exports.
        QTest::newRow("255") << 255 << 0 << true;
        QTest::newRow("256") << 256 << 0 << false;
        QTest::newRow("256, one hidden") << 256 << 1 << true;
    }
    void columnLimit()
    {
        QFETCH(int, cols);
        QFETCH(int, hidden);
        QFETCH(bool, exported);
        FlexGrid grid;
        grid.setCols(cols);
        for (int c = 0; c < cols; ++c)
            grid.setTextMatrix(0, c, QString::number(c));
        grid.addItem({QStringLiteral("000001")});
        for (int c = 0; c < hidden; ++c)
            grid.setColumnHidden(c, true);
        const QString where = folder(QTest::currentDataTag());
        const GridExportResult r = exportTo(grid, QStringLiteral("Wide"), where);
        QCOMPARE(r.visibleColumns, cols - hidden);
        // Hidden files are counted as well, so a leftover temporary file from a refused export
        // would also fail the check.
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden).size(), exported ? 1 : 0);
        if (exported) {
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(Workbook(r.filePath).maxCol, 255);
        } else {
            QCOMPARE(r.error, GridExportError::TooManyColumns);
            // The refusal message names both the column count and the limit.
            QVERIFY2(r.message.contains(QStringLiteral("256 columns")), qPrintable(r.message));
            QVERIFY(r.message.contains(QStringLiteral("255")));
        }
    }

    void progressAndStop()
    {
        FlexGrid grid;
        grid.setCols(3);
        // 1000 items plus the heading give the 1001 sheet rows checked below.
        for (int i = 0; i < 1000; ++i)
            grid.addItem({QString::number(i).rightJustified(6, u'0'), QStringLiteral("01-01-2024"), QStringLiteral("1.00")});
        QList<QPair<int, int>> calls;
        GridExportOptions o;
        // The callback records each (done, total) pair and returns true so the export goes on.
        o.progress = [&](int done, int total) {
            calls << qMakePair(done, total);
            return true;
        };
        const GridExportResult r = exportTo(grid, QStringLiteral("Long"), folder("long"), o);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(Workbook(r.filePath).maxRow, 1001);
        // There must be at least three calls with strictly rising counts, and the last must report
        // all 1001 rows done.
        QVERIFY(calls.size() >= 3);
        QCOMPARE(calls.last(), qMakePair(1001, 1001));
        for (int i = 1; i < calls.size(); ++i)
            QVERIFY(calls[i].first > calls[i - 1].first);

        // Stopped half way: nothing is left in the folder.
        o.progress = [](int done, int) { return done < 500; };
        const QString where = folder("stopped");
        const GridExportResult s = exportTo(grid, QStringLiteral("Long"), where, o);
        QCOMPARE(s.error, GridExportError::Cancelled);
        QVERIFY(s.filePath.isEmpty());
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // On a nearly full disk the export names the cause, not the zip
    // library's code, and leaves nothing behind.
    void fullDiskSaysWhy()
    {
        FlexGrid grid;
        grid.setCols(3);
        // 3000 rows with varied payees and amounts make the file large enough to run into the size
        // limit set below.
        for (int i = 0; i < 3000; ++i)
            grid.addItem({QString::number(i).rightJustified(6, u'0'), QStringLiteral("Payee %1").arg(i * 7919),
                          QString::number(i * 1.25, 'f', 2)});
        const QString where = folder("full");
        GridExportResult r;
        {
            // The limit lives only in this scope, so it is lifted before the checks read the
            // folder.
            DiskNearlyFull full(2000);
            r = exportTo(grid, QStringLiteral("Full"), where);
        }
        QVERIFY2(r.error == GridExportError::WriteFailed, qPrintable(r.filePath + QStringLiteral(" %1").arg(QFileInfo(r.filePath).size())));
        // The message must carry the system's text for EFBIG rather than the zip library's error
        // name.
        QVERIFY2(r.message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(r.message));
        QVERIFY2(!r.message.contains(QStringLiteral("ZIP_ERRNO")), qPrintable(r.message));
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void fileNames()
    {
        FlexGrid grid;
        grid.setCols(1);
        grid.addItem({QStringLiteral("000001")});
        const QString where = folder("files");
        GridExportOptions o;
        // A fixed stamp makes the generated file names predictable.
        o.stamp = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
        // The title's path parts, dots and non-ASCII letter are dropped and its inner space
        // becomes a hyphen; the stamp is appended as yyyyMMdd-HHmmss.
        const GridExportResult a = exportTo(grid, QStringLiteral("../../etc/Cheque List ü"), where, o);
        const GridExportResult b = exportTo(grid, QStringLiteral("../../etc/Cheque List ü"), where, o);
        QVERIFY2(a.ok() && b.ok(), qPrintable(a.message + b.message));
        // Inside our folder, under a name made of safe characters; the
        // second export of the same second gets a name of its own.
        QCOMPARE(QFileInfo(a.filePath).absolutePath(), QDir(where).absolutePath());
        QCOMPARE(QFileInfo(a.filePath).fileName(), QStringLiteral("etcCheque-List-20240305-143015.xlsx"));
        // A second export in the same second gets "-2" before the extension instead of overwriting
        // the first.
        QCOMPARE(QFileInfo(b.filePath).fileName(), QStringLiteral("etcCheque-List-20240305-143015-2.xlsx"));
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // Cheque data: readable by its owner only.
        QCOMPARE(QFile::permissions(a.filePath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // A folder that cannot be made is reported, not shown.
        QFile blocker(folder("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const GridExportResult c = exportTo(grid, QStringLiteral("X"), folder("blocker/sub"));
        QCOMPARE(c.error, GridExportError::NoFolder);
        QVERIFY(!c.message.isEmpty());
    }

    // The "To Excel" button's road: into the documents folder, then handed
    // to the desktop.
    void exportAndOpen()
    {
        // HOME is pointed at the temporary directory and XDG_CONFIG_HOME is unset, so the
        // documents folder resolves inside it.
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qunsetenv("XDG_CONFIG_HOME");
        UrlCatcher catcher;
        // File URLs go to the catcher's open slot instead of the desktop, so nothing is really
        // opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        FlexGrid grid;
        grid.setCols(1);
        grid.addItem({QStringLiteral("000001")});
        const GridExportResult r = ExportGridToExcel(grid, QStringLiteral("Cheque List"), true, true);
        // The handler and environment are restored before any check that could return early.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("HOME", home);
        if (!config.isNull())
            qputenv("XDG_CONFIG_HOME", config);
        QVERIFY2(r.ok(), qPrintable(r.message));
        // The file must land in an exports subfolder of Documents under the redirected home.
        QVERIFY2(r.filePath.startsWith(m_dir.filePath(QStringLiteral("Documents/Vellumo Exports/"))),
                 qPrintable(r.filePath));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(r.filePath)});
        QCOMPARE(Workbook(r.filePath).cells["A2"].text, QStringLiteral("000001"));
    }
};

QTEST_MAIN(tst_GridExport)
#include "tst_gridexport.moc"
