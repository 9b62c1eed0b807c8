// Vouchers in a large office: 1,000,000 cheques over 10,000 accounts and
// 200,000 payees, and one company with 100,000 payment vouchers (three bill
// lines each) and 100,000 receipt vouchers. Measured: the next voucher number
// and the load of a voucher by its cheque key, each beside the same
// statements run bare in the same run (prepared, bound, every column read);
// the cheque a new voucher starts from; and the payment voucher screen
// opened on a voucher of 200 bill lines and saved (store, reload, print form).
// No ANALYZE: the program never runs one.
#include "benchdata.h"

#include "storage/vouchers.h"
#include "words/decimaltext.h"
#include "vouchers/frmRP.h"
#include "vouchers/voucherscreen.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QLabel>
#include <QSqlRecord>

namespace {

constexpr int Cheques = 1000000;
constexpr int Accounts = 10000;
constexpr int Payees = 200000;
constexpr int Vouchers = 100000;
constexpr int LinesPerVoucher = 3;
constexpr int ScreenLines = 200;

struct Data
{
    bench::Office office;
    int firstCheque = 0;
    QList<int> voucherCheques; // cheques of the company that carry a payment voucher
    int bigVoucherCheque = 0;  // a cheque whose voucher has 200 lines

    Data()
    {
        const int company = office.company;
        bench::AddPayees(company, bench::PayeeNames(Payees));
        SqlTransaction tx;
        QSqlQuery a(MainConnection());
        a.prepare(QStringLiteral("INSERT INTO tblAccount (compAutokey, bankCode, Bank, AccNo, AccBank, active) "
                                 "VALUES (?, ?, 'National Bank', ?, ?, '1')"));
        QSqlQuery s(MainConnection());
        s.prepare(QStringLiteral("INSERT INTO tblBankSettings (AccAutokey, ar, lng) VALUES (?, ?, 'E')"));
        for (int i = 0; i < Accounts; ++i) {
            a.addBindValue(company + i % 5);
            a.addBindValue(QStringLiteral("NB"));
            a.addBindValue(QString::number(1000 + i));
            a.addBindValue(QStringLiteral("NB-%1").arg(1000 + i));
            a.exec();
            s.addBindValue(a.lastInsertId());
            s.addBindValue(i % 10 == 0 ? QStringLiteral("1000") : QStringLiteral("100"));
            s.exec();
        }
        QRandomGenerator rng(11);
        QSqlQuery c(MainConnection());
        c.prepare(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                                 "amtRec, cno, userAutokey, status, sec) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 'Printed', '0')"));
        const QDate first(2016, 1, 1);
        for (int i = 0; i < Cheques; ++i) {
            const int account = 1 + int(rng.bounded(Accounts));
            const bool received = rng.bounded(10) == 0;
            const double amount = double(rng.bounded(1000000)) / 100.0;
            const QString day = first.addDays(i / 300).toString(Qt::ISODate);
            c.addBindValue(account);
            c.addBindValue(company + (account - 1) % 5);
            c.addBindValue(QStringLiteral("Payee %1").arg(rng.bounded(Payees)));
            c.addBindValue(day);
            c.addBindValue(day);
            c.addBindValue(received ? 0.0 : amount);
            c.addBindValue(QStringLiteral("NB-%1").arg(999 + account));
            c.addBindValue(QStringLiteral("Bill %1").arg(i));
            c.addBindValue(received ? amount : 0.0);
            c.addBindValue(100000 + i);
            c.exec();
            if (i == 0)
                firstCheque = c.lastInsertId().toInt();
        }
        // The company's vouchers: payment ones on its issued cheques, receipt ones on the received.
        QSqlQuery pick(MainConnection());
        pick.exec(QStringLiteral("SELECT CAutokey, amtRec FROM tblChequeDet WHERE compAutokey = %1 ORDER BY CAutokey").arg(company));
        QSqlQuery pv(MainConnection()), rv(MainConnection()), pl(MainConnection());
        pv.prepare(QStringLiteral("INSERT INTO tblPV (pvno, bank, descr, cno, amount, party, ref, cdate, vdate, chkAutokey, "
                                  "compautokey) VALUES (?, 'National Bank', '', '100001', '10.00', 'Payee', 'Bill', "
                                  "'2020-01-01', '2020-01-02', ?, ?)"));
        rv.prepare(QStringLiteral("INSERT INTO tblRV (rvno, bank, descr, cno, amount, party, ref, cdate, vdate, chkAutokey, "
                                  "compautokey) VALUES (?, 'National Bank', '', '100001', '10.00', 'Payee', 'Bill', "
                                  "'2020-01-01', '2020-01-02', ?, ?)"));
        pl.prepare(QStringLiteral("INSERT INTO tblPVDet (pvauto, billno, billdate, descr, amount) VALUES (?, ?, '01-01-2020', 'Goods', 3.5)"));
        int payments = 0, receipts = 0;
        while (pick.next() && (payments < Vouchers || receipts < Vouchers)) {
            const int key = pick.value(0).toInt();
            if (pick.value(1).toDouble() == 0 && payments < Vouchers) {
                pv.addBindValue(words::padLeft(QString::number(++payments), 5));
                pv.addBindValue(key);
                pv.addBindValue(company);
                pv.exec();
                for (int l = 0; l < LinesPerVoucher; ++l) {
                    pl.addBindValue(key);
                    pl.addBindValue(QStringLiteral("B%1").arg(l));
                    pl.exec();
                }
                voucherCheques << key;
            } else if (pick.value(1).toDouble() != 0 && receipts < Vouchers) {
                rv.addBindValue(words::padLeft(QString::number(++receipts), 5));
                rv.addBindValue(key);
                rv.addBindValue(company);
                rv.exec();
            }
        }
        bigVoucherCheque = voucherCheques.value(voucherCheques.size() / 2);
        for (int l = LinesPerVoucher; l < ScreenLines; ++l) {
            pl.addBindValue(bigVoucherCheque);
            pl.addBindValue(QStringLiteral("B%1").arg(l));
            pl.exec();
        }
        bench::CommitOrStop(tx);
    }
};

