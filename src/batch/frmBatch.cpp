/*
 * Builds the "Create New Batch." dialog: a batch name box, a payee box filled with the company's
 * payees, the list of the chosen batch's members, and Add and Delete buttons. The constructor lays
 * out the controls in twips and wires them. After the load steps it fills the payees, the batch
 * names and the member list, in that order. Add and Delete write to the store at once and then
 * re-read the member list, so the list always shows what is stored. The status label on the bottom
 * bar reports only the last Add.
 */
#include "batch/frmBatch.h"

#include "base/session.h"
#include "storage/batches.h"
#include "widgets/combos.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

frmBatch::frmBatch(QWidget *owner)
    : FormBase<QDialog>(QStringLiteral("frmBatch"), owner,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Create New Batch."));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    auto *batchCaption = new QLabel(QStringLiteral("Batch Name"), this);
    batchCaption->setObjectName(QStringLiteral("Label1"));
    QFont bold = batchCaption->font();
    bold.setBold(true);
    batchCaption->setFont(bold);
    placeTwips(batchCaption, 120, 120, 1500, 315);
    // AddBatch clears this box's edit text, and addMember takes its currentText, so a batch name
    // can be typed as well as picked.
    m_batchBox = EditableCombo(this, "cmbBatch");
    placeTwips(m_batchBox, 1680, 120, 3600, 315);
    auto *payeeCaption = new QLabel(QStringLiteral("Company Name"), this);
    payeeCaption->setObjectName(QStringLiteral("Label2"));
    placeTwips(payeeCaption, 120, 540, 1500, 315);
    m_payeeBox = EditableCombo(this, "cmbComp");
    UseLongList(m_payeeBox); // every payee of the company
    placeTwips(m_payeeBox, 1680, 540, 3600, 315);
    m_addButton = new QPushButton(QStringLiteral("&Add"), this);
    m_addButton->setObjectName(QStringLiteral("Command1"));
    placeTwips(m_addButton, 5400, 540, 1000, 315);
    // Command3 closes the dialog like Close (see the connections below); it sits where the list
    // is, and the list is raised over it.
    m_hiddenClose = new QPushButton(QStringLiteral("Command3"), this);
    m_hiddenClose->setObjectName(QStringLiteral("Command3"));
    placeTwips(m_hiddenClose, 1680, 960, 200, 2400);
    m_members = new QListWidget(this);
    m_members->setObjectName(QStringLiteral("lstComp"));
    m_members->setSortingEnabled(true);
    placeTwips(m_members, 1680, 960, 3600, 2400);
    m_members->raise(); // the list lies in front of the narrow button
    m_deleteButton = new QPushButton(QStringLiteral("Delete"), this);
    m_deleteButton->setObjectName(QStringLiteral("Command2"));
    placeTwips(m_deleteButton, 5400, 960, 1000, 315);
    // With auto-default off, Enter typed in a combo does not press Add, Delete or Command3.
    for (QPushButton *b : {m_addButton, m_deleteButton, m_hiddenClose})
        b->setAutoDefault(false);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    placeTwips(m_bottomBar, 0, 3480, 6600, 615);
    m_closeButton = BarButton(m_bottomBar, "Command4", QStringLiteral("&Close"));
    placeTwips(m_closeButton, 5280, 150, 1200, 330);
    // What the last Add did, on the bar: the member list alone does not say
    // whether a click did anything.
    m_status = new QLabel(m_bottomBar);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    placeTwips(m_status, 120, 150, 5040, 330);
    m_alreadyMemberText = WordingLabel(this, "lbl1", QStringLiteral("This payee is already in the batch."));
    // The size matches the layout: the bottom bar starts at 3480 twips and is 615 high, so the
    // height is 3480 + 615 = 4095 twips.
    setFixedSize(px(6600), py(4095));
    // Centred on the primary screen's usable area; without a screen the window stays where Qt put
    // it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_addButton, &QPushButton::clicked, this, &frmBatch::addMember);
    connect(m_deleteButton, &QPushButton::clicked, this, &frmBatch::removeMember);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_hiddenClose, &QPushButton::clicked, this, &QDialog::reject);
    // Members are re-listed when the user picks a batch, not on each keystroke typed into the box.
    connect(m_batchBox, &QComboBox::activated, this, &frmBatch::listMembers);
    new ComboTypeAheadFilter(m_payeeBox);

    // The three fills below read the company's store, and they run only after prepare has done its
    // Database step.
    prepare(LoadStep::Database | LoadStep::Language | LoadStep::Theme, m_bottomBar);
    addcomp();
    AddBatch();
    listMembers();
}

