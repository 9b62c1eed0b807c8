#include "core/entry.h"

#include "core/database.h"
#include "core/firstrun.h"
#include "core/forms.h"
#include "core/frmLogin.h"

#include <QApplication>
#include <QFont>

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"), {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Arabic Transparent"), {QStringLiteral("KacstOne"), QStringLiteral("KacstBook"), QStringLiteral("DejaVu Sans")});
}

int RunEntry(QApplication &app)
{
    InstallFontSubstitutes();
    RegisterForms();
    if (!RunFirstRunIfNeeded())
        return 0;
    // An office that cannot record what it prints learns it before printing.
    if (!ConfirmDatabaseWritable())
        return 0;
    // The program ends through its own exits (the login window's close box,
    // Exit on the toolbar or the cheque screen), never because the last
    // window it counts has closed: at start only tool windows are on the screen.
    QApplication::setQuitOnLastWindowClosed(false);
    // The login window's creation probes the main database opened above.
    frmLogin *login = frmLogin::instance();
    login->show();
    login->raise();
    login->activateWindow();
    return app.exec();
}
