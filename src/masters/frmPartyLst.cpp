/*
 * Lists the current company's payees in a grid, with a case-blind find box and buttons to edit,
 * add, delete and import. addFG reads the payees once, fills the grid rows and the sorted find
 * list, and records the register state it filled from. Form_Activate refills only when that state
 * has changed or could not be read, then reselects the last edited row. Windows the list owns are
 * watched so that closing them triggers the same refresh. Closing the list refreshes the cheque
 * screen's payees and drops the single instance, so the next opening builds a new list.
 */
#include "masters/frmPartyLst.h"

#include "masters/frmAddParty.h"
#include "masters/frmImportComp.h"
#include "masters/payeeparts.h"
#include "base/session.h"
#include "base/state.h"
#include "storage/payees.h"
#include "widgets/combos.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace masters;

namespace {
// A width of 1 keeps the key column in the grid for lookups while leaving it practically
// invisible.
constexpr int kColumnWidths[] = {1, 600, 3500, 2800, 3200}; // twips; column 0 holds the key
}

frmPartyLst *frmPartyLst::instance(QWidget *owner)
{
    // The owner only matters on first creation; later calls return the open list unchanged.
    if (frmPartyLst *w = existing())
        return w;
    auto *w = new frmPartyLst(owner);
    setInstance(w);
    return w;
}

frmPartyLst::frmPartyLst(QWidget *owner)
    : FormBase(QStringLiteral("frmPartyLst"), owner,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Together with setInstance(nullptr) in closeEvent, this makes each close destroy the list.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Party Name List"));

    auto *findFrame = new QGroupBox(QStringLiteral("Find a Payee"), this);
    findFrame->setObjectName(QStringLiteral("Frame1"));
    auto *findCaption = new QLabel(QStringLiteral("Select Party Name"), findFrame);
    findCaption->setObjectName(QStringLiteral("Label1"));
    m_findBox = new QComboBox(findFrame);
    m_findBox->setObjectName(QStringLiteral("cmbComp"));
    m_findBox->setEditable(true);
    m_findBox->setInsertPolicy(QComboBox::NoInsert);
    m_findBox->setFont(PayeeNameFont(m_findBox->font()));
    // The names go in at once as one list, never item by item, and neither
    // the box's size nor its drop-down measures every name.
    m_findNames = new QStringListModel(m_findBox);
    m_findBox->setModel(m_findNames);
    if (auto *view = qobject_cast<QListView *>(m_findBox->view()))
        view->setUniformItemSizes(true);
    m_findBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_findBox->setIconSize(QSize(0, 0));
    m_findButton = NamedButton(findFrame, "Command6", QStringLiteral("Find"));
    auto *findRow = new QHBoxLayout(findFrame);
    findRow->addWidget(findCaption);
    findRow->addWidget(m_findBox, 1);
    findRow->addWidget(m_findButton);

    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FG"));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFixedSize(px(8415), py(3975));

    m_headings = WordingLabel(this, "lbl1", QStringLiteral("|No.|<Party Name|^Active|"));
    m_deleteQuestion = WordingLabel(this, "lbl2", QStringLiteral("Do you want to delete the selected payee?"));
    m_failedText = WordingLabel(this, "lbl3", QStringLiteral("The payees could not be read or changed:"));

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    m_bottomBar->setFixedHeight(py(660));
    m_importButton = NamedButton(m_bottomBar, "Command4", QStringLiteral("&Import"));
    m_deleteButton = NamedButton(m_bottomBar, "Command5", QStringLiteral("&Delete"));
    m_addButton = NamedButton(m_bottomBar, "Command3", QStringLiteral("&Add New"));
    m_editButton = NamedButton(m_bottomBar, "Command2", QStringLiteral("&Edit"));
    m_closeButton = NamedButton(m_bottomBar, "Command1", QStringLiteral("&Close"));
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->addWidget(m_importButton);
    bar->addStretch();
    for (QPushButton *b : {m_deleteButton, m_addButton, m_editButton, m_closeButton})
        bar->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(px(60), py(60), px(60), py(60));
    body->addWidget(findFrame);
    body->addWidget(m_grid, 1, Qt::AlignHCenter);
    layout->addLayout(body, 1);
    layout->addWidget(m_bottomBar);
    setFixedSize(px(8685), py(5610));
    // The window is centred on the primary screen's usable area; with no screen it keeps its
    // default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The type-ahead expects the names in case-blind order, which is why addFG sorts them before
    // handing them over.
    new ComboTypeAheadFilter(m_findBox, [this] { find(); }, ComboOrder::SortedCaseBlind);
    connect(m_findButton, &QPushButton::clicked, this, &frmPartyLst::find);
    connect(m_editButton, &QPushButton::clicked, this, &frmPartyLst::editSelected);
    connect(m_grid, &FlexGrid::cellDoubleClicked, this, &frmPartyLst::editSelected);
    connect(m_addButton, &QPushButton::clicked, this, &frmPartyLst::addNew);
    connect(m_deleteButton, &QPushButton::clicked, this, &frmPartyLst::deleteSelected);
    connect(m_importButton, &QPushButton::clicked, this, &frmPartyLst::openImport);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    new CancelOnEscape(this, m_closeButton);
    prepare(LoadStep::Database | LoadStep::Language);
    // The first fill happens here, so the grid already has rows when Form_Activate first runs.
    addFG();
}

