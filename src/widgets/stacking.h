#pragma once
// Keeps the windows a user must see above the launcher toolbar, which fills
// the screen. A window with an owner stays above its owner; one without
// stays above the toolbar. The window manager is told through the transient
// parent, which must be set again whenever either side gets its native
// window: one made while its owner was still hidden has none.
class QWidget;

// The window every other one stays above (the toolbar registers itself).
void SetStackingBase(QWidget *base);
QWidget *StackingBase();

// The window w stays above: its owner's window, or else the stacking base
// (never w itself); nullptr for the base.
QWidget *StackingOwner(const QWidget *w);

// Ties w above its stacking owner, shows it (restored if minimised), raises
// it and makes it the active window.
void BringToFront(QWidget *w);

// Ties w above its stacking owner and raises it without taking the focus (a
// bar that goes with another window).
void RaiseAboveOwner(QWidget *w);

// Shows w (restored if minimised) without taking the focus from the window
// that has it, tied above its stacking owner.
void ShowWithoutFocus(QWidget *w);

// Raises every visible window owned by owner above it; the last one takes
// the focus. For a window whose dialogs opened while it was still hidden.
// False when it owns none.
bool RaiseOwnedWindows(QWidget *owner);
