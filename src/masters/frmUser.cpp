/*
 * Lets an Admin list, add, change and delete the users of the session's company, each handler
 * first checking adminOnly. The constructor builds the controls, runs the theme, language and
 * database load steps, keeps the add caption and fills the list through getusers. Edit copies the
 * selected user into the boxes and its key into the hidden key label, and sets the save button to
 * "&Update". updateMode reads that caption back, so the caption itself is the mode. addOrUpdate
 * checks the boxes and the name, then calls addUser or updateUser; both reread the list and empty
 * the name and password boxes.
 */
#include "masters/frmUser.h"

#include "base/session.h"
#include "storage/companies.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
const QString kUpdateCaption = QStringLiteral("&Update");
const QString kAdmin = QStringLiteral("Admin");
} // namespace

frmUser::frmUser() : MasterDialog(QStringLiteral("frmUser"), nullptr)
{
    buildControls();
    prepare(LoadStep::Theme | LoadStep::Language | LoadStep::Database, m_bottomBar);
    // The language file may name the add button otherwise.
    m_addCaption = m_saveButton->text();
    getusers();
}

frmUser *frmUser::instance()
{
    // A new window is made only when none exists or the last one was unloaded; otherwise the open
    // one comes back with its boxes as they were left.
    if (!existing() || existing()->unloaded())
        setInstance(new frmUser);
    return existing();
}

void frmUser::buildControls()
{
    setWindowTitle(QStringLiteral("User List"));
    setFixedSize(px(5535), py(4455));
    centreOnScreen();

    // Every caption label shares the name Label1 and is told apart by its "index" property; only
    // index 0, the user name caption, is bold.
    auto caption = [this](int index, const QString &text, double top, bool bold) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("Label1"));
        l->setProperty("index", index);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        placeTwips(l, 120, top, 1335, 255);
    };
    caption(0, QStringLiteral("User Name"), 120, true);
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("Text1"));
    placeTwips(m_nameBox, 1560, 120, 3855, 285);
    caption(1, QStringLiteral("Password"), 480, false);
    m_passwordBox = new QLineEdit(this);
    m_passwordBox->setObjectName(QStringLiteral("Text2"));
    m_passwordBox->setEchoMode(QLineEdit::Password);
    m_passwordBox->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    placeTwips(m_passwordBox, 1560, 480, 3855, 285);
    caption(2, QStringLiteral("User Type"), 840, false);
    m_typeBox = new QComboBox(this);
    m_typeBox->setObjectName(QStringLiteral("Combo1"));
    m_typeBox->addItems({kAdmin, QStringLiteral("User")});
    // Starting with no type chosen makes addOrUpdate refuse a user until a type is picked, because
    // the combo's text is empty.
    m_typeBox->setCurrentIndex(-1);
    placeTwips(m_typeBox, 1560, 840, 2055, 315);

    // Holds the key of the user Edit loaded; updateUser writes that row, not the one selected in
    // the list.
    m_keyLabel = hiddenLabel("lblRef", QString());
    m_userList = new QListWidget(this);
    m_userList->setObjectName(QStringLiteral("lstUser"));
    placeTwips(m_userList, 120, 1440, 5295, 2205);

    m_bottomBar = makeBottomBar(615);
    m_editButton = barButton(m_bottomBar, "Command4", QStringLiteral("&Edit"), 120, 120, 1275);
    m_saveButton = barButton(m_bottomBar, "Command1", QStringLiteral("&Add"), 1440, 120, 1275);
    m_deleteButton = barButton(m_bottomBar, "Command3", QStringLiteral("&Delete"), 2760, 120, 1275);
    m_closeButton = barButton(m_bottomBar, "Command2", QStringLiteral("&Close"), 4080, 120, 1275);
    setCancelButton(m_closeButton);

    // The handlers read their message wording from these hidden labels' text rather than from the
    // literals here.
    m_hasChequesText = hiddenLabel("lbl1", QStringLiteral("This user has entered cheques and cannot be removed."));
    m_onlyUserText = hiddenLabel("lbl2", QStringLiteral("The company's only user cannot be removed."));
    m_nameTakenText = hiddenLabel("lbl3", QStringLiteral("Another user of this company already has that name."));
    m_selfText = hiddenLabel("lbl4", QStringLiteral("You cannot remove the user you are logged in as."));
    m_lastAdminText = hiddenLabel("lbl5", QStringLiteral("The company's last Admin user cannot be removed or made a User."));
    m_saveFailedText = hiddenLabel("lbl6", QStringLiteral("The change could not be stored."));

    connect(m_saveButton, &QPushButton::clicked, this, &frmUser::addOrUpdate);
    connect(m_editButton, &QPushButton::clicked, this, &frmUser::edit);
    connect(m_deleteButton, &QPushButton::clicked, this, &frmUser::remove);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

