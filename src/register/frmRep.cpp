#include "register/frmRep.h"
#include "base/valuecodec.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "printing/indoubt.h"
#include "printing/jobprint.h"
#include "printing/printgate.h"
#include "widgets/formcontracts.h"
#include "register/gridexport.h"
#include "storage/payees.h"
#include "widgets/combos.h"
#include "widgets/datebox.h"
#include "widgets/stacking.h"
#include "widgets/controls.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kColumns = 15;
const QColor kWhite(255, 255, 255);            // 16777215: not marked
const QColor kMarked(0, 0, 255);               // 16711680 (&HFF0000): marked
const QColor kSumRow(255, 224, 192);           // 12640511: brought forward and total
const QDate kNoDate(2000, 1, 1);               // the security cheques' date
const QString kDateShown = QStringLiteral("dd-MM-yyyy");
// Print Selected's progress is shown afresh at most this often.
constexpr qint64 ProgressShownEveryMs = 100;
// A list read longer than this shows its progress, with Stop.
constexpr qint64 ListProgressAfterMs = 400;

// The grid's headings and alignments when the language file gives none.
const QString kDefaultHeader = QStringLiteral(
    "|^S.No|^Entry Date|<Pay Against|^Cheque Date|<Bank|^Cheque No|>Received|>Paid|>Balance|<Ref|<User|<Status|<Customer|");

QLabel *hiddenLabel(QWidget *parent, const char *name, const QString &text, int index = -1)
{
    QLabel *l = WordingLabel(parent, name, text);
    if (index >= 0)
        l->setProperty("index", index);
    return l;
}

// Six digits at least, the sign before them: -5 shows "-000005".
QString chequeNumberText(qint64 n)
{
    const quint64 magnitude = n < 0 ? quint64(-(n + 1)) + 1 : quint64(n); // the lowest has no positive twin
    const QString digits = QStringLiteral("%1").arg(magnitude, 6, 10, QLatin1Char('0'));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

bool caseBlindLess(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Texts in case-blind order, equal ones in the order given: one sort, the
// order the lists always had when they were built an insertion at a time.
QStringList sortedCaseBlind(QStringList texts)
{
    // Labels given in order already (as accounts mostly are) are left as
    // they are: a check is a tenth of a sort of 10,000 of them.
    if (!std::is_sorted(texts.cbegin(), texts.cend(), caseBlindLess))
        std::stable_sort(texts.begin(), texts.end(), caseBlindLess);
    return texts;
}

// A list already in case-blind order with "All" put in its place, first
// among texts equal to it, as a sort of the two together would put it.
QStringList withAll(QStringList sorted)
{
    sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), kRegisterAll, caseBlindLess) - sorted.begin(), kRegisterAll);
    return sorted;
}

// Several combos showing one list, filled in one step.
void fillCombos(QStringListModel *model, const QStringList &texts, std::initializer_list<QComboBox *> combos)
{
    model->setStringList(texts);
    for (QComboBox *c : combos)
        if (c->model() != model)
            c->setModel(model);
}

// The grid's row class of a row that can be marked and printed.
constexpr quint8 IssuedRow = 1;

// While a list is read under its progress, the register takes no keys or
// clicks (its progress does), but its close box stays live: the window is
// not blocked by a modal progress, which would drop the close unseen.
class ReadInputGuard : public QObject
{
public:
    explicit ReadInputGuard(const QWidget *window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu: {
            // Compared by address only: the window may be going.
            const auto *w = qobject_cast<const QWidget *>(watched);
            return w && w->window() == m_window;
        }
        default:
            return false;
        }
    }

private:
    const QWidget *m_window;
};

int g_pageRows = 0; // rows read per page; 0 for the built-in number
constexpr int kPageRows = 200;

int pageRows()
{
    return g_pageRows > 0 ? g_pageRows : kPageRows;
}

QStringList cellsOf(const RegisterRow &r, int number)
{
    return {QString::number(r.key),
            QString::number(number),
            codec::ShownDate(r.entered),
            r.party,
            codec::ShownDate(r.chequeDate),
            r.accountLabel,
            r.hasNumber ? chequeNumberText(r.chequeNumber) : QString(),
            !r.hasReceived ? QString() : r.receivedAsStored.isEmpty() ? r.received.text() : r.receivedAsStored,
            !r.hasPaid ? QString() : r.paidAsStored.isEmpty() ? r.paid.text() : r.paidAsStored,
            r.hasBalance ? r.balance.text() : QString(),
            r.reference,
            r.userName,
            r.status,
            r.customer,
            QString()};
}

} // namespace

// A list as the grid shows it: the list's read, and the list position of
// each row handed to the grid, in the order given (rows deleted since are
// left out of a page read).
struct RegisterShownList
{
    std::shared_ptr<RegisterIndex> index;
    std::vector<int> positions;
};

namespace {

// The rows of a tab's list, read a page at a time as the grid scrolls, and
// read again by key when the grid has let a page go: a list of a million
// cheques keeps the texts of a few pages, not of every row scrolled past.
class RegisterFeed : public FlexGridFeed
{
public:
    // A list read in parts has its rest read off the window's thread from
    // now on, so the grid going past its first page seldom waits for it.
    // `changed` is called when the register no longer stands as the list
    // was read (its rest, or rows read later, are of another state): the
    // feed then gives no further page, and the list is to be read again whole.
    RegisterFeed(std::shared_ptr<RegisterShownList> shown, std::function<void()> changed)
        : m_shown(std::move(shown)), m_index(m_shown->index), m_changed(std::move(changed)),
          m_positions(m_shown->positions)
    {
        if (!m_index->complete())
            m_rest = m_index->restReader ? m_index->restReader : std::make_shared<RegisterIndexRestReader>(*m_index);
        m_index->restReader.reset();
    }
    std::weak_ptr<RegisterIndexRestReader> reader() const { return m_rest; }
    bool hasMore() const override { return m_next < m_index->count(); }
    QList<QStringList> nextRows(int count) override
    {
        QList<QStringList> out;
        // The rows the reader has got to serve a page past the first at
        // once; a page past them waits for the rest.
        if (m_next + count > int(m_index->keys.size())
            && !(m_rest && m_rest->takeReadSoFar(m_index.get(), m_next + count)))
            readRest();
        // A page that cannot be read shows no rows, and the grid goes on with the next.
        const QList<RegisterRow> rows = readRows(m_next, count);
        out.reserve(rows.size());
        int position = m_next;
        for (const RegisterRow &r : rows) {
            while (m_index->keys[position] != r.key) // rows deleted since are left out
                ++position;
            m_positions.push_back(position);
            out << cellsOf(r, int(m_positions.size()));
        }
        m_next = m_stale ? m_index->count() : m_next + count;
        return out;
    }
    bool canReread() const override { return true; }
    // Whether a row can be marked comes with the list's keys: the rows after
    // the first page are handed over unread and read when shown.
    bool canGiveUnread() const override { return true; }
    bool restUnreadAtOnce() const override { return !m_rest || m_rest->ended() || m_index->complete(); }
    std::vector<quint8> restUnread() override
    {
        readRest();
        return unreadUpTo(m_index->count());
    }
    // The rows the reader has read past those given, so the grid grows as
    // they are read and a drag to its end lands at the rows read.
    std::vector<quint8> unreadSoFar() override
    {
        if (m_stale)
            return {};
        if (restUnreadAtOnce())
            return restUnread();
        if (!m_rest->takeReadSoFar(m_index.get(), 0, false))
            return {};
        return unreadUpTo(int(m_index->keys.size()));
    }
    QList<QStringList> rowsAgain(int first, int count) override
    {
        QList<QStringList> out(count);
        if (count <= 0 || first < 0 || first + count > int(m_positions.size()))
            return out;
        const int from = m_positions[size_t(first)];
        const int to = m_positions[size_t(first + count - 1)];
        const QList<RegisterRow> rows = readRows(from, to - from + 1);
        QHash<qint32, const RegisterRow *> byKey;
        for (const RegisterRow &r : rows)
            byKey.insert(r.key, &r);
        for (int i = 0; i < count; ++i)
            if (const RegisterRow *r = byKey.value(m_index->keys[m_positions[size_t(first + i)]]))
                out[i] = cellsOf(*r, first + i + 1);
        return out;
    }

private:
    // A list read in parts reads the keys of its other rows when the grid
    // first goes past them; one that cannot has the list end where it is.
    void readRest()
    {
        if (m_index->complete())
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A failed read has already cut the index to the rows it holds.
        const Result<void> read = m_rest ? m_rest->completeInto(m_index.get()) : ReadRestOfRegisterIndex(m_index.get());
        Q_UNUSED(read);
        m_rest.reset();
        QGuiApplication::restoreOverrideCursor();
        if (m_index->changed)
            staled();
    }

