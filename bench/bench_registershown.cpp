// The register window as a user meets it on the large office
// (bench/largeoffice.h: 1,000,000 cheques over ten years, 200,000 payees,
// 10,000 accounts, no statistics): shown, its events served. Each figure
// runs from the user's act until the grid has painted after it and the
// events then waiting are served. Every figure carries the machine's
// 1-minute load (load1): the goals hold on a busy machine as on a quiet one.
//
//   window open        <= 2x a bare window: plain Qt widgets of the same kinds
//                      and number, filled by plain SQL reading the same rows
//   ten-year list      first screen < 1 s; every scroll after it < 1 s
#include "largeoffice.h"

#include "base/timers.h"
#include "register/frmRep.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

const QDate FirstDay = bench::LargeOffice::firstDay();
constexpr int Days = bench::LargeOffice::Days;

bench::LargeOffice &office()
{
    static bench::LargeOffice o;
    return o;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

// Counts the paints a widget gets.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

// Seconds from the act until `painted` has painted after it and the events
// waiting then are served, as the window's thread serves them.
// `painted` is asked for the widget once the act has made it.
template <typename Act>
double ServedSeconds(const std::function<QWidget *()> &painted, Act &&act)
{
    std::unique_ptr<PaintWatch> watch;
    return bench::SecondsOf([&] {
        act();
        watch = std::make_unique<PaintWatch>(painted());
        const QDeadlineTimer limit(60000);
        while (watch->paints == 0 && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    });
}

// ------------------------------------------------------------ a bare window

// The distinct values of a column among the company's cheques, one seek
// each through the index on company and column.
QString distinctSql(const char *column)
{
    return QStringLiteral("WITH RECURSIVE v(x) AS (SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > '') "
                          "UNION ALL SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > v.x) "
                          "FROM v WHERE v.x IS NOT NULL) SELECT x FROM v WHERE x IS NOT NULL")
        .arg(QLatin1String(column));
}

// The rows the register window shows of a list at first (its first page).
constexpr int FirstPageRows = 200;

// The register's shape in plain Qt: five tabs holding the same controls,
// a 15-column table and a bar of eight buttons; its lists and the first
// screen of the next 30 days' cheques read by plain SQL, the rows put into
// the table as text.
class BareRegister : public QDialog
{
public:
    QTableWidget *table = nullptr;

    explicit BareRegister(int company)
    {
        resize(833, 497);
        auto *tabs = new QTabWidget(this);
        auto *accountsWithAll = new QStringListModel(this);
        auto *accounts = new QStringListModel(this);
        QList<QComboBox *> withAll, payees;
        QComboBox *status = nullptr, *owner = nullptr;
        // Per tab: date boxes, payee combos, account combos, other combos, lines, buttons.
        const int shape[5][6] = {{1, 1, 1, 0, 0, 2}, {2, 1, 1, 2, 1, 2}, {1, 1, 1, 1, 0, 4}, {0, 0, 0, 0, 3, 1},
                                 {2, 1, 1, 0, 0, 1}};
        for (int t = 0; t < 5; ++t) {
            auto *page = new QWidget;
            auto *grid = new QGridLayout(page);
            int at = 0;
            auto place = [&](QWidget *w) {
                // A combo of 10,000 accounts is not measured for its widest entry.
                if (auto *c = qobject_cast<QComboBox *>(w))
                    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                grid->addWidget(new QLabel(QStringLiteral("Label"), page), at / 4, (at % 4) * 2);
                grid->addWidget(w, at / 4, (at % 4) * 2 + 1);
                ++at;
            };
            for (int i = 0; i < shape[t][0]; ++i) {
                auto *d = new QDateEdit(QDate::currentDate(), page);
                d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
                d->setCalendarPopup(true);
                place(d);
            }
            for (int i = 0; i < shape[t][1]; ++i) {
                auto *c = new QComboBox(page);
                c->setEditable(true);
                payees << c;
                place(c);
            }
            for (int i = 0; i < shape[t][2]; ++i) {
                auto *c = new QComboBox(page);
                c->setEditable(true);
                c->setModel(t == 2 ? accounts : accountsWithAll);
                if (t != 2 && t != 4)
                    withAll << c;
                place(c);
            }
            for (int i = 0; i < shape[t][3]; ++i) {
                auto *c = new QComboBox(page);
                c->setEditable(i > 0);
                if (t == 1)
                    (i == 0 ? status : owner) = c;
                place(c);
            }
            for (int i = 0; i < shape[t][4]; ++i)
                place(new QLineEdit(page));
            for (int i = 0; i < shape[t][5]; ++i)
                place(new QPushButton(QStringLiteral("Refresh"), page));
            tabs->addTab(page, QStringLiteral("Tab"));
        }
        table = new QTableWidget(this);
        table->setColumnCount(15);
        table->setHorizontalHeaderLabels({QString(), QStringLiteral("S.No"), QStringLiteral("Entry Date"),
                                          QStringLiteral("Pay Against"), QStringLiteral("Cheque Date"), QStringLiteral("Bank"),
                                          QStringLiteral("Cheque No"), QStringLiteral("Received"), QStringLiteral("Paid"),
                                          QStringLiteral("Balance"), QStringLiteral("Ref"), QStringLiteral("User"),
                                          QStringLiteral("Status"), QStringLiteral("Customer"), QString()});
        auto *bar = new QWidget(this);
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->addWidget(new QLabel(bar));
        for (int i = 0; i < 8; ++i)
            barLayout->addWidget(new QPushButton(QStringLiteral("Button"), bar));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(tabs);
        layout->addWidget(table, 1);
        layout->addWidget(bar);

        // The lists: accounts shared by the combos, the statuses and owners.
        QStringList labels = bench::TextsOf(QStringLiteral("SELECT AccBank FROM tblAccount WHERE compAutokey = ? AND active = '1'"),
                                     {company});
        labels.sort(Qt::CaseInsensitive);
        accounts->setStringList(labels);
        labels.prepend(QStringLiteral("All"));
        accountsWithAll->setStringList(labels);
        for (QComboBox *c : payees)
            c->addItem(QStringLiteral("All"));
        status->addItems(bench::TextsOf(distinctSql("status"), {company, company}));
        status->addItem(QStringLiteral("All"));
        owner->addItems(bench::TextsOf(distinctSql("ref"), {company, company}));
        for (QComboBox *c : withAll)
            c->setEditText(QStringLiteral("All"));

        // The first screen of the next 30 days, as the program shows it: the
        // list's first page of rows with their columns, as text, and its
        // total row (the count and sums of the whole list).
        const QDate today = QDate::currentDate();
        const QVariantList period{company, today.toString(Qt::ISODate), today.addDays(31).toString(Qt::ISODate)};
        QSqlQuery q(MainConnection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT c.CAutokey, c.odate, c.party, c.cdate, c.bank, c.cno, c.amt, l.username1, c.ref, "
                                 "c.amtRec, c.status, c.ref2 FROM tblChequeDet c INNER JOIN tblLogin l "
                                 "ON c.userAutokey = l.UserAutokey WHERE c.compAutokey = ? AND c.cdate >= ? "
                                 "AND c.cdate < ? ORDER BY c.odate, c.CAutokey LIMIT ?"));
        for (const QVariant &v : period)
            q.addBindValue(v);
        q.addBindValue(FirstPageRows);
        q.exec();
        QList<QStringList> rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 12; ++c)
                cells << q.value(c).toString();
            rows << cells;
        }
        QSqlQuery sums(MainConnection());
        sums.setForwardOnly(true);
        sums.prepare(QStringLiteral("SELECT COUNT(*), SUM(amtRec), SUM(amt) FROM tblChequeDet WHERE compAutokey = ? "
                                    "AND cdate >= ? AND cdate < ?"));
        for (const QVariant &v : period)
            sums.addBindValue(v);
        sums.exec();
        sums.next();
        listed = sums.value(0).toInt();
        table->setRowCount(int(rows.size()) + 3);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 12; ++c)
                table->setItem(r + 1, c, new QTableWidgetItem(rows[r][c]));
        table->setItem(int(rows.size()) + 1, 3, new QTableWidgetItem(QStringLiteral("Total")));
        table->setItem(int(rows.size()) + 1, 7, new QTableWidgetItem(sums.value(1).toString()));
        table->setItem(int(rows.size()) + 1, 8, new QTableWidgetItem(sums.value(2).toString()));
    }
    int listed = 0; // the rows of the whole list
};

