#pragma once
// The row editor "Enter Amount": one row of the batch grid in boxes (account
// text, payee, date, cheque number, amount, references, customer's bank);
// &Enter hands the edited row back, closing it writes nothing.
#include "batch/batchgrid.h"
#include "widgets/window.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class frmAmount : public FormBase<QDialog>
{
    Q_OBJECT
public:
    // Loads the editor (its lists from the register and payees) over the row.
    frmAmount(QWidget *owner, const batch::GridRow &row, int places);

    // The row as the editor leaves it (only after &Enter).
    batch::GridRow editedRow() const { return m_row; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // &Enter: the amount formatted, the date in the grid's form, then closed.
    void StoreEditedBatchRow();
    void addcomp();
    void addAcc();

    batch::GridRow m_row;
    int m_places = 2;

    QComboBox *m_accountBox = nullptr;   // cmbAcc
    QComboBox *m_payeeBox = nullptr;     // cmbComp
    QLineEdit *m_numberBox = nullptr;    // txtCno
    QDateEdit *m_dateBox = nullptr;      // dt
    QLineEdit *m_amountBox = nullptr;    // txtAmt
    QLineEdit *m_referenceBox = nullptr; // txtRef
    QLineEdit *m_reference2Box = nullptr; // txtRef2
    QLineEdit *m_bankBox = nullptr;      // txtBank
    QWidget *m_bottomBar = nullptr;      // Picture1
    QPushButton *m_enterButton = nullptr; // Command1
};
