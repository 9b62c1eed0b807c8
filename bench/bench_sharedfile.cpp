// A file shared by two programs: a run of 600 cheques saved one at a time
// (each in its own transaction, as a batch run saves them) on the large
// office, alone and while another process reads the register without pause.
// The reader is a child process on the same file through SQLite alone, each
// read a transaction over a month of cheques. Goal: with the reader, at most
// 1.2 times the run alone, measured in the same process.
#include "largeoffice.h"

#include "storage/backup.h"
#include "storage/cheques.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int RunCheques = 600;

bench::LargeOffice &office()
{
    static bench::LargeOffice o;
    return o;
}

} // namespace

// Reads the register until killed; never returns.
[[noreturn]] static void readForever(const QByteArray &path, int company)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        _exit(1);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT CAutokey, amt, amtRec, party FROM tblChequeDet WHERE compAutokey = ? "
                       "AND cdate >= ? AND cdate < ? ORDER BY cdate",
                       -1, &st, nullptr);
    for (int month = 0;; month = (month + 1) % 120) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const QDate first = bench::LargeOffice::firstDay();
        const QByteArray from = first.addMonths(month).toString(Qt::ISODate).toLatin1();
        const QByteArray to = first.addMonths(month + 1).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_int(st, 1, company);
        sqlite3_bind_text(st, 2, from.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, to.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
        sqlite3_reset(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

namespace {

double writeRunSeconds()
{
    bench::LargeOffice &o = office();
    ChequeRecord row;
    row.accountKey = o.accounts.first();
    row.companyKey = o.office.company;
    row.party = QStringLiteral("Shared File Payee");
    row.entered = row.chequeDate = QDate(2026, 1, 5);
    row.amount = Amount{1250, 2};
    row.accountLabel = bench::LargeOffice::label(0);
    row.userKey = o.admin;
    row.status = QStringLiteral("Printed");
    return bench::SecondsOf([&] {
        for (int i = 0; i < RunCheques; ++i) {
            row.chequeNumber = 900000 + i;
            if (!AppendCheque(row).ok()) {
                std::fprintf(stderr, "a cheque of the run could not be saved\n");
                return;
            }
        }
    });
}

void BM_WriteRunWhileRead(benchmark::State &state)
{
    bench::LargeOffice &o = office();
    const QByteArray path = QFile::encodeName(GetDatabasePath());
    state.counters["wal"] = RunSql(QStringLiteral("PRAGMA journal_mode")).scalar().toString() == QLatin1String("wal");
    bench::Ratio ratio;
    for (auto _ : state) {
        const double alone = writeRunSeconds();
        // A program of its own (this one started again), so that nothing of
        // this process's SQLite state is shared with the reader.
        const QByteArray company = QByteArray::number(o.office.company);
        const pid_t reader = fork();
        if (reader == 0) {
            const char *args[] = {"bench_sharedfile", "--read-register", path.constData(), company.constData(), nullptr};
            execv("/proc/self/exe", const_cast<char *const *>(args));
            _exit(1);
        }
        usleep(200000); // the reader is under way
        const double shared = writeRunSeconds();
        kill(reader, SIGKILL);
        waitpid(reader, nullptr, 0);
        state.SetIterationTime(shared);
        ratio.add(shared, alone);
    }
    ratio.report(state, "alone");
}
// Nine pairs: the first run alone on the freshly copied file starts with an
// empty log and is the fastest of all, so three pairs were swayed by it
// (1.17-1.35 where the pairs after it give 0.9-1.1); a long run is the
// pairs that follow.
BENCHMARK(BM_WriteRunWhileRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The backup of the large office into a folder, as the backup window takes
// it (a step at a time under one held read, its progress told after each
// step and while a step takes long), with the longest the calling
// (window's) thread went unserved, against the floor: SQLite's online
// backup of the same file in one step into a file of its own, in the same
// process.
void BM_BackupLargeOffice(benchmark::State &state)
{
    office();
    const QByteArray source = QFile::encodeName(GetDatabasePath());
    bench::Ratio ratio;
    int steps = 0;
    double longest = 0; // between two progress calls, or a call and an end
    for (auto _ : state) {
        QTemporaryDir folder;
        steps = 0;
        Result<bool> made = false;
        QElapsedTimer sinceCall;
        sinceCall.start();
        const double seconds = bench::SecondsOf([&] {
            made = BackupDatabases(folder.path(), [&](qint64, qint64) {
                longest = std::max(longest, sinceCall.nsecsElapsed() / 1e9);
                sinceCall.restart();
                return ++steps > 0;
            });
        });
        longest = std::max(longest, sinceCall.nsecsElapsed() / 1e9);
        if (!made.ok() || !made.value())
            state.SkipWithError("the backup was not made");
        state.SetIterationTime(seconds);
        const QByteArray bare = QFile::encodeName(folder.filePath(QStringLiteral("bare.mdb")));
        const double floor = bench::SecondsOf([&] {
            sqlite3 *from = nullptr, *to = nullptr;
            sqlite3_open_v2(source.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_open(bare.constData(), &to);
            sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
            if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE)
                state.SkipWithError("the bare backup failed");
            sqlite3_backup_finish(b);
            sqlite3_close(to);
            sqlite3_close(from);
        });
        ratio.add(seconds, floor);
    }
    state.counters["MB"] = double(QFileInfo(GetDatabasePath()).size()) / (1 << 20);
    state.counters["steps_shown"] = steps;
    state.counters["longest_unserved_ms"] = longest * 1000.0;
    ratio.report(state, "bare_backup");
}
BENCHMARK(BM_BackupLargeOffice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Restore of the large office's backup over a file of the same size, as
// the backup window runs it: the longest the calling (window's) thread went
// between two progress calls, where the window is served, or between the
// call and the first or last of them, over the whole restore, and over the
// check alone; beside the floor, SQLite's bare integrity check of the backup
// in the same process. With the argument 1 the restore is stopped a second
// into its check, and the time from Stop to its return is reported.
void BM_RestoreCheckLargeOffice(benchmark::State &state)
{
    office();
    const bool stopping = state.range(0) != 0;
    QTemporaryDir folder;
    if (!BackupDatabases(folder.path()).valueOr(false)) {
        state.SkipWithError("no backup made");
        return;
    }
    const QString backup = folder.filePath(QStringLiteral("Vellumo.mdb"));
    bench::Ratio ratio;
    double longest = 0, longestChecking = 0, stopToEnd = 0;
    for (auto _ : state) {
        // Over a file of the same size, as a restore replaces the database.
        QTemporaryDir into;
        const QString target = into.filePath(QStringLiteral("Vellumo.mdb"));
        if (!CopyFileSafely(backup, target).ok()) {
            state.SkipWithError("no file to restore over");
            return;
        }
        QElapsedTimer sinceCall, checking, stopped;
        sinceCall.start();
        Result<bool> restored = false;
        const double seconds = bench::SecondsOf([&] {
            restored = RestoreDatabaseFile(backup, target, SchemaDatabase::Main, [&](RestoreStep step, qint64, qint64) {
                const double gap = sinceCall.nsecsElapsed() / 1e9;
                longest = std::max(longest, gap);
                if (step == RestoreStep::Checking && checking.isValid())
                    longestChecking = std::max(longestChecking, gap);
                if (step == RestoreStep::Checking && !checking.isValid())
                    checking.start();
                if (stopping && checking.isValid() && checking.elapsed() > 1000) {
                    if (!stopped.isValid())
                        stopped.start();
                    sinceCall.restart();
                    return false;
                }
                sinceCall.restart();
                return true;
            });
        });
        // From the last call to the return the window is not served either.
        longest = std::max(longest, sinceCall.nsecsElapsed() / 1e9);
        if (stopped.isValid())
            stopToEnd = std::max(stopToEnd, stopped.nsecsElapsed() / 1e9);
        if (!restored.ok() || restored.value() == stopping)
            state.SkipWithError("the restore did not end as asked");
        state.SetIterationTime(seconds);
        const QByteArray bare = QFile::encodeName(backup);
        ratio.add(seconds, bench::SecondsOf([&] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(bare.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(db, "PRAGMA integrity_check(1)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }));
    }
    state.counters["MB"] = double(QFileInfo(backup).size()) / (1 << 20);
    state.counters["longest_unserved_ms"] = longest * 1000.0;
    state.counters["longest_unserved_checking_ms"] = longestChecking * 1000.0;
    if (stopping)
        state.counters["stop_to_end_ms"] = stopToEnd * 1000.0;
    ratio.report(state, "bare_check");
}
BENCHMARK(BM_RestoreCheckLargeOffice)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--read-register") == 0)
        readForever(argv[2], atoi(argv[3]));
    return bench::RunWindowBenchmarks(argc, argv);
}
