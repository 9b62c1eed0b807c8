/*
 * Lets the user pick or type a date pattern and saves it in two places: the program-wide default
 * setting and, when an account can be found, that account's own date format. The constructor
 * builds the controls, applies language and theme, works out the account through accountKey() and
 * pre-fills the box with that account's stored format. change() writes both stores and closes with
 * accept(), unless the account store fails; Esc reaches reject() through an off-screen button.
 */
#include "shell/frmDate.h"
#include "base/paths.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include "storage/accounts.h"
#include "storage/layouts.h"
#include "widgets/messages.h"
#include "base/settings.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Property read from the owner, or else from frmMain, to learn which account is shown.
const char *const kAccountProperty = "MBankauto";
}

frmDate::frmDate(QWidget *owner, std::optional<qint32> accountKey)
    : FormBase(QStringLiteral("frmDate"), owner,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_accountKey(accountKey)
{
    setWindowTitle(QStringLiteral("Change Date Format"));

    auto *label10 = new QLabel(QStringLiteral("Date Format"), this);
    label10->setObjectName(QStringLiteral("Label10"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItems({QStringLiteral("MM-dd-yyyy"), QStringLiteral("dd-MMM-yyyy"), QStringLiteral("dd-MM-yyyy")});
    // The pattern shown when no account is found or the account has no stored format.
    Combo1->setEditText(QStringLiteral("dd-MM-yyyy"));
    Command1 = new QPushButton(QStringLiteral("Change"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    // Out of sight: it is there for Esc.
    auto *command2 = new QPushButton(this);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->setAutoDefault(false);
    command2->setGeometry(-1000, -1000, 10, 10);
    // Never shown itself: only its text is used, as the wording change() shows when the account
    // store fails.
    lbl1 = new QLabel(QStringLiteral("The date format could not be stored."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->hide();
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setFixedHeight(py(120));

    auto *row = new QHBoxLayout;
    row->addWidget(label10);
    row->addWidget(Combo1, 1);
    row->addWidget(Command1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *rowHolder = new QWidget(this);
    rowHolder->setLayout(row);
    layout->addWidget(rowHolder, 1);
    layout->addWidget(Picture1);
    setFixedSize(px(5310), py(960));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(Command1, &QPushButton::clicked, this, &frmDate::change);
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);

    prepare(LoadStep::Language | LoadStep::Theme, Picture1);

    const qint32 key = this->accountKey();
    // With no account the message is shown and the constructor stops early. The dialog still opens
    // with the default pattern, and change() then stores only the program-wide default.
    if (key == 0) {
        ShowMessage(QStringLiteral("First Select a bank and try again"), QMessageBox::Ok, QString(), QMessageBox::NoIcon,
                    this);
        return;
    }
    const QString stored = AccountDateFormat(key);
    if (!stored.isEmpty())
        Combo1->setEditText(stored);
}

// Lookup order: the key given to the constructor, then the owner's property when it carries one,
// then the property of frmMain asked for through OpenForm in hidden mode. Returns 0 when frmMain
// cannot be had, which the callers treat as no account.
qint32 frmDate::accountKey() const
{
    if (m_accountKey)
        return *m_accountKey;
    QWidget *owner = parentWidget();
    if (owner && owner->property(kAccountProperty).isValid())
        return owner->property(kAccountProperty).toInt();
    QWidget *cheque = OpenForm(QStringLiteral("frmMain"), nullptr, FormShow::Hidden);
    return cheque ? cheque->property(kAccountProperty).toInt() : 0;
}

void frmDate::Form_Activate()
{
    // Through the theme, so the caption's colour follows the new back colour.
    SetBackColour(Command1, palette().color(QPalette::Window));
}

void frmDate::change()
{
    // The text is stored as typed: any Qt date pattern, not only the listed ones.
    const QString format = Combo1->currentText();
    // The default is written first. It stays written even when the account store below fails and
    // the dialog stays open.
    WriteSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("dFormat"), format);
    const qint32 key = accountKey();
    if (key != 0 && !StoreAccountDateFormat(key, format).ok()) { // lbl1 says it could not be stored
        ShowMessage(lbl1->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    accept();
}

QWidget *OpenDateFormatWindow(QWidget *owner, FormShow how)
{
    // No key is passed, so the dialog finds its account through accountKey().
    return PresentNewDialog(new frmDate(owner), how);
}
