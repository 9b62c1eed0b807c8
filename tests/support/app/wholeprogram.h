#pragma once
// What the suites that drive the whole program share: the program's own
// window list (RegisterForms) and the login window as the way in.
#include "testsupport.h"
#include "widgets/forms.h"

class frmMain;

// What a road suite's initTestCase() does: the splash hands over at once,
// no desktop keyring answers (as on a machine without one), EndProgram
// throws instead of ending the test process, and the program's windows are
// registered. cleanupTestCase() gives the keyring back (ResetPasswordStore).
void PrepareProgramRoads();

// A fresh office as a new user meets it: the databases made, "Default
// Company" whose ADMIN has the password "pw", no reminders at login, the
// shipped English language file. The company's key; 0 when it was not made.
int MakeFreshOffice(TestEnvironment &env);
// Logs in through the login window as a user does (the company typed into
// its box, user name and password typed) and waits for the cheque screen;
// nullptr when it does not come.
frmMain *LogInThroughWindow(const QString &company, const QString &user, const QString &password);

// Deletes the program's lasting windows (the login window, kept hidden once
// passed, the toolbar, the cheque screen and its header bar): in the program
// they go only with its process. A road test's cleanup() runs it before the
// check for windows left open, which still catches any other window.
void CloseProgramWindows();
