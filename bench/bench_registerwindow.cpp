// The register window's five lists on the large office (one busy company,
// 1,000,000 cheques over ten years, no statistics): each tab's query (rows, sums, running balance
// and totals) and the window's refresh (query and grid fill), for a typical
// filter (one account, one day or a 30-day interval) and for "All" accounts;
// Select All and Print Selected over 500,000 rows, and the ten-year list
// scrolled to its end with a paint a page. Each reports the same statements
// run bare in the same run (prepared, every column of every row read, no row
// objects) and the ratio to them.
#include "largeoffice.h"

#include "register/frmRep.h"
#include "storage/registerquery.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlRecord>

#include <functional>

namespace {

const QDate FirstDay = bench::LargeOffice::firstDay();
constexpr int Days = bench::LargeOffice::Days;
const QDate Day = bench::LargeOffice::sampleDay();
constexpr int IntervalDays = 30;

// The large office as the program leaves it: no statistics.
struct Register : bench::LargeOffice
{
    QDate entered = Day.addDays(-3); // an entry day of the busiest account
    qint64 number = numberOn(Day);   // a cheque number of the company

    QString label() const { return bench::LargeOffice::label(0); }
};

Register &reg()
{
    static Register r;
    return r;
}

// The statements of a filter run bare: prepared, bound, every column of
// every row read.
double bareSeconds(const QString &sql, const QVariantList &params)
{
    return bench::BareSeconds(sql, params);
}

double bareSeconds(const RegisterStatements &s)
{
    double seconds = 0;
    const QList<std::pair<QString, QVariantList>> statements{{s.broughtForward, s.broughtParams}, {s.list, s.listParams}};
    for (const auto &[sql, params] : statements)
        if (!sql.isEmpty())
            seconds += bench::BareSeconds(sql, params);
    return seconds;
}

enum class Scope { OneAccount, AllAccounts };

RegisterFilter filterFor(RegisterTab tab, Scope scope)
{
    Register &r = reg();
    RegisterFilter f;
    f.tab = tab;
    f.companyKey = r.office.company;
    f.account = scope == Scope::OneAccount ? r.label() : kRegisterAll;
    switch (tab) {
    case RegisterTab::DayWise:
        f.date = Day;
        break;
    case RegisterTab::Interval:
        f.from = Day;
        f.to = Day.addDays(IntervalDays);
        break;
    case RegisterTab::Prepared:
        f.date = r.entered;
        f.status = QStringLiteral("Prepared");
        break;
    case RegisterTab::Find:
        if (scope == Scope::OneAccount)
            f.chequeNumber = qint32(r.number);
        else
            f.reference = QStringLiteral("OWN-17");
        break;
    case RegisterTab::Security:
        f.from = f.to = QDate(2000, 1, 1);
        break;
    }
    return f;
}

void BM_Query(benchmark::State &state, RegisterTab tab, Scope scope)
{
    const RegisterFilter f = filterFor(tab, scope);
    const RegisterStatements s = BuildRegisterStatements(f);
    bench::Ratio ratio;
    qint64 rows = 0;
    for (auto _ : state) {
        RegisterList l;
        const double t = bench::SecondsOf([&] { l = RunRegisterQuery(f); });
        if (!l.ok)
            state.SkipWithError(qPrintable(l.error));
        rows = l.rows.size();
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s));
    }
    state.counters["rows"] = double(rows);
    ratio.report(state, "bare_query");
}

// The window's refresh of a tab: its query and the grid filled from it.
void BM_WindowRefresh(benchmark::State &state, RegisterTab tab, Scope scope)
{
    Register &r = reg();
    const RegisterFilter f = filterFor(tab, scope);
    const RegisterStatements s = BuildRegisterStatements(f);
    frmRep *w = frmRep::instance();
    auto combo = [w](const char *name) { return w->findChild<QComboBox *>(QLatin1String(name)); };
    auto date = [w](const char *name) { return w->findChild<QDateEdit *>(QLatin1String(name)); };
    std::function<void()> refresh;
    switch (tab) {
    case RegisterTab::DayWise:
        combo("Combo2")->setEditText(f.account);
        date("dt")->setDate(f.date);
        refresh = [w] { w->RefreshDayWiseTab(); };
        break;
    case RegisterTab::Interval:
        combo("Combo4")->setEditText(f.account);
        date("dt1")->setDate(f.from);
        date("dt2")->setDate(f.to);
        refresh = [w] { w->RefreshIntervalTab(); };
        break;
    case RegisterTab::Prepared:
        combo("pcmbBank")->setEditText(f.account);
        date("PDt")->setDate(r.entered);
        refresh = [w] { w->RefreshPreparedTab(); };
        break;
    case RegisterTab::Find:
        w->findChild<QLineEdit *>(QStringLiteral("txtCno"))->setText(f.chequeNumber ? QString::number(*f.chequeNumber) : QString());
        w->findChild<QLineEdit *>(QStringLiteral("txtFref"))->setText(f.reference);
        refresh = [w] { w->FindCheques(); };
        break;
    case RegisterTab::Security:
        combo("cmbSbank")->setEditText(f.account);
        refresh = [w] { w->RefreshSecurityTab(); };
        break;
    }
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf(refresh);
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s));
    }
    state.counters["grid_rows"] = double(w->findChild<FlexGrid *>(QStringLiteral("FG"))->rows());
    ratio.report(state, "bare_query");
}

