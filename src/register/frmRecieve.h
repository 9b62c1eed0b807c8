#pragma once
// The dialog "Cheque Receive ": enters a received cheque (amount received,
// the account it is deposited to) into the register, and changes a recorded
// received cheque (its key in the hidden Label4). It prints nothing.
#include "register/chequedialog.h"

class frmRecieve : public ChequeEntryDialog, public SingleInstance<frmRecieve>
{
    Q_OBJECT
public:
    // The one dialog, created and loaded on first use.
    static frmRecieve *instance();

private:
    frmRecieve();

    void getData() override;
    void save() override;
    void amountLeft() override;
    void unknownAccountLeft() override;
};

// Opener for the window list.
QWidget *OpenReceivedChequeDialog(QWidget *owner, FormShow how);
