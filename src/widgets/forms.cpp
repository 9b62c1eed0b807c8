#include "widgets/forms.h"
#include "widgets/databasecheck.h"
#include "widgets/messages.h"

#include <QDialog>
#include <QHash>

namespace {
QHash<QString, FormOpener> &openers()
{
    static QHash<QString, FormOpener> map;
    return map;
}
} // namespace

void RegisterFormOpener(const QString &formName, FormOpener opener)
{
    if (opener)
        openers().insert(formName.toLower(), std::move(opener));
    else
        openers().remove(formName.toLower());
}

bool HasFormOpener(const QString &formName)
{
    return openers().contains(formName.toLower());
}

QWidget *OpenForm(const QString &formName, QWidget *owner, FormShow how)
{
    const auto it = openers().constFind(formName.toLower());
    if (it != openers().constEnd())
        return (*it)(owner, how);
    // A menu item or button whose window this build lacks must not do nothing
    // and say nothing; a hidden open is only a lookup and stays quiet.
    if (how != FormShow::Hidden)
        ShowMessage(QStringLiteral("The window \"%1\" is not available in this version of the program.").arg(formName),
                    QMessageBox::Ok, QString(), QMessageBox::Information, owner);
    return nullptr;
}

QWidget *PresentNewDialog(QDialog *dialog, FormShow how)
{
    if (how == FormShow::Modal) {
        dialog->exec();
        dialog->deleteLater();
        return dialog;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (how == FormShow::Modeless)
        dialog->show();
    return dialog;
}
