// Prints beside a crowded owners' folder: 100,000 files of other names and
// 1,000 lock files of stopped programs. A run of 30 prints (each reserves
// its number, reads the cheques in doubt and lets its hold go) against the
// same run beside an empty folder; and how long the login's read of the
// cheques in doubt keeps the window's thread while the folder is cleared
// behind it. Goals: the crowded run at most 1.2 times the empty one, the
// login's read under 50 ms, the folder listed once.
#include "benchdata.h"

#include "storage/cheques.h"
#include "storage/database.h"
#include "storage/printowners.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int RunPrints = 30;

bool crowd(const QString &folder, int foreign, int stale)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < foreign; ++i) {
        QFile f(folder + QStringLiteral("/synced-%1.tmp").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    for (int i = 0; i < stale; ++i) {
        QFile f(folder + QStringLiteral("/%1.lock").arg(i, 32, 16, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

double runSeconds(int firstNumber)
{
    ChequeRecord c;
    c.accountKey = c.companyKey = c.userKey = 1;
    c.party = QStringLiteral("Crowded Folder");
    c.entered = c.chequeDate = QDate(2026, 3, 10);
    c.amount = Amount{10000, 2};
    c.status = QStringLiteral("Printed");
    return bench::SecondsOf([&] {
        for (int i = 0; i < RunPrints; ++i) {
            c.chequeNumber = QString::number(firstNumber + i);
            const Result<Reservation> r = ReserveChequeNumber(c);
            static_cast<void>(ChequesInDoubt(1));
            if (r.ok() && r.value().reserved)
                static_cast<void>(MarkReservedPrinted(*r.value().reserved));
        }
    });
}

void BM_PrintsBesideACrowdedFolder(benchmark::State &state)
{
    bench::Ratio ratio;
    for (auto _ : state) {
        TestEnvironment env;
        if (!env.createDatabases()) {
            state.SkipWithError("no databases");
            return;
        }
        const QString folder = QFileInfo(GetDatabasePath()).absolutePath() + QStringLiteral("/.vellumo-printing");
        const double empty = runSeconds(1000);
        CloseDatabases();
        if (!crowd(folder, 100000, 1000) || !OpenMainDatabase().ok()) {
            state.SkipWithError("the folder could not be filled");
            return;
        }
        const quint64 listings = PrintOwnerClearingDone().listings;
        const double login = bench::SecondsOf([] { static_cast<void>(ChequesInDoubt(1)); });
        const double crowded = runSeconds(2000);
        static_cast<void>(WaitForPrintOwnerClearing(60000));
        state.SetIterationTime(crowded);
        ratio.add(crowded, empty);
        state.counters["login_ms"] = login * 1000;
        state.counters["listings"] = double(PrintOwnerClearingDone().listings - listings);
        state.counters["left"] = double(QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files).size());
    }
    ratio.report(state, "empty_folder");
}
BENCHMARK(BM_PrintsBesideACrowdedFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