    // The list's rows as they now are (a failure shows none); one no longer
    // as the list summed it has the list read again.
    QList<RegisterRow> readRows(int first, int count)
    {
        bool changed = false;
        const Result<QList<RegisterRow>> rows = ReadRegisterRows(*m_index, first, count, &changed);
        if (changed)
            staled();
        return rows.valueOr({});
    }

    void staled()
    {
        if (m_stale)
            return;
        m_stale = true;
        if (m_changed)
            m_changed();
    }

    // The rows from the next up to `count`, given unread with their bits.
    std::vector<quint8> unreadUpTo(int count)
    {
        std::vector<quint8> classes;
        classes.reserve(size_t(qMax(0, count - m_next)));
        m_positions.reserve(size_t(count));
        for (int position = m_next; position < count; ++position) {
            m_positions.push_back(position);
            classes.push_back(m_index->issued.value(position) ? IssuedRow : 0);
        }
        m_next = qMax(m_next, count);
        return classes;
    }

    std::shared_ptr<RegisterShownList> m_shown;
    std::shared_ptr<RegisterIndex> m_index;
    std::function<void()> m_changed;
    bool m_stale = false;
    std::shared_ptr<RegisterIndexRestReader> m_rest;
    int m_next = 0;
    std::vector<int> &m_positions; // the list position of each row given
};

// The decimals an amount cell shows ("12.500": 3); nothing for no figure.
std::optional<int> shownPlaces(const QString &text)
{
    const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return std::nullopt;
    return int(text.size() - point - 1);
}

bool isZeroShown(const QString &text)
{
    return text == QLatin1String("0.00") || text == QLatin1String("0.000");
}

double valueOf(const QString &text)
{
    return text.trimmed().toDouble();
}

bool sameFilter(const RegisterFilter &a, const RegisterFilter &b)
{
    return a.tab == b.tab && a.companyKey == b.companyKey && a.date == b.date && a.from == b.from && a.to == b.to
           && a.payee == b.payee && a.account == b.account && a.status == b.status && a.reference == b.reference
           && a.customer == b.customer && a.chequeNumber == b.chequeNumber && a.places == b.places;
}

} // namespace

// ------------------------------------------------------------ life cycle

frmRep::frmRep(QWidget *owner)
    : FormBase(QStringLiteral("frmRep"), owner,
               Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinMaxButtonsHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("PDC Details.."));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    buildControls();
    resize(px(12495), py(7455));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
    connectEvents();
}

frmRep *frmRep::instance(QWidget *owner)
{
    if (frmRep *w = existing())
        return w;
    auto *w = new frmRep(owner);
    setInstance(w);
    return w;
}

void frmRep::OpenAsReminder(QWidget *owner, const QDate &from, const QDate &to, const QString &caption)
{
    frmRep *w = instance(owner);
    w->m_loading = true;
    w->m_from->setDate(from);
    w->m_to->setDate(to);
    w->m_intervalPayee->setEditText(kRegisterAll);
    w->m_intervalAccount->setEditText(kRegisterAll);
    w->m_tabs->setCurrentIndex(int(RegisterTab::Interval));
    w->m_loading = false;
    w->RefreshIntervalTab();
    w->setWindowTitle(caption);
    w->setWindowModality(Qt::ApplicationModal);
    w->exec();
}

void SetRegisterPageRows(int rows)
{
    g_pageRows = qMax(0, rows);
}

QWidget *OpenRegisterWindow(QWidget *owner, FormShow how)
{
    frmRep *w = frmRep::instance(owner);
    if (how == FormShow::Modal) {
        w->exec();
        return nullptr;
    }
    if (how == FormShow::Modeless) {
        BringToFront(w);
    }
    return w;
}

void frmRep::Form_Load()
{
    PrepareForm(this, LoadStep::Language);
    for (QDateEdit *d : {m_entered, m_day, m_from, m_to})
        d->setDisplayFormat(DateDisplayFormat.isEmpty() ? kDateShown : DateDisplayFormat);
    PrepareForm(this, LoadStep::Database);
    adbank();
    adparty();
    addStatus();
    addRef();

    // Initial filters; the first account entry sets the fraction that lasts.
    m_dayPayee->setEditText(kRegisterAll);
    if (m_dayAccount->count() > 0)
        m_dayAccount->setCurrentIndex(0);
    setAccountFraction(m_dayAccount);
    m_intervalPayee->setEditText(kRegisterAll);
    if (m_intervalAccount->count() > 0)
        m_intervalAccount->setCurrentIndex(0);
    setAccountFraction(m_intervalAccount);
    m_securityPayee->setCurrentIndex(0);
    m_securityAccount->setCurrentIndex(0);
    m_preparedPayee->setEditText(kRegisterAll);
    if (m_preparedAccount->count() > 0)
        m_preparedAccount->setCurrentIndex(0);
    m_status->setCurrentIndex(m_status->findText(kRegisterAll));

    m_tabs->setCurrentIndex(int(RegisterTab::Interval));
    for (int i = 0; i < m_tabCaptions.size(); ++i)
        m_tabs->setTabText(i, m_tabCaptions[i]->text());
    m_intervalAccount->setEditText(kRegisterAll);

    const QDate today = QDate::currentDate();
    m_day->setDate(today);
    m_from->setDate(today);
    m_entered->setDate(today);
    m_to->setDate(today.addDays(30));
    m_securityFrom->setDate(kNoDate);
    m_securityTo->setDate(kNoDate);
    PrepareForm(this, LoadStep::Theme, m_bar);
    m_loading = false;
    RefreshIntervalTab();
}

void frmRep::Form_Activate()
{
    // The selected row's text keeps the theme's colour for it: in the bar's
    // colour it would vanish into the highlight, which the theme gives that
    // same colour.
    QPalette pv = m_pv->palette();
    pv.setColor(QPalette::Button, m_bar->palette().color(QPalette::Window));
    m_pv->setPalette(pv);
    if (LanguageName == QLatin1String("Arabic"))
        m_grid->setLayoutDirection(Qt::RightToLeft);
    // Back from a restore (this program's or another's): the list shown is
    // of the file before it, and is read again once the window is free.
    QTimer::singleShot(0, this, [this] {
        if (!m_loading && !m_readingList && !m_printingSelected)
            readAgainIfRestored();
    });
}

void frmRep::Form_Resize()
{
    if (!m_grid)
        return;
    const double w = twX(width()), h = twY(height());
    if (w - 300 > 0) {
        m_tabs->resize(px(w - 300), m_tabs->height());
        m_grid->resize(px(w - 300), m_grid->height());
    }
    if (h - 3500 > 0)
        m_grid->resize(m_grid->width(), py(h - 3500));
    const int colWidth = int(qRound(twX(m_grid->width()) / 12.0));
    for (int c = 2; c < m_grid->cols(); ++c)
        m_grid->setColWidthTwips(c, colWidth);
    m_note->move(m_note->x(), py(h - 1700));
    m_bar->setGeometry(0, height() - py(615), width(), py(615));
    m_strip->setGeometry(0, 0, width(), py(105));
    int left = int(w - 1400 - 250);
    for (QPushButton *b : {m_close, m_delete, m_entry, m_edit, m_excel, m_pv, m_rv, m_received}) {
        b->setGeometry(px(left), py(150), px(1400), py(375));
        left -= 1400;
    }
    m_edgeClose->move(0, height() - py(615) - py(195));
}

void frmRep::closeEvent(QCloseEvent *e)
{
    // A close while a list is read stops the read; the window closes once
    // the read has returned (readList), never from within its wait.
    if (m_readingList) {
        m_closeAsked = true;
        e->ignore();
        return;
    }
    // The tab control's place in the window's focus order: it comes first.
    WriteSetting(QStringLiteral("vellumo"), QStringLiteral("tab"), QStringLiteral("no"), QStringLiteral("0"));
    SaveGridColumnWidths(m_grid, objectName());
    // Closing unloads the window; the dialog's own close handling would turn
    // it into a rejection, which comes back here.
    e->accept();
}

void frmRep::reject()
{
    close();
}

bool frmRep::isReminder() const
{
    return windowTitle().startsWith(QLatin1String("Reminder"));
}

