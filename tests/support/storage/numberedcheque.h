#pragma once
// An issued cheque saved as a print that records saves one: numbered by the
// register (NextChequeNumber) inside the same write that stores it, so two
// programs saving at once never take one number. Shared by the suites and
// the other process they start (tests/support/app/otherprocessmain.cpp).
#include "base/result.h"
#include "storage/cheques.h"

struct NumberedCheque
{
    qint64 key = 0;
    qint64 number = 0;
};

// `cheque` stored with the account's next number; its key and number, or why not.
Result<NumberedCheque> SaveNumberedCheque(ChequeRecord cheque);
