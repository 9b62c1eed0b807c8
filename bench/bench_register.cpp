// The register queries of the cheque screen on 1,000,000 cheques: the
// "Total Amount On" figure (run at every key typed in the amount box, as the
// day total and as the running balance), the duplicate cheque-number check,
// the next cheque number, Save, and the start-up reminder count. Each reports
// the same statement run bare (one prepared query, no row objects) in the
// same run. The last group drops the indexes and runs the statements as they
// were written before them, for the figures they replace.
#include "storage/cheques.h"
#include "benchdata.h"

#include "cheque/chequeentry.h"
#include "shell/reminders.h"
#include "storage/schema.h"

#include <QCoreApplication>

namespace {

constexpr int Cheques = 1000000;
constexpr int Accounts = 5;
const QDate FirstDay(2016, 1, 1);
constexpr int Days = 3653; // ten years
const QDate Day(2024, 6, 14);

struct Register
{
    bench::Office office;
    QList<int> accounts;
    int account = 0; // the account the screen shows

    Register()
    {
        for (int i = 0; i < Accounts; ++i)
            accounts << office.addAccount(QStringLiteral("NB-%1").arg(1001 + i));
        account = accounts.first();
        QRandomGenerator rng(3);
        QList<qint64> nextNumber(Accounts, 100001);
        SqlTransaction tx;
        QSqlQuery q(MainConnection());
        q.prepare(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                                 "amtRec, cno, userAutokey, status, sec, ref2, bankname) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, ?, 1, ?, '0', '', '-')"));
        // In date order, as an office records them; one in ten is a received cheque.
        for (int i = 0; i < Cheques; ++i) {
            const int a = int(rng.bounded(Accounts));
            const QString date = FirstDay.addDays(qint64(i) * Days / Cheques).toString(Qt::ISODate);
            const bool received = rng.bounded(10) == 0;
            const double amount = double(rng.bounded(1000000)) / 100.0;
            q.addBindValue(accounts[a]);
            q.addBindValue(office.company);
            q.addBindValue(QStringLiteral("Payee %1").arg(rng.bounded(20000)));
            q.addBindValue(date);
            q.addBindValue(date);
            q.addBindValue(received ? 0.0 : amount);
            q.addBindValue(QStringLiteral("NB-%1").arg(1001 + a));
            q.addBindValue(received ? amount : 0.0);
            q.addBindValue(nextNumber[a]++);
            q.addBindValue(received ? QStringLiteral("Issued") : QStringLiteral("Printed"));
            q.exec();
        }
        bench::CommitOrStop(tx);
    }
};

Register &reg()
{
    static Register r;
    return r;
}

// One statement prepared once and run bare: bind, run, read the first value.
struct Bare
{
    QSqlQuery q;
    explicit Bare(const QString &sql) : q(MainConnection())
    {
        q.setForwardOnly(true);
        q.prepare(sql);
    }
    QVariant run(const QVariantList &params)
    {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        q.exec();
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }
};

// Runs the measured work and, beside it in each round, the bare statement.
template <typename Measured>
void compare(benchmark::State &state, Measured measured, const QString &bareSql, const QVariantList &bareParams)
{
    Bare bare(bareSql);
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf(measured);
        state.SetIterationTime(t);
        ratio.add(t, bench::SecondsOf([&] { benchmark::DoNotOptimize(bare.run(bareParams)); }));
    }
    ratio.report(state, "bare_query");
}

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

