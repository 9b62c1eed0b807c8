#pragma once
// A click into a box puts the caret there, always. A click that also
// activates its window can race the window's activation, which gives the
// focus back to the control that last had it (on the login window: the user
// name Remember Login filled in, so a typed password landed there in clear).
// Installed once on the application.
class QApplication;

void InstallClickFocus(QApplication &app);
