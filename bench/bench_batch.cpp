// Batch printing on the large office (one busy company: 1,000,000 cheques,
// 200,000 payees, 10,000 accounts): a 600-cheque run on its busiest account through the real print road into PDF
// files with the timer at zero (time per cheque and memory at 100 and 600
// cheques, and at 600 cheques with each copy handed to a live local spooler
// when the private daemon's environment is set), Start over 1,200 rows whose numbers the account issued, the batch list of 5,000 members against its bare query and as
// Set Data fills the grid, the receipt voucher queries, and the window's
// opening and activation with the cheque screen's 200,000 payees. The office
// file is made on the first run and copied from the benchmark cache after.
#include "largeoffice.h"
#include "spoolerfloor.h"

#include "base/settings.h"
#include "base/timers.h"
#include "batch/frmBPrint.h"
#include "batch/gridprintrun.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "printing/frmPrevew.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "printing/printerchoice.h"
#include "printing/spooler.h"
#include "storage/batches.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>

namespace {

using bench::BareSpooler;
using bench::HeldQueue;
using bench::Median;
using bench::ProcessCpuSeconds;

constexpr int Members = bench::LargeOffice::Members;
const QString BigBatch = bench::LargeOffice::bigBatch();

struct Office : bench::LargeOffice
{
    QString label;
    QTemporaryDir out;
    int copies = 0;

    Office()
    {
        label = bench::LargeOffice::label(0); // the busiest account
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("bankname"), label);
        office.messages.defaultAnswer.button = QMessageBox::Yes;
        RegisterForms();
        SetTimerInterval(ProgramTimer::BatchPrint, 0);
        printToFiles();
        frmMain::instance()->show();
    }

    // Copies go to PDF files, counted, on Letter paper.
    void printToFiles()
    {
        SetPrintTargetHook([this](QPrinter &printer) {
            printer.setOutputFileName(out.filePath(QStringLiteral("cheque%1.pdf").arg(++copies % 50)));
            printer.setPageSize(QPageSize(QPageSize::Letter));
        });
    }
};

Office &office()
{
    static Office o;
    return o;
}

frmBPrint *batchScreen()
{
    office();
    return qobject_cast<frmBPrint *>(OpenForm(QStringLiteral("frmBPrint"), nullptr, FormShow::Modeless));
}

template <typename T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

double bareMembers()
{
    return bench::SecondsOf([] {
        QSqlQuery q(MainConnection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT partyname FROM tblbatchmain WHERE compautokey = ? AND batchname = ? "
                                 "ORDER BY batchAutokey"));
        q.addBindValue(office().office.company);
        q.addBindValue(BigBatch);
        q.exec();
        while (q.next())
            benchmark::DoNotOptimize(q.value(0));
    });
}

void BM_BatchMembers(benchmark::State &state)
{
    office();
    bench::Ratio ratio;
    for (auto _ : state) {
        QStringList members;
        const double t = bench::SecondsOf([&] { members = BatchMembers(office().office.company, BigBatch).valueOr({}); });
        if (members.size() != Members)
            state.SkipWithError("wrong member count");
        state.SetIterationTime(t);
        ratio.add(t, bareMembers());
    }
    ratio.report(state, "bare_query");
}
BENCHMARK(BM_BatchMembers)->UseManualTime()->Unit(benchmark::kMillisecond);

// Set Data in Batch mode: the members read and 5,000 grid rows written.
void BM_SetDataBatch(benchmark::State &state)
{
    frmBPrint *w = batchScreen();
    child<QRadioButton>(w, "optBatch")->click();
    child<QLineEdit>(w, "txtAmt")->setText(QStringLiteral("1000"));
    bench::Ratio ratio;
    for (auto _ : state) {
        child<QComboBox>(w, "cmbBatch")->setEditText(BigBatch);
        const double t = bench::SecondsOf([&] { child<QPushButton>(w, "Command3")->click(); });
        state.SetIterationTime(t);
        ratio.add(t, bareMembers());
    }
    state.counters["grid_rows"] = double(child<FlexGrid>(w, "FG")->rows() - 1);
    ratio.report(state, "bare_query");
    child<QPushButton>(w, "Command2")->click();
}
BENCHMARK(BM_SetDataBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadReceiptVoucher(benchmark::State &state)
{
    const int company = office().office.company;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadReceiptVoucher(company, QStringLiteral("25000"), 2));
        benchmark::DoNotOptimize(ReceiptVoucherExists(company, QStringLiteral("25001")));
    }
}
BENCHMARK(BM_ReadReceiptVoucher)->Unit(benchmark::kMillisecond);

