/*
 * Registers each voucher window's opener under its form name, so the window list can open frmPV,
 * frmRV, frmPVCh and both print forms by name.
 */
#include "vouchers/voucherforms.h"

#include "vouchers/frmPVCh.h"
#include "vouchers/frmRP.h"
#include "vouchers/voucherscreen.h"
#include "widgets/forms.h"

void RegisterVoucherForms()
{
    RegisterFormOpener(QStringLiteral("frmPV"), OpenPaymentVoucher);
    RegisterFormOpener(QStringLiteral("frmRV"), OpenReceiptVoucher);
    RegisterFormOpener(QStringLiteral("frmPVCh"), OpenChequeWithVoucher);
    RegisterFormOpener(QStringLiteral("frmRP"), vouchers::OpenPaymentPrintForm);
    RegisterFormOpener(QStringLiteral("frmRP2"), vouchers::OpenReceiptPrintForm);
}
