// A large office as it really is (bench/largeoffice.h): one company with
// 1,000,000 cheques over ten years, 200,000 payees, 10,000 accounts, 300
// owners and 8,000 customers, and no statistics (the benchmark runs no
// ANALYZE; only what the program runs itself). Each figure is reported beside its floor in the
// same run: the bare statements behind it, or the bare insert.
//
//   register window open         <= 2x its bare queries
//   each tab refresh             <= 2x its bare statement
//   Find by number               <= 1 ms
//   ten-year interval            first screen < 1 s, window < 300 MB;
//                                scrolled to its end < 1 s, at once or after a look
//   a key in a filter box        <= 1 ms (the refresh comes after the pause)
//   cheque screen open           <= 2x its names read into a bare list
//   payee list open              <= 1.5x its bare query
//   Save, running balance        <= 2x the bare insert
#include "largeoffice.h"

#include "base/timers.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "masters/frmPartyLst.h"
#include "register/frmContract.h"
#include "register/frmRep.h"
#include "storage/cheques.h"
#include "storage/payees.h"
#include "storage/registerquery.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QThread>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace {

const QDate FirstDay = bench::LargeOffice::firstDay();
constexpr int Days = bench::LargeOffice::Days;
const QDate Day = bench::LargeOffice::sampleDay();
constexpr int Payees = bench::LargeOffice::Payees;

struct BigOffice : bench::LargeOffice
{
    qint64 number = 0;

    BigOffice()
    {
        number = numberOn(Day);
        SetTimerInterval(ProgramTimer::TypingPause, 1000000); // the pause never ends inside a measured key
    }
};

BigOffice &office()
{
    static BigOffice o;
    return o;
}

double bareSeconds(const QString &sql, const QVariantList &params)
{
    return sql.isEmpty() ? 0 : bench::BareSeconds(sql, params);
}

double bareSeconds(const RegisterStatements &s)
{
    return bareSeconds(s.broughtForward, s.broughtParams) + bareSeconds(s.list, s.listParams);
}

RegisterFilter intervalFilter(int days)
{
    RegisterFilter f;
    f.tab = RegisterTab::Interval;
    f.companyKey = office().office.company;
    f.from = Day.addDays(-days);
    f.to = Day;
    return f;
}

// The register window opened: its lists and the Interval tab of the next
// 30 days. Floor: the same lists' bare statements (read through the SQL
// module, which the window bypasses for the account labels) and the tab's
// statement; the window's widgets (about 4 ms of it) are not in the floor.
// Twenty opens: a figure of a few milliseconds moves with the machine's load.
void BM_RegisterOpen(benchmark::State &state)
{
    BigOffice &o = office();
    RegisterFilter f = intervalFilter(-30);
    f.from = QDate::currentDate();
    f.to = f.from.addDays(30);
    const qint32 company = o.office.company;
    const RegisterStatements tab = BuildRegisterStatements(f);
    // The first open also sums the history before the period, which later
    // opens keep: reported apart, the loop measures the opens after it.
    const double first = bench::SecondsOf([] { frmRep::instance(); });
    delete frmRep::existing();
    state.counters["first_open_ms"] = first * 1e3;
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf([] { frmRep::instance(); });
        delete frmRep::existing();
        // The lists' statements bare (the owners and statuses as the program
        // reads them: a seek per distinct value), and the tab's statement
        // (the sums brought forward are kept from the first open on). The
        // payees are read when a payee box is first used, not on open.
        const double floor = bareSeconds(QStringLiteral("SELECT AccBank FROM tblAccount WHERE compAutokey = ? AND active = '1' "
                                                        "ORDER BY ACCAutokey"),
                                         {company})
                             + bench::SecondsOf([&] {
                                   benchmark::DoNotOptimize(RegisterStatuses(company));
                                   benchmark::DoNotOptimize(RegisterReferences(company));
                               })
                             + bareSeconds(tab.list, tab.listParams);
        state.SetIterationTime(t);
        ratio.add(t, floor);
    }
    ratio.report(state, "bare_queries");
}