// ------------------------------------------------------------ controls

void frmRep::buildControls()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("FrameTab1"));
    placeTwips(m_tabs, 120, 120, 12255, 2295);
    m_grid = new FlexGrid(this);
    m_grid->setCellsFollowColumnAlignment(true);
    // Nothing received, and an amount to print: a row without one (NULL)
    // is never marked or printed. Kept for every row, so Select All over a
    // long list reads no page again.
    m_grid->setRowClass([](const QStringList &cells) {
        const QString received = cells.value(7);
        return quint8((received.isEmpty() || isZeroShown(received)) && !cells.value(8).isEmpty() ? IssuedRow : 0);
    });
    m_payees = new QStringListModel(this);
    m_securityPayees = new QStringListModel(this);
    m_accountsWithAll = new QStringListModel(this);
    m_accounts = new QStringListModel(this);
    m_securityAccounts = new QStringListModel(this);
    m_datePause = new QTimer(this);
    m_datePause->setSingleShot(true);
    m_followReader = new QTimer(this);
    m_followReader->setInterval(int(ProgressShownEveryMs));
    m_grid->setObjectName(QStringLiteral("FG"));
    placeTwips(m_grid, 120, 2520, 12255, 4095);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblRef"));
    placeTwips(m_note, 120, 5755, 7455, 615);
    m_note->lower(); // behind the grid
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("Picture1"));
    m_bar->setAutoFillBackground(true);
    m_strip = new QLabel(m_bar);
    m_strip->setObjectName(QStringLiteral("Image1"));
    m_strip->setScaledContents(true);

    const QStringList tabNames{QStringLiteral("Day Wise"), QStringLiteral("Interval"), QStringLiteral("Prepared"),
                               QStringLiteral("Find"), QStringLiteral("Security Cheque")};
    for (int i = 0; i < tabNames.size(); ++i) {
        m_tabCaptions << hiddenLabel(this, "cap", tabNames[i], i);
        m_tabs->addTab(buildTab(i), tabNames[i]);
    }
    m_headerFormat = hiddenLabel(this, "lbl1", kDefaultHeader);
    m_deleteQuestion = hiddenLabel(this, "lblMsg", QStringLiteral("Do you want to delete this cheque?"));
    m_badNumber = hiddenLabel(this, "lblNumber", QStringLiteral("Enter the cheque number as a whole number."));

    QFont barFont(QStringLiteral("Tahoma"));
    barFont.setPointSizeF(6.75);
    barFont.setBold(true);
    auto button = [&](const char *name, const QString &caption, const QString &tip) {
        auto *b = new QPushButton(QtCaption(caption), m_bar);
        b->setObjectName(QLatin1String(name));
        b->setFont(barFont);
        b->setAutoDefault(false);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        return b;
    };
    m_close = button("Command4", QStringLiteral("&Close"), QStringLiteral("Close This"));
    m_delete = button("Command3", QStringLiteral("&Delete"), QStringLiteral("Delete Cheques"));
    m_entry = button("Command5", QStringLiteral("Cheque Entry"), QStringLiteral("Enter Witten Cheques "));
    m_edit = button("Command8", QStringLiteral("Edit"), QStringLiteral("Edit Details"));
    m_excel = button("Command9", QStringLiteral("To Excel"), {});
    m_pv = button("Command12", QStringLiteral("Create PV"), {});
    m_rv = button("Command2", QStringLiteral("Create RV"), {});
    m_received = button("Command1", QStringLiteral("Dep./Rec Chq"), {});
    m_edgeClose = new QPushButton(QStringLiteral("Command6"), this);
    m_edgeClose->setObjectName(QStringLiteral("Command6"));
    m_edgeClose->setAutoDefault(false);
    m_edgeClose->resize(px(15), py(195));

    m_grid->setCols(kColumns);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setfg();
}

QWidget *frmRep::buildTab(int index)
{
    auto *page = new QWidget;
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPointSizeF(8.25);
    labelFont.setBold(true);
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSizeF(8.25);
    auto label = [&](const char *name, const QString &text, double left, double top, double width) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        l->setFont(labelFont);
        placeTwips(l, left, top, width, 315);
    };
    auto date = [&](const char *name, double left, double top) {
        auto *d = new DateBox(page);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        placeTwips(d, left, top, 1500, 315);
        return d;
    };
    // A box given its list before it is made editable hands that list to its
    // completer once, not the default list first and the list after it.
    auto combo = [&](const char *name, double left, double top, double width, bool editable = true,
                     QAbstractItemModel *list = nullptr) {
        auto *c = new QComboBox(page);
        c->setObjectName(QLatin1String(name));
        if (list)
            c->setModel(list);
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setFont(listFont);
        placeTwips(c, left, top, width, 315);
        return c;
    };
    auto button = [&](const char *name, const QString &caption, double left, double top, double width = 1200) {
        auto *b = new QPushButton(QtCaption(caption), page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        placeTwips(b, left, top, width, 375);
        return b;
    };
    auto text = [&](const char *name, double left, double top, double width) {
        auto *t = new QLineEdit(page);
        t->setObjectName(QLatin1String(name));
        placeTwips(t, left, top, width, 315);
        return t;
    };

    switch (RegisterTab(index)) {
    case RegisterTab::DayWise:
        label("Label1", QStringLiteral("Date"), 240, 240, 1200);
        m_day = date("dt", 1500, 240);
        label("Label2", QStringLiteral("Pay Aqainst"), 240, 840, 1200);
        m_dayPayee = combo("Combo1", 1500, 840, 4200, true, m_payees);
        label("Label3", QStringLiteral("Bank"), 6000, 840, 700);
        m_dayAccount = combo("Combo2", 6800, 840, 2800, true, m_accountsWithAll);
        m_dayRefresh = button("cmd1", QStringLiteral("&Refresh"), 9900, 810);
        button("Cmd7", QStringLiteral("&Print"), 11100, 810)->hide();
        break;
    case RegisterTab::Interval:
        label("Label4", QStringLiteral("From"), 240, 240, 700);
        m_from = date("dt1", 1000, 240);
        label("Label5", QStringLiteral("To"), 2700, 240, 400);
        m_to = date("dt2", 3200, 240);
        label("Label6", QStringLiteral("Cheque Status"), 5000, 240, 1400);
        m_status = combo("cmbStatus", 6500, 240, 2000, false);
        label("Label7", QStringLiteral("Pay Against"), 240, 720, 1200);
        m_intervalPayee = combo("Combo3", 1500, 720, 4200, true, m_payees);
        label("Label8", QStringLiteral("Bank"), 6000, 720, 700);
        m_intervalAccount = combo("Combo4", 6800, 720, 2800, true, m_accountsWithAll);
        m_intervalRefresh = button("cmd2", QStringLiteral("&Refresh"), 9900, 690);
        label("Label9", QStringLiteral("Owner"), 240, 1200, 1200);
        m_owner = combo("txtRef", 1500, 1200, 4200);
        label("Label10", QStringLiteral("Cust:"), 6000, 1200, 700);
        m_customer = text("txtRef2", 6800, 1200, 2800);
        button("cmd6", QStringLiteral("&Print"), 11100, 690)->hide();
        break;
    case RegisterTab::Prepared:
        label("Label11", QStringLiteral("Printed Date"), 240, 240, 1300);
        m_entered = date("PDt", 1600, 240);
        m_preparedStatus = combo("cmbStat", 3300, 240, 1500);
        m_preparedStatus->setEditText(QStringLiteral("Prepared"));
        m_selectAll = button("Command11", QStringLiteral("Select All"), 5000, 210);
        m_deselectAll = button("Command13", QStringLiteral("Deselect All"), 6300, 210);
        label("Label12", QStringLiteral("Pay Aqainst"), 240, 840, 1300);
        m_preparedPayee = combo("PcmbParty", 1600, 840, 4100, true, m_payees);
        label("Label13", QStringLiteral("Bank"), 6000, 840, 700);
        m_preparedAccount = combo("pcmbBank", 6800, 840, 2800, true, m_accounts);
        m_preparedRefresh = button("cmd11", QStringLiteral("Refresh"), 9900, 810);
        m_printSelected = button("Command10", QStringLiteral("Print Selected"), 9900, 1290, 1500);
        break;
    case RegisterTab::Find: {
        label("Label14", QStringLiteral("Enter Cheque Number"), 240, 240, 2000);
        m_number = text("txtCno", 2300, 240, 1800);
        m_number->setAlignment(Qt::AlignRight);
        m_number->setFont(listFont);
        m_find = button("cmbFind", QStringLiteral("Find"), 4300, 210);
        label("Label15", QStringLiteral("Ref1"), 240, 840, 700);
        m_findRef = text("txtFref", 1000, 840, 3000);
        label("Label16", QStringLiteral("Ref2"), 4300, 840, 700);
        m_findCustomer = text("txtFRef2", 5100, 840, 3000);
        break;
    }
    case RegisterTab::Security:
        label("Label17", QStringLiteral("Pay Against"), 240, 240, 1200);
        m_securityPayee = combo("cmbSComp", 1500, 240, 4200, true, m_securityPayees);
        label("Label18", QStringLiteral("Bank"), 6000, 240, 700);
        m_securityAccount = combo("cmbSbank", 6800, 240, 2800, true, m_securityAccounts);
        m_securityFrom = date("DTS1", 240, 1200);
        m_securityTo = date("DTS2", 2000, 1200);
        m_securityFrom->hide();
        m_securityTo->hide();
        m_securityRefresh = button("Command7", QStringLiteral("&Refresh"), 9900, 210);
        m_securityRefresh->hide();
        break;
    }
    return page;
}

