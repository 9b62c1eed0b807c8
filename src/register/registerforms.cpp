/*
 * Binds each cheque register form name to the function that opens it, and gives the reminder code
 * the register's and the contract window's reminder openers, so later lookups by name reach these
 * windows.
 */
#include "register/registerforms.h"

#include "register/frmAdj.h"
#include "register/frmContract.h"
#include "register/frmRecieve.h"
#include "register/frmRep.h"
#include "shell/reminders.h"
#include "widgets/forms.h"

void RegisterChequeRegisterForms()
{
    RegisterFormOpener(QStringLiteral("frmRep"), OpenRegisterWindow);
    SetRegisterReminderOpener(frmRep::OpenAsReminder);
    RegisterFormOpener(QStringLiteral("frmAdj"), OpenIssuedChequeDialog);
    RegisterFormOpener(QStringLiteral("frmRecieve"), OpenReceivedChequeDialog);
    RegisterFormOpener(QStringLiteral("frmContract"), OpenContractWindow);
    SetContractReminderOpener(frmContract::OpenContractReminder);
}
