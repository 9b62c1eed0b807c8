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
