#include "masters/frmAccList.h"

#include "masters/frmAccount.h"

#include "base/paths.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "cheque/frmMain.h"
#include "storage/accounts.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

#include <vector>

namespace {
const QString kShowAllSection = QStringLiteral("SecShow");
const QString kShowAllKey = QStringLiteral("Key");
} // namespace

frmAccList::frmAccList(QWidget *owner) : MasterDialog(QStringLiteral("frmAccList"), owner)
{
    // A new list has picked nothing yet, whatever an earlier one left.
    PickedAccountKey = 0;
    buildControls();
    prepare(LoadStep::Theme | LoadStep::Language | LoadStep::Database, m_bottomBar);
    {
        // The stored choice, without a second fill for it.
        const QSignalBlocker block(m_showAllBox);
        m_showAllBox->setChecked(ReadSetting(ProgramName(), kShowAllSection, kShowAllKey, 1).toInt() != 0);
    }
    // One read serves the search list (all accounts) and the grid, as on activation.
    const QList<AccountRow> all = CompanyAccounts(CurrentSession().companyKey, false).valueOr({}); // none listed when unread
    fillGrid(all);
    addCombo(all);
    m_filledAtLoad = true;
    m_grid->clearSelection();
    m_grid->setCurrentIndex(QModelIndex()); // no account chosen
}

frmAccList *frmAccList::instance(QWidget *owner)
{
    if (!existing() || existing()->unloaded())
        setInstance(new frmAccList(owner));
    else
        existing()->setOwner(owner);
    return existing();
}

void frmAccList::buildControls()
{
    setWindowTitle(QStringLiteral("Account List"));
    setFixedSize(px(8760), py(5280));
    centreOnScreen();

    m_searchBar = new QGroupBox(this);
    m_searchBar->setObjectName(QStringLiteral("Frame1"));
    placeTwips(m_searchBar, 120, 0, 8535, 625);
    auto *searchCaption = new QLabel(QStringLiteral("Search"), m_searchBar);
    searchCaption->setObjectName(QStringLiteral("Label1"));
    placeTwips(searchCaption, 120, 240, 1935, 255);
    m_searchBox = new QComboBox(m_searchBar);
    m_searchBox->setObjectName(QStringLiteral("Combo1"));
    placeTwips(m_searchBox, 1920, 240, 3255, 315);
    m_findButton = new QPushButton(QStringLiteral("Find"), m_searchBar);
    m_findButton->setObjectName(QStringLiteral("Command5"));
    m_findButton->setAutoDefault(false);
    placeTwips(m_findButton, 5400, 240, 1455, 315);

    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FG"));
    placeTwips(m_grid, 120, 720, 8535, 3855);

    m_bottomBar = makeBottomBar(660);
    m_showAllBox = new QCheckBox(QStringLiteral("Show All"), m_bottomBar);
    m_showAllBox->setObjectName(QStringLiteral("chkAll"));
    placeTwips(m_showAllBox, 120, 240, 1815, 255);
    m_selectButton = barButton(m_bottomBar, "Command4", QStringLiteral("&Select"), 2280, 160);
    m_addButton = barButton(m_bottomBar, "Command3", QStringLiteral("&Add New"), 3840, 160);
    m_editButton = barButton(m_bottomBar, "Command2", QStringLiteral("&Edit"), 5400, 160);
    m_closeButton = barButton(m_bottomBar, "Command1", QStringLiteral("&Close"), 6960, 160);
    setCancelButton(m_closeButton);

    m_headers = hiddenLabel("lbl2", QStringLiteral("|<No|<Bank Code|<Bank Name|<Account No|^Active||"));
    m_noneChosenText = hiddenLabel("lbl1", QStringLiteral("Choose an account in the list first."));

    connect(m_showAllBox, &QCheckBox::clicked, this, &frmAccList::showAllClicked);
    connect(m_searchBox, &QComboBox::activated, this, &frmAccList::searchPicked);
    connect(m_findButton, &QPushButton::clicked, this, &frmAccList::find);
    connect(m_editButton, &QPushButton::clicked, this, &frmAccList::edit);
    connect(m_addButton, &QPushButton::clicked, this, &frmAccList::addNew);
    connect(m_selectButton, &QPushButton::clicked, this, &frmAccList::select);
    connect(m_closeButton, &QPushButton::clicked, this, &frmAccList::closeList);
    connect(m_grid, &FlexGrid::cellDoubleClicked, this, &frmAccList::gridDoubleClicked);
}

