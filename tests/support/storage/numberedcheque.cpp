/*
 * Numbers and stores a cheque in one transaction: the next number is read, then the row appended,
 * then the write committed. Any failure returns early without committing.
 */
#include "numberedcheque.h"

#include "storage/dataaccess.h"

Result<NumberedCheque> SaveNumberedCheque(ChequeRecord cheque)
{
    SqlTransaction transaction;
    if (!transaction.isActive())
        return Failure{transaction.error()};
    const Result<qint64> number = NextChequeNumber(cheque.accountKey);
    if (!number.ok())
        return Failure{number.error()};
    // The number is written into the record before it is appended, so the stored row carries it.
    cheque.chequeNumber = number.value();
    const Result<qint64> key = AppendCheque(cheque);
    if (!key.ok())
        return Failure{key.error()};
    if (const Result<void> committed = transaction.commit(); !committed.ok())
        return Failure{committed.error()};
    return NumberedCheque{key.value(), number.value()};
}
