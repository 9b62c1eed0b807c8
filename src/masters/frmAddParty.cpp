/*
 * Edits one payee in a single window: instance() makes it on first use, the constructor builds the
 * name box, the two check boxes and the button bar, and the hidden lblRef caption carries the
 * payee key between setPayeeKey, getDetails and save. save() checks the name, then writes a new
 * row through saveData when the key caption is empty, or changes the row through updateData. A
 * failed write keeps the window open through reportFailure. The window closes only after a
 * successful write, and closing it deletes it and clears the single instance.
 */
#include "masters/frmAddParty.h"

#include "masters/payeeparts.h"
#include "base/session.h"
#include "storage/payees.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace masters;

frmAddParty *frmAddParty::instance(QWidget *owner)
{
    // An open editor is returned as it is; the owner given here is used only when the window is
    // first made.
    if (frmAddParty *w = existing())
        return w;
    auto *w = new frmAddParty(owner);
    setInstance(w);
    return w;
}

frmAddParty::frmAddParty(QWidget *owner)
    : FormBase(QStringLiteral("frmAddParty"), owner,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The window is deleted when closed; closeEvent clears the stored instance, so no later call
    // gets the deleted window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("New Party Name"));

    auto *nameCaption = new QLabel(QStringLiteral("Party/Payee Name"), this);
    nameCaption->setObjectName(QStringLiteral("Label1"));
    QFont bold = nameCaption->font();
    bold.setBold(true);
    nameCaption->setFont(bold);
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("txtParty"));
    m_nameBox->setFont(PayeeNameFont(m_nameBox->font()));
    // The boxes stand to the right of their captions.
    m_activeBox = new QCheckBox(QStringLiteral("Active"), this);
    m_activeBox->setObjectName(QStringLiteral("CheckActive"));
    m_activeBox->setLayoutDirection(Qt::RightToLeft);
    m_activeBox->setChecked(true);
    m_sharedBox = new QCheckBox(QStringLiteral("Available in all Companies"), this);
    m_sharedBox->setObjectName(QStringLiteral("CheckAll"));
    m_sharedBox->setLayoutDirection(Qt::RightToLeft);

    m_keyLabel = WordingLabel(this, "lblRef", QString());
    m_takenText = WordingLabel(this, "lbl1", QStringLiteral("The company already has a payee of this name."));
    m_emptyText = WordingLabel(this, "lbl2", QStringLiteral("Please enter the payee's name."));
    m_failedText = WordingLabel(this, "lbl3", QStringLiteral("The payee could not be saved:"));

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    m_saveButton = NamedButton(m_bottomBar, "Command2", QStringLiteral("&Save"));
    m_closeButton = NamedButton(m_bottomBar, "Command1", QStringLiteral("&Close"));
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->addStretch();
    bar->addWidget(m_saveButton);
    bar->addWidget(m_closeButton);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameCaption);
    nameRow->addWidget(m_nameBox, 1);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(m_activeBox);
    checkRow->addStretch();
    checkRow->addWidget(m_sharedBox);
    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(px(120), py(120), px(120), py(60));
    fields->addLayout(nameRow);
    fields->addLayout(checkRow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields, 1);
    layout->addWidget(m_bottomBar);
    // The size is fixed, and the window is centred on the primary screen only when such a screen
    // exists.
    setFixedSize(px(6765), py(2280));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_saveButton, &QPushButton::clicked, this, &frmAddParty::save);
    // Enter in the name box saves, just as the Save button does.
    connect(m_nameBox, &QLineEdit::returnPressed, this, &frmAddParty::save);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    // Esc presses Close.
    new CancelOnEscape(this, m_closeButton);
    prepare(LoadStep::Database | LoadStep::Language | LoadStep::Theme, m_bottomBar);
}

void frmAddParty::setPayeeKey(qint32 key)
{
    // Key 0 leaves the caption empty, and save() takes an empty caption to mean a new payee.
    m_keyLabel->setText(key == 0 ? QString() : QString::number(key));
}

