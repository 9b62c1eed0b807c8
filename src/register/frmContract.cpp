/*
 * Lists the company's contract cheques (rows with a cheque date and a "Cont. From"/"Cont. To"
 * range) in a FlexGrid, filtered by the boxes in the top frame. The constructor builds every
 * control and then calls Form_Load, which fills the choice lists and does the first refresh while
 * m_loading holds off any earlier one. RefreshContractReport turns the boxes into a
 * ContractFilter, asks ListContracts and hands the rows to adfg1, which rebuilds the grid through
 * setfg. A click on a column header sorts the shown rows in place, remembering the column and
 * direction in m_sortedColumn and m_sortOrder. instance keeps one window for the program, and the
 * two openers at the end reuse it.
 */
#include "register/frmContract.h"
#include "base/valuecodec.h"

#include "base/timers.h"
#include "reports/frmReport.h"
#include "cheque/entryformats.h"
#include "register/gridexport.h"

#include "base/session.h"
#include "base/state.h"
#include "base/paths.h"
#include "storage/contracts.h"
#include "storage/registerquery.h"
#include "widgets/controls.h"
#include "widgets/flexgrid.h"
#include "widgets/datebox.h"
#include "widgets/stacking.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Column captions by grid column, in the same order as the cells adfg1 builds. Column 0 has no
// caption and holds the row's key; the last column is left blank.
const QStringList kHeaders{QString(),
                           QStringLiteral("S N"),
                           QStringLiteral("RV No"),
                           QStringLiteral("Pay Against"),
                           QStringLiteral("Cheque Date"),
                           QStringLiteral("Bank Name"),
                           QStringLiteral("Cheque#"),
                           QStringLiteral("Amount"),
                           QStringLiteral("Cont. From"),
                           QStringLiteral("Cont. To"),
                           QStringLiteral("Ref"),
                           QStringLiteral("User"),
                           QStringLiteral("Status"),
                           QStringLiteral("Customer"),
                           QStringLiteral("Is Submitted"),
                           QString()};
// Must match both the size of kHeaders and the number of cells adfg1 builds per row.
constexpr int kColumns = 16;
// Cheque Date, Cont. From and Cont. To: the columns whose shown text the sort turns into yyyyMMdd
// before comparing.
constexpr int kDateColumns[] = {4, 8, 9};
// The entry in the bank, payee, status and submitted boxes that stands for "no filter".
const QString kAll = QStringLiteral("All");

// Stored dates are ISO text, perhaps with a time after the day.
// The widths each fill sets; the other columns share the window's width (the
// resize rule), so the list looks the same when opened and after a refresh.
const QList<std::pair<int, int>> kFillWidths{{0, 1},    {1, 500},  {2, 1200}, {3, 2500}, {4, 1200},
                                             {7, 1500}, {8, 1500}, {9, 1500}, {11, 2},   {12, 1200}};

// Form_Resize uses this to leave the fixed-width columns alone and give the width only to the
// rest.
bool hasFillWidth(int column)
{
    return std::any_of(kFillWidths.cbegin(), kFillWidths.cend(), [column](const auto &w) { return w.first == column; });
}

// Dates show as every other list shows them.
const QString kShownDate = QStringLiteral("dd-MM-yyyy");

// Reads a stored date, which may carry a time after the day, into a QDate.
QDate storedDate(const QVariant &v)
{
    return codec::FromStoredDate(v);
}

// A date cell as a sort reads it: the list's own forms, never the locale's.
QDate cellDate(const QString &text)
{
    // A text that is no date in the list's forms gives a null QDate, which the sort then turns
    // into an empty cell.
    return codec::ReadTypedDate(text, codec::DateAccept::ListSort).value_or(QDate());
}

