// The cheque screen of the large office (bench/largeoffice.h: the busy
// company with its 200,000 payees, 10,000 accounts and 1,000,000 cheques,
// no statistics): opening it (payee list read, sorted and filled, fonts and
// layout applied, window shown), typing a payee key by key, and a change of
// the payee box's font. Each reports its reference from the same run:
// reading the names with a bare query into a plain list model, or the same
// key or font change on an empty list.
#include "largeoffice.h"

#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "widgets/combos.h"
#include "widgets/pixels.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTest>


namespace {

// The large office and the names its payee box offers (the company's active
// payees and those of all companies). One for the whole run: the shared
// connections and folders are the process's.
struct PayeeOffice : bench::LargeOffice
{
    QStringList names;

    PayeeOffice()
    {
        for (const SqlRow &r : RunSql(QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = '1' "
                                                     "AND (compAutokey = ? OR compAutokey = 0)"),
                                      {office.company})
                                   .rows)
            names << r.at(0).toString();
    }
};

std::unique_ptr<PayeeOffice> &currentOffice()
{
    static std::unique_ptr<PayeeOffice> current;
    return current;
}

PayeeOffice &largeOffice()
{
    std::unique_ptr<PayeeOffice> &current = currentOffice();
    if (!current)
        current = std::make_unique<PayeeOffice>();
    return *current;
}

[[gnu::noinline]] frmMain *openScreen()
{
    frmMain *w = frmMain::instance();
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void closeScreen(frmMain *w)
{
    delete w;
    delete frmFoil::existing();
    QCoreApplication::processEvents();
}

// What the open is compared with: the names read with a bare query and put
// into a plain list model, shown.
void readIntoPlainList(int company)
{
    bench::NamesIntoPlainList(
        QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = '1' AND (compAutokey = ? OR compAutokey = 0)"), {company});
}

// The floor the open is held to: the names read with a bare query into an
// editable combo of the cheque screen's size whose size does not follow its
// items, on a window of the screen's size, shown.
[[gnu::noinline]] void readIntoSizedCombo(int company)
{
    QSqlQuery q(MainConnection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = '1' AND (compAutokey = ? OR compAutokey = 0)"));
    q.addBindValue(company);
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QWidget window;
    window.resize(TwipsToPixelsX(10305), TwipsToPixelsY(4530));
    QComboBox combo(&window);
    combo.setEditable(true);
    auto *model = new QStringListModel(&combo);
    combo.setModel(model);
    if (auto *list = qobject_cast<QListView *>(combo.view()))
        list->setUniformItemSizes(true);
    combo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo.setGeometry(TwipsToPixelsX(1800), TwipsToPixelsY(1200), TwipsToPixelsX(6600), TwipsToPixelsY(315));
    model->setStringList(names);
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(combo.count());
}

void BM_OpenChequeScreen(benchmark::State &state)
{
    PayeeOffice &o = largeOffice();
    state.counters["payees"] = double(o.names.size());
    bench::Ratio ratio, plain;
    static double first = 0; // the process's first open: its fonts, style and widgets made for the first time
    for (auto _ : state) {
        frmMain *w = nullptr;
        const double open = bench::SecondsOf([&] { w = openScreen(); });
        if (first == 0)
            first = open;
        state.SetIterationTime(open);
        if (w->Combo1()->count() != o.names.size())
            state.SkipWithError("the payee list is not filled");
        closeScreen(w);
        ratio.add(open, bench::SecondsOf([&] { readIntoSizedCombo(o.office.company); }));
        plain.add(open, bench::SecondsOf([&] { readIntoPlainList(o.office.company); }));
    }
    state.counters["plain_list_us"] = plain.reference / double(plain.count) * 1e6;
    state.counters["first_open_us"] = first * 1e6;
    state.counters["first_ratio"] = first / (ratio.reference / double(ratio.count));
    ratio.report(state, "sized_combo");
}
BENCHMARK(BM_OpenChequeScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Prefixes of names spread over the whole list, typed key by key.
QStringList prefixesOf(const QStringList &names, int count)
{
    QStringList out;
    QRandomGenerator rng(11);
    for (int i = 0; i < count; ++i)
        out << names[int(rng.bounded(quint32(names.size())))].left(6);
    return out;
}

double typeKey(QComboBox *box, const QString &word, int at)
{
    if (at == 0)
        box->setEditText(QString());
    return bench::SecondsOf([&] { QTest::keyClick(box, word[at].toLatin1()); });
}

void BM_PayeeTypeAheadPerKey(benchmark::State &state)
{
    PayeeOffice &o = largeOffice();
    frmMain *w = openScreen();
    w->Combo1()->setFocus();
    // The same keys on an editable box with the same type-ahead and no items.
    QComboBox empty;
    empty.setEditable(true);
    new ComboTypeAheadFilter(&empty, [] {});

    const QStringList words = prefixesOf(o.names, 500);
    bench::Ratio ratio;
    qint64 key = 0;
    for (auto _ : state) {
        const QString &word = words[int((key / 6) % words.size())];
        const int at = int(key % 6);
        const double t = typeKey(w->Combo1(), word, at);
        state.SetIterationTime(t);
        ratio.add(t, typeKey(&empty, word, at));
        ++key;
    }
    if (w->Combo1()->lineEdit()->text().isEmpty())
        state.SkipWithError("type-ahead wrote nothing");
    ratio.report(state, "empty_list");
    closeScreen(w);
}
BENCHMARK(BM_PayeeTypeAheadPerKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A font change of the payee box and the height fit that follows it (what an
// account with another payee font size does).
double changeFont(QComboBox *box, qint64 turn)
{
    return bench::SecondsOf([&] {
        QFont f = box->font();
        f.setPointSizeF(turn % 2 ? 14 : 12);
        box->setFont(f);
        box->resize(box->width(), box->sizeHint().height());
    });
}

void BM_PayeeFontChange(benchmark::State &state)
{
    largeOffice();
    frmMain *w = openScreen();
    QComboBox empty;
    empty.setEditable(true);
    bench::Ratio ratio;
    qint64 turn = 0;
    for (auto _ : state) {
        const double t = changeFont(w->Combo1(), turn);
        state.SetIterationTime(t);
        ratio.add(t, changeFont(&empty, turn));
        ++turn;
    }
    ratio.report(state, "empty_list");
    closeScreen(w);
}
BENCHMARK(BM_PayeeFontChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, {}, [] { currentOffice().reset(); });
}
