/*
 * Imports payee names from a spreadsheet. chooseWorkbook picks a file and lists its worksheets.
 * readWorksheet appends the texts of one worksheet's first column to the ImportNameList model
 * shown in the list view, and the Del key lets the user strike entries through eventFilter and
 * removeSelectedEntries. ImportPartyNames asks first, then passes the listed entries to
 * ImportPayeeNames under an application-modal progress dialog with a Stop button, and importReport
 * turns the result into the closing message. Each read appends to the list and does not replace
 * it, so reading a sheet twice lists its entries twice.
 */
#include "masters/frmImportComp.h"

#include "masters/payeeparts.h"
#include "sheets/spreadsheet.h"
#include "base/session.h"
#include "storage/payees.h"
#include "widgets/busycursor.h"
#include "widgets/filedialogs.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

using namespace masters;

namespace {
// How many refused names the closing message lists by name.
constexpr int kFailuresListed = 10;
} // namespace

// The entries read, as plain texts in one list: a worksheet of hundreds of
// thousands of rows costs its names and no object per entry, and the view
// paints only the rows in sight.
class ImportNameList : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The list is flat: only the root has rows, one per stored text.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display role is answered, and only for a valid index of this model.
        if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        return m_names.at(index.row());
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    const QStringList &names() const { return m_names; }

    void append(const QStringList &names)
    {
        if (names.isEmpty())
            return;
        // The inserted rows follow the last one: with 5 rows and 3 names, rows 5 to 7 are
        // announced before the texts are added.
        beginInsertRows({}, int(m_names.size()), int(m_names.size() + names.size() - 1));
        m_names += names;
        endInsertRows();
    }

    // Removes the rows marked true; `marked` has one flag per row.
    void remove(const std::vector<bool> &marked)
    {
        // Adjacent marked rows merge into runs: marks on rows 2, 3, 4 and 7 give the runs (2,4)
        // and (7,7).
        QList<QPair<int, int>> runs; // first row, last row
        for (int row = 0; row < int(marked.size()); ++row) {
            if (!marked[row])
                continue;
            if (!runs.isEmpty() && runs.last().second == row - 1)
                runs.last().second = row;
            else
                runs.append({row, row});
        }
        // A few blocks go one by one, from the bottom, so the view keeps its
        // place; a scattered selection is removed in one pass instead of
        // moving the rest of the list once per block.
        if (runs.size() <= 32) {
            // Removing from the bottom up keeps the row numbers of the runs still to come valid.
            for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
                beginRemoveRows({}, run->first, run->second);
                m_names.remove(run->first, run->second - run->first + 1);
                endRemoveRows();
            }
            return;
        }
        beginResetModel();
        QStringList kept;
        kept.reserve(m_names.size());
        // `marked` must have at least as many flags as there are rows, because every row is looked
        // up here.
        for (int row = 0; row < int(m_names.size()); ++row)
            if (!marked[row])
                kept.append(m_names.at(row));
        m_names = std::move(kept);
        endResetModel();
    }

private:
    QStringList m_names;
};

frmImportComp *frmImportComp::instance(QWidget *owner)
{
    // An open window is returned as it is; the owner is used only for a new one.
    if (frmImportComp *w = existing())
        return w;
    auto *w = new frmImportComp(owner);
    setInstance(w);
    return w;
}