// Runs on each activation and gives Add and Delete the dialog's window colour.
void frmBatch::Form_Activate()
{
    const QColor back = palette().color(QPalette::Window);
    SetBackColour(m_addButton, back);
    SetBackColour(m_deleteButton, back);
}

void frmBatch::addcomp()
{
    const Result<QStringList> payees = CompanyPayeeNames(CurrentSession().companyKey, false);
    m_payeeBox->clear();
    // If the read fails, the box is left empty and the error is shown after the box is filled.
    AppendComboItems(m_payeeBox, payees.valueOr({}));
    // No payee is preselected, so addMember refuses until one is chosen or typed.
    m_payeeBox->setEditText(QString());
    if (!payees.ok())
        ShowMessage(payees.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
}

void frmBatch::AddBatch()
{
    m_batchBox->clear();
    m_batchBox->addItems(BatchNames(CurrentSession().companyKey).valueOr({})); // none offered when unread
    m_batchBox->setEditText(QString());
}

void frmBatch::listMembers()
{
    m_members->clear();
    // A failed read shows an empty list with no message.
    m_members->addItems(BatchMembers(CurrentSession().companyKey, m_batchBox->currentText()).valueOr({}));
}

void frmBatch::addMember()
{
    const QString batchName = m_batchBox->currentText();
    const QString payee = m_payeeBox->currentText();
    // Nothing is stored when either box is blank; the status line says what is missing.
    if (batchName.isEmpty() || payee.isEmpty()) {
        m_status->setText(QStringLiteral("Type a batch name and choose a payee to add."));
        return;
    }
    const Result<BatchMemberAdded> added = AddBatchMember(CurrentSession().companyKey, batchName, payee);
    // Clearing the status keeps an earlier "added" message from sitting beside the error.
    if (!added.ok()) {
        m_status->clear();
        ShowMessage(added.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    // For example, payee "Rent" added to batch "east" reads "Rent added to EAST."; only this case
    // falls through to re-list the members.
    switch (added.value()) {
    case BatchMemberAdded::Added:
        m_status->setText(QStringLiteral("%1 added to %2.").arg(payee, batchName.toUpper()));
        break;
    // A duplicate changes nothing, so the list is not re-read.
    case BatchMemberAdded::AlreadyMember:
        m_status->clear();
        ShowMessage(m_alreadyMemberText->text(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
        return;
    }
    listMembers();
}

void frmBatch::removeMember()
{
    const QListWidgetItem *item = m_members->currentItem();
    // Only a current item that is also selected counts; without one nothing is removed.
    const QString payee = item && item->isSelected() ? item->text() : QString();
    if (!payee.isEmpty()) {
        if (const Result<int> removed = RemoveBatchMember(CurrentSession().companyKey, m_batchBox->currentText(), payee);
            !removed.ok())
            ShowMessage(removed.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
    }
    // The list is re-read even after a failed removal, so it shows what the store still holds.
    listMembers();
}

QWidget *OpenBatchListEditor(QWidget *owner, FormShow how)
{
    // Each call builds a new dialog; how it is shown, and whether it is modal, follows `how`.
    return PresentNewDialog(new frmBatch(owner), how);
}