// The grid's generic sort: numbers as numbers, anything else as text.
bool cellLess(const QString &a, const QString &b)
{
    // Numeric comparison only when both cells parse as numbers and neither is blank: "9" comes
    // before "10". If either fails, the texts are compared without regard to case, so "10" against
    // "abc" is decided by letters.
    bool an = false, bn = false;
    const double x = a.trimmed().toDouble(&an);
    const double y = b.trimmed().toDouble(&bn);
    if (an && bn && !a.trimmed().isEmpty() && !b.trimmed().isEmpty())
        return x < y;
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// A bold, right-aligned caption for a filter box or for the bottom bar.
QLabel *filterCaption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// One sort and one model of plain texts: a list of a company's two hundred
// thousand payers fills in one step.
void fillSorted(QComboBox *box, QStringList items)
{
    // The sort is case-blind and stable, and "All" is sorted in with the other items rather than
    // held first. The combo's own model is reused when it is already a QStringListModel; otherwise
    // a new one, owned by the box, replaces it.
    std::stable_sort(items.begin(), items.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    auto *model = qobject_cast<QStringListModel *>(box->model());
    if (!model) {
        model = new QStringListModel(box);
        box->setModel(model);
    }
    model->setStringList(items);
}

} // namespace

// Closing the window deletes it (WA_DeleteOnClose), so instance() builds a fresh one the next time
// it is asked for.
frmContract::frmContract(QWidget *owner) : Window(QStringLiteral("frmContract"), owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Contract Report"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    setFont(arial);

    m_filterFrame = new QFrame(this);
    m_filterFrame->setObjectName(QStringLiteral("Frame1"));
    m_filterFrame->setFrameShape(QFrame::StyledPanel);
    placeTwips(m_filterFrame, 120, 120, 12375, 1455);
    auto place = [this](QWidget *w, int left, int top, int width, int height) { placeTwips(w, left, top, width, height); };
    // A filter box with its caption to its left.
    auto field = [&](const QString &text, QWidget *box, int left, int top, int width, int height) {
        // The caption ends 60 twips before its box: it starts 1335 twips to the left and is 1275
        // twips wide.
        place(filterCaption(m_filterFrame, text), left - 1335, top, 1275, 315);
        place(box, left, top, width, height);
    };

    m_fromBox = new DateBox(m_filterFrame);
    m_fromBox->setObjectName(QStringLiteral("dtFrom"));
    m_toBox = new DateBox(m_filterFrame);
    m_toBox->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit *d : {m_fromBox, m_toBox}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
    }
    field(QStringLiteral("From"), m_fromBox, 1440, 240, 1815, 315);
    field(QStringLiteral("To"), m_toBox, 6360, 240, 1815, 315);
    m_statusBox = new QComboBox(m_filterFrame);
    m_statusBox->setObjectName(QStringLiteral("cmbStatus"));
    field(QStringLiteral("Cheque Status"), m_statusBox, 10200, 240, 2055, 330);
    m_ownerBox = EditableCombo(m_filterFrame, "txtRef");
    field(QStringLiteral("Owner"), m_ownerBox, 1440, 600, 3615, 330);
    m_customerBox = new QLineEdit(m_filterFrame);
    m_customerBox->setObjectName(QStringLiteral("txtRef2"));
    field(QStringLiteral("Cust:"), m_customerBox, 6360, 600, 3735, 285);
    m_payeeBox = EditableCombo(m_filterFrame, "cmbPayee");
    field(QStringLiteral("Pay Against"), m_payeeBox, 1440, 960, 3615, 330);
    m_bankBox = EditableCombo(m_filterFrame, "cmbBank");
    field(QStringLiteral("Bank"), m_bankBox, 6360, 960, 3825, 330);
    // A named button placed in twips.
    auto button = [&](QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                      int height) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        place(b, left, top, width, height);
        return b;
    };
    m_refreshButton = button(m_filterFrame, "Command1", QStringLiteral("Refresh"), 10320, 960, 1935, 315);

    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FG"));
    place(m_grid, 120, 1680, 12375, 5055);
    // Header clicks are caught on the header's viewport by eventFilter, which sorts by the clicked
    // column.
    m_grid->horizontalHeader()->viewport()->installEventFilter(this);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    auto *submittedCaption = filterCaption(m_bottomBar, QStringLiteral("Sumitted"));
    place(submittedCaption, 1560, 120, 1380, 330);
    m_submittedBox = EditableCombo(m_bottomBar, "chkSubmitted");
    place(m_submittedBox, 3000, 120, 1455, 330);
    m_previewButton = button(m_bottomBar, "Command2", QStringLiteral("Print Preview"), 7320, 180, 1575, 375);
    m_excelButton = button(m_bottomBar, "Command9", QStringLiteral("To Excel"), 9000, 180, 1635, 375);
    m_closeButton = button(m_bottomBar, "Command4", QStringLiteral("&Close"), 10680, 180, 1755, 375);
    m_closeButton->setToolTip(QStringLiteral("Close This"));

    connect(m_refreshButton, &QPushButton::clicked, this, &frmContract::RefreshContractReport);
    connect(m_previewButton, &QPushButton::clicked, this, &frmContract::printPreview);
    connect(m_excelButton, &QPushButton::clicked, this, &frmContract::toExcel);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes the window, just as the Close button does.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    // Typing in these boxes refreshes once the typing pauses; a choice from
    // their lists waits for the next refresh.
    m_typingPause = new QTimer(this);
    // Each keystroke restarts this single-shot timer, so only the pause after the last keystroke
    // triggers a refresh. RefreshContractReport stops the timer itself.
    m_typingPause->setSingleShot(true);
    connect(m_typingPause, &QTimer::timeout, this, &frmContract::RefreshContractReport);
    for (QComboBox *box : {m_payeeBox, m_bankBox})
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this] { m_typingPause->start(TimerInterval(ProgramTimer::TypingPause)); });

    // Sized in twips and centred on the primary screen's free area before the first load.
    resize(px(12555), py(7485));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Must come last: Form_Load fills boxes and the grid that only exist from this point on.
    Form_Load();
}