// The Interval tab over half the ten years, every account of the company
// (about 500,000 rows), refreshed on the shown window; the list's statement
// for the floor.
RegisterStatements halfDecadeShown(frmRep *w)
{
    w->show();
    w->findChild<QComboBox *>(QStringLiteral("Combo4"))->setEditText(kRegisterAll);
    w->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(FirstDay);
    w->findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(FirstDay.addDays(Days / 2));
    RegisterFilter f = filterFor(RegisterTab::Interval, Scope::AllAccounts);
    f.from = FirstDay;
    f.to = FirstDay.addDays(Days / 2);
    return BuildRegisterStatements(f);
}

// Select All over those rows, each from a fresh refresh: the press of the
// button and the repaint it asks for. Floor: the same list read bare (every
// column of every row). Deselect All is reported beside it.
void BM_SelectAll(benchmark::State &state)
{
    reg();
    frmRep *w = frmRep::instance();
    const RegisterStatements s = halfDecadeShown(w);
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    bench::Ratio ratio;
    double deselectSeconds = 0;
    for (auto _ : state) {
        w->RefreshIntervalTab();
        QCoreApplication::processEvents();
        const double t = bench::SecondsOf([w] {
            w->SelectAll();
            QCoreApplication::processEvents();
        });
        deselectSeconds += bench::SecondsOf([w] {
            w->DeselectAll();
            QCoreApplication::processEvents();
        });
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s.list, s.listParams));
    }
    state.counters["grid_rows"] = double(grid->rows());
    state.counters["deselect_all_ms"] = deselectSeconds / double(state.iterations()) * 1e3;
    ratio.report(state, "bare_list");
    w->hide();
}

// Print Selected over those rows, each from a fresh refresh with the first
// ten issued rows marked by clicks: the marked rows gathered and the
// first handed to the cheque screen, which refuses it while the layout is
// being designed, so the run stops there. Floor: the same list read bare.
void BM_PrintSelected(benchmark::State &state)
{
    Register &r = reg();
    r.office.messages.defaultAnswer.button = QMessageBox::Yes;
    frmRep *w = frmRep::instance();
    const RegisterStatements s = halfDecadeShown(w);
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    bench::Ratio ratio;
    DesignModeFlag = 1;
    for (auto _ : state) {
        w->RefreshIntervalTab();
        QCoreApplication::processEvents();
        for (int row = 2, marked = 0; marked < 10 && row < grid->rows() - 2; ++row) {
            if (grid->textMatrix(row, 7) != QLatin1String("0.00"))
                continue;
            grid->setCurrentCell(row - 1, 1);
            emit grid->cellClicked(row - 1, 1); // a mark never set: whitened
            emit grid->cellClicked(row - 1, 1); // marked
            ++marked;
        }
        r.office.messages.clear();
        const double t = bench::SecondsOf([w] {
            w->PrintSelectedCheques();
            QCoreApplication::processEvents();
        });
        if (!r.office.messages.texts().join(QLatin1Char('\n')).contains(QLatin1String("Design Mode")))
            state.SkipWithError("no marked row reached the cheque screen");
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s.list, s.listParams));
    }
    DesignModeFlag = 0;
    r.office.messages.defaultAnswer.button = QMessageBox::Ok;
    ratio.report(state, "bare_list");
    w->hide();
}

// Find by owner as the user presses Find on the shown window: the list read,
// its first screen painted and the events that came meanwhile served.
// Floor: the list's statement run bare, every column of every row read.
void BM_FindByOwnerShown(benchmark::State &state)
{
    reg();
    frmRep *w = frmRep::instance();
    w->show();
    w->findChild<QLineEdit *>(QStringLiteral("txtCno"))->clear();
    const RegisterFilter f = filterFor(RegisterTab::Find, Scope::AllAccounts);
    w->findChild<QLineEdit *>(QStringLiteral("txtFref"))->setText(f.reference);
    const RegisterStatements s = BuildRegisterStatements(f);
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    QCoreApplication::processEvents();
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf([&] {
            w->FindCheques();
            QCoreApplication::processEvents();
            grid->viewport()->repaint();
        });
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s.list, s.listParams));
    }
    state.counters["grid_rows"] = double(grid->rows());
    ratio.report(state, "bare_list");
    w->hide();
}

