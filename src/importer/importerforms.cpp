#include "importer/importerforms.h"

#include "importer/frmAutoFormat.h"
#include "importer/frmPSeries.h"
#include "importer/frmUpgrade.h"
#include "widgets/forms.h"

void RegisterImporterForms()
{
    // The upgrade window from the cheque screen's "Upgrade Data"; the
    // publisher only through its gate; the template window from the hidden
    // "Select Cheque Design".
    RegisterFormOpener(QStringLiteral("frmUpgrade"), OpenUpgradeWindow);
    RegisterFormOpener(QStringLiteral("frmAutoFormat"), OpenTemplatePublisherWindow);
    RegisterFormOpener(QStringLiteral("frmPSeries"), OpenTemplateWindow);
}