void frmRep::connectEvents()
{
    auto onUser = [this](auto fn) {
        return [this, fn] {
            if (!m_loading)
                (this->*fn)();
        };
    };
    connect(m_dayRefresh, &QPushButton::clicked, this, &frmRep::RefreshDayWiseTab);
    connect(m_intervalRefresh, &QPushButton::clicked, this, &frmRep::RefreshIntervalTab);
    connect(m_preparedRefresh, &QPushButton::clicked, this, &frmRep::RefreshPreparedTab);
    connect(m_find, &QPushButton::clicked, this, &frmRep::FindCheques);
    connect(m_securityRefresh, &QPushButton::clicked, this, &frmRep::RefreshSecurityTab);

    connect(m_day, &QDateEdit::dateChanged, this, [this] { dateChanged(m_day, &frmRep::RefreshDayWiseTab); });
    connect(m_dayPayee, &QComboBox::activated, this, onUser(&frmRep::RefreshDayWiseTab));
    connect(m_dayAccount, &QComboBox::activated, this, [this] {
        setAccountFraction(m_dayAccount);
        RefreshDayWiseTab();
    });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { dateChanged(m_from, &frmRep::RefreshIntervalTab); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { dateChanged(m_to, &frmRep::RefreshIntervalTab); });
    connect(m_status, &QComboBox::activated, this, onUser(&frmRep::RefreshIntervalTab));
    connect(m_intervalAccount, &QComboBox::activated, this, [this] {
        setAccountFraction(m_intervalAccount);
        RefreshIntervalTab();
    });
    connect(m_entered, &QDateEdit::dateChanged, this, [this] { dateChanged(m_entered, &frmRep::RefreshPreparedTab); });
    connect(m_preparedAccount, &QComboBox::activated, this, onUser(&frmRep::RefreshPreparedTab));
    connect(m_preparedPayee, &QComboBox::activated, this, onUser(&frmRep::RefreshPreparedTab));
    connect(m_securityPayee, &QComboBox::activated, this, onUser(&frmRep::RefreshSecurityTab));
    connect(m_securityAccount, &QComboBox::activated, this, onUser(&frmRep::RefreshSecurityTab));
    connect(m_securityPayee, &QComboBox::editTextChanged, this, onUser(&frmRep::RefreshSecurityTab));
    connect(m_securityAccount, &QComboBox::editTextChanged, this, onUser(&frmRep::RefreshSecurityTab));
    connect(m_securityFrom, &QDateEdit::dateChanged, this, [this] { dateChanged(m_securityFrom, &frmRep::RefreshSecurityTab); });
    connect(m_securityTo, &QDateEdit::dateChanged, this, [this] { dateChanged(m_securityTo, &frmRep::RefreshSecurityTab); });

    for (QComboBox *c : {m_preparedAccount, m_dayPayee, m_dayAccount, m_intervalPayee, m_intervalAccount})
        new ComboTypeAheadFilter(c, {}, ComboOrder::SortedCaseBlind);
    // Installed after the type-ahead: the payees are there before its key.
    for (QComboBox *c : {m_dayPayee, m_intervalPayee, m_preparedPayee, m_securityPayee})
        c->installEventFilter(this);
    m_number->installEventFilter(this);
    for (QDateEdit *d : {m_day, m_from, m_to, m_entered, m_securityFrom, m_securityTo}) {
        d->installEventFilter(this);
        connect(d, &QDateEdit::editingFinished, this, [this, d] {
            if (m_pendingDate == d)
                refreshPendingDate();
        });
    }
    connect(m_datePause, &QTimer::timeout, this, &frmRep::refreshPendingDate);
    connect(m_followReader, &QTimer::timeout, this, [this] {
        // Not inside a print or a list's read: their rows stay as they are.
        if (m_printingSelected || m_readingList)
            return;
        m_grid->fetchReadSoFar();
        if (m_listReader.expired() || !m_grid->canFetchMore())
            m_followReader->stop();
    });

    connect(m_tabs, &QTabWidget::currentChanged, this, &frmRep::tabChanged);
    connect(m_grid, &FlexGrid::cellClicked, this, [this](int row, int) { FG_Click(row + m_grid->fixedRows()); });
    connect(m_grid, &FlexGrid::cellDoubleClicked, this,
            [this](int row, int) { FG_DblClick(row + m_grid->fixedRows()); });

    connect(m_printSelected, &QPushButton::clicked, this, &frmRep::PrintSelectedCheques);
    connect(m_selectAll, &QPushButton::clicked, this, &frmRep::SelectAll);
    connect(m_deselectAll, &QPushButton::clicked, this, &frmRep::DeselectAll);
    connect(m_received, &QPushButton::clicked, this, &frmRep::EnterReceivedCheque);
    connect(m_rv, &QPushButton::clicked, this, [this] { OpenVoucherForCheque(false); });
    connect(m_pv, &QPushButton::clicked, this, [this] { OpenVoucherForCheque(true); });
    connect(m_excel, &QPushButton::clicked, this, &frmRep::ExportToExcel);
    connect(m_edit, &QPushButton::clicked, this, &frmRep::EditCheque);
    connect(m_entry, &QPushButton::clicked, this, &frmRep::EnterIssuedCheque);
    connect(m_delete, &QPushButton::clicked, this, &frmRep::DeleteCheque);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_edgeClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmRep::dateChanged(QDateEdit *box, void (frmRep::*refresh)())
{
    if (m_loading)
        return;
    if (m_keyIn != box) { // set by the program, a click or the wheel: at once
        (this->*refresh)();
        return;
    }
    m_pendingDate = box;
    m_pendingRefresh = refresh;
    m_datePause->start(TimerInterval(ProgramTimer::TypingPause));
}

void frmRep::refreshPendingDate()
{
    m_datePause->stop();
    const auto refresh = m_pendingRefresh;
    m_pendingDate = nullptr;
    m_pendingRefresh = nullptr;
    if (refresh && !m_loading)
        (this->*refresh)();
}

bool frmRep::eventFilter(QObject *watched, QEvent *e)
{
    if (!m_payeesRead
        && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
        && (watched == m_dayPayee || watched == m_intervalPayee || watched == m_preparedPayee || watched == m_securityPayee))
        readPayees();
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (auto *date = qobject_cast<QDateEdit *>(watched)) {
            // The change this key makes waits for the pause; the mark goes
            // once the key has been handled.
            m_keyIn = date;
            QTimer::singleShot(0, this, [this] { m_keyIn = nullptr; });
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (m_pendingDate == date)
                    refreshPendingDate();
            }
            return FormBase::eventFilter(watched, e);
        }
        if (watched == m_number && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            FindCheques();
            return true;
        }
        if (watched == m_preparedPayee) {
            int code = 0;
            if (key->key() == Qt::Key_Backspace)
                code = 8;
            else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                code = 13;
            else if (!key->text().isEmpty() && key->text().at(0).isPrint())
                code = key->text().at(0).unicode();
            if (code == 0)
                return FormBase::eventFilter(watched, e);
            ComboTypeAhead(m_preparedPayee, code, ComboOrder::SortedCaseBlind);
            // The list follows the payee as it is completed, once the typing
            // pauses (Enter at once).
            m_pendingDate = nullptr;
            m_pendingRefresh = &frmRep::RefreshPreparedTab;
            if (code == 13)
                refreshPendingDate();
            else
                m_datePause->start(TimerInterval(ProgramTimer::TypingPause));
            return true;
        }
    }
    return FormBase::eventFilter(watched, e);
}

