#pragma once
// "Create Cheque+PV": writes a new issued cheque and its payment voucher in
// one pass. The first Save records the cheque ("Prepared"), the voucher
// header pointing at it and its bill lines, all or nothing; later Saves
// rewrite the voucher and the cheque's register row, both or neither, until
// the cheque is on paper: then its payee, amount, date, number and account
// stay as printed. Print Cheque prints the saved cheque (entries changed
// since the last Save are saved first), taking its number through the
// register and marking its row "Printed"; pressed again it is a reprint.
// Print PV prints the voucher.
#include "storage/vouchers.h"
#include "widgets/forms.h"
#include "widgets/window.h"
#include "words/amount.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class EscapeGuard;
class FlexGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct StoredPrint;
enum class StoredPrintKind;
struct VoucherChequeEntry;
struct VoucherChequeRow;
struct VoucherHeader;

namespace vouchers {
class BillGridEditor;
}

class frmPVCh : public FormBase<QDialog>, public SingleInstance<frmPVCh>
{
    Q_OBJECT
public:
    static frmPVCh *instance();

protected:
    void Form_Activate() override;

private:
    frmPVCh();
    // Save: false when nothing was written (the user was told why or said No).
    bool RecordChequeAndVoucher();
    // Paste Excel: the bill lines from the clipboard's text.
    void PasteVoucherLinesFromClipboard();
    // Print Cheque and Print PV.
    void printCheque();
    void printPV1();
    // Print Cheque once the cheque is on paper: asked, then a reprint of its row.
    void reprintCheque(const VoucherChequeRow &row);
    // The print was refused because another issued cheque holds the number:
    // names it and proposes the next free number.
    void numberHeldElsewhere(const StoredPrint &refused, qint32 accountKey);
    // Prints the saved row and says what came of it, in this window's one place.
    StoredPrint printSavedRow(StoredPrintKind kind);
    // Says why the number was refused and puts the account's next free
    // number in the box; `then` says what to press next.
    void proposeFreeNumber(QString refusal, const QString &then, qint32 accountKey);
    // The voucher's register row; nothing (the user told why) when it cannot be read or is gone.
    std::optional<VoucherChequeRow> storedCheque();
    // The cheque as the screen shows it now.
    VoucherChequeEntry typedCheque() const;
    // New: a fresh screen in place of this one.
    static frmPVCh *newScreen();



    void getVno();
    void addParty();
    void addBank();
    void setfg();
    void accountChanged();
    void GetNewNo();
    void getTot();
    std::optional<qint32> savedKey() const;
    VoucherHeader header() const;
    int places() const;
    qint64 chequeNumberValue() const;
    // The number typed: nothing for an empty box; refused, naming the box,
    // for a text that is no cheque number.
    Result<std::optional<qint64>> typedChequeNumber() const;
    QStringList enteredValues() const;
    // The boxes and cells as typed; Esc asks before closing when they differ
    // from what the screen showed when it opened or last saved.
    QStringList shownEntries() const;
    VoucherChequeEntry chequeEntry(const Amount &amount) const;

    QLineEdit *m_numberBox = nullptr;     // txtNo
    QDateEdit *m_dateBox = nullptr;       // dt
    QComboBox *m_payeeBox = nullptr;      // txtPay
    QLineEdit *m_beingBox = nullptr;      // txtBeing
    QLineEdit *m_amountBox = nullptr;     // txtAmount
    QLineEdit *m_chequeNumberBox = nullptr; // lblCNo
    QDateEdit *m_chequeDateBox = nullptr; // lblDate
    QComboBox *m_accountBox = nullptr;    // lblBank
    QCheckBox *m_cashBox = nullptr;       // CheckCash
    FlexGrid *m_grid = nullptr;           // FG
    vouchers::BillGridEditor *m_editor = nullptr; // Text1
    QLabel *m_total = nullptr;            // lblTotal
    QPlainTextEdit *m_descriptionBox = nullptr; // txtDesc
    QWidget *m_bottomBar = nullptr;       // Picture1
    QPushButton *m_newButton = nullptr;   // Command13
    QPushButton *m_addRowButton = nullptr;    // Command6
    QPushButton *m_removeRowButton = nullptr; // Command7
    QPushButton *m_pasteButton = nullptr; // Command10
    QPushButton *m_printChequeButton = nullptr; // Command11
    QPushButton *m_printVoucherButton = nullptr; // Command12
    QPushButton *m_saveButton = nullptr;  // cmd
    QPushButton *m_closeButton = nullptr; // Command2
    QLabel *m_chequeKey = nullptr;        // lblRef
    QLabel *m_storedKey = nullptr;        // lblNew
    // The register row as this screen last saved or read it: a later Save
    // writes it back only while it still stands so.
    std::optional<VoucherChequeEntry> m_writtenCheque;
    // Its voucher as this screen last wrote it: a later Save writes over it
    // only while it is still so (not saved from another desk meanwhile).
    std::optional<VoucherAsRead> m_writtenVoucher;
    QLabel *m_fraction = nullptr;         // lbldec
    QString m_logoPath = QStringLiteral("None");
    QString m_proposedNumber; // the number getVno put into txtNo
    // enteredValues() as the last Save stored them; Print Cheque saves first when they differ.
    QStringList m_savedValues;
    QStringList m_unchangedEntries;
    EscapeGuard *m_escapeGuard = nullptr;
};

QWidget *OpenChequeWithVoucher(QWidget *owner, FormShow how);
