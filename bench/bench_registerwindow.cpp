// The register window's five lists on 1,000,000 cheques over ten years, ten
// accounts and five companies: each tab's query (rows, sums, running balance
// and totals) and the window's refresh (query and grid fill), for a typical
// filter (one account, one day or a 30-day interval) and for "All" accounts.
// Each reports the same statements run bare in the same run (prepared, every
// column of every row read, no row objects) and the ratio to them.
#include "benchdata.h"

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

constexpr int Cheques = 1000000;
constexpr int Companies = 5;
constexpr int AccountsPerCompany = 2;
const QDate FirstDay(2016, 1, 1);
constexpr int Days = 3653; // ten years
const QDate Day(2024, 6, 14);
constexpr int IntervalDays = 30;

struct Register
{
    bench::Office office;
    QList<int> companies;
    QList<int> accounts;     // two per company, in company order
    QList<int> admins;       // the Admin of each company
    QDate entered;           // an entry day of the first account
    qint64 number = 0;       // a cheque number of the first company

    Register()
    {
        companies << office.company;
        for (int c = 1; c < Companies; ++c)
            companies << office.env.addCompany(QStringLiteral("Office %1").arg(c));
        for (int c = 0; c < Companies; ++c) {
            admins << RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {companies[c]})
                          .scalar()
                          .toInt();
            // Office::addAccount adds to its own company: lend it each in turn.
            office.company = companies[c];
            for (int a = 0; a < AccountsPerCompany; ++a)
                accounts << office.addAccount(QStringLiteral("NB-%1").arg(1001 + c * AccountsPerCompany + a));
        }
        office.company = companies.first();
        SetSession({office.company, qint16(admins.first()), QStringLiteral("ADMIN"), QStringLiteral("Admin")});

        QRandomGenerator rng(5);
        QList<qint64> nextNumber(accounts.size(), 100001);
        SqlTransaction tx;
        QSqlQuery q(MainConnection());
        q.prepare(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                                 "amtRec, cno, userAutokey, status, sec, ref2, bankname) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '-')"));
        // In date order, as offices record them: one in ten received, one in
        // twenty still prepared, one in a thousand a security cheque.
        for (int i = 0; i < Cheques; ++i) {
            const int a = int(rng.bounded(accounts.size()));
            const int c = a / AccountsPerCompany;
            const QDate cdate = FirstDay.addDays(qint64(i) * Days / Cheques);
            const QDate odate = cdate.addDays(-qint64(rng.bounded(10)));
            const bool security = rng.bounded(1000) == 0;
            const bool received = !security && rng.bounded(10) == 0;
            const bool prepared = !received && rng.bounded(20) == 0;
            const double amount = double(rng.bounded(1000000)) / 100.0;
            q.addBindValue(accounts[a]);
            q.addBindValue(companies[c]);
            q.addBindValue(QStringLiteral("Payee %1").arg(rng.bounded(20000)));
            q.addBindValue(odate.toString(Qt::ISODate));
            q.addBindValue((security ? QDate(2000, 1, 1) : cdate).toString(Qt::ISODate));
            q.addBindValue(received ? 0.0 : amount);
            q.addBindValue(QStringLiteral("NB-%1").arg(1001 + a));
            q.addBindValue(QStringLiteral("OWN-%1").arg(rng.bounded(300)));
            q.addBindValue(received ? amount : 0.0);
            q.addBindValue(nextNumber[a]++);
            q.addBindValue(admins[c]);
            q.addBindValue(received ? QStringLiteral("Received") : prepared ? QStringLiteral("Prepared") : QStringLiteral("Printed"));
            q.addBindValue(security ? QStringLiteral("1") : QStringLiteral("0"));
            q.exec();
        }
        bench::CommitOrStop(tx);
        RunSql(QStringLiteral("ANALYZE"));
        entered = Day.addDays(-3);
        number = RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE compAutokey = ? AND cdate = ? LIMIT 1"),
                        {office.company, Day.toString(Qt::ISODate)})
                     .scalar()
                     .toLongLong();
    }

    QString label() const { return QStringLiteral("NB-1001"); }
};

Register &reg()
{
    static Register r;
    return r;
}

// The statements of a filter run bare: prepared, bound, every column of
// every row read.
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

// Select All and Deselect All over about 100,000 rows of the Interval tab
// (every account of the first company, five years) on the shown window, each
// from a fresh refresh. Select All fetches the rows the refresh left unread,
// then marks; the two are timed apart. Floor: the fetch, which no marking
// can save; the marking alone and Deselect All are reported beside it.
void BM_SelectAll(benchmark::State &state)
{
    reg();
    frmRep *w = frmRep::instance();
    w->show();
    w->findChild<QComboBox *>(QStringLiteral("Combo4"))->setEditText(kRegisterAll);
    w->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(FirstDay);
    w->findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(FirstDay.addDays(Days / 2));
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    bench::Ratio ratio;
    double markSeconds = 0, deselectSeconds = 0;
    for (auto _ : state) {
        w->RefreshIntervalTab();
        QCoreApplication::processEvents();
        const double fetch = bench::SecondsOf([grid] { grid->fetchAll(); });
        const double mark = bench::SecondsOf([w] {
            w->SelectAll();
            QCoreApplication::processEvents();
        });
        deselectSeconds += bench::SecondsOf([w] {
            w->DeselectAll();
            QCoreApplication::processEvents();
        });
        markSeconds += mark;
        state.SetIterationTime(fetch + mark);
        ratio.add(fetch + mark, fetch);
    }
    state.counters["grid_rows"] = double(grid->rows());
    state.counters["marking_ms"] = markSeconds / double(state.iterations()) * 1e3;
    state.counters["deselect_all_ms"] = deselectSeconds / double(state.iterations()) * 1e3;
    ratio.report(state, "fetch_all");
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
    benchmark::RegisterBenchmark("BM_SelectAll", BM_SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_WindowLoad", BM_WindowLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, registerAll, [] { delete frmRep::existing(); });
}
