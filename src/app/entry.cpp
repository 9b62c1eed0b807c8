#include "app/entry.h"
#include "widgets/fonts.h"

#include "shell/frmFirstRun.h"
#include "widgets/forms.h"
#include "shell/frmLogin.h"
#include "shell/frmSplash.h"
#include "base/session.h"
#include "printing/indoubt.h"
#include "widgets/databasecheck.h"
#include "storage/backup.h"
#include "storage/database.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

int RunEntry(QApplication &app)
{
    InstallFontSubstitutes();
    RegisterForms();
    // A restore killed part way is settled before anything opens the files.
    ClearRestoreLeftovers(GetDatabasePath(), ImageDatabasePath());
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
    // Once the main windows are up after a good login, the cheques a stopped
    // program left printing in this company are named and settled.
    QObject::connect(login, &frmLogin::loggedIn, &app, [&app] {
        auto settle = [] { SettleChequesInDoubt(CurrentSession().companyKey, 0, QApplication::activeWindow()); };
        if (frmSplash *splash = frmSplash::existing())
            QObject::connect(splash, &frmSplash::handedOver, &app, [&app, settle] { QTimer::singleShot(0, &app, settle); });
        else
            QTimer::singleShot(0, &app, settle);
    });
    login->show();
    login->raise();
    login->activateWindow();
    return app.exec();
}
