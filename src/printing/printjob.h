#pragma once
// A print job: made once when a print starts, from the cheque as it was
// composed and what is to become of it. The preview, the print form and the
// register row all read this value; nothing is read back from the windows or
// from process-wide switches once the job exists.
#include "printing/composedcheque.h"

enum class PrintKind {
    Own,     // the user's own Print: Enter prints the copies, the last one asks whether to record
    Batch,   // a batch row: one copy at once, recorded without a question when `record` is set
    Reprint, // one copy of a recorded cheque; nothing new is recorded
    Voucher, // the cheque of a payment voucher: one copy; the voucher's own Save recorded it
};

struct PrintJob
{
    ComposedCheque cheque; // account (key and label), layout in twips and the cheque's values
    PrintKind kind = PrintKind::Own;
    bool record = false;          // batch: record the printed copy in the register
    int copies = 1;               // own print: copies per Enter (the account's copies per print)
    bool closeAfterPrint = false; // the preview goes after this copy
};
