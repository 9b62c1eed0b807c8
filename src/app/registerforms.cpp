#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "printing/frmPrevew.h"
#include "reports/frmReport.h"
#include "shell/frmBackup.h"
#include "shell/frmDate.h"
#include "shell/frmLogin.h"
#include "shell/frmMdi.h"
#include "shell/frmSplash.h"
#include "widgets/forms.h"
#include "widgets/stacking.h"
// Each subsystem registers its own windows.
#include "designer/designerforms.h"
#include "importer/importerforms.h"
#include "masters/mastersforms.h"
#include "register/registerforms.h"
#include "vouchers/voucherforms.h"
#include "batch/batchforms.h"

#include <QWidget>

namespace {
// Shows a single-instance window as asked; none of these is ever shown modally.
QWidget *present(QWidget *w, FormShow how)
{
    if (w && how != FormShow::Hidden) {
        // Dialogs it opened while it was still hidden come up above it and
        // take the focus; without any, the window takes it.
        RaiseAboveOwner(w);
        if (!RaiseOwnedWindows(w))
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
        if (how != FormShow::Hidden) {
            w->showMaximized();
            BringToFront(w);
        }
        return w;
    });
    RegisterFormOpener(QStringLiteral("frmMdi"), OpenToolbarWindow);
    RegisterFormOpener(QStringLiteral("frmMain"), [](QWidget *owner, FormShow how) { return present(frmMain::instance(owner), how); });
    RegisterFormOpener(QStringLiteral("frmFoil"), [](QWidget *owner, FormShow how) { return present(frmFoil::instance(owner), how); });
    RegisterChequeRegisterForms();
    RegisterDesignerForms();
    RegisterMastersForms();
    RegisterVoucherForms();
    RegisterBatchForms();
    RegisterImporterForms();
}
