#include "widgets/stacking.h"

#include <QPoint>
#include <QPointer>
#include <QRect>

#include <algorithm>
#include <QWidget>
#include <QWindow>

namespace {
QPointer<QWidget> g_base;

void tieToOwner(QWidget *w)
{
    QWidget *owner = StackingOwner(w);
    if (!owner)
        return;
    // Native windows are not made here for hidden ones: an owner shown later
    // ties its windows then (RaiseOwnedWindows).
    QWindow *mine = w->windowHandle();
    QWindow *theirs = owner->windowHandle();
    if (mine && theirs && mine->transientParent() != theirs)
        mine->setTransientParent(theirs);
}
} // namespace

void SetStackingBase(QWidget *base)
{
    g_base = base;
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

QPoint PlaceClearOf(const QRect &window, const QRect &screen, const QRect &keepClear)
{
    QRect placed = window;
    placed.moveCenter(screen.center());
    if (keepClear.isEmpty() || !placed.intersects(keepClear))
        return placed.topLeft();
    constexpr int gap = 8;
    // To the right of the area, as near the centre as it can be.
    if (keepClear.right() + gap + window.width() <= screen.right()) {
        placed.moveLeft(std::max(placed.left(), keepClear.right() + gap));
        return placed.topLeft();
    }
    // Below it (a toolbar laid across the top).
    if (keepClear.bottom() + gap + window.height() <= screen.bottom()) {
        placed.moveTop(std::max(placed.top(), keepClear.bottom() + gap));
        return placed.topLeft();
    }
    return placed.topLeft();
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
