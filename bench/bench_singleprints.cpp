// The register's single prints on the large office (one busy company:
// 1,000,000 cheques, 200,000 payees, 10,000 accounts), each copy handed to
// the private spooler's queue (its daemon's environment set): the
// issued-cheque dialog's Print Cheque of one row, and Print Selected over
// 100 marked rows of the busiest account, per row. Each is reported against
// its floor measured in the same run: per cheque the same page painted in
// memory and handed over bare, and the row's status written by one bare
// prepared update.
#include "largeoffice.h"
#include "spoolerfloor.h"

#include "base/settings.h"
#include "cheque/storedprint.h"
#include "printing/printerchoice.h"
#include "register/frmAdj.h"
#include "register/frmRep.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include <memory>

namespace {

const QString App = QStringLiteral("Vellumo");
const QString Section = QStringLiteral("Settings");
const QDate Day = bench::LargeOffice::sampleDay();
constexpr int IntervalDays = 30;

struct Office : bench::LargeOffice
{
    Office()
    {
        WriteSetting(App, Section, QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        office.messages.defaultAnswer.button = QMessageBox::Yes;
        RegisterForms();
    }
};

Office &office()
{
    static Office o;
    return o;
}

// The rows given back their status before the next timing.
void setPrepared(const QList<qint64> &keys)
{
    QSqlQuery q(MainConnection());
    q.prepare(QStringLiteral("UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey = ?"));
    for (qint64 key : keys) {
        q.addBindValue(key);
        q.exec();
    }
}

// The private queue held, the settings naming it, and the floor's bare copies.
class SpooledPrints
{
public:
    SpooledPrints()
    {
        office();
        if (!m_held.ready())
            return;
        const QString feed = ReadSetting(App, Section, QStringLiteral("Orintation"), QString());
        const SpoolerPrinter printer = FindSpoolerPrinter(m_held.queue(), QString());
        if (printer.queue != m_held.queue() || printer.paperMm.isEmpty())
            return;
        m_spooler = std::make_unique<bench::BareSpooler>(m_held.queue(), printer, feed);
        WriteSetting(App, Section, QStringLiteral("Printer"), m_held.queue());
        SetPrintTargetHook({});
        m_ready = true;
    }
    ~SpooledPrints()
    {
        WriteSetting(App, Section, QStringLiteral("Printer"), QString());
    }
    SpooledPrints(const SpooledPrints &) = delete;
    SpooledPrints &operator=(const SpooledPrints &) = delete;

    bool ready() const { return m_ready; }
    int purge() { return m_held.purge(); }

    // The print form of the row as the program composes it: one copy
    // printed through the print road (untimed; it warms the road too).
    std::optional<PrintForm> formOf(qint64 key)
    {
        const StoredPrint p = PrintRegisterRow(StoredPrintKind::Reprint, key, {}, 0);
        purge();
        if (!p.printed() || !p.job)
            return std::nullopt;
        return MakePrintForm(p.job->cheque,
                             ReadSetting(App, Section, QStringLiteral("Ref"), QStringLiteral("0")).trimmed()
                                 == QLatin1String("1"));
    }

    // Seconds of the floor of the rows: per row the page handed over bare
    // and its status written by one prepared update; -1 when one failed.
    double floorSeconds(const PrintForm &form, const QList<qint64> &keys)
    {
        QSqlQuery update(MainConnection());
        update.prepare(QStringLiteral("UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ? AND status = ?"));
        bool ok = true;
        const double t = bench::SecondsOf([&] {
            for (qint64 key : keys) {
                ok = m_spooler->copy(form) && ok;
                update.addBindValue(key);
                update.addBindValue(QStringLiteral("Prepared"));
                ok = update.exec() && update.numRowsAffected() == 1 && ok;
            }
        });
        ok = purge() == keys.size() && ok;
        setPrepared(keys);
        return ok ? t : -1;
    }

private:
    bench::HeldQueue m_held;
    std::unique_ptr<bench::BareSpooler> m_spooler;
    bool m_ready = false;
};

qint64 preparedRowOfTheBusiestAccount()
{
    return RunSql(QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 "
                                 "AND status = 'Prepared' ORDER BY CAutokey LIMIT 1"),
                  {office().accounts.first()})
        .scalar()
        .toLongLong();
}

// The issued-cheque dialog opened on a "Prepared" row of the busiest
// account (untimed), then Print Cheque: from the click to the dialog's
// end (deleted, as the user waits for it), its one copy handed to the
// spooler and the row marked.
void BM_IssuedDialogPrintCheque(benchmark::State &state)
{
    SpooledPrints prints;
    if (!prints.ready()) {
        state.SkipWithError("no private spooler (scripts/private-cups.sh start DIR, then its env)");
        return;
    }
    const qint64 key = preparedRowOfTheBusiestAccount();
    const std::optional<PrintForm> form = key ? prints.formOf(key) : std::nullopt;
    if (!form) {
        state.SkipWithError("the row did not print");
        return;
    }
    bench::Ratio ratio;
    QList<double> ratios;
    for (auto _ : state) {
        setPrepared({key});
        QWidget *hidden = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Hidden);
        hidden->findChild<QLabel *>(QStringLiteral("Label4"))->setText(QString::number(key));
        QWidget *w = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Modeless);
        QCoreApplication::processEvents();
        auto *print = w->findChild<QPushButton *>(QStringLiteral("Command4"));
        office().office.messages.clear();
        // Up to the dialog gone, as the user waits for it: its deletion is
        // sent here should the events leave it pending, and a dialog still
        // there after the round fails the figure.
        const double t = bench::SecondsOf([print] {
            print->click();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        if (frmAdj::existing()) {
            state.SkipWithError("the dialog outlived its Print Cheque");
            break;
        }
        state.SetIterationTime(t);
        if (prints.purge() != 1 || !office().office.messages.seen.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(office().office.messages.texts().join(QLatin1Char('|'))));
            state.SkipWithError("the cheque was not handed over once");
            break;
        }
        setPrepared({key});
        const double floor = prints.floorSeconds(*form, {key});
        if (floor <= 0) {
            state.SkipWithError("the floor's bare copy failed");
            break;
        }
        ratio.add(t, floor);
        ratios << t / floor;
    }
    ratio.report(state, "floor");
    state.counters["ratio_median"] = bench::Median(ratios);
}

