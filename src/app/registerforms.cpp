#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "shell/frmBackup.h"
#include "shell/frmDate.h"
#include "widgets/forms.h"
#include "shell/frmLogin.h"
#include "shell/frmSplash.h"
#include "shell/frmMdi.h"
#include "reports/frmReport.h"
#include "printing/frmPrevew.h"
// Cheque register
#include "register/frmRep.h"
#include "shell/reminders.h"
// Layout designer.
#include "designer/designmode.h"
#include "designer/fontsize.h"
// Cheque register: the issued and received dialogs, the contract report.
#include "register/frmAdj.h"
#include "register/frmContract.h"
#include "register/frmRecieve.h"
#include "shell/reminders.h"
// Master registers: payees.
#include "masters/frmAddParty.h"
#include "masters/frmImportComp.h"
#include "masters/frmPartyLst.h"
// Master registers: accounts, companies, users.
#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "masters/frmCompLst.h"
#include "masters/frmPChange.h"
#include "masters/frmUser.h"
// Layout designer and settings
#include "designer/frmSettings.h"

#include <QWidget>

namespace {
// Shows a single-instance window as asked; none of these is ever shown modally.
QWidget *present(QWidget *w, FormShow how)
{
    if (w && how != FormShow::Hidden) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}
} // namespace

// Each window adds its opener here, one line per window.
void RegisterForms()
{
    // The preview needs a cheque: only the cheque screen creates it (ShowChequePreview); by name it is found.
    RegisterFormOpener(QStringLiteral("frmPrevew"), [](QWidget *, FormShow how) -> QWidget * {
        frmPrevew *p = frmPrevew::existing();
        if (p && how != FormShow::Hidden)
            p->show();
        return p;
    });
    RegisterFormOpener(QStringLiteral("frmLogin"), [](QWidget *, FormShow how) { return present(frmLogin::instance(), how); });
    RegisterFormOpener(QStringLiteral("frmSplash"), [](QWidget *, FormShow how) { return present(frmSplash::instance(), how); });
    RegisterFormOpener(QStringLiteral("frmBackup"), OpenBackupWindow);
    RegisterFormOpener(QStringLiteral("frmDate"), OpenDateFormatWindow);
    RegisterFormOpener(QStringLiteral("frmReport"), [](QWidget *, FormShow how) -> QWidget * {
        frmReport *w = frmReport::instance();
        if (how != FormShow::Hidden)
            w->showMaximized();
        return w;
    });
    RegisterFormOpener(QStringLiteral("frmMdi"), OpenToolbarWindow);
    RegisterFormOpener(QStringLiteral("frmMain"), [](QWidget *owner, FormShow how) { return present(frmMain::instance(owner), how); });
    RegisterFormOpener(QStringLiteral("frmFoil"), [](QWidget *owner, FormShow how) { return present(frmFoil::instance(owner), how); });
    // Cheque register: the register window, also the start-up reminder.
    RegisterFormOpener(QStringLiteral("frmRep"), OpenRegisterWindow);
    SetRegisterReminderOpener(frmRep::OpenAsReminder);
    // Layout designer: New Cheque Design runs design mode; the font-size picker opens by name.
    InstallLayoutDesigner();
    RegisterFormOpener(QStringLiteral("frmSize"), OpenFontSizeWindow);

    // Cheque register: the issued and received dialogs, the contract report.
    RegisterFormOpener(QStringLiteral("frmAdj"), OpenIssuedChequeDialog);
    RegisterFormOpener(QStringLiteral("frmRecieve"), OpenReceivedChequeDialog);
    RegisterFormOpener(QStringLiteral("frmContract"), OpenContractWindow);
    SetContractReminderOpener(frmContract::OpenContractReminder);
    SetContractReportRunner([](const QString &path, const QVariantList &values) {
        if (OpenReportTemplate(path, QString(), values))
            ShowOpenedReport();
    });
    // Master registers: the payee list, its editor and the import.
    RegisterFormOpener(QStringLiteral("frmPartyLst"), OpenPayeeList);
    RegisterFormOpener(QStringLiteral("frmAddParty"), OpenPayeeEditor);
    RegisterFormOpener(QStringLiteral("frmImportComp"), OpenPayeeImport);
    // Master registers: accounts, companies, users.
    RegisterFormOpener(QStringLiteral("frmAccList"), OpenAccountListWindow);
    RegisterFormOpener(QStringLiteral("frmAccount"), OpenAccountEditorWindow);
    RegisterFormOpener(QStringLiteral("frmCompLst"), OpenCompanyListWindow);
    RegisterFormOpener(QStringLiteral("frmCompany"), OpenCompanyEditorWindow);
    RegisterFormOpener(QStringLiteral("frmUser"), OpenUserWindow);
    RegisterFormOpener(QStringLiteral("frmPChange"), OpenPasswordWindow);
    // Layout designer and settings
    RegisterFormOpener(QStringLiteral("frmSettings"), OpenSettingsWindow);
}
