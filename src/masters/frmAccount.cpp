/*
 * An editor for one bank account: it creates a new account when its hidden key label is empty, and
 * otherwise loads and updates the account with that key. The list sets the key label and calls
 * getDetails before presenting the editor; the company box is filled once, when the editor is
 * built. Save checks the user's rights and the required entries, then calls saveData or
 * updateData. Only after a successful store does it close and hand the list to reactivate.
 */
#include "masters/frmAccount.h"

#include "masters/frmAccList.h"

#include "base/session.h"
#include "storage/accounts.h"
#include "storage/companies.h"
#include "widgets/messages.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// Built without an owner. Because the companies are read only here, a company added later is
// offered only by an editor built after it.
frmAccount::frmAccount() : MasterDialog(QStringLiteral("frmAccount"), nullptr)
{
    buildControls();
    prepare(LoadStep::Theme | LoadStep::Language | LoadStep::Database, m_bottomBar);
    addcomp();
}

// One editor is shared: while it is still loaded, it is reused with whatever its boxes hold.
frmAccount *frmAccount::instance()
{
    if (!existing() || existing()->unloaded())
        setInstance(new frmAccount);
    return existing();
}

void frmAccount::buildControls()
{
    setWindowTitle(QStringLiteral("Create Bank Account"));
    setFixedSize(px(6405), py(2880));
    centreOnScreen();

    // Two captions share each object name; the "index" property tells them apart.
    auto caption = [this](const char *name, int index, const QString &text, double left, double top, double width,
                          bool bold) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setProperty("index", index);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        placeTwips(l, left, top, width, 255);
        return l;
    };
    auto textBox = [this](const char *name, double left, double top, double width) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        placeTwips(t, left, top, width, 285);
        return t;
    };

    caption("Label1", 1, QStringLiteral("Select Company"), 600, 240, 1815, true);
    m_companyBox = new QComboBox(this);
    m_companyBox->setObjectName(QStringLiteral("cmbComp"));
    placeTwips(m_companyBox, 2160, 240, 1815, 315);
    caption("Label1", 0, QStringLiteral("Bank Code"), 600, 600, 1815, true);
    m_bankCodeBox = textBox("txtBcode", 2160, 600, 1815);
    caption("Label2", 0, QStringLiteral("Bank Name"), 600, 960, 1455, false);
    m_bankNameBox = textBox("txtBankName", 2160, 960, 2775);
    caption("Label2", 1, QStringLiteral("Account No"), 600, 1320, 1455, false);
    m_accountNoBox = textBox("txtAccNo", 2160, 1320, 2775);
    m_activeBox = new QCheckBox(QStringLiteral("Active"), this);
    m_activeBox->setObjectName(QStringLiteral("Check1"));
    m_activeBox->setLayoutDirection(Qt::RightToLeft); // the caption left of the box
    m_activeBox->setChecked(true);
    placeTwips(m_activeBox, 600, 1680, 1815, 255);

    m_bottomBar = makeBottomBar(615);
    m_saveButton = barButton(m_bottomBar, "Command2", QStringLiteral("&Save"), 2880, 160, 1575);
    m_closeButton = barButton(m_bottomBar, "Command1", QStringLiteral("&Close"), 4560, 160, 1575);
    // Esc leaves without storing: only Save stores.
    setCancelButton(m_closeButton);

    m_keyLabel = hiddenLabel("lblRef", QString());
    m_saveFailedText = hiddenLabel("lbl1", QStringLiteral("The account could not be saved."));
    m_missingText = hiddenLabel("lbl2", QStringLiteral("Choose the company and enter the bank code and the account number."));

    connect(m_saveButton, &QPushButton::clicked, this, &frmAccount::save);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void frmAccount::addcomp()
{
    // Every company, active or not: an Admin sets up the accounts of the whole office.
    const QSignalBlocker block(m_companyBox);
    m_companyBox->clear();
    for (const CompanyRecord &c : AllCompanies().valueOr({})) // none offered when unread
        m_companyBox->addItem(c.displayName, c.key);
    m_companyBox->setCurrentIndex(-1);

    // Wide enough for the longest name ("Default Company" was cut), up to
    // the right edge of the boxes below it; a longer name still shows whole
    // in the drop-down.
    m_companyBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int widest = px(2775);
    // The width is clamped between 1815 and 2775 twips. For example, a size hint of 3000 twips
    // gives 2775 twips, which reaches the right edge of the boxes below.
    m_companyBox->resize(qBound(px(1815), m_companyBox->sizeHint().width(), widest), m_companyBox->height());
    QAbstractItemView *list = m_companyBox->view();
    // The drop-down is at least as wide as its widest name, plus both frames and a scroll bar, so
    // every name shows whole there.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth()
                          + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

void frmAccount::getDetails()
{
    // An empty or non-numeric key label reads nothing, and the boxes keep their current contents.
    bool isNumber = false;
    const qint32 key = m_keyLabel->text().toInt(&isNumber);
    const std::optional<AccountDetails> account = isNumber ? ReadAccountDetails(key) : std::nullopt;
    if (!account)
        return;
    // The company by its key: two companies may share a name.
    const int item = m_companyBox->findData(account->companyKey);
    // If no item has the key, the name is matched instead, ignoring letter case. If that also
    // fails, the index is -1 and no company is chosen.
    m_companyBox->setCurrentIndex(item >= 0 ? item : m_companyBox->findText(account->companyName, Qt::MatchFixedString));
    m_bankCodeBox->setText(account->bankCode);
    m_bankNameBox->setText(account->bank);
    m_accountNoBox->setText(account->accNo);
    m_activeBox->setChecked(account->active);
}

void frmAccount::save()
{
    // Rights are checked again here, not only when the editor is opened from the list.
    if (!CurrentSession().isAdmin()) {
        ShowMessage(QStringLiteral("Access denied  "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // Blanks count as filled, as typed.
    if (m_companyBox->currentIndex() < 0 || m_accountNoBox->text().isEmpty() || m_bankCodeBox->text().isEmpty()) {
        ShowMessage(m_missingText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    const AccountEntry entry{m_companyBox->currentData().toInt(), m_bankCodeBox->text(), m_bankNameBox->text(),
                             m_accountNoBox->text(), m_activeBox->isChecked()};
    QString error;
    // An empty key label means a new account, so it is inserted; otherwise the account with that
    // key is updated.
    const bool stored = m_keyLabel->text().isEmpty() ? saveData(entry, &error) : updateData(entry, &error);
    if (!stored) {
        // The entries stay, so the user can save again.
        ShowMessage(m_saveFailedText->text() + QStringLiteral("\r\n") + error, QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    close();
    // The list refills whenever it is activated, so it can show the stored change.
    reactivate(frmAccList::existing());
}

bool frmAccount::saveData(const AccountEntry &entry, QString *error)
{
    const Result<qint32> key = InsertAccount(entry, CurrentSession().userKey);
    // The result's error text is copied even when the insert succeeded.
    if (error)
        *error = key.error();
    // A successful result with key 0 still counts as not stored.
    return key.ok() && key.value() != 0;
}

bool frmAccount::updateData(const AccountEntry &entry, QString *error)
{
    // An account deleted meanwhile is not written; the editor says so and
    // stays open, instead of closing as if the changes were saved.
    const Result<bool> found = UpdateAccount(m_keyLabel->text().toInt(), entry, CurrentSession().userKey);
    if (error)
        *error = found.error();
    if (!found.ok())
        return false;
    // A successful update that reports false means no account had that key; it gets its own
    // message.
    if (!found.value() && error)
        *error = QStringLiteral("This account no longer exists; it was deleted meanwhile.");
    return found.value();
}

// The owner argument is ignored.
QWidget *OpenAccountEditorWindow(QWidget *, FormShow how)
{
    // Always without owner.
    return PresentMasterWindow(frmAccount::instance(), how);
}