// The register window's Interval tab of the busiest account over 30 days,
// its first N issued rows set back to "Prepared" and then listed and
// marked (untimed, from a fresh refresh each round), then Print Selected:
// from the click to its end, every row handed to the spooler and marked
// "Printed"; the figure is per row.
void BM_PrintSelectedPerRow(benchmark::State &state)
{
    const int wanted = int(state.range(0));
    SpooledPrints prints;
    if (!prints.ready()) {
        state.SkipWithError("no private spooler (scripts/private-cups.sh start DIR, then its env)");
        return;
    }
    frmRep *w = frmRep::instance();
    w->show();
    w->findChild<QComboBox *>(QStringLiteral("Combo4"))->setEditText(bench::LargeOffice::label(0));
    w->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(Day);
    w->findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(Day.addDays(IntervalDays));
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    // The list read afresh, its first N issued rows' keys; with `mark`,
    // those rows marked as the user marks them.
    auto listIssued = [&](bool mark) {
        w->RefreshIntervalTab();
        QCoreApplication::processEvents();
        QList<qint64> keys;
        for (int row = 2; keys.size() < wanted && row < grid->rows() - 2; ++row) {
            if (grid->textMatrix(row, 7) != QLatin1String("0.00"))
                continue;
            if (mark) {
                grid->setCurrentCell(row - 1, 1);
                emit grid->cellClicked(row - 1, 1); // a mark never set: whitened
                emit grid->cellClicked(row - 1, 1); // marked
            }
            keys << grid->textMatrix(row, 0).toLongLong();
        }
        return keys;
    };
    std::optional<PrintForm> form;
    bench::Ratio ratio;
    QList<double> ratios;
    for (auto _ : state) {
        // The rows are given back their status before they are listed: the
        // program prints a row only as the list showed it.
        const QList<qint64> found = listIssued(false);
        if (!form && !found.isEmpty())
            form = prints.formOf(found.first());
        setPrepared(found);
        const QList<qint64> keys = listIssued(true);
        if (keys.size() < wanted || keys != found || !form) {
            state.SkipWithError("too few issued rows listed, or the first did not print");
            break;
        }
        office().office.messages.clear();
        const double t = bench::SecondsOf([w] {
            w->PrintSelectedCheques();
            QCoreApplication::processEvents();
        });
        state.SetIterationTime(t);
        const int printed = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey IN (%1) AND "
                                                  "status = 'Printed'")
                                       .arg(QStringLiteral("?,").repeated(keys.size()).chopped(1)),
                                   QVariantList(keys.begin(), keys.end()))
                                .scalar()
                                .toInt();
        if (prints.purge() != keys.size() || printed != keys.size()) {
            std::fprintf(stderr, "%d of %d printed: %s\n", printed, int(keys.size()),
                         qPrintable(office().office.messages.texts().join(QLatin1Char('|')).left(2000)));
            state.SkipWithError("not every row was handed over and marked once");
            break;
        }
        setPrepared(keys);
        const double floor = prints.floorSeconds(*form, keys);
        if (floor <= 0) {
            state.SkipWithError("the floor's bare copies failed");
            break;
        }
        ratio.add(t, floor);
        ratios << t / floor;
    }
    state.counters["rows"] = wanted;
    if (ratio.count > 0) {
        state.counters["ms_per_row"] = ratio.measured / double(ratio.count) * 1e3 / wanted;
        state.counters["floor_ms_per_row"] = ratio.reference / double(ratio.count) * 1e3 / wanted;
    }
    ratio.report(state, "floor");
    state.counters["ratio_median"] = bench::Median(ratios);
    w->hide();
}

} // namespace

BENCHMARK(BM_IssuedDialogPrintCheque)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_PrintSelectedPerRow)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, {}, [] {
        delete frmRep::existing();
        SetPrintTargetHook({});
    });
}
