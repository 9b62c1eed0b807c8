// The payee import and the payee list of a large office: a 200,000-row
// workbook read and imported through the import window, beside its floor
// (the sheet read by the reader alone, its first column taken, and the names
// inserted by a bare prepared statement in one transaction), time and peak
// memory; and the payee list opened over 50,000 payees. Counters give the
// statements the database ran (the list fills in one query; the import is
// one transaction).
#include "benchdata.h"

#include "masters/frmImportComp.h"
#include "masters/frmPartyLst.h"
#include "sheets/spreadsheet.h"
#include "storage/payees.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

sqlite3 *mainHandle()
{
    const QVariant v = MainConnection().driver()->handle();
    return v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(v.constData())
                                                                  : nullptr;
}

// Counts the statements run on the main connection while it lives, by their first word.
struct StatementCounter
{
    QHash<QString, int> byVerb;
    StatementCounter()
    {
        sqlite3_trace_v2(
            mainHandle(), SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) {
                const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
                static_cast<StatementCounter *>(context)->byVerb[sql.section(QLatin1Char(' '), 0, 0).toUpper()]++;
                return 0;
            },
            this);
    }
    ~StatementCounter() { sqlite3_trace_v2(mainHandle(), 0, nullptr, nullptr); }
};

void writeNames(const QString &path, const QStringList &names)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Payees");
    for (int r = 0; r < names.size(); ++r) {
        worksheet_write_string(sheet, lxw_row_t(r), 0, names[r].toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 1, "Dubai", nullptr);
    }
    workbook_close(book);
}

void clickButton(QWidget *w, const char *name)
{
    QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
}

// The peak and growth of resident memory over a stretch of work: freed heap
// is handed back and the kernel's peak reset to now when it starts.
// The heap in use, in MB: what is alive, whatever the allocator keeps.
double heapInUseMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1 << 20);
}

struct MemoryWatch
{
    double start = 0, heapStart = 0;
    MemoryWatch()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        start = bench::ProcessMemoryMb("VmRSS:");
        heapStart = heapInUseMb();
    }
    double peakGrowth() const { return bench::ProcessMemoryMb("VmHWM:") - start; }
    double heapGrowth() const { return heapInUseMb() - heapStart; }
};

// Roughly what the names themselves take: each text's block and its place in the list.
double namesMb(const QStringList &names)
{
    double bytes = 0;
    for (const QString &n : names)
        bytes += sizeof(QString) + 16 + ((n.size() + 1) * 2 + 15) / 16 * 16;
    return bytes / (1 << 20);
}

int payeeCount()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt();
}