// ------------------------------------------------------------ benchmarks

// The window opened as the Reports command opens it (its lists, the
// Interval tab of the next 30 days), shown, events served until its grid has
// painted. Floor: the bare window opened the same way. The first open also
// sums the history before the period, which later opens keep (a bare window
// would sum it at every open): reported apart, the loop measures the opens
// after it, and the floor reads no such sums.
void BM_RegisterOpenShown(benchmark::State &state)
{
    const int company = office().office.company;
    const auto grid = [] { return frmRep::existing()->findChild<FlexGrid *>(QStringLiteral("FG"))->viewport(); };
    const double first = ServedSeconds(grid, [] { frmRep::instance()->show(); });
    delete frmRep::existing();
    state.counters["first_open_ms"] = first * 1e3;
    bench::Ratio ratio;
    double worst = 0;
    int listed = 0;
    for (auto _ : state) {
        const double t = ServedSeconds(grid, [] { frmRep::instance()->show(); });
        delete frmRep::existing();
        std::unique_ptr<BareRegister> bare;
        const double floor = ServedSeconds([&] { return bare->table->viewport(); }, [&] {
            bare = std::make_unique<BareRegister>(company);
            bare->show();
        });
        listed = bare->listed;
        bare.reset();
        worst = std::max(worst, t / floor);
        state.SetIterationTime(t);
        ratio.add(t, floor);
    }
    state.counters["worst_ratio"] = worst;
    state.counters["listed_rows"] = listed; // an empty list would measure nothing
    state.counters["load1"] = loadAverage();
    ratio.report(state, "bare_window");
    if (listed == 0)
        state.SkipWithError("the next 30 days list no cheque");
}

