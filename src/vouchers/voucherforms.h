#pragma once
// The voucher windows in the window list: frmPV, frmRV (opened by the
// register's Create PV / Create RV), frmPVCh (the cheque menu's "Print
// Cheque+ PV") and the print forms frmRP, frmRP2.
void RegisterVoucherForms();
