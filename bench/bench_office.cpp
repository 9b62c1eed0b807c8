// A large office as it really is: one company with 1,000,000 cheques over
// ten years, 200,000 payees, 10,000 accounts, thousands of distinct owners
// and customers, and no statistics (the benchmark runs no ANALYZE; only what
// the program runs itself). Each figure is reported beside its floor in the
// same run: the bare statements behind it, or the bare insert.
//
//   register window open         <= 2x its bare queries
//   each tab refresh             <= 2x its bare statement
//   Find by number               <= 1 ms
//   ten-year interval            first screen < 1 s, window < 300 MB
//   a key in a filter box        <= 1 ms (the refresh comes after the pause)
//   payee list open              <= 1.5x its bare query
//   Save, running balance        <= 2x the bare insert
#include "benchdata.h"

#include "base/timers.h"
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
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace {

constexpr int Cheques = 1000000;
constexpr int Payees = 200000;
constexpr int Accounts = 10000;
constexpr int Owners = 5000;
constexpr int Customers = 8000;
const QDate FirstDay(2016, 1, 1);
constexpr int Days = 3653;
const QDate Day(2024, 6, 14);

struct BigOffice
{
    bench::Office office;
    QList<int> accounts;
    int admin = 0;
    qint64 number = 0;

    BigOffice()
    {
        admin = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {office.company}).scalar().toInt();
        SetSession({office.company, qint16(admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        {
            SqlTransaction tx;
            for (int a = 0; a < Accounts; ++a)
                accounts << office.addAccount(QStringLiteral("NB-%1").arg(10001 + a));
            bench::CommitOrStop(tx);
        }
        bench::AddPayees(office.company, bench::PayeeNames(Payees));
        const QStringList payees = bench::PayeeNames(Payees);
        QRandomGenerator rng(11);
        QList<qint64> nextNumber(accounts.size(), 100001);
        SqlTransaction tx;
        QSqlQuery q(MainConnection());
        q.prepare(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                                 "amtRec, cno, userAutokey, status, sec, ref2, bankname) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '-')"));
        // Most cheques on a few busy accounts, as offices write them.
        for (int i = 0; i < Cheques; ++i) {
            const int a = rng.bounded(4) == 0 ? int(rng.bounded(Accounts)) : int(rng.bounded(20));
            const QDate cdate = FirstDay.addDays(qint64(i) * Days / Cheques);
            const QDate odate = cdate.addDays(-qint64(rng.bounded(10)));
            const bool security = rng.bounded(1000) == 0;
            const bool received = !security && rng.bounded(10) == 0;
            const bool prepared = !received && rng.bounded(20) == 0;
            const double amount = double(rng.bounded(1000000)) / 100.0;
            q.addBindValue(accounts[a]);
            q.addBindValue(office.company);
            q.addBindValue(payees[int(rng.bounded(Payees))]);
            q.addBindValue(odate.toString(Qt::ISODate));
            q.addBindValue((security ? QDate(2000, 1, 1) : cdate).toString(Qt::ISODate));
            q.addBindValue(received ? 0.0 : amount);
            q.addBindValue(QStringLiteral("NB-%1").arg(10001 + a));
            q.addBindValue(QStringLiteral("Owner %1").arg(rng.bounded(Owners)));
            q.addBindValue(received ? amount : 0.0);
            q.addBindValue(nextNumber[a]++);
            q.addBindValue(admin);
            q.addBindValue(received ? QStringLiteral("Received") : prepared ? QStringLiteral("Prepared") : QStringLiteral("Printed"));
            q.addBindValue(security ? QStringLiteral("1") : QStringLiteral("0"));
            q.addBindValue(QStringLiteral("Customer %1").arg(rng.bounded(Customers)));
            q.exec();
        }
        bench::CommitOrStop(tx);
        number = RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE compAutokey = ? AND cdate = ? LIMIT 1"),
                        {office.company, Day.toString(Qt::ISODate)})
                     .scalar()
                     .toLongLong();
        // Statistics would only be there if the program had made them.
        if (RunSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")).scalar().toInt() > 0)
            std::fprintf(stderr, "note: the file has statistics\n");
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
// 30 days. Floor: the same lists' bare statements and the tab's statement.
void BM_RegisterOpen(benchmark::State &state)
{
    BigOffice &o = office();
    RegisterFilter f = intervalFilter(-30);
    f.from = QDate::currentDate();
    f.to = f.from.addDays(30);
    const qint32 company = o.office.company;
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf([] { frmRep::instance(); });
        delete frmRep::existing();
        const double floor = bench::SecondsOf([&] {
                                 benchmark::DoNotOptimize(CompanyAccountLabels(company));
                                 benchmark::DoNotOptimize(ActivePayees(company));
                                 benchmark::DoNotOptimize(RegisterStatuses(company));
                                 benchmark::DoNotOptimize(RegisterReferences(company));
                             })
                             + bareSeconds(BuildRegisterStatements(f));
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

// Ten years of cheques in the Interval tab: the first screen, and the
// memory the window holds then.
void BM_TenYearInterval(benchmark::State &state)
{
    frmRep *w = frmRep::instance();
    w->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(FirstDay);
    w->findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(FirstDay.addDays(Days));
    const RegisterStatements s = BuildRegisterStatements([] {
        RegisterFilter f = intervalFilter(0);
        f.from = FirstDay;
        f.to = FirstDay.addDays(Days);
        f.account = kRegisterAll;
        return f;
    }());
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
    row.accountLabel = QStringLiteral("NB-10001");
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
    RegisterBenchmark("BM_RegisterOpen", BM_RegisterOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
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
    RegisterBenchmark("BM_RegisterDateKey", BM_RegisterDateKey)->UseManualTime()->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("BM_ContractOpen", BM_ContractOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("BM_ContractKey", BM_ContractKey)->UseManualTime()->Unit(benchmark::kMicrosecond);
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