// Read and import through the window (the file chosen, the sheet read into
// the list, the import answered Yes, under its progress dialog), then the
// floor in the same run. The payees are removed between runs.
void BM_ImportWorkbook(benchmark::State &state)
{
    bench::Office office;
    RegisterForms();
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    const QString file = dir.filePath(QStringLiteral("payees.xlsx"));
    double names = 0;
    {
        const QStringList written = bench::PayeeNames(rows);
        writeNames(file, written);
        names = namesMb(written);
    }
    SetFileDialogAnswerer([file](const FileDialogRequest &) { return file; });
    office.messages.defaultAnswer.button = QMessageBox::Yes;

    double readSeconds = 0, importSeconds = 0, floorReadSeconds = 0, floorInsertSeconds = 0;
    double peak = 0, listed = 0, floorPeak = 0;
    int inserts = 0, transactions = 0, runs = 0;
    for (auto _ : state) {
        auto *list = qobject_cast<frmPartyLst *>(OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Hidden));
        clickButton(list, "Command4");
        frmImportComp *w = frmImportComp::existing();
        clickButton(w, "Command8");
        w->findChild<QComboBox *>(QStringLiteral("Combo1"))->setCurrentIndex(0);
        double read = 0, import = 0;
        {
            MemoryWatch memory;
            read = bench::SecondsOf([&] { clickButton(w, "Command7"); });
            listed = std::max(listed, memory.heapGrowth());
            StatementCounter counter;
            import = bench::SecondsOf([&] { clickButton(w, "Command2"); });
            peak = std::max(peak, memory.peakGrowth());
            inserts = counter.byVerb.value(QStringLiteral("INSERT"));
            transactions = counter.byVerb.value(QStringLiteral("BEGIN"));
        }
        if (w->findChild<QListView *>(QStringLiteral("Lstcomp"))->model()->rowCount() != rows || payeeCount() != rows)
            state.SkipWithError("the names were not all imported");
        delete list;
        RunSql(QStringLiteral("DELETE FROM tblPartyName"));

        // The floor: the reader alone, then the bare insert of its column.
        {
            MemoryWatch memory;
            QStringList column;
            floorReadSeconds += bench::SecondsOf([&] {
                // An unreadable sheet gives no names, as an empty one.
                const masters::SheetCells cells = masters::ReadWorksheet(file, QStringLiteral("Payees")).valueOr({});
                column = cells.columnTexts(cells.firstColumn());
            });
            floorInsertSeconds += bench::SecondsOf([&] { bench::AddPayees(office.company, column); });
            floorPeak = std::max(floorPeak, memory.peakGrowth());
        }
        if (payeeCount() != rows)
            state.SkipWithError("the floor did not insert every name");
        RunSql(QStringLiteral("DELETE FROM tblPartyName"));

        state.SetIterationTime(read + import);
        readSeconds += read;
        importSeconds += import;
        ++runs;
    }
    SetFileDialogAnswerer({});
    state.counters["read_ms"] = readSeconds / runs * 1e3;
    state.counters["import_ms"] = importSeconds / runs * 1e3;
    state.counters["floor_read_ms"] = floorReadSeconds / runs * 1e3;
    state.counters["floor_insert_ms"] = floorInsertSeconds / runs * 1e3;
    state.counters["ratio"] = (readSeconds + importSeconds) / (floorReadSeconds + floorInsertSeconds);
    state.counters["peak_MB"] = peak;             // over the process before the read
    state.counters["floor_peak_MB"] = floorPeak;  // the same, for the floor
    state.counters["listed_MB"] = listed;         // heap kept while the names are listed
    state.counters["names_MB"] = names;           // the names themselves
    state.counters["inserts"] = inserts;
    state.counters["transactions"] = transactions;
}
BENCHMARK(BM_ImportWorkbook)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The list opened as the toolbar opens it: loaded, shown and activated, so it
// fills on loading and again on becoming active, as every list does.
void BM_OpenPayeeList(benchmark::State &state)
{
    bench::Office office;
    RegisterForms();
    const int count = int(state.range(0));
    bench::AddPayees(office.company, bench::PayeeNames(count / 2));
    bench::AddPayees(0, bench::PayeeNames(count - count / 2, 11));
    int selects = 0;
    double fillSeconds = 0, querySeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        StatementCounter counter;
        const double t = bench::SecondsOf([&] {
            auto *list = qobject_cast<frmPartyLst *>(OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Modeless));
            if (!QTest::qWaitForWindowActive(list))
                state.SkipWithError("the list did not become active");
        });
        state.SetIterationTime(t);
        selects = counter.byVerb.value(QStringLiteral("SELECT"));
        frmPartyLst *list = frmPartyLst::existing();
        if (list->findChild<FlexGrid *>(QStringLiteral("FG"))->rows() != count + 1)
            state.SkipWithError("the list is not complete");
        fillSeconds += bench::SecondsOf([&] { list->addFG(); });
        delete list;
        querySeconds += bench::SecondsOf([&] { benchmark::DoNotOptimize(CompanyPayeeList(office.company)); });
        ++runs;
    }
    state.counters["selects_on_opening"] = selects; // one per fill: loading and activation
    state.counters["one_fill_ms"] = fillSeconds / runs * 1e3;
    state.counters["bare_query_ms"] = querySeconds / runs * 1e3;
}
BENCHMARK(BM_OpenPayeeList)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