// The Interval tab over the ten years, every account, on the shown window;
// the list's statement for the floor. The office is opened before the
// window, so either benchmark can run alone.
RegisterStatements tenYearsShown(frmRep *&w)
{
    reg();
    w = frmRep::instance();
    w->show();
    w->findChild<QComboBox *>(QStringLiteral("Combo4"))->setEditText(kRegisterAll);
    w->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(FirstDay);
    w->findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(FirstDay.addDays(Days));
    RegisterFilter f = filterFor(RegisterTab::Interval, Scope::AllAccounts);
    f.from = FirstDay;
    f.to = FirstDay.addDays(Days);
    return BuildRegisterStatements(f);
}

// The ten-year list of every account scrolled to its end as a user holding
// the End key sees it: each page read as its end comes on screen, and the
// view painted once a page. Floor: the list's statement run bare, every
// column of every row read.
void BM_TenYearScrolledPainted(benchmark::State &state)
{
    frmRep *w = nullptr;
    const RegisterStatements s = tenYearsShown(w);
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    bench::Ratio ratio;
    qint64 paints = 0;
    for (auto _ : state) {
        paints = 0;
        const double t = bench::SecondsOf([&] {
            w->RefreshIntervalTab();
            QCoreApplication::processEvents();
            while (grid->canFetchMore()) {
                const int before = grid->rows();
                grid->scrollToBottom(); // the end on screen asks for the next page
                if (grid->rows() == before)
                    grid->fetchMore();
                grid->viewport()->repaint();
                ++paints;
            }
            grid->scrollToBottom();
            grid->viewport()->repaint();
        });
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s.list, s.listParams));
    }
    state.counters["grid_rows"] = double(grid->rows());
    state.counters["paints"] = double(paints);
    state.counters["process_MB"] = bench::ProcessMemoryMb("VmRSS:");
    ratio.report(state, "bare_list");
    w->hide();
}

// The same list shown page by page down to its end (a page of 200 rows a
// step, as a user paging through it sees each one), painted once a page:
// every row is read, as in the floor, and every page painted.
void BM_TenYearPagedThrough(benchmark::State &state)
{
    frmRep *w = nullptr;
    const RegisterStatements s = tenYearsShown(w);
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    bench::Ratio ratio;
    qint64 paints = 0;
    double paintSeconds = 0;
    for (auto _ : state) {
        paints = 0;
        paintSeconds = 0;
        const double t = bench::SecondsOf([&] {
            w->RefreshIntervalTab();
            QCoreApplication::processEvents();
            for (int row = 0; row < grid->rowCount() || grid->canFetchMore(); row += 200) {
                if (row >= grid->rowCount())
                    grid->fetchMore();
                grid->scrollTo(grid->model()->index(qMin(row, grid->rowCount() - 1), 1), QAbstractItemView::PositionAtTop);
                paintSeconds += bench::SecondsOf([grid] { grid->viewport()->repaint(); });
                ++paints;
            }
        });
        state.SetIterationTime(t);
        ratio.add(t, bareSeconds(s.list, s.listParams));
    }
    state.counters["grid_rows"] = double(grid->rows());
    state.counters["paints"] = double(paints);
    state.counters["painting_ms"] = paintSeconds * 1e3;
    ratio.report(state, "bare_list");
    w->hide();
}

// Opening the window: its lists (accounts, payees, statuses, owners) and
// the Interval tab of the next 30 days.
void BM_WindowLoad(benchmark::State &state)
{
    reg();
    for (auto _ : state) {
        const double t = bench::SecondsOf([] { frmRep::instance(); });
        state.SetIterationTime(t);
        delete frmRep::existing();
    }
}

void registerAll()
{
    const std::pair<const char *, RegisterTab> tabs[] = {{"DayWise", RegisterTab::DayWise},
                                                         {"Interval30", RegisterTab::Interval},
                                                         {"Prepared", RegisterTab::Prepared},
                                                         {"Find", RegisterTab::Find},
                                                         {"Security", RegisterTab::Security}};
    for (const auto &[name, tab] : tabs) {
        for (Scope scope : {Scope::OneAccount, Scope::AllAccounts}) {
            const std::string suffix = std::string(name) + (scope == Scope::OneAccount ? "/OneAccount" : "/All");
            benchmark::RegisterBenchmark(("BM_Query/" + suffix).c_str(), BM_Query, tab, scope)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_WindowRefresh/" + suffix).c_str(), BM_WindowRefresh, tab, scope)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("BM_FindByOwnerShown", BM_FindByOwnerShown)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_SelectAll", BM_SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_PrintSelected", BM_PrintSelected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_TenYearScrolledPainted", BM_TenYearScrolledPainted)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_TenYearPagedThrough", BM_TenYearPagedThrough)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_WindowLoad", BM_WindowLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, registerAll, [] { delete frmRep::existing(); });
}
