#pragma once
// The cheque screen's own bookkeeping without the window: saving the entry
// as a "Prepared" register row, cheque numbers, the amount status line and
// the warnings about unusual cheque dates.

#include "cheque/composition.h"
#include "storage/cheques.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace cheque {

// The date that stands for "no date" on a security cheque.
inline const QDate SecurityChequeDate{2000, 1, 1};

// What Save reads off the screen.
struct ChequeEntry {
    QString accountLabel;   // the account shown; empty when none
    qint32 accountKey = 0;  // its key
    QString payee;
    QString amountBox;      // the amount box's text
    QDate chequeDate;
    bool security = false;  // the security box is ticked
    QString reference;
    QString chequeNumber;   // the number box's text
};

struct SaveOutcome {
    bool saved = false;
    QString amountBox;      // the amount box after Save ("0" when it was empty)
    QString message;        // to show, OK only
    bool failure = false;   // the message reports a failed write
    qint64 chequeKey = 0;   // the new row's key
    bool numberHeld = false; // refused: another issued cheque of the account, or a paper, holds the number
};

// Save: checks the entry (an account, a payee, an amount that is a number,
// more than zero and within what the words can write and the register
// holds to the last decimal) and appends one
// "Prepared" row to the register. A number another issued cheque of the
// account holds, or a paper noted as carrying it, is refused (numberHeld),
// naming that cheque or paper: the register gives a number out once, and a
// second row under it could never print. The look and the append are one
// write, so two programs saving one number at once never both succeed.
// `noAccountMessage` is the screen's own wording for "no account shown".
SaveOutcome SavePreparedCheque(const ChequeEntry &entry, const AmountOptions &options,
                               qint32 companyKey, qint32 userKey, const QDate &today,
                               const QString &noAccountMessage);

// The amount as Save reads it: the symbol and every blank removed, then
// checked like the composition's amount; "not a number" gets Save's wording.
AmountCheck CheckSaveAmount(const QString &amountBox, const AmountOptions &options);

// Six digits with leading zeros; longer numbers keep all their digits.
QString FormatChequeNumber(qint64 number);

// The number at the start of the amount box (symbol, separators and blanks
// ignored), in thousandths; 0 when there is none.
qint64 LeadingAmountThousandths(const QString &amountBox, const QString &symbol);

// "Total Amount On " + the date in the system's short form + " " + figure.
QString AmountStatusText(const QDate &date, const QString &figure);

// The figure of the status line: the account's total of the day including
// the typed amount, or with `runningBalance` the amounts received less those
// paid up to the date, less the typed amount. Two decimals.
QString AmountStatusFigure(bool runningBalance, qint32 accountKey, const QDate &date,
                           const QString &amountBox, const QString &symbol,
                           QString *error = nullptr);

struct DateWarning {
    QString text;
    QString title;            // empty: the application's title
    bool information = false; // information icon
};

// Warnings for a cheque date far ahead (more than 250 days) or in the past.
QList<DateWarning> UnusualChequeDateWarnings(const QDate &chequeDate, const QDate &today);

} // namespace cheque
