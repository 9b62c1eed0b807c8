// The payee import and the payee list of the large office (bench/largeoffice.h:
// the busy company with its 200,000 payees, 10,000 accounts and 1,000,000
// cheques, no statistics): a 200,000-row workbook of new names read and
// imported through the import window into the busy company, beside its floor
// (the sheet read by the reader alone, its first column taken, and the names
// inserted by a bare prepared statement in one transaction into the same
// company), time and peak memory; and the payee list opened over the
// company's 200,000 payees. Counters give the statements the database ran
// (the list fills in one query; the import is one transaction).
#include "largeoffice.h"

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

// One large office for the whole run (the connections and folders are the
// process's); let go of before the application ends.
std::unique_ptr<bench::LargeOffice> &largeOffice()
{
    static std::unique_ptr<bench::LargeOffice> current;
    return current;
}

bench::LargeOffice &large()
{
    if (!largeOffice())
        largeOffice() = std::make_unique<bench::LargeOffice>();
    return *largeOffice();
}

qint32 lastPayeeKey()
{
    return RunSql(QStringLiteral("SELECT COALESCE(MAX(partyAutokey), 0) FROM tblPartyName")).scalar().toInt();
}

// The payees of the company stored after `key`, and their removal, which
// leaves the office as the run found it.
int payeesAfter(qint32 key, qint32 company)
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName WHERE partyAutokey > ? AND compAutokey = ?"), {key, company})
        .scalar()
        .toInt();
}

void removePayeesAfter(qint32 key)
{
    RunSql(QStringLiteral("DELETE FROM tblPartyName WHERE partyAutokey > ?"), {key});
}

// Read and import through the window (the file chosen, the sheet read into
// the list, the import answered Yes, under its progress dialog), then the
// floor in the same run. The workbook's names are new to the busy company,
// which keeps its own 200,000 payees: every insert goes into a table and
// index of that size, as an office's import does. What a run stored is
// removed before the next.
void BM_ImportWorkbook(benchmark::State &state)
{
    bench::Office &office = large().office;
    RegisterForms();
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    const QString file = dir.filePath(QStringLiteral("payees.xlsx"));
    double names = 0;
    {
        // Another seed than the office's payees: names it does not hold yet.
        const QStringList written = bench::PayeeNames(rows, 13);
        writeNames(file, written);
        names = namesMb(written);
    }
    SetFileDialogAnswerer([file](const FileDialogRequest &) { return file; });
    office.messages.defaultAnswer.button = QMessageBox::Yes;

    double readSeconds = 0, importSeconds = 0, floorReadSeconds = 0, floorInsertSeconds = 0;
    double peak = 0, listed = 0, floorPeak = 0;
    int inserts = 0, transactions = 0, runs = 0;
    for (auto _ : state) {
        const qint32 before = lastPayeeKey();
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
        if (w->findChild<QListView *>(QStringLiteral("Lstcomp"))->model()->rowCount() != rows
            || payeesAfter(before, office.company) != rows)
            state.SkipWithError("the names were not all imported");
        delete list;
        removePayeesAfter(before);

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
        if (payeesAfter(before, office.company) != rows)
            state.SkipWithError("the floor did not insert every name");
        removePayeesAfter(before);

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
    state.counters["peak_ratio"] = floorPeak > 0 ? peak / floorPeak : 0;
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
    const bench::Office &office = large().office;
    RegisterForms();
    const int count = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName WHERE compAutokey = ? OR compAutokey = 0"),
                             {office.company})
                          .scalar()
                          .toInt();
    int selects = 0;
    double openSeconds = 0, fillSeconds = 0, querySeconds = 0, statementSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        StatementCounter counter;
        const double t = bench::SecondsOf([&] {
            auto *list = qobject_cast<frmPartyLst *>(OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Modeless));
            if (!QTest::qWaitForWindowActive(list))
                state.SkipWithError("the list did not become active");
        });
        state.SetIterationTime(t);
        openSeconds += t;
        selects = counter.byVerb.value(QStringLiteral("SELECT"));
        frmPartyLst *list = frmPartyLst::existing();
        if (list->findChild<FlexGrid *>(QStringLiteral("FG"))->rows() != count + 1)
            state.SkipWithError("the list is not complete");
        fillSeconds += bench::SecondsOf([&] { list->addFG(); });
        delete list;
        querySeconds += bench::SecondsOf([&] { benchmark::DoNotOptimize(CompanyPayeeList(office.company)); });
        // The list's statement alone, no row objects made.
        statementSeconds += bench::BareSeconds(QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active FROM tblPartyName "
                                                              "WHERE (compAutokey = ? OR compAutokey = 0) "
                                                              "ORDER BY partyname, partyAutokey"),
                                               {office.company});
        ++runs;
    }
    state.counters["payees"] = count;
    state.counters["selects_on_opening"] = selects; // one per fill: loading and activation
    state.counters["one_fill_ms"] = fillSeconds / runs * 1e3;
    state.counters["bare_query_ms"] = querySeconds / runs * 1e3;
    state.counters["bare_statement_ms"] = statementSeconds / runs * 1e3;
    state.counters["ratio"] = openSeconds / querySeconds;
    state.counters["ratio_to_statement"] = openSeconds / statementSeconds;
}
BENCHMARK(BM_OpenPayeeList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The payee boxes of the other windows that offer every payee of the company
// (the batch list editor, the cheque with voucher, the issued-cheque dialog),
// each loaded as its menu loads it, beside the floor: the same payee query
// alone. Each box is filled in one step, not a row per name, and showing it
// measures no name.
void BM_PayeeBoxes(benchmark::State &state)
{
    const bench::Office &office = large().office;
    RegisterForms();
    const struct
    {
        const char *form, *box;
    } windows[] = {{"frmBatch", "cmbComp"}, {"frmPVCh", "txtPay"}, {"frmAdj", "Combo1"}};
    const int window = int(state.range(0));
    double openSeconds = 0, querySeconds = 0;
    int runs = 0, items = 0;
    for (auto _ : state) {
        QWidget *w = nullptr;
        const double t = bench::SecondsOf(
            [&] {
                w = OpenForm(QString::fromLatin1(windows[window].form), nullptr, FormShow::Hidden);
                if (w) {
                    w->show(); // a box sized to its items would measure every name here
                    QCoreApplication::processEvents();
                }
            });
        state.SetIterationTime(t);
        openSeconds += t;
        const auto *box = w ? w->findChild<QComboBox *>(QString::fromLatin1(windows[window].box)) : nullptr;
        items = box ? box->count() : 0;
        if (items < 200000)
            state.SkipWithError("the box does not offer every payee");
        delete w;
        querySeconds += bench::SecondsOf([&] { benchmark::DoNotOptimize(ActivePayees(office.company)); });
        ++runs;
    }
    state.SetLabel(windows[window].form);
    state.counters["items"] = items;
    state.counters["payee_query_ms"] = querySeconds / runs * 1e3;
    state.counters["ratio"] = openSeconds / querySeconds;
}
BENCHMARK(BM_PayeeBoxes)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, {}, [] { largeOffice().reset(); });
}