qint32 frmAddParty::payeeKey() const
{
    // An empty or non-numeric caption gives 0 here, because QString::toInt returns 0 when it
    // cannot parse the text.
    return m_keyLabel->text().trimmed().toInt();
}

void frmAddParty::getDetails()
{
    // The payee is looked up within the current session's company; a read error is shown and the
    // fields keep what they hold.
    const Result<std::optional<PayeeRow>> read = CompanyPayeeByKey(payeeKey(), CurrentSession().companyKey);
    if (!read.ok()) {
        reportFailure(read.error());
        return;
    }
    const std::optional<PayeeRow> &payee = read.value();
    if (!payee)
        return;
    // A stored company key of 0 is a payee shared by every company, which is the same rule
    // saveData and updateData use when writing the box.
    m_sharedBox->setChecked(payee->companyKey == 0);
    m_nameBox->setText(payee->name);
    m_activeBox->setChecked(payee->active);
}

void frmAddParty::save()
{
    // A payee without a name would only be an empty line in every payee box.
    if (m_nameBox->text().trimmed().isEmpty()) {
        ShowMessage(m_emptyText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        m_nameBox->setFocus();
        return;
    }
    // A longer name is refused, as the import refuses it, never cut short
    // without a word (a box limit would cut a pasted name silently).
    if (PayeeNameTooLong(m_nameBox->text())) {
        ShowMessage(QStringLiteral("The payee name is longer than %1 characters.").arg(PayeeNameMaxLength),
                    QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        m_nameBox->setFocus();
        return;
    }
    // A change is not checked against the other names.
    if (!m_keyLabel->text().isEmpty()) {
        updateData();
        return;
    }
    saveData();
}

void frmAddParty::saveData()
{
    PayeeRow payee;
    // Shared payees are stored with company key 0; otherwise the payee belongs to the session's
    // company.
    payee.companyKey = m_sharedBox->isChecked() ? 0 : CurrentSession().companyKey;
    payee.name = m_nameBox->text();
    payee.active = m_activeBox->isChecked();
    // The name is checked in the same write as the insert: another
    // workstation adding it at this moment is seen, and it is stored once.
    const Result<std::optional<qint32>> added = AddPayeeOnce(payee, CurrentSession().companyKey);
    if (!added.ok()) {
        reportFailure(added.error());
        return;
    }
    // An empty result means the name was already taken: the user is told, and the window stays
    // open with the name still in the box.
    if (!added.value()) {
        ShowMessage(m_takenText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // The editor closes only after the insert succeeded.
    close();
}

void frmAddParty::updateData()
{
    PayeeRow payee;
    // The key comes from lblRef, so setPayeeKey and getDetails must have run before a change can
    // reach this point.
    payee.key = payeeKey();
    payee.companyKey = m_sharedBox->isChecked() ? 0 : CurrentSession().companyKey;
    payee.name = m_nameBox->text();
    payee.active = m_activeBox->isChecked();
    // The current company key is passed along with the row itself.
    const Result<bool> written = UpdateCompanyPayee(payee, CurrentSession().companyKey);
    if (!written.ok()) {
        reportFailure(written.error());
        return;
    }
    // A payee deleted meanwhile is written nowhere: said, and the editor
    // stays open with what was typed.
    if (!written.value()) {
        reportFailure(QStringLiteral("This payee no longer exists; it was deleted meanwhile."));
        return;
    }
    close();
}

// The editor stays open with what was typed, so nothing is lost.
void frmAddParty::reportFailure(const QString &error)
{
    // The message is the lbl3 wording, then a new line, then the error text, shown with a critical
    // icon.
    ShowMessage(m_failedText->text() + QLatin1Char('\n') + error, QMessageBox::Ok, QString(), QMessageBox::Critical,
                this);
}

void frmAddParty::closeEvent(QCloseEvent *event)
{
    FormBase::closeEvent(event);
    setInstance(nullptr); // an opening from now on makes a fresh window
}

QWidget *OpenPayeeEditor(QWidget *owner, FormShow how)
{
    return PresentWindow(frmAddParty::instance(owner), how);
}
