#include "core/forms.h"
#include "printing/frmPrevew.h"

// Each window adds its opener here, one line per window.
void RegisterForms()
{
    // The preview needs a cheque: only the cheque screen creates it (ShowChequePreview); by name it is found.
    RegisterFormOpener(QStringLiteral("frmPrevew"), [](QWidget *, FormShow how) -> QWidget * {
        frmPrevew *p = frmPrevew::instance();
        if (p && how != FormShow::Hidden)
            p->show();
        return p;
    });
}