// The window is reparented to a new owner when one is given and differs from the current parent.
// Its window flags are passed along so it stays a top-level window.
frmContract *frmContract::instance(QWidget *owner)
{
    frmContract *w = existing();
    if (!w) {
        w = new frmContract(owner);
        setInstance(w);
    } else if (owner && w->parentWidget() != owner) {
        w->setParent(owner, w->windowFlags());
    }
    return w;
}

void frmContract::Form_Load()
{
    // Captions stay as built; the database was opened at login.
    prepare(LoadStep::Theme, m_bottomBar);
    // While this is set, RefreshContractReport returns at once, so filling the boxes does not
    // query the register. The one refresh happens after the flag is cleared.
    m_loading = true;
    const QDate today = QDate::currentDate();
    m_fromBox->setDate(today);
    // The default range runs from today to thirty days ahead.
    m_toBox->setDate(today.addDays(30));
    addBank();
    addPayee();
    addStatus();
    // addStatus adds "All" as the last item; selecting it here starts with no status filter.
    m_statusBox->setCurrentIndex(m_statusBox->findText(kAll));
    m_payeeBox->setEditText(kAll);
    m_bankBox->setEditText(kAll);
    m_submittedBox->setEditText(kAll);
    addRef();
    // The owner box starts empty and is passed to the filter as it stands, because it has no "All"
    // test.
    m_ownerBox->setEditText(QString());
    m_loading = false;
    RefreshContractReport();
    Form_Resize();
}

void frmContract::addBank()
{
    fillSorted(m_bankBox, QStringList{kAll} + ContractAccountLabels(CurrentSession().companyKey));
}

void frmContract::addPayee()
{
    fillSorted(m_payeeBox, QStringList{kAll} + ContractPayees(CurrentSession().companyKey));
}

void frmContract::addStatus()
{
    m_statusBox->clear();
    // The company's statuses first, with "All" appended after them.
    m_statusBox->addItems(RegisterStatuses(CurrentSession().companyKey));
    m_statusBox->addItem(kAll);
}

void frmContract::addRef()
{
    m_ownerBox->clear();
    m_ownerBox->addItems(RegisterReferences(CurrentSession().companyKey));
}