void BM_TabRefresh(benchmark::State &state, RegisterTab tab)
{
    BigOffice &o = office();
    frmRep *w = frmRep::instance();
    RegisterFilter f;
    f.tab = tab;
    f.companyKey = o.office.company;
    std::function<void()> refresh;
    auto date = [w](const char *name) { return w->findChild<QDateEdit *>(QLatin1String(name)); };
    switch (tab) {
    case RegisterTab::DayWise:
        f.date = Day;
        date("dt")->setDate(Day);
        refresh = [w] { w->RefreshDayWiseTab(); };
        break;
    case RegisterTab::Interval:
        f.from = Day;
        f.to = Day.addDays(30);
        date("dt1")->setDate(f.from);
        date("dt2")->setDate(f.to);
        refresh = [w] { w->RefreshIntervalTab(); };
        break;
    case RegisterTab::Prepared:
        f.date = Day.addDays(-3);
        date("PDt")->setDate(f.date);
        refresh = [w] { w->RefreshPreparedTab(); };
        break;
    case RegisterTab::Find:
        f.chequeNumber = qint32(o.number);
        w->findChild<QLineEdit *>(QStringLiteral("txtCno"))->setText(QString::number(o.number));
        refresh = [w] { w->FindCheques(); };
        break;
    case RegisterTab::Security:
        f.from = f.to = QDate(2000, 1, 1);
        refresh = [w] { w->RefreshSecurityTab(); };
        break;
    }
    f.account = kRegisterAll;
    const RegisterStatements s = BuildRegisterStatements(f);
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf(refresh);
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s));
    }
    state.counters["grid_rows"] = double(w->findChild<FlexGrid *>(QStringLiteral("FG"))->rows());
    ratio.report(state, "bare_statement");
}

// The register window with the Interval tab's dates on the whole ten years.
frmRep *tenYearsChosen()
{
    office(); // also when run alone: the window needs the office open
    frmRep *w = frmRep::instance();
    w->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(FirstDay);
    w->findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(FirstDay.addDays(Days));
    return w;
}

RegisterStatements tenYearStatements()
{
    RegisterFilter f = intervalFilter(0);
    f.from = FirstDay;
    f.to = FirstDay.addDays(Days);
    f.account = kRegisterAll;
    return BuildRegisterStatements(f);
}

// Ten years of cheques in the Interval tab: the first screen, and the
// memory the window holds then.
void BM_TenYearInterval(benchmark::State &state)
{
    frmRep *w = tenYearsChosen();
    const RegisterStatements s = tenYearStatements();
    bench::Ratio ratio;
    double rss = 0;
    for (auto _ : state) {
        const double t = bench::SecondsOf([w] { w->RefreshIntervalTab(); });
        rss = bench::ProcessMemoryMb("VmRSS:");
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s));
    }
    state.counters["process_MB"] = rss;
    state.counters["grid_rows"] = double(w->findChild<FlexGrid *>(QStringLiteral("FG"))->rows());
    ratio.report(state, "bare_statement");
}

// The ten-year list scrolled to its end (every page read as scrolling asks
// for it, the end shown), and the memory the process holds then and at its
// peak.
// Floor: the list's statement run bare (every column of every row read).
void BM_TenYearScrolledToEnd(benchmark::State &state)
{
    frmRep *w = tenYearsChosen();
    w->show();
    const RegisterStatements s = tenYearStatements();
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    bench::Ratio ratio;
    double rss = 0;
    for (auto _ : state) {
        const double t = bench::SecondsOf([&] {
            w->RefreshIntervalTab();
            // Page by page, as scrolling asks for them; shown at the end.
            while (grid->canFetchMore())
                grid->fetchMore();
            grid->scrollToBottom();
            QCoreApplication::processEvents();
        });
        rss = bench::ProcessMemoryMb("VmRSS:");
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s.list, s.listParams));
    }
    state.counters["process_MB"] = rss;
    state.counters["peak_MB"] = bench::ProcessMemoryMb("VmHWM:");
    state.counters["grid_rows"] = double(grid->rows());
    ratio.report(state, "bare_statement");
}