void BM_RecordedBuildings(benchmark::State &state)
{
    const int company = office().office.company;
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordedBuildings(company));
}
BENCHMARK(BM_RecordedBuildings)->Unit(benchmark::kMillisecond);

void BM_RecordedAccountTexts(benchmark::State &state)
{
    const int company = office().office.company;
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordedAccountTexts(company));
}
BENCHMARK(BM_RecordedAccountTexts)->Unit(benchmark::kMillisecond);

void BM_BatchNames(benchmark::State &state)
{
    const int company = office().office.company;
    for (auto _ : state)
        benchmark::DoNotOptimize(BatchNames(company));
}
BENCHMARK(BM_BatchNames)->Unit(benchmark::kMillisecond);

// Receipt numbers a user typed as text that starts with digits ("12345/A"),
// as many as the file's receipt vouchers, put in for a benchmark and taken
// out again after it; the next number passes over every one.
class TextReceiptNumbers
{
public:
    explicit TextReceiptNumbers(bool add)
    {
        if (!add)
            return;
        SqlTransaction tx;
        QSqlQuery q(MainConnection());
        q.prepare(QStringLiteral("INSERT INTO tblChequeDet (compAutokey, rvno, cno) VALUES (?, ?, ?)"));
        for (int i = 0; i < bench::LargeOffice::Vouchers; ++i) {
            q.addBindValue(office().office.company);
            q.addBindValue(QStringLiteral("%1/A").arg(TextNumbers + i));
            q.addBindValue(0);
            q.exec();
        }
        tx.commit();
        m_added = true;
    }
    ~TextReceiptNumbers()
    {
        if (m_added)
            RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE compAutokey = ? AND rvno LIKE ?"),
                   {office().office.company, QStringLiteral("%/A")});
    }
    TextReceiptNumbers(const TextReceiptNumbers &) = delete;
    TextReceiptNumbers &operator=(const TextReceiptNumbers &) = delete;

private:
    static constexpr int TextNumbers = 900000; // above every number the file holds
    bool m_added = false;
};