void frmContract::RefreshContractReport()
{
    // A refresh started by a button or an opener cancels any typing pause still running, so that
    // pause does not refresh a second time.
    m_typingPause->stop();
    if (m_loading)
        return;
    m_grid->setRows(2);
    ContractFilter f;
    f.from = m_fromBox->date();
    f.to = m_toBox->date();
    f.companyKey = CurrentSession().companyKey;
    // "All" exactly, letter case included, means no filter.
    if (m_bankBox->currentText() != kAll)
        f.bank = m_bankBox->currentText();
    if (m_payeeBox->currentText() != kAll)
        f.payee = m_payeeBox->currentText();
    // The owner and customer texts are always passed on, even when empty.
    f.owner = m_ownerBox->currentText();
    f.customer = m_customerBox->text();
    // Any text other than exactly "Yes" or "No", "All" included, leaves the submitted filter
    // unset.
    if (m_submittedBox->currentText() == QLatin1String("Yes"))
        f.submitted = true;
    else if (m_submittedBox->currentText() == QLatin1String("No"))
        f.submitted = false;
    if (m_statusBox->currentText() != kAll)
        f.status = m_statusBox->currentText();

    const Result<QList<ContractRow>> rows = ListContracts(f);
    // On failure the grid is set back to its header row alone. Updates are enabled again because
    // setfg turned them off, and then the error is shown.
    if (!rows.ok()) {
        setfg();
        m_grid->setRows(1);
        m_grid->setUpdatesEnabled(true);
        ShowMessage(rows.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    adfg1(rows.value());
}

void frmContract::setfg()
{
    // Turns off updates for the whole rebuild; every caller must turn them back on (adfg1 does,
    // and so does the error path of RefreshContractReport).
    m_grid->setUpdatesEnabled(false);
    m_grid->setFixedRows(1);
    m_grid->setCols(kColumns);
    m_grid->setRows(2);
    m_grid->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
    m_grid->horizontalHeader()->setMinimumHeight(py(350));
    m_grid->verticalHeader()->setMinimumSectionSize(py(300));
    m_grid->verticalHeader()->setDefaultSectionSize(py(300));
    // Only the fixed widths are set here. The other columns keep the widths Form_Resize gave them,
    // so a refresh does not change them.
    for (const auto &[col, twips] : kFillWidths)
        m_grid->setColWidthTwips(col, twips);
    for (int c = 0; c < kColumns; ++c)
        m_grid->setTextMatrix(0, c, kHeaders[c]);
}

void frmContract::adfg1(const QList<ContractRow> &rows)
{
    m_grid->clearContents();
    setfg();
    std::vector<QStringList> shown;
    shown.reserve(rows.size());
    // Amounts use the decimals of ReportCurrencyFraction, the program-wide value last set
    // elsewhere (for example by the issued-cheque dialog's account lookup).
    const int places = entry::AmountPlaces(ReportCurrencyFraction);
    auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    auto dateCell = [](const QVariant &v) {
        const QDate d = storedDate(v);
        // A readable date is shown as dd-MM-yyyy, an unreadable one keeps its stored text, and a
        // null gives an empty cell.
        return d.isValid() ? d.toString(kShownDate) : (v.isNull() ? QString() : v.toString());
    };
    // Counting from 1 gives both the grid row and the "S N" serial, since row 0 is the header.
    for (int i = 1; i <= rows.size(); ++i) {
        const ContractRow &r = rows[i - 1];
        const QDate cdate = storedDate(r.chequeDate);
        QString number = text(r.chequeNumber);
        if (!number.isEmpty())
            number = entry::LeaveChequeNumber(number);
        const QString amount = entry::FormatFixed(r.received.decimal(), places);
        QString submitted;
        if (!text(r.submitted).isEmpty())
            submitted = r.submitted.toString() == QLatin1String("1") ? QStringLiteral("Yes") : QStringLiteral("No");
        const QStringList cells{QString::number(r.key),
                                QString::number(i),
                                text(r.rvno),
                                r.party,
                                cdate.isValid() ? cdate.toString(kShownDate) : text(r.chequeDate),
                                r.bank,
                                number,
                                amount,
                                dateCell(r.fromDate),
                                dateCell(r.toDate),
                                text(r.reference),
                                r.userName,
                                r.status,
                                text(r.reference2),
                                submitted,
                                QString()};
        shown.push_back(cells);
    }
    m_grid->setRowTexts(std::move(shown));
    m_grid->setUpdatesEnabled(true);
    // Lets the window repaint the refilled grid before control returns.
    QApplication::processEvents();
}

void frmContract::SortContractByColumn(int column)
{
    if (column < 0 || column >= m_grid->cols())
        return;
    QList<QStringList> rows;
    // Reads the grid as it now stands, from row 1 down, skipping the header row.
    for (int r = 1; r < m_grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_grid->cols(); ++c)
            cells << m_grid->textMatrix(r, c);
        // Dates compare as numbers in date order.
        for (int c : kDateColumns) {
            const QDate d = cellDate(cells[c]);
            // Because dates in yyyyMMdd compare in date order as numbers, 05-03-2024 becomes
            // 20240305. An unreadable date becomes empty, and since cellLess then compares texts,
            // it sorts before the dates when ascending.
            cells[c] = d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
        }
        rows << cells;
    }
    // Hidden while the cells are rewritten one by one, then shown again at the end.
    m_grid->setVisible(false);
    // A value of 1 means ascending and 2 descending. Clicking the same column again flips the
    // direction, and any other column starts ascending: clicking column 7 twice gives ascending,
    // then descending.
    m_sortOrder = column == m_sortedColumn ? (m_sortOrder == 1 ? 2 : 1) : 1;
    const bool ascending = m_sortOrder == 1;
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const QStringList &a, const QStringList &b) {
        return ascending ? cellLess(a[column], b[column]) : cellLess(b[column], a[column]);
    });
    // Gives the previously sorted column back its plain caption before the new one gets the
    // marker.
    if (m_sortedColumn >= 0 && m_sortedColumn < kHeaders.size())
        m_grid->setTextMatrix(0, m_sortedColumn, kHeaders[m_sortedColumn]);
    m_sortedColumn = column;
    // The marker "> " means ascending and "< " descending.
    m_grid->setTextMatrix(0, column, (ascending ? QStringLiteral("> ") : QStringLiteral("< ")) + kHeaders.value(column));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList &cells = rows[r];
        for (int c : kDateColumns)
            if (!cells[c].isEmpty())
                cells[c] = codec::ShownDate(codec::ReadDateInForm(cells[c], QStringLiteral("yyyyMMdd")));
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setTextMatrix(r + 1, c, cells[c]);
    }
    m_grid->setVisible(true);
}

