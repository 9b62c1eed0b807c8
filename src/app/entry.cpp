#include "app/entry.h"
#include "widgets/fonts.h"

#include "shell/frmFirstRun.h"
#include "widgets/forms.h"
#include "shell/frmLogin.h"
#include "widgets/databasecheck.h"

#include <QApplication>
#include <QFont>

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