// The same list scrolled to its end by a user who looked at its first
// screen for a second first: only the jump to the end is timed (its rest
// read off the window's thread meanwhile).
void BM_TenYearEndAfterAPause(benchmark::State &state)
{
    frmRep *w = tenYearsChosen();
    w->show();
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    for (auto _ : state) {
        grid->scrollToTop(); // as a list first shown, not one left at its end
        w->RefreshIntervalTab();
        QCoreApplication::processEvents();
        QThread::msleep(1000);
        const double t = bench::SecondsOf([&] {
            while (grid->canFetchMore())
                grid->fetchMore();
            grid->scrollToBottom();
            QCoreApplication::processEvents();
        });
        state.SetIterationTime(t);
    }
    state.counters["grid_rows"] = double(grid->rows());
}

void typeKey(QWidget *target, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// One key in the register's "From" box: the list waits for the pause.
void BM_RegisterDateKey(benchmark::State &state)
{
    frmRep *w = frmRep::instance();
    auto *from = w->findChild<QDateEdit *>(QStringLiteral("dt1"));
    from->setDate(Day);
    w->show();
    from->setFocus();
    int i = 0;
    for (auto _ : state) {
        const bool up = (i++ % 2) == 0;
        const double t = bench::SecondsOf([&] { typeKey(from, up ? Qt::Key_Up : Qt::Key_Down, QString()); });
        QCoreApplication::processEvents(); // the key's mark goes; the pause goes on
        state.SetIterationTime(t);
    }
}

// One key in the contract window's Pay Against box.
void BM_ContractKey(benchmark::State &state)
{
    office();
    frmContract *w = frmContract::instance();
    w->show();
    auto *payee = w->findChild<QComboBox *>(QStringLiteral("cmbPayee"));
    payee->lineEdit()->setFocus();
    int i = 0;
    for (auto _ : state) {
        const bool add = (i++ % 2) == 0;
        const double t = bench::SecondsOf([&] {
            if (add)
                typeKey(payee->lineEdit(), Qt::Key_A, QStringLiteral("a"));
            else
                typeKey(payee->lineEdit(), Qt::Key_Backspace, QString());
        });
        state.SetIterationTime(t);
    }
}

void BM_ContractOpen(benchmark::State &state)
{
    office();
    for (auto _ : state) {
        const double t = bench::SecondsOf([] { frmContract::instance(); });
        state.SetIterationTime(t);
        delete frmContract::existing();
    }
}

// The cheque screen opened and shown on the large office (200,000 payees,
// 10,000 accounts). Floor: the payees read bare into a plain list model on
// a plain list view.
void BM_ChequeScreenOpen(benchmark::State &state)
{
    const qint32 company = office().office.company;
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf([] {
            frmMain::instance()->show();
            QCoreApplication::processEvents();
        });
        if (frmMain::existing()->Combo1()->count() < Payees)
            state.SkipWithError("the payee list is not filled");
        delete frmMain::existing();
        delete frmFoil::existing();
        QCoreApplication::processEvents();
        const double floor = bench::SecondsOf([&] {
            bench::NamesIntoPlainList(QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ? AND active = '1' "
                                                     "ORDER BY partyname"),
                                      {company});
        });
        state.SetIterationTime(t);
        ratio.add(t, floor);
    }
    ratio.report(state, "bare_list");
}

// A bare table of the same rows and size as the payee list's grid: the
// names read, put in cells and shown.
double bareTableSeconds(qint32 company, QSize size)
{
    return bench::SecondsOf([&] {
        const QList<PayeeRow> payees = CompanyPayeeList(company).valueOr({});
        QTableWidget table(int(payees.size()), 4);
        for (int i = 0; i < payees.size(); ++i) {
            const PayeeRow &p = payees[i];
            table.setItem(i, 0, new QTableWidgetItem(QString::number(p.key)));
            table.setItem(i, 1, new QTableWidgetItem(QString::number(i + 1)));
            table.setItem(i, 2, new QTableWidgetItem(p.name));
            table.setItem(i, 3, new QTableWidgetItem(p.active ? QStringLiteral("Yes") : QStringLiteral("No")));
        }
        table.resize(size);
        table.show();
        QCoreApplication::processEvents();
    });
}

