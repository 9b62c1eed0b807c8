/*
 * Asks for the first administrator password and, once it has been typed the same way twice, hands
 * it to the database creation step. RunFirstRunIfNeeded() does nothing on a normal start.
 * Otherwise it shows this dialog modally and creates the databases from the accepted password,
 * returning false when the user cancels or creation fails.
 */
#include "shell/frmFirstRun.h"

#include "storage/firstrun.h"
#include "widgets/messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

frmFirstRun::frmFirstRun(QWidget *parent) : FormBase(QStringLiteral("frmFirstRun"), parent)
{
    setWindowTitle(QStringLiteral("Vellumo - First Start"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("A new database is being created with the company \"Default Company\".\n"
                                            "Choose the password of its administrator, user ADMIN."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    m_pass1 = new QLineEdit(this);
    m_pass1->setObjectName(QStringLiteral("txtPassword"));
    m_pass1->setEchoMode(QLineEdit::Password);
    m_pass2 = new QLineEdit(this);
    m_pass2->setObjectName(QStringLiteral("txtConfirm"));
    m_pass2->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password:"), m_pass1);
    form->addRow(QStringLiteral("Confirm password:"), m_pass2);
    layout->addLayout(form);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lblError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    layout->addWidget(m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // OK goes through the overridden accept(), so the dialog closes as Accepted only after both
    // checks pass.
    connect(buttons, &QDialogButtonBox::accepted, this, &frmFirstRun::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns the first field; after an accepted dialog it equals the confirmation.
QString frmFirstRun::password() const
{
    return m_pass1->text();
}

void frmFirstRun::accept()
{
    // Empty is checked before the match, so two empty fields report emptiness, not a mismatch.
    if (m_pass1->text().isEmpty()) {
        m_error->setText(QStringLiteral("The password cannot be empty."));
        m_pass1->setFocus();
        return;
    }
    if (m_pass1->text() != m_pass2->text()) {
        m_error->setText(QStringLiteral("The two passwords differ. Type the same password twice."));
        // Only the confirmation is cleared; the first password stays for the retry.
        m_pass2->clear();
        m_pass2->setFocus();
        return;
    }
    QDialog::accept();
}

bool RunFirstRunIfNeeded()
{
    if (!IsFirstRun())
        return true;
    frmFirstRun dialog;
    // Cancel, or closing the window, stops here before anything is created.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (const Result<void> created = CreateFirstRunDatabases(dialog.password()); !created.ok()) {
        ShowMessage(QStringLiteral("The database could not be created:\n") + created.error(), QMessageBox::Ok);
        return false;
    }
    return true;
}
