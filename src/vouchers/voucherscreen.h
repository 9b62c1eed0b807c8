#pragma once
// What the payment voucher screen (frmPV) and the receipt voucher screen
// (frmRV) share: the voucher of one recorded cheque, whose key the register
// puts into the hidden lblRef before it calls getSub and checkPV; the header
// fields, the bill-lines grid with its cell editor and total, Save (store,
// reload, print, close), Delete, the voucher logo, and the printing.
#include "storage/vouchers.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>
#include <optional>

class EscapeGuard;
class FlexGrid;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vouchers {
class BillGridEditor;
struct VoucherPrint;
}

class VoucherScreen : public FormBase<QDialog>
{
    Q_OBJECT
public:
    // Register steps, called by name once lblRef holds the cheque key.
    // getSub: the fraction of the cheque's own account; checkPV: loads the
    // cheque's voucher or prefills a new one (a screen handed another cheque
    // starts from an empty grid).
    Q_INVOKABLE void getSub();
    Q_INVOKABLE void checkPV();

    // Save: stores, reloads, prints, closes. False (told) when nothing was stored.
    bool SaveVoucher();
    // Delete: asks, deletes the header, closes when there was one.
    void DeleteVoucher();
    // Print (Command1): the built-in form or the company's template.
    void printPV();

protected:
    // Where the twins differ.
    struct Design
    {
        int width = 10785, height = 6435;
        bool whiteBack = true;
        QString payeeCaption;
        QRect detailsFrame, descriptionFrame, grid; // twips
        QList<int> widths;                           // columns 0 to 4
        QRect totalCaption, total;                   // in the description frame
        QString totalName;                           // lblTotal / Label3
        bool logoCaptionShown = false;
        QString logoButtonCaption;
        QRect hideCompany, addRow, removeRow;
        QRect deleteButton, saveButton;
        bool blankBox = false;
    };
    VoucherScreen(VoucherKind kind, const QString &name, const QString &caption, const Design &design);

    void Form_Activate() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    VoucherKind kind() const { return m_kind; }

private:
    std::optional<qint32> chequeKey() const;
    int places() const;
    void setfg();
    void clearForCheque();
    void getData(const VoucherCheque &cheque);
    void getDetails(const StoredVoucher &voucher);
    void addFG(const QList<VoucherLine> &lines);
    void showSaved(const VoucherHeader &header, const QList<VoucherLine> &lines);
    void getTot();
    void ChooseVoucherLogo();
    void storeLogo(const QString &path);
    QString logoSetting() const;
    vouchers::VoucherPrint printValues() const;
    void unload();
    // What the user can change, as shown; Esc asks before closing when it
    // differs from what the screen last loaded or prefilled.
    QStringList shownEntries() const;
    void showEntries(const QStringList &entries);
    // What was typed when a Save was refused because the cheque or its
    // voucher changed elsewhere: kept for the session, offered again when
    // the voucher of that cheque is opened next.
    QString typedKey() const;
    void keepTyped();
    void offerTyped();

    VoucherKind m_kind;
    Design m_design;
    std::optional<VoucherCheque> m_cheque; // the cheque handed in, when it is the company's
    std::optional<VoucherAsRead> m_voucherRead; // its voucher as checkPV read it (or that it had none)
    QString m_fraction = QStringLiteral("100");
    QString m_proposedNumber; // the number getData put into txtNo
    QStringList m_loadedEntries; // shownEntries() as checkPV left them

    QDateEdit *m_dateBox = nullptr;         // dt
    QLineEdit *m_payeeBox = nullptr;        // txtPay
    QLineEdit *m_beingBox = nullptr;        // txtBeing
    QLineEdit *m_numberBox = nullptr;       // txtNo
    QLineEdit *m_amountBox = nullptr;       // txtAmount
    QGroupBox *m_detailsFrame = nullptr;    // "Details"
    QLabel *m_chequeNumber = nullptr;       // lblCno
    QLabel *m_chequeDate = nullptr;         // lblDate
    QLabel *m_bank = nullptr;               // lblBank
    QCheckBox *m_cashBox = nullptr;         // CheckCash
    QGroupBox *m_descriptionFrame = nullptr; // "Description"
    FlexGrid *m_grid = nullptr;             // FG
    vouchers::BillGridEditor *m_editor = nullptr; // Text1
    QLabel *m_total = nullptr;              // lblTotal (payment) / Label3 (receipt)
    QLineEdit *m_logoPath = nullptr;        // txtPath
    QPushButton *m_logoButton = nullptr;    // Command4
    QCheckBox *m_hideCompanyBox = nullptr;  // Check1
    QCheckBox *m_blankBox = nullptr;        // chkBlank (payment only)
    QPushButton *m_addRowButton = nullptr;  // Command6
    QPushButton *m_removeRowButton = nullptr; // Command7
    QWidget *m_bottomBar = nullptr;         // Picture1
    QPushButton *m_deleteButton = nullptr;  // Command5
    QPushButton *m_saveButton = nullptr;    // cmd
    QPushButton *m_closeButton = nullptr;   // Command2
    QPushButton *m_printButton = nullptr;   // Command1
    QLabel *m_chequeKey = nullptr;          // lblRef
    QLabel *m_storedKey = nullptr;          // lblNew
    QLabel *m_fractionLabel = nullptr;      // lblDec (payment only)
    QLabel *m_deleteQuestion = nullptr;     // lbl1
    QLabel *m_gridHeadings = nullptr;       // lbl2
    QPlainTextEdit *m_descriptionBox = nullptr; // txtDesc
    QLabel *m_notNumberText = nullptr;      // lbl3: a bill amount that is no number
    QLabel *m_otherChequeText = nullptr;    // lbl4: a cheque that is not the company's
    bool m_unloading = false;
    EscapeGuard *m_escapeGuard = nullptr;
};

class frmPV : public VoucherScreen, public SingleInstance<frmPV>
{
    Q_OBJECT
public:
    static frmPV *instance();

private:
    frmPV();
};

class frmRV : public VoucherScreen, public SingleInstance<frmRV>
{
    Q_OBJECT
public:
    static frmRV *instance();

private:
    frmRV();
};

// Openers for the window list: the screen shown modeless over its owner.
QWidget *OpenPaymentVoucher(QWidget *owner, FormShow how);
QWidget *OpenReceiptVoucher(QWidget *owner, FormShow how);
