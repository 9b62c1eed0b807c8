// A worksheet as long as each batch grid takes (10,000 rows on the manual
// batch screen, 1,200 on the batch screen) imported through "Import Data",
// beside the shared reader alone and beside the floor, a bare read of the
// same sheet (inflate, parse, keep each cell's text): time, and the peak of
// heap memory each takes on top of what was in use before it (counted by
// wrapping the C allocator).
#include "largeoffice.h"

#include "cheque/frmMain.h"
#include "sheets/spreadsheet.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <atomic>
#include <malloc.h>
#include <unzip.h>
#include <xlsxwriter.h>

// ---------------------------------------------------------------- heap counting

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);

namespace {
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

void counted(long long delta)
{
    const long long now = g_inUse.fetch_add(delta) + delta;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

// Bytes of heap at the peak of `work`, above what was in use when it began.
template <class F>
long long peakBytesOf(F &&work)
{
    const long long before = g_inUse.load();
    g_peak.store(before);
    work();
    return g_peak.load() - before;
}
} // namespace

extern "C" void *malloc(size_t n)
{
    void *p = __libc_malloc(n);
    if (p)
        counted(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

extern "C" void *calloc(size_t count, size_t n)
{
    void *p = __libc_calloc(count, n);
    if (p)
        counted(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

extern "C" void *realloc(void *old, size_t n)
{
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void *p = __libc_realloc(old, n);
    if (p)
        counted(static_cast<long long>(malloc_usable_size(p)) - before);
    else if (n == 0)
        counted(-before);
    return p;
}

extern "C" void free(void *p)
{
    if (p)
        counted(-static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}

namespace {

// Party, date, bank, cheque number, reference, amount (the manual layout),
// every row filled.
void writeCheques(const QString &path, int rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Cheques");
    const QDate start(2025, 1, 1);
    for (int r = 0; r < rows; ++r) {
        const QByteArray party = QStringLiteral("Payee number %1").arg(r + 1).toUtf8();
        const QByteArray date = start.addDays(r % 365).toString(QStringLiteral("dd-MM-yyyy")).toUtf8();
        const QByteArray ref = QStringLiteral("INV-%1").arg(r + 1).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(r), 0, party.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 1, date.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 2, "National Bank", nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 3, 100000 + r, nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 4, ref.constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 5, 1000 + (r % 997) * 1.25, nullptr);
    }
    workbook_close(book);
}

// One zip entry whole; empty when it is not there.
QByteArray entryBytes(unzFile zip, const char *name)
{
    QByteArray data;
    if (unzLocateFile(zip, name, 2) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return data;
    char buffer[1 << 16];
    for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    unzCloseCurrentFile(zip);
    return data;
}

// The floor: every cell's text of the first sheet, straight from the zip,
// with no checks, bounds, dates or addressing; the number of cells read.
qsizetype bareRead(const QString &path)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return 0;
    QStringList shared;
    QXmlStreamReader strings(entryBytes(zip, "xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << strings.readElementText();
    std::vector<QString> cells;
    QXmlStreamReader sheet(entryBytes(zip, "xl/worksheets/sheet1.xml"));
    bool fromTable = false;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == u"c")
            fromTable = sheet.attributes().value(QLatin1String("t")) == u"s";
        else if (sheet.name() == u"v" || sheet.name() == u"t") {
            const QString text = sheet.readElementText();
            cells.push_back(fromTable ? shared.value(text.toInt()) : text);
        }
    }
    unzClose(zip);
    return qsizetype(cells.size());
}

void BM_WorksheetIntoBatchGrid(benchmark::State &state)
{
    // The large office: the screens open with its 200,000 payees and 10,000 accounts.
    static bench::LargeOffice office;
    RegisterForms();
    frmMain::instance()->show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cheques.xlsx"));
    const int rows = int(state.range(0));
    writeCheques(file, rows);
    SetFileDialogAnswerer([file](const FileDialogRequest &) { return file; });

    const bool manual = state.range(1) == 0;
    QWidget *w = OpenForm(manual ? QStringLiteral("frmManual") : QStringLiteral("frmBPrint"), nullptr, FormShow::Hidden);
    w->findChild<QPushButton *>(QStringLiteral("Command8"))->click();
    w->findChild<QComboBox *>(QStringLiteral("Combo1"))->setCurrentIndex(0);
    FlexGrid *grid = w->findChild<FlexGrid *>(manual ? QStringLiteral("fg") : QStringLiteral("FG"));
    QPushButton *import = w->findChild<QPushButton *>(QStringLiteral("Command7"));

    double importSeconds = 0, readSeconds = 0, bareSeconds = 0;
    long long importPeak = 0, readPeak = 0, barePeak = 0;
    int runs = 0;
    for (auto _ : state) {
        // The grid holds the last import's rows, as a user's second import finds it.
        double t = 0;
        importPeak = std::max(importPeak, peakBytesOf([&] { t = bench::SecondsOf([&] { import->click(); }); }));
        state.SetIterationTime(t);
        importSeconds += t;
        if (grid->rows() != rows + 1)
            state.SkipWithError("the rows did not all come in");
        readPeak = std::max(readPeak, peakBytesOf([&] {
            readSeconds += bench::SecondsOf([&] {
                if (!masters::ReadWorksheet(file, QStringLiteral("Cheques")).ok())
                    state.SkipWithError("the sheet could not be read");
            });
        }));
        barePeak = std::max(barePeak, peakBytesOf([&] {
            bareSeconds += bench::SecondsOf([&] {
                if (bareRead(file) != qsizetype(rows) * 6)
                    state.SkipWithError("the bare read missed cells");
            });
        }));
        ++runs;
    }
    w->close();
    SetFileDialogAnswerer({});
    state.counters["import_ms"] = importSeconds / runs * 1e3;
    state.counters["reader_ms"] = readSeconds / runs * 1e3;
    state.counters["bare_read_ms"] = bareSeconds / runs * 1e3;
    state.counters["import_to_floor"] = importSeconds / bareSeconds;
    state.counters["reader_to_floor"] = readSeconds / bareSeconds;
    state.counters["import_peak_MB"] = double(importPeak) / (1 << 20);
    state.counters["reader_peak_MB"] = double(readPeak) / (1 << 20);
    state.counters["bare_read_peak_MB"] = double(barePeak) / (1 << 20);
    state.counters["import_memory_to_floor"] = double(importPeak) / double(barePeak);
}
// Second argument: 0 the manual batch screen, 1 the batch screen; each
// takes a sheet as long as its grid's limit.
BENCHMARK(BM_WorksheetIntoBatchGrid)->Args({10000, 0})->Args({1200, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