frmImportComp::frmImportComp(QWidget *owner)
    : FormBase(QStringLiteral("frmImportComp"), owner,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Import Party Names"));

    auto *fileFrame = new QGroupBox(QStringLiteral("Import from a Spreadsheet"), this);
    fileFrame->setObjectName(QStringLiteral("Frame2"));
    SetBackColour(fileFrame, Qt::white);
    auto *fileCaption = new QLabel(QStringLiteral("Spreadsheet"), fileFrame);
    fileCaption->setObjectName(QStringLiteral("Label1"));
    fileCaption->setProperty("index", 6);
    m_pathBox = new QLineEdit(fileFrame);
    m_pathBox->setObjectName(QStringLiteral("Text1"));
    // The path is read-only and changes only through chooseWorkbook.
    m_pathBox->setReadOnly(true);
    m_openButton = NamedButton(fileFrame, "Command8", QStringLiteral("Open"));
    auto *sheetCaption = new QLabel(QStringLiteral("Worksheet"), fileFrame);
    sheetCaption->setObjectName(QStringLiteral("Label2"));
    m_sheetBox = new QComboBox(fileFrame);
    m_sheetBox->setObjectName(QStringLiteral("Combo1"));
    m_readButton = NamedButton(fileFrame, "Command7", QStringLiteral("Read Names"));
    m_sharedBox = new QCheckBox(QStringLiteral("Available in All Companies"), fileFrame);
    m_sharedBox->setObjectName(QStringLiteral("Check1"));
    auto *fileGrid = new QGridLayout(fileFrame);
    fileGrid->addWidget(fileCaption, 0, 0);
    fileGrid->addWidget(m_pathBox, 0, 1);
    fileGrid->addWidget(m_openButton, 0, 2);
    fileGrid->addWidget(sheetCaption, 1, 0);
    fileGrid->addWidget(m_sheetBox, 1, 1);
    fileGrid->addWidget(m_readButton, 1, 2);
    fileGrid->addWidget(m_sharedBox, 2, 1);

    m_names = new ImportNameList(this);
    m_nameList = new QListView(this);
    m_nameList->setObjectName(QStringLiteral("Lstcomp"));
    m_nameList->setModel(m_names);
    m_nameList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont names = PayeeNameFont(m_nameList->font());
    names.setBold(false);
    m_nameList->setFont(names);
    m_nameList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every row gets the first row's height, so long lists need no per-row measuring.
    m_nameList->setUniformItemSizes(true); // rows are not measured one by one
    // The filter lets eventFilter catch Del in the list.
    m_nameList->installEventFilter(this);

    m_addedText = WordingLabel(this, "lbl1", QStringLiteral("%1 payee names were added."));
    m_questionText = WordingLabel(this, "lbl2", QStringLiteral("Do you want to add the listed payee names?"));
    m_skippedText = WordingLabel(this, "lbl3", QStringLiteral("%1 empty entries were skipped."));
    m_failedText = WordingLabel(this, "lbl4", QStringLiteral("%1 names could not be stored:"));
    m_nothingText = WordingLabel(this, "lbl5", QStringLiteral("Nothing was imported:"));
    m_emptySheetText = WordingLabel(this, "lbl6", QStringLiteral("The worksheet holds no names."));
    m_badCellsText = WordingLabel(this, "lbl7", QStringLiteral("%1 cells could not be read and are left empty:"));
    m_stoppedText = WordingLabel(this, "lbl8", QStringLiteral("The import was stopped: no payee name was stored."));
    m_progressText = WordingLabel(this, "lbl9", QStringLiteral("Adding payee names: %1 of %2"));

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    m_bottomBar->setFixedHeight(py(660));
    auto *hint = new QLabel(QStringLiteral("Use \"Del\" Key to Remove Selected."), m_bottomBar);
    hint->setObjectName(QStringLiteral("Label3"));
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    QPalette whiteText = hint->palette();
    whiteText.setColor(QPalette::WindowText, Qt::white);
    hint->setPalette(whiteText);
    m_importButton = NamedButton(m_bottomBar, "Command2", QStringLiteral("&Import"));
    m_closeButton = NamedButton(m_bottomBar, "Command1", QStringLiteral("&Close"));
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->addWidget(hint);
    bar->addStretch();
    bar->addWidget(m_importButton);
    bar->addWidget(m_closeButton);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(px(60), py(60), px(60), py(60));
    body->addWidget(fileFrame);
    body->addWidget(m_nameList, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(body, 1);
    layout->addWidget(m_bottomBar);
    setFixedSize(px(6495), py(4170));

    connect(m_openButton, &QPushButton::clicked, this, &frmImportComp::chooseWorkbook);
    connect(m_readButton, &QPushButton::clicked, this, &frmImportComp::readWorksheet);
    connect(m_importButton, &QPushButton::clicked, this, &frmImportComp::ImportPartyNames);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    new CancelOnEscape(this, m_closeButton);
    prepare(LoadStep::Language | LoadStep::Theme, m_bottomBar);
}

void frmImportComp::Form_Activate()
{
    // Each activation paints the Read and Open buttons in the window's background colour.
    for (QPushButton *b : {m_readButton, m_openButton})
        SetBackColour(b, palette().color(QPalette::Window));
}

void frmImportComp::chooseWorkbook()
{
    // The file dialog starts in the home folder the first time, and afterwards in the folder of
    // the file last chosen.
    const QString start = m_pathBox->text().isEmpty() ? QDir::homePath() : QFileInfo(m_pathBox->text()).absolutePath();
    const QString path = AskOpenFileName(QStringLiteral("Open Spreadsheet"), start,
                                         {QStringLiteral("Spreadsheets (*.xlsx *.xls *.csv)"),
                                          QStringLiteral("All Files (*)")},
                                         this)
                             .trimmed();
    // An empty path means the dialog was cancelled; the previous file and worksheets stay as they
    // are.
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("Cancel was pressed"), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    m_pathBox->setText(path);
    // The worksheet box is emptied before the listing, so a file that cannot be listed leaves no
    // worksheets to choose.
    m_sheetBox->clear();
    const Result<QStringList> sheets = [&] {
        // The busy cursor lives only inside the lambda, so it is gone before any message appears.
        BusyCursor busy;
        return ListWorksheets(path);
    }();
    if (!sheets.ok()) {
        ShowMessage(sheets.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    m_sheetBox->addItems(sheets.value());
    // No worksheet is preselected, so the user has to pick one before readWorksheet will read.
    m_sheetBox->setCurrentIndex(-1);
}

void frmImportComp::readWorksheet()
{
    if (m_sheetBox->currentIndex() < 0) {
        ShowMessage(QStringLiteral("Select the worksheet!"), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_sheetBox->setFocus();
        return;
    }
    // A file that cannot be read whole lists nothing: never half a sheet.
    const Result<SheetCells> read = [&] {
        BusyCursor busy;
        return ReadWorksheet(m_pathBox->text(), m_sheetBox->currentText());
    }();
    if (!read.ok()) {
        ShowMessage(read.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    const SheetCells &cells = read.value();
    if (cells.isEmpty()) {
        ShowMessage(m_emptySheetText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // One entry per row of the used range, from its first column; blank cells
    // stay as empty entries so the rows can be matched with the sheet.
    m_names->append(cells.columnTexts(cells.firstColumn()));
    // Cells that could not be read are left empty; the user is told where.
    if (!cells.problems().isEmpty()) {
        QStringList lines{m_badCellsText->text().arg(cells.problems().size())};
        // At most kFailuresListed cells are named: with 13 bad cells, 10 lines follow the count,
        // then "...".
        for (int i = 0; i < cells.problems().size() && i < kFailuresListed; ++i) {
            const SheetCells::Problem &p = cells.problems().at(i);
            lines << QStringLiteral("  %1: %2").arg(SheetCells::cellName(p.row, p.column), p.why);
        }
        if (cells.problems().size() > kFailuresListed)
            lines << QStringLiteral("  ...");
        ShowMessage(lines.join(QLatin1Char('\n')), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    }
}

void frmImportComp::ImportPartyNames()
{
    if (ShowMessage(m_questionText->text(), QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::Question, this)
        != QMessageBox::Yes)
        return;
    // The entries as listed, shared with the list rather than copied.
    const QStringList names = m_names->names();
    // The result is declared outside the block, so it survives the progress dialog, which is
    // destroyed when the block ends.
    PayeeImportResult result;
    {
        // Application-modal: the import holds a write transaction on the one
        // connection, and no other window may write into it meanwhile.
        QProgressDialog progress(m_progressText->text().arg(0).arg(names.size()), QStringLiteral("Stop"), 0,
                                 int(names.size()), this);
        progress.setObjectName(QStringLiteral("ImportProgress"));
        progress.setWindowTitle(windowTitle());
        // The dialog's modality blocks input to every window while the import writes.
        progress.setWindowModality(Qt::ApplicationModal);
        // A minimum duration of 0 shows the dialog at once, and with autoClose and autoReset off
        // it neither hides nor rewinds when it reaches its maximum.
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.show();
        // Names are stored for company 0 when shared, otherwise for the session's company.
        result = ImportPayeeNames(names, m_sharedBox->isChecked() ? 0 : CurrentSession().companyKey,
                                  [&](int done, int total) {
                                      progress.setLabelText(m_progressText->text().arg(done).arg(total));
                                      progress.setValue(done);
                                      if (done == 0)
                                          QCoreApplication::processEvents(); // the dialog shows before the work
                                      // The callback returns false once Stop has been pressed.
                                      return !progress.wasCanceled();
                                  });
    }
    if (result.stopped) {
        ShowMessage(m_stoppedText->text(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
        return;
    }
    // The report gets a warning icon when the import failed or any name was refused.
    const bool clean = result.ok() && result.failed.isEmpty();
    ShowMessage(importReport(result), QMessageBox::Ok, QString(),
                clean ? QMessageBox::Information : QMessageBox::Warning, this);
}

QString frmImportComp::importReport(const PayeeImportResult &result) const
{
    // A failed import shows only lbl5 and the error, with no counts.
    if (!result.ok())
        return m_nothingText->text() + QLatin1Char('\n') + result.error;
    QStringList lines{m_addedText->text().arg(result.added)};
    if (result.skippedEmpty > 0)
        lines << m_skippedText->text().arg(result.skippedEmpty);
    if (!result.failed.isEmpty()) {
        lines << m_failedText->text().arg(result.failed.size());
        for (int i = 0; i < result.failed.size() && i < kFailuresListed; ++i)
            lines << QStringLiteral("  %1: %2").arg(result.failed[i].first.left(60), result.failed[i].second);
        if (result.failed.size() > kFailuresListed)
            lines << QStringLiteral("  ...");
    }
    return lines.join(QLatin1Char('\n'));
}

bool frmImportComp::eventFilter(QObject *watched, QEvent *event)
{
    // Del removes the selected entries; without a selection nothing happens.
    if (watched == m_nameList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelectedEntries();
        // Del is consumed here, so the list view never acts on it; every other event goes on to
        // the base class.
        return true;
    }
    return FormBase::eventFilter(watched, event);
}

void frmImportComp::removeSelectedEntries()
{
    const QItemSelection selection = m_nameList->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    // One flag per model row, all false at first; each selected range marks its rows from top to
    // bottom inclusive.
    std::vector<bool> marked(size_t(m_names->rowCount()), false);
    for (const QItemSelectionRange &range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            marked[size_t(row)] = true;
    m_names->remove(marked);
}

void frmImportComp::closeEvent(QCloseEvent *event)
{
    FormBase::closeEvent(event);
    setInstance(nullptr); // an opening from now on makes a fresh window
}

QWidget *OpenPayeeImport(QWidget *owner, FormShow how)
{
    // Repeated openings bring forward the same window until it is closed.
    return PresentWindow(frmImportComp::instance(owner), how);
}
