/*
 * Refreshes the cheque screen's payee box after payee changes, and makes Esc press a window's
 * cancel button.
 */
#include "masters/payeeparts.h"

#include "cheque/frmMain.h"

#include <QKeyEvent>

void masters::RefreshChequeScreenPayees()
{
    if (frmMain *screen = frmMain::existing())
        screen->adcmb();
}

masters::CancelOnEscape::CancelOnEscape(QWidget *window, QPushButton *cancel) : QObject(window), m_cancel(cancel)
{
    window->installEventFilter(this);
    // Only children present at construction are filtered; widgets added afterwards do not get the
    // Esc handling.
    for (QWidget *w : window->findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool masters::CancelOnEscape::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Esc with any modifier, such as Shift+Esc, passes through untouched.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    m_cancel->click();
    return true;
}