// ------------------------------------------------------------ lists

void frmRep::adbank()
{
    const QStringList labels = sortedCaseBlind(RegisterAccountLabels(CurrentSession().companyKey));
    fillCombos(m_accountsWithAll, withAll(labels), {m_dayAccount, m_intervalAccount});
    fillCombos(m_accounts, labels, {m_preparedAccount});
    fillCombos(m_securityAccounts, {kRegisterAll}, {m_securityAccount});
}

void frmRep::adparty()
{
    // The window opens on "All": the payees (200,000 in a large office) are
    // read once a payee box is first clicked, entered or typed into.
    m_payeesRead = false;
    fillCombos(m_securityPayees, {kRegisterAll}, {m_securityPayee});
    fillCombos(m_payees, {kRegisterAll}, {m_dayPayee, m_intervalPayee, m_preparedPayee});
}

void frmRep::readPayees()
{
    if (m_payeesRead)
        return;
    m_payeesRead = true;
    // The cheque screen's list is the one the register offers: taken as it
    // stands (in case-blind order already) rather than read again.
    QStringList payees;
    const frmMain *screen = frmMain::existing();
    if (const auto *shared = screen ? qobject_cast<const QStringListModel *>(screen->Combo1()->model()) : nullptr) {
        payees = shared->stringList();
    } else if (screen) {
        const QAbstractItemModel *m = screen->Combo1()->model();
        payees.reserve(m->rowCount());
        for (int i = 0; i < m->rowCount(); ++i)
            payees << m->index(i, screen->Combo1()->modelColumn()).data().toString();
    } else {
        payees = ActivePayees(CurrentSession().companyKey).valueOr({}); // none offered when unread
    }
    // What the boxes show stays, and no list is refreshed by the filling.
    const std::array<QComboBox *, 4> boxes{m_dayPayee, m_intervalPayee, m_preparedPayee, m_securityPayee};
    std::array<QString, 4> shown;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        shown[i] = boxes[i]->currentText();
        boxes[i]->blockSignals(true);
    }
    fillCombos(m_securityPayees, QStringList{kRegisterAll} + payees, {m_securityPayee});
    // A list in another order (filled row by row elsewhere) is sorted once.
    payees = sortedCaseBlind(payees);
    fillCombos(m_payees, withAll(payees), {m_dayPayee, m_intervalPayee, m_preparedPayee});
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int at = boxes[i]->findText(shown[i], Qt::MatchExactly);
        if (at >= 0)
            boxes[i]->setCurrentIndex(at);
        else
            boxes[i]->setEditText(shown[i]);
        boxes[i]->blockSignals(false);
    }
}

void frmRep::addStatus()
{
    m_status->clear();
    m_status->addItems(RegisterStatuses(CurrentSession().companyKey));
    m_status->addItem(kRegisterAll);
}

void frmRep::addRef()
{
    m_owner->clear();
    m_owner->addItems(RegisterReferences(CurrentSession().companyKey));
    m_owner->setEditText(QString());
}

void frmRep::setAccountFraction(const QComboBox *accounts)
{
    ReportCurrencyFraction = RegisterFractionFor(accounts->currentText(), CurrentSession().companyKey);
}

// ------------------------------------------------------------ queries

int frmRep::places() const
{
    return codec::FractionPlaces(ReportCurrencyFraction);
}

RegisterFilter frmRep::baseFilter(RegisterTab tab) const
{
    RegisterFilter f;
    f.tab = tab;
    f.companyKey = CurrentSession().companyKey;
    f.places = places();
    return f;
}

void frmRep::RefreshDayWiseTab()
{
    RegisterFilter f = baseFilter(RegisterTab::DayWise);
    f.date = m_day->date();
    f.payee = m_dayPayee->currentText();
    f.account = m_dayAccount->currentText();
    if (const std::optional<RegisterIndex> list = readList(f))
        showList(*list);
}

void frmRep::RefreshIntervalTab()
{
    RegisterFilter f = baseFilter(RegisterTab::Interval);
    f.from = m_from->date();
    f.to = m_to->date();
    f.payee = m_intervalPayee->currentText();
    f.account = m_intervalAccount->currentText();
    f.reference = m_owner->currentText();
    f.customer = m_customer->text();
    f.status = m_status->currentText();
    // Nothing read (stopped, or the window gone meanwhile): nothing to lay out.
    const std::optional<RegisterIndex> list = readList(f);
    if (!list)
        return;
    showList(*list);
    Form_Resize();
}

void frmRep::RefreshPreparedTab()
{
    RegisterFilter f = baseFilter(RegisterTab::Prepared);
    f.date = m_entered->date();
    f.payee = m_preparedPayee->currentText();
    f.account = m_preparedAccount->currentText();
    f.status = m_preparedStatus->currentText();
    const std::optional<RegisterIndex> list = readList(f);
    if (!list)
        return;
    showList(*list);
    Form_Resize();
    // One day's entries: every row is marked or cleared, so all are in the
    // grid (those after the first page unread until shown). A change found
    // meanwhile has the list read again once the window is free, never from
    // within this read: each read again is one read, not a read inside the
    // one before it.
    m_grid->fetchAll();
    clearMarks();
}

