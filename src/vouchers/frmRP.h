#pragma once
// The voucher print forms: frmRP "PV Print" (payment vouchers, also those of
// the cheque-with-voucher screen) and frmRP2 "RV Print." (receipt vouchers).
// Each shows its page as it will print; Print sends it to the voucher printer
// ("Printer1" when installed, else the current printer) and closes it.
#include "vouchers/voucherpage.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>
#include <functional>

class QPrinter;
class QPushButton;

namespace vouchers {

// Called just before a voucher page prints, after the printer is chosen:
// tests send the page to a PDF file here (an empty function removes it).
using VoucherPrintTargetHook = std::function<void(QPrinter &printer)>;
void SetVoucherPrintTargetHook(VoucherPrintTargetHook hook);

class VoucherFormWindow : public FormBase<QDialog>
{
    Q_OBJECT
public:
    // Fills the form afresh from its design with the voucher and shows it.
    void showVoucher(const VoucherPrint &print);
    // The page as it stands now (what Print prints).
    const VoucherPage &page() const { return m_page; }
    // Print (Command1): prints the page and closes the form; false (told) when it could not print.
    bool PrintVoucherForm();

protected:
    VoucherFormWindow(const QString &name, const VoucherPage &design);
    void Form_Activate() override;

private:
    void ApplyVoucherFormCaptions();

    VoucherPage m_design; // after the language file's captions and fonts
    VoucherPage m_page;
    QWidget *m_view = nullptr;
    QPushButton *m_printButton = nullptr; // Command1
};

class frmRP : public VoucherFormWindow, public SingleInstance<frmRP>
{
    Q_OBJECT
public:
    static frmRP *instance();

private:
    frmRP();
};

class frmRP2 : public VoucherFormWindow, public SingleInstance<frmRP2>
{
    Q_OBJECT
public:
    static frmRP2 *instance();

private:
    frmRP2();
};

QWidget *OpenPaymentPrintForm(QWidget *owner, FormShow how);
QWidget *OpenReceiptPrintForm(QWidget *owner, FormShow how);

} // namespace vouchers
