/*
 * Ties each master window's form name to the function that opens it, so the other screens can open
 * the payee, account, company, user and password-change windows by name alone.
 */
#include "masters/mastersforms.h"

#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "masters/frmAddParty.h"
#include "masters/frmCompLst.h"
#include "masters/frmImportComp.h"
#include "masters/frmPChange.h"
#include "masters/frmPartyLst.h"
#include "masters/frmUser.h"
#include "widgets/forms.h"

void RegisterMastersForms()
{
    // The payee list, its editor and the import.
    RegisterFormOpener(QStringLiteral("frmPartyLst"), OpenPayeeList);
    RegisterFormOpener(QStringLiteral("frmAddParty"), OpenPayeeEditor);
    RegisterFormOpener(QStringLiteral("frmImportComp"), OpenPayeeImport);
    // Accounts, companies, users.
    RegisterFormOpener(QStringLiteral("frmAccList"), OpenAccountListWindow);
    RegisterFormOpener(QStringLiteral("frmAccount"), OpenAccountEditorWindow);
    RegisterFormOpener(QStringLiteral("frmCompLst"), OpenCompanyListWindow);
    RegisterFormOpener(QStringLiteral("frmCompany"), OpenCompanyEditorWindow);
    // The user window's opener does its own Admin check, so registering it here needs no other
    // guard.
    RegisterFormOpener(QStringLiteral("frmUser"), OpenUserWindow);
    RegisterFormOpener(QStringLiteral("frmPChange"), OpenPasswordWindow);
}