void BM_StatusFigureDayTotal(benchmark::State &state)
{
    Register &r = reg();
    compare(
        state, [&] { benchmark::DoNotOptimize(cheque::AmountStatusFigure(false, r.account, Day, QStringLiteral("$1,234.5"), QStringLiteral("$"))); },
        QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?"),
        {r.account, iso(Day), iso(Day.addDays(1))});
}
BENCHMARK(BM_StatusFigureDayTotal)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StatusFigureRunningBalance(benchmark::State &state)
{
    Register &r = reg();
    compare(
        state, [&] { benchmark::DoNotOptimize(cheque::AmountStatusFigure(true, r.account, Day, QStringLiteral("$1,234.5"), QStringLiteral("$"))); },
        QStringLiteral("SELECT SUM(amt), SUM(amtRec) FROM tblChequeDet WHERE AccAutokey = ? AND cdate < ?"),
        {r.account, iso(Day.addDays(1))});
}
BENCHMARK(BM_StatusFigureRunningBalance)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DuplicateNumberCheck(benchmark::State &state)
{
    Register &r = reg();
    compare(
        state, [&] { benchmark::DoNotOptimize(ChequeNumberExists(r.account, 150000)); },
        QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE accautokey = ? AND cno = ?"), {r.account, 150000});
}
BENCHMARK(BM_DuplicateNumberCheck)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NextChequeNumber(benchmark::State &state)
{
    Register &r = reg();
    compare(
        state, [&] { benchmark::DoNotOptimize(LastIssuedChequeNo(r.account)); },
        QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 AND +cno > 0 "
                       "ORDER BY CAutokey DESC LIMIT 1"),
        {r.account});
}
BENCHMARK(BM_NextChequeNumber)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReminderCount(benchmark::State &state)
{
    Register &r = reg();
    compare(
        state, [&] { benchmark::DoNotOptimize(CountDueCheques(Day, Day.addDays(3), r.office.company)); },
        QStringLiteral("SELECT COUNT(*) FROM tblChequeDet INNER JOIN tblLogin ON tblChequeDet.userAutokey = tblLogin.UserAutokey "
                       "WHERE tblChequeDet.compAutokey = ? AND tblChequeDet.cdate >= ? AND tblChequeDet.cdate < ?"),
        {r.office.company, iso(Day), iso(Day.addDays(4))});
}
BENCHMARK(BM_ReminderCount)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Save of the screen: the checks and one register row (one transaction,
// written to the disk), against the bare insert of the same row.
void BM_SaveCheque(benchmark::State &state)
{
    Register &r = reg();
    cheque::AmountOptions options;
    options.fraction = QStringLiteral("100");
    options.symbol = QStringLiteral("$");
    options.wordsLanguage = QStringLiteral("English");
    options.wordsMode = QStringLiteral("E");
    cheque::ChequeEntry e;
    e.accountLabel = QStringLiteral("NB-1001");
    e.accountKey = r.account;
    e.payee = QStringLiteral("Harbour Supplies Trading LLC");
    e.amountBox = QStringLiteral("$1,234.50");
    e.chequeDate = Day;
    e.chequeNumber = QStringLiteral("900001");
    compare(
        state,
        [&] {
            if (!cheque::SavePreparedCheque(e, options, r.office.company, 1, Day, QString()).saved)
                state.SkipWithError("Save failed");
        },
        QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                       "amtRec, cno, userAutokey, status, sec, ref2, bankname) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, '', 0, ?, 1, 'Prepared', 0, '', '-')"),
        {r.account, r.office.company, e.payee, iso(Day), iso(Day), 1234.5, e.accountLabel, 900001});
}
BENCHMARK(BM_SaveCheque)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ----------------------------------------------------------------- before

void dropIndexes()
{
    static bool dropped = false;
    if (dropped)
        return;
    for (const IndexDef &i : SchemaIndexes())
        RunSql(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(i.name));
    dropped = true;
}

// The statement as it was written before the indexes, on the file without them.
void before(benchmark::State &state, const QString &sql, const QVariantList &params)
{
    dropIndexes();
    Bare bare(sql);
    for (auto _ : state)
        state.SetIterationTime(bench::SecondsOf([&] { benchmark::DoNotOptimize(bare.run(params)); }));
}

void BM_Before_StatusFigureDayTotal(benchmark::State &state)
{
    before(state, QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE accautokey = ? AND substr(cdate, 1, 10) = ?"),
           {reg().account, iso(Day)});
}
BENCHMARK(BM_Before_StatusFigureDayTotal)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Before_StatusFigureRunningBalance(benchmark::State &state)
{
    before(state,
           QStringLiteral("SELECT SUM(amt), SUM(amtRec) FROM tblChequeDet WHERE accautokey = ? AND substr(cdate, 1, 10) <= ?"),
           {reg().account, iso(Day)});
}
BENCHMARK(BM_Before_StatusFigureRunningBalance)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Before_DuplicateNumberCheck(benchmark::State &state)
{
    before(state, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE accautokey = ? AND cno = ?"),
           {reg().account, 150000});
}
BENCHMARK(BM_Before_DuplicateNumberCheck)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Before_NextChequeNumber(benchmark::State &state)
{
    before(state,
           QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 ORDER BY CAutokey DESC LIMIT 1"),
           {reg().account});
}
BENCHMARK(BM_Before_NextChequeNumber)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Before_ReminderCount(benchmark::State &state)
{
    before(state,
           QStringLiteral("SELECT COUNT(*) FROM tblChequeDet INNER JOIN tblLogin ON tblChequeDet.userAutokey = tblLogin.UserAutokey "
                          "WHERE date(tblChequeDet.cdate) BETWEEN ? AND ? AND tblChequeDet.compAutokey = ?"),
           {iso(Day), iso(Day.addDays(3)), reg().office.company});
}
BENCHMARK(BM_Before_ReminderCount)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