// The ten-year list of every account, shown: Refresh pressed with the
// Interval tab on the whole ten years (its first screen), then at once, as a
// user who does not wait, the scroll box dragged to its end (the end of the
// first page: the rows after it are asked for), dragged to its end again
// until the list's end is reached (each drag a scroll: the grid takes the
// rows read so far a page at a time until the whole list's keys are read;
// whole_list_ms from Refresh to the list's end shown), to the middle, a
// Page Up and back to the top, each until painted.
void BM_TenYearShown(benchmark::State &state)
{
    office();
    frmRep *w = frmRep::instance();
    w->show();
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    auto *refresh = w->findChild<QPushButton *>(QStringLiteral("cmd2"));
    w->findChild<QTabWidget *>(QStringLiteral("FrameTab1"))->setCurrentIndex(1);
    w->findChild<QComboBox *>(QStringLiteral("Combo4"))->setEditText(kRegisterAll);
    w->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(FirstDay);
    w->findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(FirstDay.addDays(Days));
    QCoreApplication::processEvents();
    const auto view = [grid] { return grid->viewport(); };
    QScrollBar *bar = grid->verticalScrollBar();
    const std::pair<const char *, std::function<void()>> scrolls[] = {
        {"first_end_ms", [bar] { bar->setValue(bar->maximum()); }},
        {"list_end_ms", {}},
        {"middle_ms", [bar] { bar->setValue(bar->maximum() / 2); }},
        {"page_up_ms", [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }},
        {"top_ms", [bar] { bar->setValue(0); }},
    };
    std::map<std::string, double> worstOf;
    double worstScroll = 0, worstFirst = 0, worstWhole = 0, drags = 0;
    for (auto _ : state) {
        bar->setValue(0);
        QCoreApplication::processEvents();
        QElapsedTimer sinceRefresh;
        sinceRefresh.start();
        const double first = ServedSeconds(view, [refresh] { refresh->click(); });
        worstFirst = std::max(worstFirst, first);
        for (const auto &[name, scroll] : scrolls) {
            const auto once = [&, name = name](const std::function<void()> &act) {
                const double t = ServedSeconds(view, act);
                worstOf[name] = std::max(worstOf[name], t * 1e3);
                worstScroll = std::max(worstScroll, t);
            };
            if (scroll) {
                once(scroll);
                continue;
            }
            do {
                once([bar] { bar->setValue(bar->maximum()); });
                ++drags;
            } while (grid->canFetchMore());
            worstWhole = std::max(worstWhole, sinceRefresh.elapsed() * 1.0);
        }
        state.SetIterationTime(first);
    }
    state.counters["whole_list_ms"] = worstWhole;
    state.counters["end_drags"] = drags / double(state.iterations());
    for (const auto &[name, ms] : worstOf)
        state.counters[name] = ms;
    state.counters["worst_first_ms"] = worstFirst * 1e3;
    state.counters["worst_scroll_ms"] = worstScroll * 1e3;
    state.counters["grid_rows"] = double(grid->rows());
    state.counters["load1"] = loadAverage();
    w->hide();
}

} // namespace

BENCHMARK(BM_RegisterOpenShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TenYearShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv, {}, [] { delete frmRep::existing(); });
}
