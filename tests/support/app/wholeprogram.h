#pragma once
// What the suites that drive the whole program share: the program's own
// window list (RegisterForms) and the login window as the way in.
#include "testsupport.h"
#include "widgets/forms.h"

class frmMain;
// Logs in through the login window as a user does (the company typed into
// its box, user name and password typed) and waits for the cheque screen;
// nullptr when it does not come.
frmMain *LogInThroughWindow(const QString &company, const QString &user, const QString &password);

// Deletes the program's lasting windows (the login window, kept hidden once
// passed, the toolbar, the cheque screen and its header bar): in the program
// they go only with its process. A road test's cleanup() runs it before the
// check for windows left open, which still catches any other window.
void CloseProgramWindows();