bool frmUser::adminOnly()
{
    if (CurrentSession().isAdmin())
        return true;
    ShowMessage(QStringLiteral("Access denied  "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    return false;
}

void frmUser::getusers()
{
    m_userList->clear();
    // Clearing the list first means a failed read shows the error over an empty list rather than a
    // stale one.
    const Result<CompanyUserList> read = CompanyUsers(CurrentSession().companyKey);
    if (!read.ok()) {
        ShowMessage(read.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    for (const UserRecord &u : read.value().users) {
        auto *item = new QListWidgetItem(u.name, m_userList);
        // The key rides on each item under Qt::UserRole; selectedUserKey reads it back with toInt.
        item->setData(Qt::UserRole, u.key);
    }
    // A user the list cannot hold is named, never dropped in silence; once
    // while the window is open, not again at every change listed afterwards.
    const QStringList leftOut = read.value().leftOut;
    // For example, a read leaving out [A, B] is told once; a later read giving [A, B] again is
    // silent, while [A] alone differs and is told.
    if (leftOut.isEmpty() || leftOut == m_leftOutTold)
        return;
    m_leftOutTold = leftOut;
    QStringList names;
    for (const QString &name : leftOut)
        names << (name.isEmpty() ? QStringLiteral("(a user without a name)") : name);
    const QString text =
        leftOut.size() == 1
            ? QStringLiteral("The user %1 is left out of the list: its stored key is larger than a user key can be "
                             "(32 bits), so it cannot be shown or changed here.")
                  .arg(names.first())
            : QStringLiteral("These %1 users of this company are left out of the list: %2. The stored key of each is "
                             "larger than a user key can be (32 bits), so they cannot be shown or changed here.")
                  .arg(leftOut.size())
                  .arg(names.join(QStringLiteral(", ")));
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
}

bool frmUser::updateMode() const
{
    // Edit sets this caption and a stored update puts m_addCaption back, so the caption decides
    // which path addOrUpdate takes.
    return m_saveButton->text() == kUpdateCaption;
}

qint32 frmUser::selectedUserKey() const
{
    const QListWidgetItem *item = m_userList->currentItem();
    // An item that is current but not selected counts as none, giving 0, and callers then do
    // nothing.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

void frmUser::reportFailure(const QString &error)
{
    ShowMessage(m_saveFailedText->text() + QStringLiteral("\r\n") + error, QMessageBox::Ok, QString(),
                QMessageBox::NoIcon, this);
}

void frmUser::addOrUpdate()
{
    if (!adminOnly())
        return;
    // A new user needs a password; an edited one keeps its own when the box is empty.
    if (m_nameBox->text().isEmpty() || m_typeBox->currentText().isEmpty()
        || (!updateMode() && m_passwordBox->text().isEmpty())) {
        ShowMessage(QStringLiteral("Enter all Details") + QString(16, QLatin1Char(' ')), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    const std::optional<UserRecord> holder = FindCompanyUser(CurrentSession().companyKey, m_nameBox->text());
    // A name is free when nobody holds it or, in update mode, when its holder is the user being
    // edited: editing key 7 "Ann" and saving it still as "Ann" finds key 7 and passes.
    const bool nameFree = !holder || (updateMode() && holder->key == m_keyLabel->text().toInt());
    if (!nameFree) {
        ShowMessage(m_nameTakenText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (updateMode())
        updateUser();
    else
        addUser();
}

void frmUser::addUser()
{
    const Result<qint32> key =
        AddCompanyUser(CurrentSession().companyKey, m_nameBox->text(), m_passwordBox->text(), m_typeBox->currentText());
    if (!key.ok()) {
        reportFailure(key.error());
        return;
    }
    getusers();
    // Only the name and password boxes empty; the chosen type stays.
    clear();
}

void frmUser::updateUser()
{
    // The row written is the one Edit loaded (its key), whatever the list
    // selection has become since.
    const qint32 company = CurrentSession().companyKey;
    const qint32 key = m_keyLabel->text().toInt();
    const std::optional<UserRecord> edited = ReadCompanyUser(company, key);
    // Demoting the company's only Admin to "User" is refused (count 1); with two Admins the count
    // is 2 and the change goes through.
    if (edited && edited->userType == kAdmin && m_typeBox->currentText() != kAdmin
        && CountCompanyAdmins(company) <= 1) {
        ShowMessage(m_lastAdminText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (edited) {
        const std::optional<QString> password =
            m_passwordBox->text().isEmpty() ? std::nullopt : std::optional<QString>(m_passwordBox->text());
        // A user deleted meanwhile is written nowhere; the list read below shows it gone.
        if (const Result<bool> found = UpdateCompanyUser(key, m_nameBox->text(), password, m_typeBox->currentText());
            !found.ok()) {
            reportFailure(found.error());
            return;
        }
        // The caption returns to add mode only after a stored update; after a failure the window
        // stays in update mode so the save can be tried again.
        m_saveButton->setText(m_addCaption);
    }
    getusers();
    clear();
}

void frmUser::edit()
{
    if (!adminOnly())
        return;
    const qint32 key = selectedUserKey();
    // A key of 0 skips the read; a user gone by the time of the read leaves the boxes as they
    // were.
    const std::optional<UserRecord> user = key ? ReadCompanyUser(CurrentSession().companyKey, key) : std::nullopt;
    if (!user)
        return;
    m_keyLabel->setText(QString::number(user->key));
    m_nameBox->setText(user->name);
    m_passwordBox->clear(); // never shown; left empty it keeps the stored password
    // findText gives -1 for a type the combo lacks, which leaves no type chosen, so saving is
    // refused until one is picked.
    m_typeBox->setCurrentIndex(m_typeBox->findText(user->userType));
    m_saveButton->setText(kUpdateCaption);
}

void frmUser::remove()
{
    if (!adminOnly())
        return;
    // Only listed users are counted, so users left out of the list do not let the last listed one
    // be removed.
    if (m_userList->count() < 2) {
        ShowMessage(m_onlyUserText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    const qint32 company = CurrentSession().companyKey;
    const qint32 key = selectedUserKey();
    const std::optional<UserRecord> user = key ? ReadCompanyUser(company, key) : std::nullopt;
    // With no selection the user is empty, these checks pass and the question is still asked
    // before the return below.
    if (user && user->key == CurrentSession().userKey) {
        ShowMessage(m_selfText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (user && user->userType == kAdmin && CountCompanyAdmins(company) <= 1) {
        ShowMessage(m_lastAdminText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (!AskYesNo(QStringLiteral("Do you want to Remove the Selected User"), QString(), this) || !user)
        return;
    // The register joins each cheque to the user who entered it: such users stay.
    if (UserNameHasCheques(user->name)) {
        ShowMessage(m_hasChequesText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (const Result<void> deleted = DeleteCompanyUser(user->key); !deleted.ok()) {
        reportFailure(deleted.error());
        return;
    }
    // The list is reread; the edit boxes keep whatever they held.
    getusers();
}

void frmUser::clear()
{
    m_nameBox->clear();
    m_passwordBox->clear();
}

QWidget *OpenUserWindow(QWidget *, FormShow how)
{
    // A non-Admin is refused before any window is created.
    if (!CurrentSession().isAdmin()) {
        ShowMessage(QStringLiteral("Access denied  "));
        return nullptr;
    }
    return PresentMasterWindow(frmUser::instance(), how);
}