bool frmAccList::pickerMode() const
{
    return m_selectButton->isEnabled();
}

void frmAccList::fillGrid(const QList<AccountRow> &accounts)
{
    m_grid->setUpdatesEnabled(false);
    m_grid->setCols(8);
    m_grid->setFixedRows(1);
    m_grid->horizontalHeader()->setFixedHeight(py(300));
    m_grid->setFormatString(m_headers->text(), true);
    const int widths[] = {1, 600, 1500, 2800, 2200, -1, -1, 800};
    for (int c = 0; c < 8; ++c)
        if (widths[c] > 0)
            m_grid->setColWidthTwips(c, widths[c]);
    const bool activeOnly = !m_showAllBox->isChecked();
    std::vector<QStringList> rows;
    rows.reserve(size_t(accounts.size()));
    for (const AccountRow &a : accounts)
        if (!activeOnly || a.active)
            rows.push_back({QString::number(a.key), QString::number(int(rows.size()) + 1), a.bankCode, a.bank, a.accNo,
                            a.active ? QStringLiteral("Yes") : QStringLiteral("No")});
    if (m_grid->rows() <= 1) {
        // The first fill puts the rows in as one block: a cell at a time,
        // each told to the view, costs as much as reading the accounts.
        m_grid->setRowTexts(std::move(rows));
    } else {
        // The rows there take the new texts; only the difference in number
        // is added or removed, which keeps a refill of a long list cheap.
        m_grid->setRows(int(rows.size()) + 1);
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < rows[i].size(); ++c)
                m_grid->setTextMatrix(int(i) + 1, c, rows[i][c]);
    }
    m_grid->setUpdatesEnabled(true);
}

void frmAccList::addFG()
{
    fillGrid(CompanyAccounts(CurrentSession().companyKey, !m_showAllBox->isChecked()).valueOr({}));
}

void frmAccList::addCombo(const QList<AccountRow> &accounts)
{
    // The list keeps itself sorted by label, letter case aside.
    QList<const AccountRow *> sorted;
    sorted.reserve(accounts.size());
    for (const AccountRow &a : accounts)
        sorted.append(&a);
    std::stable_sort(sorted.begin(), sorted.end(), [](const AccountRow *x, const AccountRow *y) {
        return x->label.compare(y->label, Qt::CaseInsensitive) < 0;
    });
    const QSignalBlocker block(m_searchBox);
    m_searchBox->setCurrentIndex(-1);
    // Refilled only when the accounts changed since the last fill.
    bool same = m_searchBox->count() == sorted.size();
    for (int i = 0; same && i < sorted.size(); ++i)
        same = m_searchBox->itemText(i) == sorted.at(i)->label && m_searchBox->itemData(i).toInt() == sorted.at(i)->key;
    if (same)
        return;
    m_searchBox->clear();
    // Put in as one block: ten thousand insertions one at a time each tell
    // the box and its view.
    QList<QStandardItem *> items;
    items.reserve(sorted.size());
    for (const AccountRow *a : std::as_const(sorted)) {
        auto *item = new QStandardItem(a->label);
        item->setData(a->key, Qt::UserRole);
        items.append(item);
    }
    // The box keeps the item model it was made with.
    qobject_cast<QStandardItemModel *>(m_searchBox->model())->invisibleRootItem()->appendRows(items);
    m_searchBox->setCurrentIndex(-1);
}

