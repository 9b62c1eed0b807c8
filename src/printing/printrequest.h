#pragma once
// A print request: the composed cheque and how it is to be printed. The
// cheque screen makes one for each Print and hands it to the preview, which
// prints and records by it alone.
#include "printing/composedcheque.h"

enum class PrintKind {
    Own,     // the user's own Print: Enter prints the copies, the last one asks whether to record
    Batch,   // one copy at once, recorded without a question only with addToReport
    Reprint, // one copy of a recorded cheque; nothing is recorded, the preview goes
};

struct PrintRequest
{
    ComposedCheque cheque;
    PrintKind kind = PrintKind::Own;
    bool addToReport = false;     // batch: record each printed copy
    int copies = 1;               // own print: copies per Enter (the account's copies per print)
    bool closeAfterPrint = false; // the preview goes after this copy (the voucher's print)
};
