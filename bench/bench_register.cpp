// The register queries of the cheque screen on the large office: the
// "Total Amount On" figure (run at every key typed in the amount box, as the
// day total and as the running balance), the duplicate cheque-number check,
// the next cheque number, Save, and the start-up reminder count. Each reports
// the same statement run bare (one prepared query, no row objects) in the
// same run. The last group drops the indexes and runs the statements as they
// were written before them, for the figures they replace.
#include "storage/cheques.h"
#include "largeoffice.h"

#include "cheque/chequeentry.h"
#include "shell/reminders.h"
#include "storage/schema.h"

namespace {

const QDate Day = bench::LargeOffice::sampleDay();

// The large office (1,000,000 cheques over ten years, 200,000 payees, 10,000
// accounts, no statistics), the screen on its busiest account.
struct Register
{
    bench::LargeOffice large;
    const bench::Office &office = large.office;
    int account = large.accounts.first();
    qint64 number = large.numberOn(Day); // a number the account has written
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
        state, [&] { benchmark::DoNotOptimize(IssuedChequeHolding(r.account, r.number)); },
        QStringLiteral("SELECT CAutokey, party, amt, cdate, status FROM tblChequeDet "
                       "WHERE AccAutokey = ? AND cno = ? AND +amtRec = 0 AND CAutokey <> ? ORDER BY CAutokey LIMIT 1"),
        {r.account, r.number, 0});
}
BENCHMARK(BM_DuplicateNumberCheck)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NextChequeNumber(benchmark::State &state)
{
    Register &r = reg();
    compare(
        state, [&] { benchmark::DoNotOptimize(NextChequeNumber(r.account)); },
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
    e.accountLabel = bench::LargeOffice::label(0);
    e.accountKey = r.account;
    e.payee = QStringLiteral("Harbour Supplies Trading LLC");
    e.amountBox = QStringLiteral("$1,234.50");
    e.chequeDate = Day;
    qint64 number = NextChequeNumber(r.account).valueOr(900001) - 1;
    compare(
        state,
        [&] {
            // Each save under a number of its own, as the screen proposes: a held one is refused.
            e.chequeNumber = QString::number(++number);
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
           {reg().account, reg().number});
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
    return bench::RunWindowBenchmarks(argc, argv);
}
