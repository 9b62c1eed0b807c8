/*
 * Pairs each of three form names with the function that opens its batch window, handing each pair
 * to RegisterFormOpener.
 */
#include "batch/batchforms.h"
#include "batch/frmBatch.h"
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"

#include "widgets/forms.h"

void RegisterBatchForms()
{
    RegisterFormOpener(QStringLiteral("frmBPrint"), OpenBatchWindow);
    RegisterFormOpener(QStringLiteral("frmBatch"), OpenBatchListEditor);
    RegisterFormOpener(QStringLiteral("frmManual"), OpenManualBatchWindow);
}
