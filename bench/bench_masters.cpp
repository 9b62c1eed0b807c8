// The account list and the user window of a large office: 10,000 accounts
// and 1,000 users. Opening a window reads its rows in one query and fills its
// grid (and search list) from them; each figure reports that query run bare
// in the same run, so the share of the window's own work shows.
#include "benchdata.h"

#include "base/passwords.h"
#include "storage/accounts.h"
#include "storage/companies.h"
#include "widgets/forms.h"

#include <QApplication>
#include <QSqlQuery>

namespace {

constexpr int Accounts = 10000;
constexpr int Users = 1000;

struct LargeOffice
{
    bench::Office office;

    LargeOffice()
    {
        SqlTransaction tx;
        QSqlQuery a(MainConnection());
        a.prepare(QStringLiteral("INSERT INTO tblAccount (compAutokey, bankCode, Bank, AccNo, AccBank, active, enteredBy, "
                                 "enteredOn) VALUES (?, ?, ?, ?, ?, ?, 1, '2024-01-01')"));
        QRandomGenerator rng(11);
        for (int i = 0; i < Accounts; ++i) {
            const QString code = QStringLiteral("B%1").arg(rng.bounded(900) + 100);
            const QString number = QString::number(100000 + i);
            a.addBindValue(office.company);
            a.addBindValue(code);
            a.addBindValue(QStringLiteral("Bank of %1").arg(code));
            a.addBindValue(number);
            a.addBindValue(code + u'-' + number);
            a.addBindValue(rng.bounded(10) == 0 ? QStringLiteral("0") : QStringLiteral("1"));
            a.exec();
        }
        // One hash serves all: hashing is the login's cost, not the list's.
        const QString hash = HashPassword(QStringLiteral("pw"));
        QSqlQuery u(MainConnection());
        u.prepare(QStringLiteral("INSERT INTO tblLogin (compautokey, username1, password1, userType, active) "
                                 "VALUES (?, ?, ?, ?, 'Yes')"));
        for (int i = 0; i < Users; ++i) {
            u.addBindValue(office.company);
            u.addBindValue(QStringLiteral("CLERK%1").arg(i, 4, 10, QLatin1Char('0')));
            u.addBindValue(hash);
            u.addBindValue(i % 50 == 0 ? QStringLiteral("Admin") : QStringLiteral("User"));
            u.exec();
        }
        bench::CommitOrStop(tx);
        RegisterForms();
    }
};

std::unique_ptr<LargeOffice> &currentOffice()
{
    static std::unique_ptr<LargeOffice> o;
    if (!o)
        o = std::make_unique<LargeOffice>();
    return o;
}

// Opens the window by name as its menu item does, lets it take its
// activation steps, and closes it again; the seconds it was open for.
double openAndClose(const QString &form)
{
    QWidget *w = nullptr;
    const double seconds = bench::SecondsOf([&] {
        w = OpenForm(form, nullptr, FormShow::Modeless);
        QCoreApplication::processEvents();
    });
    if (!w) {
        std::fprintf(stderr, "%s did not open\n", qPrintable(form));
        std::exit(1);
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

void BM_AccountListOpen(benchmark::State &state)
{
    currentOffice();
    const qint32 company = CurrentSession().companyKey;
    // The process's first window also loads fonts and styles: reported apart.
    state.counters["first_open_ms"] = openAndClose(QStringLiteral("frmAccList")) * 1e3;
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = openAndClose(QStringLiteral("frmAccList"));
        state.SetIterationTime(t);
        ratio.add(t, bench::SecondsOf([&] { benchmark::DoNotOptimize(CompanyAccounts(company, false)); }));
    }
    ratio.report(state, "bare_query");
    state.counters["rows"] = Accounts;
}
BENCHMARK(BM_AccountListOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AccountListRefill(benchmark::State &state)
{
    // Each time the list becomes active again (an editor closed over it).
    currentOffice();
    const qint32 company = CurrentSession().companyKey;
    QWidget *list = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
    QWidget other;
    other.show();
    QCoreApplication::processEvents();
    bench::Ratio ratio;
    for (auto _ : state) {
        other.activateWindow();
        QCoreApplication::processEvents();
        const double t = bench::SecondsOf([&] {
            list->activateWindow();
            QCoreApplication::processEvents();
        });
        state.SetIterationTime(t);
        ratio.add(t, bench::SecondsOf([&] { benchmark::DoNotOptimize(CompanyAccounts(company, false)); }));
    }
    ratio.report(state, "bare_query");
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_AccountListRefill)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UserListOpen(benchmark::State &state)
{
    currentOffice();
    const qint32 company = CurrentSession().companyKey;
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = openAndClose(QStringLiteral("frmUser"));
        state.SetIterationTime(t);
        ratio.add(t, bench::SecondsOf([&] { benchmark::DoNotOptimize(CompanyUsers(company)); }));
    }
    ratio.report(state, "bare_query");
    state.counters["rows"] = Users + 1;
}
BENCHMARK(BM_UserListOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, {}, [] { currentOffice().reset(); });
}
