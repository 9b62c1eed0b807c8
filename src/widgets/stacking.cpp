#include "widgets/stacking.h"

#include <QPointer>

#include <algorithm>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {
QPointer<QWidget> g_base;

// Writes the tie into the X window at once. Qt writes WM_TRANSIENT_FOR only
// when a window is shown, and only for dialogs and tool windows; a window
// manager also forgets a tie whose owner was hidden and shown again.
void writeNativeTie(QWidget *w, QWidget *owner)
{
#if QT_CONFIG(xcb)
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !w->testAttribute(Qt::WA_WState_Created)
        || !owner->testAttribute(Qt::WA_WState_Created) || !w->isVisible())
        return;
    const auto parent = xcb_window_t(owner->winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(w->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &parent);
    xcb_flush(x11->connection());
#else
    Q_UNUSED(w);
    Q_UNUSED(owner);
#endif
}

void tieToOwner(QWidget *w)
{
    QWidget *owner = StackingOwner(w);
    if (!owner)
        return;
    // Native windows are not made here for hidden ones: an owner shown later
    // ties its windows then (RaiseOwnedWindows, and the watch below).
    QWindow *mine = w->windowHandle();
    QWindow *theirs = owner->windowHandle();
    if (mine && theirs && mine->transientParent() != theirs)
        mine->setTransientParent(theirs);
    writeNativeTie(w, owner);
}

bool stacked(const QWidget *w)
{
    if (!w || !w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// Every window shown while a base exists is tied above its owner, whichever
// way it was opened; a window shown again (the toolbar after Hide Toolbar)
// ties the visible windows it owns anew and lets them come back above it.
class ShowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !g_base || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!stacked(w))
            return false;
        // The tie in Qt's own terms before the native window is shown (Qt
        // writes it then); the native one once the window is mapped.
        if (QWidget *owner = StackingOwner(w); owner && owner->windowHandle() && w->windowHandle())
            w->windowHandle()->setTransientParent(owner->windowHandle());
        QTimer::singleShot(0, w, [w] {
            tieToOwner(w);
            bool owns = false;
            for (QWidget *other : QApplication::topLevelWidgets())
                if (other != w && other->isVisible() && stacked(other) && StackingOwner(other) == w) {
                    tieToOwner(other);
                    owns = true;
                }
            // The window manager brings the windows tied to a window up with
            // it, in their own order.
            if (owns)
                w->raise();
        });
        return false;
    }
};
} // namespace

void SetStackingBase(QWidget *base)
{
    g_base = base;
    static ShowWatch *watch = nullptr;
    if (base && !watch && qApp) {
        watch = new ShowWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

QWidget *StackingBase()
{
    return g_base.data();
}

QWidget *StackingOwner(const QWidget *w)
{
    if (!w)
        return nullptr;
    const QWidget *window = w->window();
    if (QWidget *parent = window->parentWidget())
        return parent->window();
    if (g_base && g_base != window)
        return g_base.data();
    return nullptr;
}

void ShowWithoutFocus(QWidget *w)
{
    if (!w)
        return;
    w = w->window();
    const bool quiet = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    RaiseAboveOwner(w);
    w->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

void RaiseAboveOwner(QWidget *w)
{
    if (!w)
        return;
    w = w->window();
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    if (!w->isVisible())
        w->show();
    tieToOwner(w);
    w->raise();
}

void BringToFront(QWidget *w)
{
    if (!w)
        return;
    RaiseAboveOwner(w);
    w->window()->activateWindow();
}

bool RaiseOwnedWindows(QWidget *owner)
{
    if (!owner)
        return false;
    QWidget *last = nullptr;
    for (QObject *child : owner->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || !w->isWindow() || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        RaiseAboveOwner(w);
        last = w;
    }
    if (last)
        last->activateWindow();
    return last != nullptr;
}
