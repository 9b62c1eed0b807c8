#include "app/entry.h"
#include "widgets/filedialogs.h"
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

#include "cheque/frmMain.h"
#include "widgets/stacking.h"

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QTimer>

namespace {

// The window the start-up leaves in front: the last shown window the cheque
// screen owns (a reminder report, the settings dialog), else the cheque
// screen; the active window when there is no cheque screen. Told from the
// windows themselves: the window system may not have made it active yet.
QWidget *startupFront()
{
    frmMain *main = frmMain::existing();
    if (!main || !main->isVisible())
        return QApplication::activeWindow();
    QWidget *front = main;
    for (QObject *child : main->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow() && w->isVisible()
                                                      && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            front = w;
    return front;
}

// Asks about the cheques left in doubt over the window in front, then puts
// that window back on top and active: a closed question hands the focus to
// whichever window the window system picks, such as the header bar.
void settleAfterLogin()
{
    const QPointer<QWidget> front = startupFront();
    SayInDoubtSettled(SettleChequesInDoubt(CurrentSession().companyKey, 0, front), front);
    if (frmMain *screen = frmMain::existing())
        screen->ProposeFreedNumber();
    if (front && front->isVisible())
        BringToFront(front);
}

} // namespace

int RunEntry(QApplication &app)
{
    InstallFontSubstitutes();
    GuardAllFileDialogs();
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
        if (frmSplash *splash = frmSplash::existing())
            QObject::connect(splash, &frmSplash::handedOver, &app,
                             [&app] { QTimer::singleShot(0, &app, settleAfterLogin); });
        else
            QTimer::singleShot(0, &app, settleAfterLogin);
    });
    login->show();
    login->raise();
    login->activateWindow();
    return app.exec();
}
