// The import from an older database on the large office (one busy company,
// 1,000,000 cheques, 200,000 payees): Copy Data of 100,000 old register rows
// into its busiest account,
// read through the SQLite stand-in (the old table read and filtered, the rows
// converted and stored in one transaction), beside a bare insert of the same
// rows in one transaction in the same run; the peak memory of the process;
// and the upgrade window's list of one account's register (FG1).
#include "largeoffice.h"

#include "importer/oldimport.h"
#include "oldfixture.h"
#include "storage/importrows.h"

#include <QCoreApplication>
#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int OldRows = 100000;

struct ImportOffice : bench::LargeOffice
{
    QString oldFile;

    ImportOffice()
    {
        // The old file: one design's 100,000 cheques among another's.
        oldFile = office.env.path(QStringLiteral("older.mdb"));
        OldStandIn old(oldFile);
        QSqlDatabase db = old.db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO det (payee, entered, chequeDate, amount, bank, ref, spare, cno) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'x', ?)"));
        QRandomGenerator rng(9);
        for (int i = 0; i < OldRows + OldRows / 10; ++i) {
            q.addBindValue(QStringLiteral("Old payee %1").arg(rng.bounded(50000)));
            q.addBindValue(QDate(2005, 1, 1).addDays(i % 2000).toString(Qt::ISODate));
            q.addBindValue(36526.0 + i % 2000);
            q.addBindValue(QString::number(double(rng.bounded(10000000)) / 1000.0, 'f', 3));
            q.addBindValue(i < OldRows ? QStringLiteral("Old Bank") : QStringLiteral("Other"));
            q.addBindValue(QStringLiteral("ref %1").arg(i));
            q.addBindValue(i);
            q.exec();
        }
        db.commit();
    }
};

ImportOffice &office()
{
    static ImportOffice o;
    return o;
}

// Processor time of the process, beside the wall clock: on a loaded machine
// the wall-clock ratio also measures what else runs.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void removeImported(qint32 account)
{
    RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE AccAutokey = ? AND spareNumber = 0"), {account});
}

// Copy Data as the window runs it: the old register read and filtered, then stored.
void BM_CopyData100k(benchmark::State &state)
{
    ImportOffice &o = office();
    const qint32 account = o.accounts.first();
    const ImportTarget target{account, QStringLiteral("NB-100000"), o.office.company, 1};
    bench::Ratio ratio;
    double measuredCpu = 0, bareCpu = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        const double measured = bench::SecondsOf([&] {
            QString error;
            auto db = OpenOldDatabase(o.oldFile, QString()).value();
            QList<OldCheque> rows;
            ReadOldRegister(*db, QStringLiteral("Old Bank"), &rows, &error);
            const CopyReport r = CopyOldCheques(rows, target);
            if (r.copied != OldRows)
                state.SkipWithError("the copy did not store every row");
        });
        measuredCpu += cpuSeconds() - cpu0;
        state.SetIterationTime(measured);
        state.PauseTiming();
        removeImported(account);
        // The same rows inserted bare: values ready, one statement, one transaction.
        QList<QVariantList> values;
        values.reserve(OldRows);
        for (int i = 0; i < OldRows; ++i)
            values << QVariantList{account, o.office.company, QStringLiteral("Old payee %1").arg(i % 50000),
                                   QStringLiteral("2005-01-01"), QStringLiteral("2000-01-01"), 12.345,
                                   QStringLiteral("NB-100000"), QStringLiteral("ref"), qint64(i), 1};
        const double cpu1 = cpuSeconds();
        const double bare = bench::SecondsOf([&] {
            SqlTransaction tx;
            QSqlQuery q(MainConnection());
            q.prepare(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, "
                                     "ref, cno, userAutokey, spareNumber) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
            for (const QVariantList &v : values) {
                for (int c = 0; c < v.size(); ++c)
                    q.bindValue(c, v[c]);
                q.exec();
            }
            bench::CommitOrStop(tx);
        });
        bareCpu += cpuSeconds() - cpu1;
        removeImported(account);
        state.ResumeTiming();
        ratio.add(measured, bare);
    }
    ratio.report(state, "bare_insert");
    if (bareCpu > 0)
        state.counters["ratio_cpu"] = measuredCpu / bareCpu;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["rows"] = OldRows;
}
BENCHMARK(BM_CopyData100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The upgrade window's list of one account's register rows (FG1).
void BM_AccountRegisterRows(benchmark::State &state)
{
    ImportOffice &o = office();
    const qint32 account = o.accounts.at(4242);
    int rows = 0;
    for (auto _ : state) {
        const double t = bench::SecondsOf([&] { rows = int(AccountRegisterRows(o.office.company, account).valueOr({}).size()); });
        state.SetIterationTime(t);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_AccountRegisterRows)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
