#include "core/forms.h"

#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"

#include <QWidget>

namespace {
// Shows a window as asked; the cheque screen and its header bar are never shown modally.
QWidget *showAs(QWidget *w, FormShow how)
{
    if (how != FormShow::Hidden) {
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
    RegisterFormOpener(QStringLiteral("frmMain"), [](QWidget *owner, FormShow how) { return showAs(frmMain::instance(owner), how); });
    RegisterFormOpener(QStringLiteral("frmFoil"), [](QWidget *owner, FormShow how) { return showAs(frmFoil::instance(owner), how); });
}