void BM_NextReceiptNumber(benchmark::State &state)
{
    const int company = office().office.company;
    const TextReceiptNumbers texts(state.range(0) != 0);
    qint64 next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(next = NextReceiptNumber(company).valueOr(0));
    state.counters["next"] = double(next);
}
BENCHMARK(BM_NextReceiptNumber)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening the window (its lists, the next voucher number) and its first
// activation (the payees of the cheque screen copied into the unit box),
// beside the floor: the cheque screen's own payee list fill (the names read
// and put into its sized combo), measured in the same process. With the
// argument 1 the file holds 100,000 text receipt numbers too; with 2 as
// well, and each open starts with the file out of the disk cache (written
// out, then dropped by another process: this one never opens the file
// itself). The longest the window's thread went without serving events is
// reported as well.
void BM_WindowOpen(benchmark::State &state)
{
    office();
    const TextReceiptNumbers texts(state.range(0) != 0);
    frmMain *screen = frmMain::existing();
    bench::Ratio ratio;
    double longest = 0;
    for (auto _ : state) {
        if (state.range(0) == 2) {
            state.PauseTiming();
            RunSql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            const QString file = GetDatabasePath();
            QProcess::execute(QStringLiteral("sync"), {file});
            QProcess::execute(QStringLiteral("dd"), {QStringLiteral("if=") + file, QStringLiteral("iflag=nocache"),
                                                     QStringLiteral("count=0"), QStringLiteral("status=none")});
            state.ResumeTiming();
        }
        const double t = bench::SecondsOf([&longest] {
            QElapsedTimer step;
            step.start();
            const QComboBox *units = child<QComboBox>(batchScreen(), "cmbBatch");
            // Up to its activation, which a window system may deliver late.
            QElapsedTimer waited;
            waited.start();
            do {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                longest = std::max(longest, step.nsecsElapsed() / 1e9);
                step.restart();
            } while (units->count() != bench::LargeOffice::Payees && waited.elapsed() < 5000);
        });
        state.SetIterationTime(t);
        if (child<QComboBox>(frmBPrint::existing(), "cmbBatch")->count() != bench::LargeOffice::Payees)
            state.SkipWithError("the unit box does not hold the payees");
        delete frmBPrint::existing();
        ratio.add(t, bench::SecondsOf([screen] { screen->adcmb(); }));
    }
    ratio.report(state, "payee_fill");
    state.counters["longest_unserved_ms"] = longest * 1000.0;
}
BENCHMARK(BM_WindowOpen)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// What a run cannot go below: per cheque, the same print form painted into a
// PDF file and its register row written by one prepared INSERT (committed on
// its own, as each run cheque is), nothing read, checked or composed.
class PrintFloor
{
public:
    PrintFloor()
    {
        // One cheque of the run's kind composed by the screen on the run's
        // account, not recorded; its job gives the form and the row.
        const std::optional<batch::RunPin> pin = batch::GridPrintRun::PinShownAccount(false);
        ChequeToPrint c;
        if (pin) {
            c.accountKey = pin->accountKey;
            c.accountLabel = pin->accountLabel;
            c.pins.pinnedLayout = pin->layout;
        }
        c.payee = QStringLiteral("Flat 12");
        c.date = QDate::currentDate();
        c.amount = QStringLiteral("100.00");
        c.chequeNumber = QStringLiteral("000001");
        const StoredPrint p = PrintStoredCheque(StoredPrintKind::Batch, c);
        if (p.job) {
            m_cheque = p.job->cheque;
            m_form = MakePrintForm(m_cheque, ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"),
                                                         QStringLiteral("Ref"), QStringLiteral("0"))
                                                     .trimmed()
                                                 == QLatin1String("1"));
        }
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setPageSize(QPageSize(QPageSize::Letter));
    }
    bool ready() const { return !m_form.controls.isEmpty(); }

    // Seconds of `cheques` bare copies; the rows are taken out again
    // afterwards (not timed), so the runs' numbering is left as it was.
    // With `spooler`, each page is painted in memory on its paper and handed
    // to it instead of written to a file.
    double seconds(int cheques, BareSpooler *spooler = nullptr)
    {
        const QString feed = ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"),
                                         QStringLiteral("Orintation"), QString());
        QSqlQuery insert(MainConnection());
        insert.prepare(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, "
                                      "ref, amtRec, cno, userAutokey, status, sec, ref2, bankname) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 'Printed', '0', '', '-')"));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        bool ok = true;
        const double t = bench::SecondsOf([&] {
            for (int i = 0; i < cheques; ++i) {
                if (spooler) {
                    ok = spooler->copy(m_form) && ok;
                } else {
                    m_printer.setOutputFileName(office().out.filePath(QStringLiteral("floor%1.pdf").arg(i % 50)));
                    ok = PrintChequeDocument(m_printer, m_form, feed) && ok;
                }
                insert.addBindValue(m_cheque.accountKey);
                insert.addBindValue(CurrentSession().companyKey);
                insert.addBindValue(m_cheque.payeeForRecord);
                insert.addBindValue(today);
                insert.addBindValue(m_cheque.chequeDate.toString(Qt::ISODate));
                insert.addBindValue(100.0);
                insert.addBindValue(m_cheque.accountLabel);
                insert.addBindValue(m_cheque.reference.text);
                insert.addBindValue(FloorNumbers + i);
                insert.addBindValue(CurrentSession().userKey);
                ok = insert.exec() && ok;
            }
        });
        QSqlQuery clean(MainConnection());
        clean.prepare(QStringLiteral("DELETE FROM tblChequeDet WHERE AccAutokey = ? AND cno >= ?"));
        clean.addBindValue(m_cheque.accountKey);
        clean.addBindValue(FloorNumbers);
        ok = clean.exec() && ok;
        return ok ? t : -1;
    }

private:
    static constexpr qint64 FloorNumbers = 900000000; // far above any number a run prints
    ComposedCheque m_cheque;
    PrintForm m_form;
    QPrinter m_printer{QPrinter::HighResolution};
};

