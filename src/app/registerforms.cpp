#include "core/forms.h"

#include "core/frmmdi.h"

// Each window adds its opener here, one line per window.
void RegisterForms()
{
    RegisterFormOpener(QStringLiteral("frmMdi"), OpenToolbarWindow);
}