void frmAccList::Form_Activate()
{
    if (m_filledAtLoad) {
        m_filledAtLoad = false; // the load has just filled both
    } else {
        // One read serves the search list (all accounts) and the grid.
        const QList<AccountRow> all = CompanyAccounts(CurrentSession().companyKey, false).valueOr({});
        fillGrid(all);
        addCombo(all);
    }
    restoreChosenRow();
    SetBackColour(m_searchBar, palette().color(QPalette::Window));
    SetBackColour(m_showAllBox, m_bottomBar->palette().color(QPalette::Window));
    QPalette p = m_showAllBox->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    m_showAllBox->setPalette(p);
}

void frmAccList::restoreChosenRow()
{
    // A remembered row the grid no longer has chooses nothing.
    if (!ChooseGridRow(m_grid, LastSelectedListRow)) {
        m_grid->clearSelection();
        m_grid->setCurrentIndex(QModelIndex());
    }
}

void frmAccList::showAllClicked()
{
    WriteSetting(ProgramName(), kShowAllSection, kShowAllKey,
                 m_showAllBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    addFG();
}

void frmAccList::searchPicked()
{
    const qint32 key = m_searchBox->currentData().toInt();
    for (int row = 1; row < m_grid->rows(); ++row) {
        if (m_grid->textMatrix(row, 0).toInt() == key) {
            ChooseGridRow(m_grid, row);
            return;
        }
    }
}

void frmAccList::find()
{
    if (m_searchBox->currentIndex() < 0)
        return;
    const qint32 key = m_searchBox->currentData().toInt();
    rememberRow(ChosenGridRow(m_grid));
    if (pickerMode())
        pick(key);
    else
        openEditor(key);
}

void frmAccList::edit()
{
    const int row = ChosenGridRow(m_grid);
    if (row == 0)
        return;
    rememberRow(row);
    openEditor(m_grid->textMatrix(row, 0).toInt());
}

void frmAccList::addNew()
{
    if (!mayChangeAccounts())
        return;
    // An editor already open stays as it is: a change stays a change.
    OpenAccountEditorWindow(nullptr, FormShow::Modeless);
}

void frmAccList::select()
{
    const int row = ChosenGridRow(m_grid);
    if (row == 0) {
        ShowMessage(m_noneChosenText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    pick(m_grid->textMatrix(row, 0).toInt());
}

void frmAccList::gridDoubleClicked()
{
    const int row = ChosenGridRow(m_grid);
    if (!pickerMode() || row == 0)
        return;
    rememberRow(row);
    pick(m_grid->textMatrix(row, 0).toInt());
}

void frmAccList::rememberRow(int row)
{
    LastSelectedListRow = row;
}

void frmAccList::pick(qint32 key)
{
    PickedAccountKey = key;
    close();
}

void frmAccList::closeList()
{
    close();
    // The Bank menu follows what was changed here.
    if (frmMain *screen = frmMain::existing())
        screen->admenu();
}

bool frmAccList::mayChangeAccounts()
{
    if (CurrentSession().isAdmin())
        return true;
    ShowMessage(QStringLiteral("Access denied  "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    return false;
}

void frmAccList::openEditor(qint32 key)
{
    if (!mayChangeAccounts())
        return;
    frmAccount *editor = frmAccount::instance();
    editor->lblRef()->setText(QString::number(key));
    editor->getDetails();
    PresentMasterWindow(editor, FormShow::Modeless);
}

QWidget *OpenAccountListWindow(QWidget *owner, FormShow how)
{
    // Asked for anew while shown modeless, the list starts over, so that the
    // picker never has to show modally over the list that is already open.
    frmAccList *open = frmAccList::existing();
    if (how == FormShow::Hidden && open && !open->unloaded() && open->isVisible() && !open->isModal())
        open->close();
    return PresentMasterWindow(frmAccList::instance(owner), how);
}