bool frmContract::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // logicalIndexAt gives -1 for a release past the last column, and no sort follows.
        const int column = m_grid->horizontalHeader()->logicalIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (column >= 0)
            SortContractByColumn(column);
    }
    // The event always goes on to the base filter, sorted or not.
    return Window::eventFilter(watched, event);
}

void frmContract::Form_Resize()
{
    // Returns when the grid has not been built yet.
    if (!m_grid)
        return;
    const double width = twX(this->width());
    const double height = twY(this->height());
    // Each step on its own: a size that would be negative is skipped.
    if (width - 300 > 0) {
        m_filterFrame->resize(px(width - 300), m_filterFrame->height());
        m_grid->resize(px(width - 300), m_grid->height());
    }
    // The grid's height leaves 2900 twips for the filter frame above it and the bottom bar below
    // it.
    if (height - 2900 > 0)
        m_grid->resize(m_grid->width(), py(height - 2900));
    // The grid's width divided by 13 and rounded: a grid 12255 twips wide gives 943 twips. Each
    // column from 2 onward that has no fixed width gets this width.
    const int column = int(std::nearbyint(twX(m_grid->width()) / 13.0));
    for (int c = 2; c < m_grid->cols(); ++c)
        if (!hasFillWidth(c))
            m_grid->setColWidthTwips(c, column);
    // The bottom bar spans the full width across the last 615 twips of the window.
    placeTwips(m_bottomBar, 0, height - 615, width, 615);
    // Close sits 250 twips from the right edge, with To Excel 1700 twips and Print Preview 3400
    // twips to its left.
    const double closeLeft = width - twX(m_closeButton->width()) - 250;
    m_closeButton->move(px(closeLeft), m_closeButton->y());
    m_excelButton->move(px(closeLeft - 1700), m_excelButton->y());
    m_previewButton->move(px(closeLeft - 3400), m_previewButton->y());
}

void frmContract::printPreview()
{
    // Only the dates and the company reach the report.
    const QVariantList values{m_fromBox->date(), m_toBox->date(), CurrentSession().companyKey};
    // The opened report is shown only if the template opened.
    if (OpenReportTemplate(ProgramFolder() + QStringLiteral("/Reports/rptCont.rpt"), QString(), values))
        ShowOpenedReport();
}

void frmContract::toExcel()
{
    const GridExportResult r = ExportGridToExcel(*m_grid, QStringLiteral("Cheque List"), true, true);
    if (!r.ok())
        ShowMessage(r.message, QMessageBox::Ok, QString(), GridExportIcon(r.error), this);
}

// Used by the start-up reminder. The window is refreshed for the given range and comes to the
// front only if it lists at least one row. When nothing is listed, or the query failed and showed
// its error, the result is false and the window stays loaded but unseen.
bool frmContract::OpenContractReminder(QWidget *owner, const QDate &from, const QDate &to)
{
    frmContract *w = instance(owner);
    w->m_toBox->setDate(to);
    w->m_fromBox->setDate(from);
    w->RefreshContractReport();
    if (w->m_grid->rows() <= 1)
        return false; // stays loaded, unseen
    BringToFront(w);
    return true;
}

QWidget *OpenContractWindow(QWidget *owner, FormShow how)
{
    // Checked before instance(), since instance() creates the window when none exists.
    const bool loaded = frmContract::existing() != nullptr;
    frmContract *w = frmContract::instance(owner);
    // Hidden only loads the window. A window created just now was already refreshed by Form_Load,
    // so only one that already existed is refreshed before it is shown.
    if (how != FormShow::Hidden) {
        // The instance the start-up reminder loaded (or one opened before)
        // shows the register as it is now, not as it was then.
        if (loaded)
            w->RefreshContractReport();
        BringToFront(w);
    }
    return w;
}
