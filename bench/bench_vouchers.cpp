// Vouchers in the large office (one busy company with 1,000,000 cheques,
// 200,000 payees, 100,000 payment vouchers of three bill lines and 100,000
// receipt vouchers). Measured: the next voucher number and the load of a
// voucher by its cheque key, each beside the same statements run bare in the
// same run (prepared, bound, every column read); the cheque a new voucher
// starts from; the store of a voucher of 200 lines beside a bare write of
// its header and the same rows; and the payment voucher screen opened on
// that voucher and saved (store, print form), also beside the bare write.
#include "largeoffice.h"

#include "storage/vouchers.h"
#include "words/decimaltext.h"
#include "vouchers/frmRP.h"
#include "vouchers/voucherscreen.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QLabel>
#include <QSqlRecord>

namespace {

constexpr int ScreenLines = bench::LargeOffice::BigVoucherLines;

struct Data : bench::LargeOffice
{
    QList<int> voucherCheques; // cheques of the company that carry a payment voucher

    Data()
    {
        for (const SqlRow &r : RunSql(QStringLiteral("SELECT chkAutokey FROM tblPV WHERE compautokey = ?"), {office.company}).rows)
            voucherCheques << r.at(0).toInt();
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

QList<VoucherLine> screenLines()
{
    QList<VoucherLine> lines;
    for (int l = 0; l < ScreenLines; ++l)
        lines.append({QStringLiteral("B%1").arg(l), QStringLiteral("01-01-2020"), QStringLiteral("Goods"), Amount{350, 2}, false});
    return lines;
}

// The nine header values of the cheque's payment voucher as stored, which
// the floor writes back.
QVariantList storedHeader(int cheque)
{
    const SqlRow row = RunSql(QStringLiteral("SELECT pvno, bank, descr, cno, amount, party, ref, cdate, vdate "
                                             "FROM tblPV WHERE chkAutokey = ?"),
                              {cheque})
                           .first();
    QVariantList values;
    for (int c = 0; c < 9; ++c)
        values << row.at(c);
    return values;
}

// The floor of a voucher's store: the header written, the cheque's lines
// deleted and the same rows inserted bare through one prepared statement,
// in one transaction.
double bareInsertSeconds(int cheque, const QList<VoucherLine> &lines)
{
    static const QVariantList header = storedHeader(cheque);
    return bench::SecondsOf([&] {
        SqlTransaction tx;
        RunSql(QStringLiteral("UPDATE tblPV SET pvno = ?, bank = ?, descr = ?, cno = ?, amount = ?, party = ?, "
                              "ref = ?, cdate = ?, vdate = ? WHERE chkAutokey = ?"),
               QVariantList(header) << cheque);
        RunSql(QStringLiteral("DELETE FROM tblPVDet WHERE pvauto = ?"), {cheque});
        QSqlQuery q(MainConnection());
        q.prepare(QStringLiteral("INSERT INTO tblPVDet (pvauto, billno, billdate, descr, amount) VALUES (?, ?, ?, ?, ?)"));
        for (const VoucherLine &l : lines) {
            q.bindValue(0, cheque);
            q.bindValue(1, l.billNumber);
            q.bindValue(2, l.billDate);
            q.bindValue(3, l.description);
            q.bindValue(4, 3.5);
            q.exec();
        }
        bench::CommitOrStop(tx);
    });
}

// The store of a payment voucher of 200 lines: header, old lines gone, the
// lines written, in one transaction, beside the bare insert.
void BM_SaveVoucher200Lines(benchmark::State &state)
{
    Data &d = data();
    const int cheque = d.bigVoucherCheque;
    const qint32 company = d.office.company;
    VoucherHeader header;
    header.number = QStringLiteral("50000");
    header.bank = QStringLiteral("National Bank");
    header.chequeNumber = QStringLiteral("100001");
    header.amount = Amount{70000, 2};
    header.party = QStringLiteral("Payee");
    header.chequeDate = QDate(2020, 1, 1);
    header.voucherDate = QDate(2020, 1, 2);
    const QList<VoucherLine> lines = screenLines();
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf([&] {
            const Result<VoucherSaveResult> saved = SaveVoucher(VoucherKind::Payment, cheque, company, header, lines, false);
            if (!saved.ok() || saved.value() != VoucherSaveResult::Saved)
                state.SkipWithError("not saved");
        });
        state.SetIterationTime(t);
        ratio.add(t, bareInsertSeconds(cheque, lines));
    }
    ratio.report(state, "bare_insert");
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

// Save on that screen: header and 200 lines in one transaction, the saved
// voucher shown, the print form filled and shown and the screen closed;
// beside the bare insert of the same rows.
void BM_ScreenSave200Lines(benchmark::State &state)
{
    Data &d = data();
    const QList<VoucherLine> lines = screenLines();
    bench::Ratio ratio;
    for (auto _ : state) {
        VoucherScreen *s = openScreen(d.bigVoucherCheque);
        bool saved = false;
        const double t = bench::SecondsOf([&] { saved = s->SaveVoucher(); });
        state.SetIterationTime(t);
        if (!saved)
            state.SkipWithError("not saved");
        closeAll();
        ratio.add(t, bareInsertSeconds(d.bigVoucherCheque, lines));
    }
    ratio.report(state, "bare_insert");
}

void registerAll()
{
    benchmark::RegisterBenchmark("BM_NextVoucherNumber/Payment", BM_NextVoucherNumber)
        ->Arg(int(VoucherKind::Payment))->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_NextVoucherNumber/Receipt", BM_NextVoucherNumber)
        ->Arg(int(VoucherKind::Receipt))->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LoadVoucher", BM_LoadVoucher)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ReadVoucherCheque", BM_ReadVoucherCheque)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SaveVoucher200Lines", BM_SaveVoucher200Lines)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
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
