/*
 * Builds the Change Password dialog and changes the logged-in user's password. instance() keeps
 * one dialog and builds a new one once the previous one has unloaded. The constructor lays out
 * three password rows, a Change and Close bar and hidden labels whose texts become the messages,
 * then prepares language, theme and database. change() checks the old password, then that the new
 * password matches its confirmation, then that it is not empty, and stores it only when all three
 * pass; each failure shows a message and stops there.
 */
#include "masters/frmPChange.h"

#include "base/session.h"
#include "storage/companies.h"
#include "widgets/messages.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmPChange::frmPChange() : MasterDialog(QStringLiteral("frmPChange"), nullptr)
{
    buildControls();
    prepare(LoadStep::Language | LoadStep::Theme | LoadStep::Database, m_bottomBar);
}

frmPChange *frmPChange::instance()
{
    // A dialog that was unloaded is not reused: a fresh one is built and registered in its place.
    if (!existing() || existing()->unloaded())
        setInstance(new frmPChange);
    return existing();
}

void frmPChange::buildControls()
{
    setWindowTitle(QStringLiteral("Change Password"));
    setFixedSize(px(5745), py(2160));

    // Each call adds one caption and its masked box on the same twip row; the caption carries its
    // row number in an "index" property, and only the first caption is bold.
    auto row = [this](int index, const QString &caption, const char *name, double top, bool bold) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QStringLiteral("Label1"));
        l->setProperty("index", index);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        placeTwips(l, 240, top, 1935, 255);
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setEchoMode(QLineEdit::Password);
        // The stylesheet property sets the mask character by its Unicode code point.
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        placeTwips(box, 2280, top, 3255, 285);
        return box;
    };
    m_oldBox = row(0, QStringLiteral("Old Password"), "Text1", 120, true);
    m_newBox = row(1, QStringLiteral("New Password"), "Text2", 540, false);
    m_confirmBox = row(2, QStringLiteral("Confirm Password"), "Text3", 960, false);
    // The filter lets Enter in the confirmation box act as the Change button.
    m_confirmBox->installEventFilter(this);

    m_bottomBar = makeBottomBar(615);
    m_changeButton = barButton(m_bottomBar, "Command1", QStringLiteral("&Change"), 2520, 120, 1455);
    m_closeButton = barButton(m_bottomBar, "Command2", QStringLiteral("&Close"), 4080, 120, 1455);
    setCancelButton(m_closeButton);

    // These labels stay hidden and only lend their text to the messages, so the wording can change
    // without touching change().
    m_changedText = hiddenLabel("lbl1", QStringLiteral("Your password has been changed."));
    m_mismatchText = hiddenLabel("lbl2", QStringLiteral("The new password and its confirmation differ."));
    m_emptyText = hiddenLabel("lbl3", QStringLiteral("The new password cannot be empty."));
    m_failedText = hiddenLabel("lbl4", QStringLiteral("The password could not be changed."));

    connect(m_changeButton, &QPushButton::clicked, this, &frmPChange::change);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

bool frmPChange::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_confirmBox && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_changeButton->click();
            // Consuming the key stops the box from also handling Enter after the click.
            return true;
        }
    }
    return MasterDialog::eventFilter(watched, e);
}

void frmPChange::change()
{
    const qint32 user = CurrentSession().userKey;
    // The old password first, whatever the new boxes hold.
    if (!CheckUserPassword(user, m_oldBox->text())) {
        ShowMessage(QStringLiteral("Wrong Old Password") + QString(19, QLatin1Char(' ')), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    // Compared exactly, letter case included.
    if (m_confirmBox->text() != m_newBox->text()) {
        ShowMessage(m_mismatchText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // Both boxes empty pass the comparison above as equal, so this check is what catches them.
    if (m_newBox->text().isEmpty()) {
        ShowMessage(m_emptyText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (const Result<void> changed = SetUserPassword(user, m_newBox->text()); !changed.ok()) {
        // The storage error follows the label's wording on its own line.
        ShowMessage(m_failedText->text() + QStringLiteral("\r\n") + changed.error(), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    ShowMessage(m_changedText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

QWidget *OpenPasswordWindow(QWidget *, FormShow how)
{
    // The owner is ignored: the dialog has no owner and is the single instance.
    return PresentMasterWindow(frmPChange::instance(), how);
}