void frmPartyLst::setfg()
{
    // One row is the heading alone; setRowTexts in addFG adds the payee rows after it.
    m_grid->setCols(5);
    m_grid->setRows(1);
    QPalette white = m_grid->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_grid->setPalette(white);
    m_grid->horizontalHeader()->setFixedHeight(py(350));
    // The headings come from the hidden lbl1 text, so its wording sets the column captions and
    // their alignments.
    m_grid->setFormatString(m_headings->text());
    for (int col = 0; col < 5; ++col)
        m_grid->setColWidthTwips(col, kColumnWidths[col]);
    // "No." counts the payees, six digits at 200,000 of them: the column
    // never cuts them whatever the font, and the rows keep a list's usual
    // height so the grid shows a screenful of payees, not seven.
    const QFontMetrics metrics = m_grid->fontMetrics();
    const int cellMargins = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1);
    m_grid->setColumnWidth(1, std::max(m_grid->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("0000000")) + cellMargins));
    const int rowHeight = std::max(py(300), metrics.height() + 4);
    m_grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(rowHeight);
}

void frmPartyLst::addFG()
{
    // The register state is read before the payees, so a change made while they are read leaves a
    // snapshot that differs on the next activation and forces another refill.
    m_filled = ReadRegisterState(&m_filledAt);
    setfg();
    const Result<QList<PayeeRow>> read = CompanyPayeeList(CurrentSession().companyKey);
    const QString error = read.error();
    // On a failed read the grid and the find list become empty rather than keep stale rows.
    const QList<PayeeRow> payees = read.valueOr({});
    // Activation refills the list: a failure that persists is told once.
    if (!error.isEmpty() && error != m_lastFailure)
        reportFailure(error);
    // A success stores an empty error, so a failure that returns later is reported again.
    m_lastFailure = error;

    QStringList names;
    names.reserve(payees.size());
    std::vector<QStringList> rows;
    rows.reserve(payees.size());
    const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
    for (int i = 0; i < payees.size(); ++i) {
        const PayeeRow &p = payees[i];
        // Row i holds the key, the running number i + 1 (the third payee shows "3"), the name and
        // Yes or No.
        rows.push_back({QString::number(p.key), QString::number(i + 1), p.name, p.active ? yes : no});
        names << p.name;
    }
    m_grid->setRowTexts(std::move(rows));

    // The database orders letters case-blind only where they are plain
    // Latin; the find box's type-ahead needs the whole list so ordered.
    const auto caseBlindLess = [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    if (!std::is_sorted(names.cbegin(), names.cend(), caseBlindLess))
        std::stable_sort(names.begin(), names.end(), caseBlindLess);
    m_findNames->setStringList(names);
    // The find box starts empty, with nothing chosen, after every fill.
    m_findBox->setCurrentIndex(-1);
    m_findBox->clearEditText();
}

void frmPartyLst::Form_Activate()
{
    ApplyTheme(this, m_bottomBar, ThemeName);
    RegisterState state;
    const bool known = ReadRegisterState(&state);
    // The list refills when the state cannot be read, when no fill has recorded a state, or when
    // the state differs from the one recorded at the last fill.
    if (!known || !m_filled || !(m_filledAt == state))
        addFG();
    restoreSelection();
}

void frmPartyLst::restoreSelection()
{
    // A remembered row the list no longer has selects nothing.
    const int row = LastSelectedListRow;
    // The remembered row counts the heading row, so row 1 is the first payee at view row 0;
    // anything outside 1 to rows() - 1 is ignored.
    if (row < 1 || row >= m_grid->rows())
        return;
    m_grid->setCurrentCell(row - 1, 0);
    m_grid->selectRow(row - 1);
    if (QTableWidgetItem *item = m_grid->item(row - 1, 0))
        m_grid->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

int frmPartyLst::selectedRow() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // The result is a grid row with the fixed rows counted, matching textMatrix; 0 means nothing
    // is selected, since row 0 is the heading.
    return rows.isEmpty() ? 0 : rows.last().row() + m_grid->fixedRows();
}

void frmPartyLst::find()
{
    // Only among the payees this list shows: a payee of another company is
    // neither opened nor, through the editor, moved into this one.
    const Result<qint32> key = FindCompanyPayeeKey(m_findBox->currentText(), CurrentSession().companyKey);
    if (!key.ok()) {
        reportFailure(key.error());
        return;
    }
    // A key of 0 means no payee of this company has that name, and nothing happens.
    if (key.value() == 0)
        return;
    // The editor is opened without an owner here, so it is not watched and its closing does not
    // refresh the list; the list's own activation does.
    frmAddParty *editor = frmAddParty::instance(nullptr);
    editor->setPayeeKey(key.value());
    editor->getDetails();
    OpenPayeeEditor(nullptr, FormShow::Modeless);
}

void frmPartyLst::editSelected()
{
    const int row = selectedRow();
    if (row == 0)
        return;
    // Stored for restoreSelection, which reselects this row when the list is activated again.
    LastSelectedListRow = row;
    frmAddParty *editor = frmAddParty::instance(this);
    // Watching the owned editor makes its closing refresh the grid.
    watchOwnedWindow(editor);
    // The payee key is read from the hidden column 0 of the chosen row.
    editor->setPayeeKey(m_grid->textMatrix(row, 0).toInt());
    editor->getDetails();
    OpenPayeeEditor(this, FormShow::Modeless);
}

void frmPartyLst::addNew()
{
    // An editor already open comes forward as it is.
    OpenPayeeEditor(nullptr, FormShow::Modeless);
}

void frmPartyLst::deleteSelected()
{
    const int row = selectedRow();
    if (row <= 0)
        return;
    if (ShowMessage(m_deleteQuestion->text(), QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::Question, this)
        != QMessageBox::Yes)
        return;
    if (const Result<void> deleted = DeleteCompanyPayee(m_grid->textMatrix(row, 0).toInt(), CurrentSession().companyKey);
        !deleted.ok())
        reportFailure(deleted.error());
    // The list refills even after a failed delete, so the grid shows what the database now holds.
    addFG();
}

void frmPartyLst::openImport()
{
    // The import window is watched only if it is owned by this list; one created earlier with
    // another owner is returned as it is and not watched.
    watchOwnedWindow(OpenPayeeImport(this, FormShow::Modeless));
}

// A window the list owns keeps the list the active window while it is open,
// so the list is not activated again when it closes: it refreshes then.
void frmPartyLst::watchOwnedWindow(QWidget *window)
{
    // Windows owned by anything else are not filtered.
    if (window && window->parentWidget() == this)
        window->installEventFilter(this);
}

bool frmPartyLst::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->parentWidget() == this)
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                Form_Activate();
        });
    // The Close event is never consumed here; it still reaches the window that is closing.
    return FormBase::eventFilter(watched, event);
}

void frmPartyLst::reportFailure(const QString &error)
{
    // The hidden lbl3 wording comes first, with the specific error on the next line.
    ShowMessage(m_failedText->text() + QLatin1Char('\n') + error, QMessageBox::Ok, QString(), QMessageBox::Critical,
                this);
}

void frmPartyLst::closeEvent(QCloseEvent *event)
{
    // What was added, changed or deleted here reaches the cheque screen's payee box.
    RefreshChequeScreenPayees();
    // The base close runs before the instance is dropped.
    FormBase::closeEvent(event);
    setInstance(nullptr); // an opening from now on makes a fresh list
}

QWidget *OpenPayeeList(QWidget *owner, FormShow how)
{
    // The owner is used only when no list exists yet.
    return PresentWindow(frmPartyLst::instance(owner), how);
}