Data &data()
{
    static Data d;
    return d;
}

double bareSeconds(const QString &sql, const QVariantList &params)
{
    return bench::BareSeconds(sql, params);
}

void BM_NextVoucherNumber(benchmark::State &state)
{
    Data &d = data();
    const auto kind = VoucherKind(state.range(0));
    bench::Ratio ratio;
    for (auto _ : state) {
        QString number;
        const double t = bench::SecondsOf([&] { number = NextVoucherNumber(kind, d.office.company).valueOr(QString()); });
        ratio.add(t, bareSeconds(NextVoucherNumberSql(kind), {d.office.company}));
        state.SetIterationTime(t);
        benchmark::DoNotOptimize(number);
    }
    ratio.report(state, "bare");
}

void BM_LoadVoucher(benchmark::State &state)
{
    Data &d = data();
    bench::Ratio ratio;
    QRandomGenerator rng(3);
    const QString lines = QStringLiteral("SELECT billno, billdate, descr, amount FROM tblPVDet WHERE pvauto = ? ORDER BY pvkey");
    for (auto _ : state) {
        const int key = d.voucherCheques[int(rng.bounded(d.voucherCheques.size()))];
        Result<StoredVoucher> v = Failure{};
        const double t = bench::SecondsOf([&] { v = LoadVoucher(VoucherKind::Payment, key, d.office.company, 2); });
        const double bare = bareSeconds(VoucherHeaderSql(VoucherKind::Payment), {key, d.office.company})
                            + bareSeconds(lines, {key});
        ratio.add(t, bare);
        state.SetIterationTime(t);
        if (!v.ok() || !v.value().exists)
            state.SkipWithError("voucher not found");
    }
    ratio.report(state, "bare");
}

void BM_ReadVoucherCheque(benchmark::State &state)
{
    Data &d = data();
    QRandomGenerator rng(5);
    for (auto _ : state) {
        const int key = d.voucherCheques[int(rng.bounded(d.voucherCheques.size()))];
        std::optional<VoucherCheque> c;
        state.SetIterationTime(bench::SecondsOf([&] { c = ReadVoucherCheque(key, d.office.company).valueOr(std::nullopt); }));
        if (!c)
            state.SkipWithError("cheque not found");
    }
}

// The register's Create PV on a voucher of 200 lines: the screen made, the
// cheque's fraction, the voucher and its lines loaded into the grid.
VoucherScreen *openScreen(int cheque)
{
    QWidget *w = OpenForm(QStringLiteral("frmPV"), nullptr, FormShow::Hidden);
    w->findChild<QLabel *>(QStringLiteral("lblRef"))->setText(QString::number(cheque));
    QMetaObject::invokeMethod(w, "getSub");
    QMetaObject::invokeMethod(w, "checkPV");
    OpenForm(QStringLiteral("frmPV"), nullptr, FormShow::Modeless);
    return qobject_cast<VoucherScreen *>(w);
}

void closeAll()
{
    if (auto *w = frmPV::existing())
        w->close();
    if (auto *f = vouchers::frmRP::existing())
        f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ScreenOpen200Lines(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        VoucherScreen *s = nullptr;
        state.SetIterationTime(bench::SecondsOf([&] { s = openScreen(d.bigVoucherCheque); }));
        if (!s || s->findChild<FlexGrid *>(QStringLiteral("FG"))->rows() != ScreenLines + 1)
            state.SkipWithError("the voucher's lines were not loaded");
        closeAll();
    }
}

// Save on that screen: header and 200 lines in one transaction, the reload,
// and the print form filled and shown.
void BM_ScreenSave200Lines(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        VoucherScreen *s = openScreen(d.bigVoucherCheque);
        bool saved = false;
        state.SetIterationTime(bench::SecondsOf([&] { saved = s->SaveVoucher(); }));
        if (!saved)
            state.SkipWithError("not saved");
        closeAll();
    }
}

void registerAll()
{
    benchmark::RegisterBenchmark("BM_NextVoucherNumber/Payment", BM_NextVoucherNumber)
        ->Arg(int(VoucherKind::Payment))->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_NextVoucherNumber/Receipt", BM_NextVoucherNumber)
        ->Arg(int(VoucherKind::Receipt))->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LoadVoucher", BM_LoadVoucher)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ReadVoucherCheque", BM_ReadVoucherCheque)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ScreenOpen200Lines", BM_ScreenOpen200Lines)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("BM_ScreenSave200Lines", BM_ScreenSave200Lines)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, [] {
        RegisterForms();
        registerAll();
    }, closeAll);
}
