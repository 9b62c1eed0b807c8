#pragma once
// Batch lists (tblbatchmain) and the register rows a batch screen writes in
// one go: a batch recorded without printing, and received cheques kept under
// a receipt voucher number (rvno). Every value is bound, every multi-row
// write is one transaction, and failures come back as errors.
#include "base/result.h"
#include "words/amount.h"
#include "storage/vouchers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// ---------------------------------------------------------------- batch lists

// The company's batch names, each once, in name order.
Result<QStringList> BatchNames(qint32 companyKey);

// The payees of the company's batch of this name (letter case ignored), in
// the order they were added; one entry per stored row.
Result<QStringList> BatchMembers(qint32 companyKey, const QString &batchName);

enum class BatchMemberAdded { Added, AlreadyMember };

// Adds the payee to the batch; the batch name is stored upper-cased. A payee
// the batch already holds (letter case ignored) is not added twice.
Result<BatchMemberAdded> AddBatchMember(qint32 companyKey, const QString &batchName, const QString &payee);

// Removes the payee's rows from the company's batch; the number removed.
Result<int> RemoveBatchMember(qint32 companyKey, const QString &batchName, const QString &payee);

// ---------------------------------------------------------------- register rows of a batch

// The values every row of one write shares.
struct BatchRecordHeader
{
    qint32 companyKey = 0;
    qint32 accountKey = 0;   // the paying (or deposit) account; 0 for none
    QString accountLabel;    // bank
    qint32 userKey = 0;
    QDate contractFrom;      // fromDate
    QDate contractTo;        // toDate
    QString building;        // bldg
    QString address;
};

// One cheque of the batch grid.
struct BatchChequeRow
{
    QString account;         // the free account text (the grid's "Account")
    QString party;
    QDate chequeDate;
    qint64 chequeNumber = 0;
    QString reference;       // ref (owner)
    Amount amount;           // in the account's decimals
    QString customer;        // ref2
    QString customerBank;    // bankname
    QDate entryDate;         // odate, written only when given (the manual screen's "Entered Date")
    // A receipt voucher's grid row loaded from the register: the key of the
    // row it was loaded from, which it keeps when saved; 0 for a new row.
    qint64 loadedKey = 0;
};

// Records the rows as issued cheques with status "Printed" and an empty
// receipt number, in grid order, in one transaction: all or none.
Result<void> AddBatchToRegister(const BatchRecordHeader &header, const QList<BatchChequeRow> &rows);

// The row Add to PDC recorded for this cheque and no print has marked since:
// an issued row of the account with this number, payee, amount and cheque
// date, status "Printed" and no entry date; the oldest when there are more.
// Nothing when there is none.
Result<std::optional<qint64>> UnprintedBatchRow(qint32 accountKey, qint64 number, const QString &party,
                                                const Amount &amount, const QDate &chequeDate);

// Such a row takes the day of its print as its entry date when its print's
// hold ends printed (storage/cheques.h, EndHoldPrinted), and is never
// offered again.

// ---------------------------------------------------------------- receipt vouchers

// The highest receipt voucher number the batch screen takes (its old 32-bit
// argument).
inline constexpr qint64 LargestReceiptNumber = 2147483647;

// The company's next receipt voucher number: one above the largest rvno that
// is a whole number (empty and other texts are passed over, and numbers past
// LargestReceiptNumber, so no proposal is one Save refuses); 1 for the first.
Result<qint64> NextReceiptNumber(qint32 companyKey);

// One row of a stored voucher, as the screen shows it.
struct ReceiptVoucherRow
{
    BatchChequeRow cheque;   // amount: amtRec
    QString accountLabel;    // bank
    QString voucherNumber;   // rvno as stored
    bool submitted = false;
    std::optional<QDate> contractFrom;
    std::optional<QDate> contractTo;
    QString building;
    QString address;
    qint64 key = 0;          // CAutokey
    // Every stored column as it was read: a write finds the row still so,
    // or writes nothing.
    QVariantList columns;
};

// What Save Received stores: the number in the box, how it came there, and
// the voucher the screen loaded or last saved (empty for a new one) with its
// rows as the screen read them (ReadReceiptVoucher) or its last save left them.
struct ReceiptVoucherTarget
{
    qint64 number = 0;
    VoucherNumbering numbering = VoucherNumbering::Typed;
    QString loaded;
    QList<ReceiptVoucherRow> read;
};

struct SavedReceiptVoucher
{
    bool saved = false;   // false: the number belongs to another voucher, nothing was written
    qint64 number = 0;    // the number the rows were stored under
    QList<ReceiptVoucherRow> rows; // the voucher as stored, for the next write to find so
    QList<qint64> gridKeys;        // the key each grid row is stored under, in grid order
};

// Saves the rows as received cheques (amount in amtRec, status "Printed") in
// one write transaction that also settles the number, so two workstations
// never store one number twice and no voucher is merged into another: the
// loaded voucher's rows are replaced (under the number in the box, when
// that one is free); a number that another voucher of the company has is
// refused, unless it is a proposal that voucher took meanwhile, which
// becomes the next free number. The loaded voucher must still hold exactly
// the rows `read` gives, each as read: a row changed, added or removed
// meanwhile fails the save naming that row and what it now holds, and
// nothing is written. Its rows keep their keys: a grid row loaded from a
// row (loadedKey) is written over that row, a row read that no grid row
// carries any more is deleted, and a grid row without a key is added under
// a new key, so no key ever comes to hold another cheque. While a print
// holds any row of the loaded voucher nothing is written and the failure
// names that print's computer.
Result<SavedReceiptVoucher> SaveReceiptVoucher(const BatchRecordHeader &header, const ReceiptVoucherTarget &target,
                                               bool submitted, const QList<BatchChequeRow> &rows);

// The company's rows of the voucher (rvno equal to the text), in key order,
// amounts in `places` decimals; empty when there is none.
Result<QList<ReceiptVoucherRow>> ReadReceiptVoucher(qint32 companyKey, const QString &voucherNumber, int places);

// True when the company has rows under this voucher number.
Result<bool> ReceiptVoucherExists(qint32 companyKey, const QString &voucherNumber);

// Deletes the company's rows of the voucher, in one write; the number
// deleted. Refused, nothing deleted, while a print holds any of them, and,
// given the rows a screen read of it (`read`), when the voucher no longer
// holds exactly those rows as read (the failure names the row).
Result<int> DeleteReceiptVoucher(qint32 companyKey, const QString &voucherNumber,
                                 const std::optional<QList<ReceiptVoucherRow>> &read = std::nullopt);

// The buildings the company's register rows name, each once, in name order.
Result<QStringList> RecordedBuildings(qint32 companyKey);

// The account texts the company's register rows carry, each once, in name order.
Result<QStringList> RecordedAccountTexts(qint32 companyKey);

// The company's own payees (not those shared by all companies), all or only
// the active ones, in name order.
Result<QStringList> CompanyPayeeNames(qint32 companyKey, bool activeOnly);
