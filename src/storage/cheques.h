#pragma once
// The cheque register, tblChequeDet: appending a cheque, the next cheque
// number of an account, the duplicate number check and the sums behind the
// amount status line. Failures come back as errors, never shown here.
#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// One issued cheque as the register keeps it.
struct ChequeRecord
{
    qint32 accountKey = 0;
    qint32 companyKey = 0;
    QString party;
    QDate entered;           // odate
    QDate chequeDate;        // cdate
    double amount = 0;       // amt, already rounded to the account's decimals
    QString accountLabel;    // bank
    QString reference;       // ref
    QVariant chequeNumber;   // cno; null stores no number
    qint32 userKey = 0;
    QString status;          // "Prepared" or "Printed"
    bool security = false;   // sec
};

// Appends the cheque (amtRec 0, ref2 empty, bankname "-"). Returns the new
// row's key, or an invalid value with *error set when nothing was written.
QVariant AppendCheque(const ChequeRecord &cheque, QString *error = nullptr);

// Number of the newest issued cheque of the account that carries a number
// above 0 (a cheque recorded without a number stores 0 or none, and is passed
// over); 0 when there is none. A failed lookup also gives 0, with the reason
// in *error (empty on success), so it is never taken for "no cheque yet".
qint32 LastIssuedChequeNo(qint32 key, QString *error = nullptr);

// True when the account already has a register row (issued or received, any
// status) with this cheque number.
bool ChequeNumberExists(qint32 accountKey, qint64 number, QString *error = nullptr);

// Database sums of an account's amounts; null when no row counts.
struct ChequeSums
{
    QVariant paid;     // SUM(amt)
    QVariant received; // SUM(amtRec); only up to a date
};

// With `upToDate` the sums of every cheque dated up to the day, else the
// paid sum of the cheques dated on the day.
ChequeSums SumChequeAmounts(bool upToDate, qint32 accountKey, const QDate &date, QString *error = nullptr);

// Cheques of the company dated from `from` to `to` (both included) whose user
// still exists, every status, issued and received; -1 when the query fails.
int CountDueCheques(const QDate &from, const QDate &to, qint32 companyKey);
