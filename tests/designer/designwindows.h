#pragma once
// The windows design mode opens by name, for the designer's window suites:
// the designer's own, the account list it picks from, the toolbar that owns
// the rulers.
#include "designer/designerforms.h"
#include "masters/mastersforms.h"
#include "shell/frmMdi.h"
#include "widgets/forms.h"

inline void RegisterDesignModeWindows()
{
    RegisterDesignerForms();
    RegisterMastersForms();
    RegisterFormOpener(QStringLiteral("frmMdi"), OpenToolbarWindow);
}
