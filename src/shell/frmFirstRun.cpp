#include "shell/frmFirstRun.h"
#include "widgets/databasecheck.h"

#include "storage/dataaccess.h"
#include "storage/database.h"
#include "widgets/messages.h"
#include "base/passwords.h"
#include "base/settings.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

bool IsFirstRun()
{
    const QString folder = ProgramFolder();
    // A link named Vellumo.mdb is the office's database even while its target
    // cannot be reached (a share not mounted): the start reports it instead.
    const QFileInfo main(folder + QStringLiteral("/Vellumo.mdb"));
    return !QFileInfo::exists(folder + QStringLiteral("/database.dat")) && !main.exists() && !main.isSymLink();
}

qint32 CreateCompanyWithAdmin(const QString &displayName, const QString &adminPassword, QString *error)
{
    SqlTransaction tx;
    const SqlResult comp = InsertRow(QStringLiteral("tblCompMain"),
                                     {{QStringLiteral("fixedCode"), 12222},
                                      {QStringLiteral("displayname"), displayName},
                                      {QStringLiteral("address"), QString()},
                                      {QStringLiteral("phone"), QString()},
                                      {QStringLiteral("email"), QString()},
                                      {QStringLiteral("contactName"), QString()},
                                      {QStringLiteral("contactPhone"), QString()},
                                      {QStringLiteral("active"), QStringLiteral("1")}});
    if (!comp.ok) {
        if (error)
            *error = comp.error;
        return 0;
    }
    const qint32 key = comp.lastInsertId.toInt();
    const SqlResult user = InsertRow(QStringLiteral("tblLogin"),
                                     {{QStringLiteral("compautokey"), key},
                                      {QStringLiteral("username1"), QStringLiteral("ADMIN")},
                                      {QStringLiteral("password1"), HashPassword(adminPassword)},
                                      {QStringLiteral("userType"), QStringLiteral("Admin")},
                                      {QStringLiteral("active"), QStringLiteral("Yes")},
                                      {QStringLiteral("enteredOn"), QDate::currentDate().toString(Qt::ISODate)}});
    if (!user.ok) {
        if (error)
            *error = user.error;
        return 0;
    }
    if (!tx.commit(error))
        return 0;
    return key;
}

bool CreateFirstRunDatabases(const QString &adminPassword, QString *error)
{
    const QString mainPath = ProgramFolder() + QStringLiteral("/Vellumo.mdb");
    const QString imagePath = ProgramFolder() + QStringLiteral("/imData.mdb");
    // Only what this run made is removed when it fails: an image database
    // left from an earlier install holds the office's pictures.
    QStringList made;
    auto fail = [&made] {
        CloseDatabases();
        for (const QString &file : made)
            QFile::remove(file);
        return false;
    };
    if (!CreateDatabaseFile(mainPath, false, error))
        return fail();
    made << mainPath;
    const QFileInfo image(imagePath);
    if (!image.exists() && !image.isSymLink()) {
        if (!CreateDatabaseFile(imagePath, true, error))
            return fail();
        made << imagePath;
    }
    // Earlier databases were opened with this password; peers that still
    // ask for one (older files, data sources) are given it from here.
    if (DatabasePassword().isEmpty())
        WriteSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("dbPassword"),
                     QStringLiteral("kivor507"));
    if (!OpenMainDatabase(error) || CreateCompanyWithAdmin(QStringLiteral("Default Company"), adminPassword, error) == 0)
        return fail();
    CloseDatabases();
    return true;
}

frmFirstRun::frmFirstRun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFirstRun"));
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
    connect(buttons, &QDialogButtonBox::accepted, this, &frmFirstRun::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString frmFirstRun::password() const
{
    return m_pass1->text();
}

void frmFirstRun::accept()
{
    if (m_pass1->text().isEmpty()) {
        m_error->setText(QStringLiteral("The password cannot be empty."));
        m_pass1->setFocus();
        return;
    }
    if (m_pass1->text() != m_pass2->text()) {
        m_error->setText(QStringLiteral("The two passwords differ. Type the same password twice."));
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
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString error;
    if (!CreateFirstRunDatabases(dialog.password(), &error)) {
        ShowMessage(QStringLiteral("The database could not be created:\n") + error, QMessageBox::Ok);
        return false;
    }
    return true;
}