void frmRep::FindCheques()
{
    const QString typed = m_number->text().trimmed();
    RegisterFilter f = baseFilter(RegisterTab::Find);
    if (!typed.isEmpty()) {
        bool ok = false;
        const qint64 n = typed.toLongLong(&ok);
        // A cheque number is a whole number (old rows may hold one below
        // zero); anything else finds nothing.
        if (!ok) {
            m_grid->setRows(1);
            ShowMessage(m_badNumber->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
            return;
        }
        m_number->setText(chequeNumberText(n));
        f.chequeNumber = n;
    }
    if (typed.isEmpty() && m_findRef->text().isEmpty() && m_findCustomer->text().isEmpty()) {
        m_grid->setRows(1);
        ShowMessage(QStringLiteral("Nothing to find"), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    f.reference = m_findRef->text();
    f.customer = m_findCustomer->text();
    if (const std::optional<RegisterIndex> list = readList(f))
        showList(*list);
}

void frmRep::RefreshSecurityTab()
{
    RegisterFilter f = baseFilter(RegisterTab::Security);
    f.from = m_securityFrom->date();
    f.to = m_securityTo->date();
    f.payee = m_securityPayee->currentText();
    f.account = m_securityAccount->currentText();
    if (const std::optional<RegisterIndex> list = readList(f))
        showList(*list);
}

// ------------------------------------------------------------ grid

void frmRep::setfg()
{
    m_grid->setCols(kColumns);
    // Headings and heights once (and again only when the wording changes);
    // widths that already stand cost nothing.
    if (m_shownHeader != m_headerFormat->text()) {
        m_shownHeader = m_headerFormat->text();
        m_grid->setFormatString(m_shownHeader);
        m_grid->setTextMatrix(0, 13, QStringLiteral("Customer"));
        m_grid->horizontalHeader()->setMinimumHeight(py(350));
        m_grid->verticalHeader()->setMinimumSectionSize(py(300));
        m_grid->verticalHeader()->setDefaultSectionSize(py(300));
    }
    const int widths[] = {1, 500, 1200, 2500, 1200, -1, -1, 1500, 1500, 1500, -1, 2, 1200, -1, -1};
    for (int c = 0; c < kColumns; ++c)
        if (widths[c] > 0)
            m_grid->setColWidthTwips(c, widths[c]);
}

void frmRep::setCol(int row, const QColor &colour)
{
    for (int c = 0; c <= 12; ++c)
        m_grid->setCellBackColor(row, c, colour);
}

std::optional<RegisterIndex> frmRep::readList(const RegisterFilter &filter)
{
    // Asked for again while a list is read (a timer's, under the progress):
    // the list read now is not shown, the tab is read again once it is.
    if (m_readingList) {
        m_readAgain = true;
        return std::nullopt;
    }
    const auto readAnyway = [&] {
        if (const std::shared_ptr<RegisterIndexRestReader> reader = m_listReader.lock())
            reader->stop();
        return std::optional<RegisterIndex>(RunRegisterIndex(filter, pageRows()));
    };
    const auto reading = std::make_shared<RegisterIndexRestReader>(filter, pageRows());
    if (!reading->reading())
        return readAnyway();
    // Read off the window's thread: the window is drawn meanwhile, and a read
    // that takes a while shows so, with Stop. The list shown stays until the
    // new one comes.
    m_readingList = true;
    m_readAgain = false;
    m_closeAsked = false;
    QElapsedTimer waited;
    waited.start();
    // The window may go while its events are served (deleted by code): then
    // nothing of it, nor its progress, is touched again.
    const QPointer<frmRep> self(this);
    QPointer<QProgressDialog> progress;
    std::unique_ptr<ReadInputGuard> inputGuard;
    bool stopped = false;
    while (!reading->waitForHead(int(ProgressShownEveryMs / 4))) {
        if (!progress && waited.elapsed() >= ListProgressAfterMs) {
            progress = new QProgressDialog(QStringLiteral("Reading the list..."), QStringLiteral("Stop"), 0, 0, this);
            progress->setObjectName(QStringLiteral("ListProgress"));
            progress->setWindowTitle(windowTitle());
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            inputGuard = std::make_unique<ReadInputGuard>(this);
            progress->show();
        }
        // Keys and clicks wait for the progress, which then takes them.
        QCoreApplication::processEvents(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (!self) {
            reading->stop();
            return std::nullopt;
        }
        if (m_closeAsked || (progress && progress->wasCanceled())) {
            reading->stop();
            stopped = true;
            break;
        }
    }
    inputGuard.reset();
    delete progress;
    m_readingList = false;
    if (std::exchange(m_closeAsked, false)) {
        // Closed during the read: the list shown stays until the window goes.
        m_readAgain = false;
        QTimer::singleShot(0, this, &QWidget::close);
        return std::nullopt;
    }
    if (m_readAgain) {
        m_readAgain = false;
        QTimer::singleShot(0, this, &frmRep::runCurrentTab);
        return std::nullopt;
    }
    if (stopped) {
        // A list the register no longer stands as is not left shown.
        if (m_shownChanged)
            m_grid->setRows(1);
        m_listChanged = false;
        // Said where it is seen: the list shown is not the one the filter
        // boxes now ask for.
        const QString said = m_grid->rows() > 1 ? QStringLiteral("Stopped: the list shown is the one read before, "
                                                                 "not the one the filter now asks for.")
                                                : QStringLiteral("Stopped: no list is shown.");
        m_note->setText(said);
        ShowMessage(said, QMessageBox::Ok, QString(), QMessageBox::Information, this);
        return std::nullopt;
    }
    std::optional<RegisterIndex> head = reading->takeHead();
    if (!head)
        return readAnyway();
    m_note->clear();
    return head;
}

void frmRep::showList(const RegisterIndex &list)
{
    m_grid->setUpdatesEnabled(false);
    setfg();
    // The brought-forward row, the total row and an empty last row; the
    // cheques come in between, a page at a time.
    // Sums that could not be added up are left empty, never shown wrapped or as 0.
    const bool summed = list.ok && list.sumsError.isEmpty();
    QStringList brought(kColumns), total(kColumns);
    if (list.hasBroughtForward) {
        brought[3] = QStringLiteral("Brought Forward");
        if (list.broughtReceived)
            brought[7] = list.broughtReceived->text();
        if (list.broughtPaid)
            brought[8] = list.broughtPaid->text();
    }
    if (list.broughtKnown)
        brought[9] = list.broughtBalance.text();
    total[3] = QStringLiteral("Total");
    if (summed) {
        total[7] = list.totalReceived.text();
        total[8] = list.totalPaid.text();
        total[9] = list.totalBalance.text();
    }
    m_grid->setRowTexts({brought, total, QStringList(kColumns)});
    setCol(1, kSumRow);
    setCol(2, kSumRow);
    m_listChanged = m_shownChanged = false;
    auto shown = std::make_shared<RegisterShownList>();
    shown->index = std::make_shared<RegisterIndex>(list);
    m_shown = shown;
    auto feed = std::make_unique<RegisterFeed>(std::move(shown), [this] { listChanged(); });
    m_listReader = feed->reader();
    m_grid->setFeed(std::move(feed), 2, pageRows());
    m_grid->fetchMore();
    // Another list opens at its top; the same list read again stays where it was.
    if (!m_shownFilter || !sameFilter(*m_shownFilter, list.filter))
        m_grid->scrollToTop();
    m_shownFilter = list.filter;
    m_grid->setUpdatesEnabled(true);
    // While its rest is read, the grid grows with the rows read, so its
    // scroll bar stands for them and a drag to the end lands there.
    if (!m_listReader.expired())
        m_followReader->start();
    if (!list.ok)
        ShowMessage(list.error, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
    else if (!list.sumsError.isEmpty() && !m_sumsWarned.contains(list.sumsError)) {
        m_sumsWarned.insert(list.sumsError);
        ShowMessage(list.sumsError, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    }
}

void frmRep::listChanged()
{
    if (m_listChanged)
        return;
    m_listChanged = m_shownChanged = true;
    // Not from within the grid's read: the list is replaced once the window is free.
    QTimer::singleShot(0, this, [this] {
        // Print Selected reads the list again at its end; a list being read replaces it.
        if (!m_printingSelected && !m_readingList)
            readAgainIfChanged();
    });
}

bool frmRep::readAgainIfChanged()
{
    if (!m_listChanged)
        return false;
    m_listChanged = false;
    runCurrentTab();
    ShowMessage(RegisterListChangedMessage(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
    return true;
}

int frmRep::selectedRow() const
{
    const int r = m_grid->currentRow();
    return r < 0 ? 0 : r + m_grid->fixedRows();
}

bool frmRep::isDataRow(int row) const
{
    return row >= 2 && row <= m_grid->rows() - 3;
}

bool frmRep::isIssuedRow(int row) const
{
    return isDataRow(row) && (m_grid->rowClass(row) & IssuedRow) != 0;
}

bool frmRep::isMarked(int row) const
{
    return m_grid->cellBackColor(row, 1) == kMarked;
}

void frmRep::setMark(int row, bool on)
{
    m_grid->setCellBackColor(row, 1, on ? kMarked : kWhite);
}

void frmRep::FG_Click(int row)
{
    if (row >= 2) {
        m_note->setText(QStringLiteral("Ref: ") + m_grid->textMatrix(row, 10) + QStringLiteral("\nUser : ")
                        + m_grid->textMatrix(row, 11));
    }
    if (!isIssuedRow(row))
        return;
    const bool white = m_grid->cellBackColor(row, 1) == kWhite;
    // A mark never set counts as not white: the first click whitens it.
    setMark(row, white);
}

void frmRep::FG_DblClick(int row)
{
    if (row > 1)
        EditCheque();
}

void frmRep::tabChanged(int index)
{
    const QString caption = m_tabs->tabText(index);
    for (int i = 0; i < m_tabCaptions.size(); ++i) {
        if (caption != m_tabCaptions[i]->text())
            continue;
        if (m_loading)
            return;
        switch (RegisterTab(i)) {
        case RegisterTab::DayWise:
            RefreshDayWiseTab();
            break;
        case RegisterTab::Interval:
            RefreshIntervalTab();
            break;
        case RegisterTab::Prepared:
            if (frmMain *screen = frmMain::existing(); screen && !screen->Label6()->text().isEmpty())
                m_preparedAccount->setEditText(screen->Label6()->text());
            RefreshPreparedTab();
            break;
        case RegisterTab::Find:
            FindCheques();
            break;
        case RegisterTab::Security:
            RefreshSecurityTab();
            break;
        }
        return;
    }
}

void frmRep::runCurrentTab()
{
    const QString caption = m_tabs->tabText(m_tabs->currentIndex());
    for (int i = 0; i < 4; ++i) {
        if (caption == m_tabCaptions[i]->text()) {
            switch (RegisterTab(i)) {
            case RegisterTab::DayWise:
                return RefreshDayWiseTab();
            case RegisterTab::Interval:
                return RefreshIntervalTab();
            case RegisterTab::Prepared:
                return RefreshPreparedTab();
            default:
                return FindCheques();
            }
        }
    }
    RefreshSecurityTab();
}

// ------------------------------------------------------------ operations

void frmRep::PrintSelectedCheques()
{
    if (windowTitle().contains(QLatin1String("Reminder"))) {
        ShowMessage(QStringLiteral("Sorry... Cannot Print from Reminder Window"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    if (PrintAtWork()) {
        ShowMessage(BusyPrintMessage(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    if (!AskYesNo(QStringLiteral("Do you want to print the selected "), QString(), this))
        return;
    // A list read from a file a restore has replaced since lists no row of it.
    if (readAgainIfRestored())
        return;
    // A row not yet in the grid carries no mark: only the rows there are looked at.
    QList<int> marked;
    for (int row = 2; row <= m_grid->rows() - 3; ++row)
        if (isMarked(row) && isIssuedRow(row))
            marked << row;
    if (marked.isEmpty())
        return;
    // Each row prints only while it still holds what the list showed: its
    // key may name another cheque by now. A row the list never showed is
    // held to what the list's own read and conditions say of it; its texts
    // are not read for it (they would be the row as it is now). Those that
    // no longer are the rows listed are named in one message and not printed.
    QHash<int, ListedCheque> listed;
    QList<int> rows;
    QStringList refused;
    for (const int row : std::as_const(marked)) {
        const RowAsListed asListed = rowAsListed(row);
        if (asListed.listed) {
            listed.insert(row, *asListed.listed);
            rows << row;
        } else {
            refused << asListed.refusal;
        }
    }
    // Cheques left in doubt on the accounts printed are asked about before
    // the progress window shows: no question comes up under it.
    AskAgainAboutLeftInDoubt();
    QHash<qint64, bool> inDoubt; // "Printing" before the questions: still as listed
    QList<qint32> accounts;
    for (const int row : std::as_const(rows)) {
        const ListedCheque &l = listed[row];
        const Result<std::optional<StoredEntry>> entry = ReadRegisterEntry(l.key);
        if (!entry.ok() || !entry.value())
            continue;
        if (!accounts.contains(entry.value()->accountKey))
            accounts << entry.value()->accountKey;
        if (entry.value()->status == PrintingStatus())
            inDoubt.insert(l.key, ListedChanges(l, *entry.value()).isEmpty());
    }
    QSet<qint64> answeredPrinted;
    for (const qint32 account : std::as_const(accounts)) {
        const InDoubtSettled settled = SettleChequesInDoubt(CurrentSession().companyKey, account, this);
        answeredPrinted.unite(settled.answeredPrinted);
        SayInDoubtSettled(settled, this);
    }
    // A row just answered here stands as the answer left it: its earlier
    // status back (then printed as listed but for that status), or gone
    // when the answer No removed a cheque whose print never came out.
    QSet<qint64> answeredGone;
    QStringList goneNumbers;
    for (auto it = listed.begin(); it != listed.end(); ++it) {
        if (!inDoubt.contains(it->key) || answeredPrinted.contains(it->key))
            continue;
        const Result<std::optional<StoredEntry>> now = ReadRegisterEntry(it->key);
        if (!now.ok())
            continue;
        if (now.value()) {
            if (inDoubt.value(it->key))
                it->status = now.value()->status;
            continue;
        }
        answeredGone.insert(it->key);
        goneNumbers << (it->number.isEmpty() ? QStringLiteral("(no number)") : it->number);
    }
    if (!goneNumbers.isEmpty()) {
        ShowMessage(QStringLiteral("Not printed: %1. The answer No (its earlier print never came out) removed %2 from "
                                   "the register, so there is nothing left to print; enter the cheque again to print "
                                   "it.")
                        .arg(goneNumbers.join(QStringLiteral(", ")),
                             goneNumbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
                    QMessageBox::Ok, QString(), QMessageBox::Information, this);
    }
    // A long run shows how far it is and stops between cheques when asked.
    QProgressDialog progress(QStringLiteral("Printing the selected cheques..."), QStringLiteral("Stop"), 0,
                             int(rows.size()), this);
    progress.setObjectName(QStringLiteral("PrintSelectedProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    // The grid's rows stay in place while the run serves events.
    m_printingSelected = true;
    // A row went or changed since the list was made (answered just now too).
    bool stale = !answeredPrinted.isEmpty() || !inDoubt.isEmpty() || !refused.isEmpty();
    QStringList waiting, notTried;
    // The rows are one print: the settings and each account are read once,
    // the cheques left in doubt were asked about above, and the spooler is
    // asked for the printer once, again only after a copy that did not print.
    PrintPins pins;
    pins.settings = ReadPrintSettings();
    pins.accountsRead = std::make_shared<QHash<qint32, cheque::StoredAccount>>();
    pins.inDoubtAsked = true;
    // The window shows how far the run is a few times a second; between
    // those, the events (Stop among them) are still served at every cheque.
    QElapsedTimer shown;
    for (int i = 0; i < rows.size(); ++i) {
        if (i == 0 || shown.elapsed() >= ProgressShownEveryMs) {
            progress.setLabelText(QStringLiteral("Printing cheque %1 of %2...").arg(i + 1).arg(rows.size()));
            progress.setValue(i);
            shown.start();
        } else {
            QCoreApplication::processEvents();
        }
        if (progress.wasCanceled())
            break;
        const int row = rows[i];
        const ListedCheque &asListed = listed[row];
        const qint64 key = asListed.key;
        if (key <= 0)
            continue;
        if (answeredPrinted.contains(key))
            continue; // "Yes, it printed" just now: recorded as printed, not printed again
        if (answeredGone.contains(key))
            continue; // "No" just now removed it: said above
        // Each cheque is a reprint of its own row, composed from what the
        // register holds for it (never from the grid's cells), and marked
        // "Printed" once its copy is out.
        StoredPrint printed =
            PrintRegisterRow(StoredPrintKind::Reprint, key, pins, asListed.number.toLongLong(), asListed);
        // A row refused as it is no longer the row listed goes into the one
        // message that names them all; the rest of what came of it is said now.
        if (printed.result == StoredPrintResult::RowGone || printed.result == StoredPrintResult::RowBusy
            || printed.result == StoredPrintResult::AlreadyRecorded) {
            if (!printed.why.isEmpty())
                refused << printed.why;
            printed.why.clear();
        }
        SayStoredPrint(printed);
        if (printed.result == StoredPrintResult::RowGone || printed.result == StoredPrintResult::RowBusy
            || printed.result == StoredPrintResult::AnsweredPrinted)
            stale = true;
        if (printed.result == StoredPrintResult::InDoubt)
            waiting << asListed.number;
        const bool stop = printed.result == StoredPrintResult::Busy || printed.result == StoredPrintResult::DesignMode
                          || printed.result == StoredPrintResult::ReadFailed
                          || printed.result == StoredPrintResult::InDoubt
                          // the printer refused: it would refuse the rest alike
                          || (printed.result == StoredPrintResult::NotPrinted && !printed.error.isEmpty());
        if (stop) {
            // Said why once; the rows left are not tried one message each.
            for (int j = i + 1; j < rows.size(); ++j)
                notTried << listed[rows[j]].number;
            break;
        }
    }
    progress.hide(); // never over the messages that follow
    if (!refused.isEmpty())
        ShowMessage(refused.size() == 1 ? refused.first()
                                        : QStringLiteral("%1 of the selected cheques were not printed:\n%2")
                                              .arg(refused.size())
                                              .arg(refused.join(QLatin1Char('\n'))),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    // A cheque waiting on the spooler is named as such, never as not printed,
    // with the rows the run did not reach after it.
    if (!waiting.isEmpty()) {
        QStringList lines;
        if (!waiting.isEmpty())
            lines << QStringLiteral("Handed to the printer, whose spooler has not answered (whether it printed is not "
                                    "known yet; it is recorded when the spooler answers and not printed again "
                                    "meanwhile): %1")
                         .arg(waiting.join(QStringLiteral(", ")));
        if (!notTried.isEmpty())
            lines << QStringLiteral("Not printed: %1").arg(notTried.join(QStringLiteral(", ")));
        ShowMessage(lines.join(QLatin1Char('\n')), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        stale = true;
    }
    if (!progress.wasCanceled())
        progress.setValue(int(rows.size()));
    progress.close();
    m_printingSelected = false;
    // A row gone or taken by another workstation meanwhile: the list shows
    // the register as it is now.
    if (!readAgainIfChanged() && stale)
        runCurrentTab();
}

void frmRep::SelectAll()
{
    m_grid->fetchAll();
    if (readAgainIfChanged())
        return;
    QList<int> issued;
    for (int row = 2; row <= m_grid->rows() - 3; ++row)
        if (isIssuedRow(row))
            issued << row;
    // All at once: the grid repaints once instead of once a row.
    m_grid->setCellBackColors(issued, 1, kMarked);
}

void frmRep::DeselectAll()
{
    m_grid->fetchAll();
    if (readAgainIfChanged())
        return;
    clearMarks();
}

void frmRep::clearMarks()
{
    QList<int> rows;
    for (int row = 2; row <= m_grid->rows() - 3; ++row)
        rows << row;
    m_grid->setCellBackColors(rows, 1, kWhite);
}

void frmRep::OpenVoucherForCheque(bool payment)
{
    if (isReminder()) {
        ShowMessage(QStringLiteral("Cannot Continue Please try it in Report"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    const int row = selectedRow();
    if (payment) {
        if (m_grid->textMatrix(row, 0).isEmpty() || row < 2) {
            ShowMessage(QStringLiteral("First select a valid row"), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
            return;
        }
        if (!isZeroShown(m_grid->textMatrix(row, 7))) {
            ShowMessage(QStringLiteral("Amount is Zero,Select a valid entry"), QMessageBox::Ok, QString(),
                        QMessageBox::NoIcon, this);
            return;
        }
    } else {
        if (!isDataRow(row))
            return;
        if (valueOf(m_grid->textMatrix(row, 7)) == 0) {
            ShowMessage(QStringLiteral("Amount is Zero,Select a valid entry"), QMessageBox::Ok, QString(),
                        QMessageBox::NoIcon, this);
            return;
        }
    }
    // The voucher goes under the row's key: only while that is still the cheque listed.
    if (!stillAsListed(row))
        return;
    const QString name = payment ? QStringLiteral("frmPV") : QStringLiteral("frmRV");
    QWidget *voucher = OpenForm(name, this, FormShow::Hidden);
    if (!voucher) {
        OpenForm(name, this, FormShow::Modeless); // says the window is missing
        return;
    }
    if (auto *key = voucher->findChild<QLabel *>(contract::VoucherChequeKey))
        key->setText(m_grid->textMatrix(row, 0));
    // The voucher screen loads the cheque's voucher, or prefills a new one.
    InvokeContractRoutine(voucher, contract::VoucherLoad);
    InvokeContractRoutine(voucher, contract::VoucherCheck);
    OpenForm(name, this, FormShow::Modeless);
}

void frmRep::EditCheque()
{
    // Only an Admin edits, as only an Admin deletes: any other type is a User.
    if (!CurrentSession().isAdmin()) {
        ShowMessage(QStringLiteral("Access Denied") + QString(27, QLatin1Char(' ')), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    if (isReminder()) {
        ShowMessage(QStringLiteral("Cannot Continue.. Please try it in Report"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    const int row = selectedRow();
    if (m_grid->textMatrix(row, 0).isEmpty() || row < 2)
        return;
    // The dialog loads the row by its key: only while that is still the cheque listed.
    if (!stillAsListed(row))
        return;
    const QString name = valueOf(m_grid->textMatrix(row, 7)) != 0 ? QStringLiteral("frmRecieve") : QStringLiteral("frmAdj");
    QWidget *dialog = OpenForm(name, this, FormShow::Hidden);
    if (!dialog)
        return;
    if (auto *key = dialog->findChild<QLabel *>(contract::EntryRowKey))
        key->setText(m_grid->textMatrix(row, 0));
    // The row shown from its key now, whatever else comes before the
    // dialog's own activation.
    InvokeContractRoutine(dialog, contract::EntryLoad);
    OpenForm(name, this, FormShow::Modeless);
}

ListedCheque frmRep::listedRow(int row) const
{
    ListedCheque l;
    l.key = m_grid->textMatrix(row, 0).toLongLong();
    l.party = m_grid->textMatrix(row, 3);
    l.date = m_grid->textMatrix(row, 4);
    l.accountLabel = m_grid->textMatrix(row, 5);
    l.number = m_grid->textMatrix(row, 6).trimmed();
    l.received = m_grid->textMatrix(row, 7);
    l.paid = m_grid->textMatrix(row, 8);
    l.status = m_grid->textMatrix(row, 12);
    // The places the list was shown with, which a dialog opened since may
    // have changed for the window.
    l.places = shownPlaces(l.paid).value_or(shownPlaces(l.received).value_or(places()));
    return l;
}

frmRep::RowAsListed frmRep::rowAsListed(int row) const
{
    RowAsListed out;
    const std::shared_ptr<RegisterShownList> shown = m_shown.lock();
    const int fed = m_grid->fedPlace(row);
    if (m_grid->textsHeld(row) || !shown || fed < 0 || fed >= int(shown->positions.size())) {
        out.listed = listedRow(row);
        return out;
    }
    const Result<RegisterRowListed> listed = ListedRegisterRow(*shown->index, shown->positions[size_t(fed)]);
    if (!listed.ok())
        out.refusal = listed.error();
    else if (listed.value().listed)
        out.listed = listed.value().listed;
    else
        out.refusal = RegisterRowListedText(listed.value());
    return out;
}

bool frmRep::readAgainIfRestored()
{
    const std::shared_ptr<RegisterShownList> shown = m_shown.lock();
    if (!shown || !shown->index->fileIdentity || RegisterFileIdentity() == shown->index->fileIdentity)
        return false;
    listChanged();
    return readAgainIfChanged();
}

bool frmRep::stillAsListed(int row)
{
    if (readAgainIfRestored())
        return false;
    const RowAsListed asListed = rowAsListed(row);
    if (!asListed.listed) {
        ShowMessage(asListed.refusal + QStringLiteral(" The list is read again, so it can be looked at as it now stands."),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        runCurrentTab();
        return false;
    }
    const ListedCheque listed = *asListed.listed;
    const Result<std::optional<StoredEntry>> now = ReadRegisterEntry(listed.key);
    if (!now.ok()) {
        ShowMessage(now.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return false;
    }
    QString why;
    if (!now.value())
        why = QStringLiteral("%1 is no longer in the register.")
                  .arg(listed.number.isEmpty() ? QStringLiteral("The cheque") : QStringLiteral("Cheque ") + listed.number);
    else if (const QStringList changes = ListedChanges(listed, *now.value()); !changes.isEmpty())
        why = ListedChangedText(listed, changes);
    if (why.isEmpty())
        return true;
    ShowMessage(why + QStringLiteral(" The list is read again, so it can be looked at as it now stands."),
                QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    runCurrentTab();
    return false;
}

void frmRep::DeleteCheque()
{
    if (!CurrentSession().isAdmin()) {
        ShowMessage(QStringLiteral("Access denied") + QString(25, QLatin1Char(' ')), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    const int row = selectedRow();
    // Taken before its texts are read: a row not shown is as the list read it.
    const RowAsListed listed = isDataRow(row) ? rowAsListed(row) : RowAsListed();
    const qint64 key = listed.listed ? listed.listed->key : 0;
    if (row >= 2 && (key > 0 || !listed.refusal.isEmpty()) && AskYesNo(m_deleteQuestion->text(), QString(), this)) {
        if (readAgainIfRestored())
            return;
        // A row already gone is no failure: the list is read again below. One
        // a print holds, or no longer as the list showed it (its key may name
        // another cheque by now), stays.
        const Result<RegisterDeletion> deleted =
            listed.listed ? DeleteRegisterCheque(key, CurrentSession().companyKey, listed.listed)
                          : Result<RegisterDeletion>(Failure{listed.refusal});
        if (!deleted.ok())
            ShowMessage(deleted.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        else if (const QString refusal = RegisterDeletionMessage(deleted.value()); !refusal.isEmpty())
            ShowMessage(refusal, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    }
    runCurrentTab();
}

void frmRep::EnterIssuedCheque()
{
    if (isReminder()) {
        ShowMessage(QStringLiteral("Cannot Continue Please try it in Report"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    if (QWidget *dialog = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Hidden)) {
        if (auto *date = dialog->findChild<QDateEdit *>(QStringLiteral("dts")))
            date->setDate(m_day->date());
    }
    OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Modal);
}

void frmRep::EnterReceivedCheque()
{
    OpenForm(QStringLiteral("frmRecieve"), nullptr, FormShow::Modeless);
}

void frmRep::ExportToExcel()
{
    m_grid->fetchAll(); // the whole list, as listed
    if (readAgainIfChanged())
        return;
    // A row found changed while the workbook is written stops it, leaving no
    // file: it would hold rows of two states of the register.
    const GridExportResult r = ExportGridToExcel(*m_grid, QStringLiteral("Cheque List"), true, true,
                                                 [this](int, int) { return !m_listChanged; });
    if (readAgainIfChanged())
        return;
    if (!r.ok())
        ShowMessage(r.message, QMessageBox::Ok, QString(), GridExportIcon(r.error), this);
}