// The payee list opened and shown (its first activation included). Floors:
// the bare query, and a bare table of the same rows and size.
void BM_PayeeListOpen(benchmark::State &state)
{
    const qint32 company = office().office.company;
    bench::Ratio ratio;
    double tableSeconds = 0;
    for (auto _ : state) {
        const double t = bench::SecondsOf([] {
            OpenPayeeList(nullptr, FormShow::Modeless);
            QCoreApplication::processEvents();
        });
        const QSize size = frmPartyLst::existing()->findChild<FlexGrid *>(QStringLiteral("FG"))->size();
        delete frmPartyLst::existing();
        QCoreApplication::processEvents();
        const double floor = bench::SecondsOf([&] { benchmark::DoNotOptimize(CompanyPayeeList(company)); });
        tableSeconds += bareTableSeconds(company, size);
        state.SetIterationTime(t);
        ratio.add(t, floor);
    }
    ratio.report(state, "bare_query");
    state.counters["bare_table_ms"] = tableSeconds / double(state.iterations()) * 1e3;
    state.counters["ratio_to_table"] = ratio.measured / tableSeconds;
}

// Save with the running balance shown: the cheque stored and the status
// line's balance up to today read again. Floor: the bare insert.
void BM_SaveRunningBalance(benchmark::State &state)
{
    BigOffice &o = office();
    const int account = o.accounts.first();
    const QDate today = Day;
    benchmark::DoNotOptimize(SumChequeAmounts(true, account, today));
    ChequeRecord row;
    row.accountKey = account;
    row.companyKey = o.office.company;
    row.party = QStringLiteral("Bench Payee");
    row.entered = today;
    row.chequeDate = today;
    row.amount = Amount{1250, 2};
    row.accountLabel = bench::LargeOffice::label(0);
    row.userKey = o.admin;
    row.status = QStringLiteral("Prepared");
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf([&] {
            if (!AppendCheque(row).ok())
                state.SkipWithError("the cheque could not be saved");
            benchmark::DoNotOptimize(SumChequeAmounts(true, account, today));
        });
        const double floor = bench::SecondsOf([&] {
            RunSql(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, amtRec, "
                                  "userAutokey, status) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 'Prepared')"),
                   {account, o.office.company, row.party, today.toString(Qt::ISODate), today.toString(Qt::ISODate), 12.5,
                    row.accountLabel, o.admin});
        });
        // The bare row leaves the kept balance behind: read it again, unmeasured.
        benchmark::DoNotOptimize(SumChequeAmounts(true, account, today));
        state.SetIterationTime(t);
        ratio.add(t, floor);
    }
    ratio.report(state, "bare_insert");
}

void registerAll()
{
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("BM_RegisterOpen", BM_RegisterOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
    const std::pair<const char *, RegisterTab> tabs[] = {{"DayWise", RegisterTab::DayWise},
                                                         {"Interval30", RegisterTab::Interval},
                                                         {"Prepared", RegisterTab::Prepared},
                                                         {"FindByNumber", RegisterTab::Find},
                                                         {"Security", RegisterTab::Security}};
    for (const auto &[name, tab] : tabs)
        RegisterBenchmark((std::string("BM_TabRefresh/") + name).c_str(), BM_TabRefresh, tab)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("BM_TenYearInterval", BM_TenYearInterval)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("BM_TenYearScrolledToEnd", BM_TenYearScrolledToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    RegisterBenchmark("BM_TenYearEndAfterAPause", BM_TenYearEndAfterAPause)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("BM_RegisterDateKey", BM_RegisterDateKey)->UseManualTime()->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("BM_ContractOpen", BM_ContractOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("BM_ContractKey", BM_ContractKey)->UseManualTime()->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("BM_ChequeScreenOpen", BM_ChequeScreenOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("BM_PayeeListOpen", BM_PayeeListOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("BM_SaveRunningBalance", BM_SaveRunningBalance)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, registerAll, [] {
        delete frmRep::existing();
        delete frmContract::existing();
    });
}