// Fills the batch screen with a run of N cheques and times the run from
// Start to the run's end (the window's activation on being filled is no part of it).
double runBatch(frmBPrint *w, int cheques)
{
    child<QRadioButton>(w, "OptCompany")->click();
    child<QComboBox>(w, "cmbBatch")->setEditText(QStringLiteral("Flat 12"));
    child<QLineEdit>(w, "txtAmt")->setText(QString::number(cheques * 100));
    child<QLineEdit>(w, "txtNo")->setText(QString::number(cheques));
    child<QPushButton>(w, "Command3")->click();
    QCoreApplication::processEvents();
    return bench::SecondsOf([&] {
        child<QPushButton>(w, "Command1")->click();
        while (child<QPushButton>(w, "cmdStop")->isVisibleTo(w))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    });
}

// A run of N cheques to PDF files, timer at zero: the whole run, the time
// per cheque and the memory the process holds after it, against the floor
// of the same number of bare copies measured in this process. The ratio of
// the CPU time the two took is reported too: on a busy disk the commits' waits
// swamp both times alike.
void BM_PrintRun(benchmark::State &state)
{
    const int cheques = int(state.range(0));
    frmBPrint *w = batchScreen();
    static PrintFloor *const bare = new PrintFloor; // never deleted: its printer must not outlive the application
    if (!bare->ready()) {
        state.SkipWithError("no cheque composed for the floor");
        return;
    }
    const double rssBefore = bench::ProcessMemoryMb("VmRSS:");
    double seconds = 0;
    double floorSeconds = 0;
    bench::Ratio ratio;
    bench::Ratio cpu;
    for (auto _ : state) {
        const int before = office().copies;
        const double runCpu = bench::ThreadCpuSeconds();
        seconds = runBatch(w, cheques);
        state.SetIterationTime(seconds);
        const double floorCpu = bench::ThreadCpuSeconds();
        if (office().copies - before != cheques)
            state.SkipWithError("not every cheque printed");
        floorSeconds = bare->seconds(cheques);
        if (floorSeconds < 0)
            state.SkipWithError("the floor's bare copies failed");
        ratio.add(seconds, floorSeconds);
        cpu.add(floorCpu - runCpu, bench::ThreadCpuSeconds() - floorCpu);
    }
    state.counters["cheques"] = cheques;
    const double runs = double(std::max<qint64>(1, ratio.count));
    state.counters["ms_per_cheque"] = ratio.measured / runs * 1000.0 / cheques;
    state.counters["floor_ms_per_cheque"] = ratio.reference / runs * 1000.0 / cheques;
    ratio.report(state, "floor");
    if (cpu.reference > 0)
        state.counters["cpu_ratio"] = cpu.measured / cpu.reference;
    state.counters["rss_growth_MB"] = (bench::ProcessMemoryMb("VmRSS:") - rssBefore);
    state.counters["peak_MB"] = bench::ProcessMemoryMb("VmHWM:");
}
// Three runs of each size, each beside its own floor: one run's ratio swings
// with the disk's syncs (1.2-1.6 on one machine within minutes).
BENCHMARK(BM_PrintRun)->Arg(100)->Arg(600)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A run of N cheques whose every copy goes to the private spooler's queue
// (asked for once, as a run does), against its floor in this process: per
// cheque the same page painted into a PDF in memory, handed to the same
// queue bare (one plain connection, a Create-Job carrying only the page's
// options, the document), and its row inserted bare. Each round checks that
// every cheque was handed over and recorded once; the median ratio over the
// rounds is the figure, the process's CPU beside it (the hand-over works on
// threads of its own).
void BM_PrintRunSpooled(benchmark::State &state)
{
    const int cheques = int(state.range(0));
    HeldQueue held;
    if (!held.ready()) {
        state.SkipWithError("no private spooler (scripts/private-cups.sh start DIR, then its env)");
        return;
    }
    frmBPrint *w = batchScreen();
    static PrintFloor *const bare = new PrintFloor; // never deleted: its printer must not outlive the application
    const QString app = QStringLiteral("Vellumo"), settings = QStringLiteral("Settings");
    const QString feed = ReadSetting(app, settings, QStringLiteral("Orintation"), QString());
    const SpoolerPrinter printer = FindSpoolerPrinter(held.queue(), QString());
    if (!bare->ready() || printer.queue != held.queue() || printer.paperMm.isEmpty()) {
        state.SkipWithError("no cheque composed for the floor, or the queue names no paper");
        return;
    }
    BareSpooler spooler(held.queue(), printer, feed);
    WriteSetting(app, settings, QStringLiteral("Printer"), held.queue());
    SetPrintTargetHook({});
    // Rows recorded after the register's last row.
    auto recordedAfter = [](qint64 last) {
        return RunSql(QStringLiteral("SELECT COUNT(*), MAX(rowid) FROM tblChequeDet WHERE rowid > ?"), {last}).rows.value(0);
    };
    QList<double> ratios, cpuRatios;
    double runTotal = 0, floorTotal = 0;
    for (auto _ : state) {
        const qint64 last = recordedAfter(0).at(1).toLongLong();
        const double runCpu = ProcessCpuSeconds();
        const double seconds = runBatch(w, cheques);
        state.SetIterationTime(seconds);
        const double floorCpu = ProcessCpuSeconds();
        const int rows = recordedAfter(last).at(0).toInt(), jobs = held.purge();
        if (rows != cheques || jobs != cheques) {
            std::fprintf(stderr, "%d rows recorded, %d jobs made for %d cheques: %s\n", rows, jobs, cheques,
                         qPrintable(office().office.messages.texts().join(QLatin1Char('|')).left(2000)));
            state.SkipWithError("not every cheque was handed over and recorded once");
        }
        const double floorSeconds = bare->seconds(cheques, &spooler);
        const double endCpu = ProcessCpuSeconds();
        if (floorSeconds < 0 || held.purge() != cheques)
            state.SkipWithError("the floor's bare copies failed");
        ratios << seconds / floorSeconds;
        cpuRatios << (floorCpu - runCpu) / (endCpu - floorCpu);
        runTotal += seconds;
        floorTotal += floorSeconds;
    }
    WriteSetting(app, settings, QStringLiteral("Printer"), QString());
    office().printToFiles();
    state.counters["cheques"] = cheques;
    const double runs = double(std::max<qsizetype>(1, ratios.size()));
    state.counters["ms_per_cheque"] = runTotal / runs * 1000.0 / cheques;
    state.counters["floor_ms_per_cheque"] = floorTotal / runs * 1000.0 / cheques;
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_max"] = ratios.isEmpty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio_median"] = Median(cpuRatios);
}
BENCHMARK(BM_PrintRunSpooled)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Start over a list whose 1,200 numbers the busiest account issued already
// (an imported sheet, or another workstation printed the list first), with
// Add to Report on: every row is checked against the register, named as
// held, and nothing prints. The time is the click, from press to the
// window's answer; the file has no statistics.
void BM_StartOverHeldRows(benchmark::State &state)
{
    const int rows = int(state.range(0));
    frmBPrint *w = batchScreen();
    QList<qint64> numbers;
    for (const SqlRow &r : RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 "
                                                 "ORDER BY cno LIMIT ?"),
                                  {office().accounts.first(), rows})
                               .rows)
        numbers << r.at(0).toLongLong();
    if (numbers.size() != rows) {
        state.SkipWithError("the busiest account has too few cheques");
        return;
    }
    child<QCheckBox>(w, "Check1")->setChecked(true);
    auto *grid = child<FlexGrid>(w, "FG");
    const QString day = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    for (auto _ : state) {
        grid->setRows(rows + 1);
        for (int i = 0; i < rows; ++i) {
            const QStringList cells{QString::number(i + 1), QString(), QStringLiteral("Flat 12"), day, office().label,
                                    QStringLiteral("%1").arg(numbers[i], 6, 10, QLatin1Char('0')), QString(),
                                    QStringLiteral("100.00"), QString(), QString()};
            for (int c = 0; c < cells.size(); ++c)
                grid->setTextMatrix(i + 1, c, cells[c]);
        }
        QCoreApplication::processEvents();
        const int before = office().copies;
        state.SetIterationTime(bench::SecondsOf([&] { child<QPushButton>(w, "Command1")->click(); }));
        if (office().copies != before || child<QPushButton>(w, "cmdStop")->isVisibleTo(w))
            state.SkipWithError("a held row was printed");
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_StartOverHeldRows)->Arg(1200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, {}, [] {
        delete frmBPrint::existing();
        SetPrintTargetHook({});
    });
}
