#pragma once
// The dialog "Cheque Issued": enters an issued cheque written by hand into
// the register, changes a recorded issued cheque (its key in the hidden
// Label4), and prints the cheque it shows through the cheque screen.
#include "register/chequedialog.h"
#include "words/amount.h"

class QCheckBox;

class frmAdj : public ChequeEntryDialog, public SingleInstance<frmAdj>
{
    Q_OBJECT
public:
    // The one dialog, created and loaded on first use.
    static frmAdj *instance();

    // Print Cheque: hands the cheque to the cheque screen and closes. A new
    // entry is saved first, as Save saves it; refused, nothing is printed
    // and the dialog keeps what was typed.
    void PrintEnteredCheque();

protected:
    void Form_Activate() override;

private:
    frmAdj();

    void getData() override;
    void save() override;
    void amountLeft() override;
    void unknownAccountLeft() override;
    // Save's checks, question and write; true when a new row was stored.
    bool saveEntry();
    bool updateDet(qint32 accountKey);
    QStringList changedFields() const override;
    bool goAdd(qint32 accountKey);
    void lookupCurrency();
    void securityTicked(bool ticked);
    bool appendCheque(qint32 accountKey, qint64 chequeNumber);
    qint64 m_appendedKey = 0; // the row the last Save added
    // The amount box as stored, in the account's decimals.
    Amount paidAmount() const;

    QCheckBox *m_securityBox = nullptr;     // chkSec
    QPushButton *m_printButton = nullptr;   // Command4
    QLabel *m_noAccountText = nullptr;      // lbl1
    QLabel *m_noStatusText = nullptr;       // lbl2
    QLabel *m_duplicateQuestion = nullptr;  // lbl3
};

// Opener for the window list.
QWidget *OpenIssuedChequeDialog(QWidget *owner, FormShow how);
