#include "masters/frmImportComp.h"

#include "masters/payeeparts.h"
#include "sheets/spreadsheet.h"
#include "base/session.h"
#include "storage/payees.h"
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
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace masters;

namespace {
// How many refused names the closing message lists by name.
constexpr int kFailuresListed = 10;

// The wait cursor while a file is read.
struct BusyCursor
{
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

frmImportComp *frmImportComp::instance(QWidget *owner)
{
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

    m_nameList = new QListWidget(this);
    m_nameList->setObjectName(QStringLiteral("Lstcomp"));
    QFont names = PayeeNameFont(m_nameList->font());
    names.setBold(false);
    m_nameList->setFont(names);
    m_nameList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_nameList->setUniformItemSizes(true); // tens of thousands of names list quickly
    m_nameList->installEventFilter(this);

    m_addedText = WordingLabel(this, "lbl1", QStringLiteral("%1 payee names were added."));
    m_questionText = WordingLabel(this, "lbl2", QStringLiteral("Do you want to add the listed payee names?"));
    m_skippedText = WordingLabel(this, "lbl3", QStringLiteral("%1 empty entries were skipped."));
    m_failedText = WordingLabel(this, "lbl4", QStringLiteral("%1 names could not be stored:"));
    m_nothingText = WordingLabel(this, "lbl5", QStringLiteral("Nothing was imported:"));
    m_emptySheetText = WordingLabel(this, "lbl6", QStringLiteral("The worksheet holds no names."));
    m_badCellsText = WordingLabel(this, "lbl7", QStringLiteral("%1 cells could not be read and are left empty:"));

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
    for (QPushButton *b : {m_readButton, m_openButton})
        SetBackColour(b, palette().color(QPalette::Window));
}

void frmImportComp::chooseWorkbook()
{
    const QString start = m_pathBox->text().isEmpty() ? QDir::homePath() : QFileInfo(m_pathBox->text()).absolutePath();
    const QString path = AskOpenFileName(QStringLiteral("Open Spreadsheet"), start,
                                         {QStringLiteral("Spreadsheets (*.xlsx *.xls *.csv)"),
                                          QStringLiteral("All Files (*)")},
                                         this)
                             .trimmed();
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("Cancel was pressed"), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    m_pathBox->setText(path);
    m_sheetBox->clear();
    QStringList sheets;
    QString error;
    bool listed = false;
    {
        BusyCursor busy;
        listed = ListWorksheets(path, &sheets, &error);
    }
    if (!listed) {
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    m_sheetBox->addItems(sheets);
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
    SheetCells cells;
    QString error;
    bool read = false;
    {
        BusyCursor busy;
        read = ReadWorksheet(m_pathBox->text(), m_sheetBox->currentText(), &cells, &error);
    }
    if (!read) {
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    if (cells.isEmpty()) {
        ShowMessage(m_emptySheetText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // One entry per row of the used range, from its first column; blank cells
    // stay as empty entries so the rows can be matched with the sheet.
    m_nameList->addItems(cells.columnTexts(cells.firstColumn()));
    // Cells that could not be read are left empty; the user is told where.
    if (!cells.problems().isEmpty()) {
        QStringList lines{m_badCellsText->text().arg(cells.problems().size())};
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
    QStringList names;
    names.reserve(m_nameList->count());
    for (int i = 0; i < m_nameList->count(); ++i)
        names << m_nameList->item(i)->text();
    PayeeImportResult result;
    {
        BusyCursor busy;
        result = ImportPayeeNames(names, m_sharedBox->isChecked() ? 0 : CurrentSession().companyKey);
    }
    const bool clean = result.ok() && result.failed.isEmpty();
    ShowMessage(importReport(result), QMessageBox::Ok, QString(),
                clean ? QMessageBox::Information : QMessageBox::Warning, this);
}

QString frmImportComp::importReport(const PayeeImportResult &result) const
{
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
        qDeleteAll(m_nameList->selectedItems());
        return true;
    }
    return FormBase::eventFilter(watched, event);
}

void frmImportComp::closeEvent(QCloseEvent *event)
{
    FormBase::closeEvent(event);
    setInstance(nullptr); // an opening from now on makes a fresh window
}

QWidget *OpenPayeeImport(QWidget *owner, FormShow how)
{
    return PresentWindow(frmImportComp::instance(owner), how);
}
