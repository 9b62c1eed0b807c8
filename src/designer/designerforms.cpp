/*
 * Installs the design-mode switch, and makes frmSize and frmSettings openable by name through
 * their opener functions.
 */
#include "designer/designerforms.h"

#include "designer/designmode.h"
#include "designer/fontsize.h"
#include "designer/frmSettings.h"
#include "widgets/forms.h"

void RegisterDesignerForms()
{
    InstallLayoutDesigner();
    RegisterFormOpener(QStringLiteral("frmSize"), OpenFontSizeWindow);
    RegisterFormOpener(QStringLiteral("frmSettings"), OpenSettingsWindow);
}
