#pragma once
// What the import from an older program's database writes into the current
// one: register rows (tblChequeDet) and payees (tblPartyName). Each batch
// works on a connection of its own and is stored in one short transaction at
// its end, so a change saved elsewhere meanwhile is neither blocked for the
// length of the copy nor undone by it. A progress callback sees the rows done
// and the rows in all and may stop the batch, which then writes nothing.
#include "base/result.h"
#include "storage/cheques.h"
#include "words/amount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <optional>

using ImportProgress = std::function<bool(int done, int total)>;

// One old cheque as it goes into the register; a value left empty is a
// column not written.
struct ImportedCheque
{
    QString party;
    std::optional<QDate> entered;    // odate
    std::optional<QDate> chequeDate; // cdate
    std::optional<Amount> amount;    // amt, at the target account's decimals
    QString reference;               // ref
    std::optional<qint64> number;    // cno
};

// Where the rows go: the chosen account (already checked to be the current
// company's), its label (stored as the row's bank), the company and the user,
// and the decimals the account keeps (ImportAccountPlaces), to which every
// amount is rounded before it is stored.
struct ImportTarget
{
    qint32 accountKey = 0;
    QString accountLabel;
    qint32 companyKey = 0;
    qint32 userKey = 0;
    int places = 2;
};

// The decimals of the account's fraction (codec::FractionPlaces; 2 for an
// account without options); an error when they cannot be read.
Result<int> ImportAccountPlaces(qint32 accountKey);

struct ImportWrite
{
    int written = 0;
    int alreadyThere = 0;   // rows left out because the account already holds them
    bool cancelled = false; // the callback said stop; nothing was written
    QString error;          // set when nothing was written because of a failure
    bool ok() const { return error.isEmpty() && !cancelled; }
};

// Appends the cheques to the register: amtRec, status and sec are not written,
// spareNumber is 0. A cheque the account already holds (same number, cheque
// date and amount) is left out and counted in alreadyThere.
ImportWrite AppendImportedCheques(const QList<ImportedCheque> &cheques, const ImportTarget &target,
                                  const ImportProgress &progress = {});

// An imported cheque whose number an issued cheque of the target account
// already holds.
struct HeldImportNumber
{
    int index = 0;     // its place in the cheques given
    qint64 number = 0;
    QString party;     // the imported cheque's payee
    HeldNumber held;   // the register's cheque that holds the number
};

// The cheques (in their order) whose number above 0 an issued cheque of the
// account holds (received cheques never count), passing over those
// AppendImportedCheques leaves out as already there. One read of the
// account's numbered cheques.
Result<QList<HeldImportNumber>> ImportNumbersHeld(const QList<ImportedCheque> &cheques, const ImportTarget &target);

// Appends the names as active payees of the company, each as given.
ImportWrite AppendImportedPayees(const QStringList &names, qint32 companyKey, const ImportProgress &progress = {});

// The register rows of one account of the company, issued and received, in
// the order they were stored; one query.
struct AccountRegisterRow
{
    qint64 key = 0;
    QString party;
    QDate entered, chequeDate;
    QString bank;
    QVariant number; // cno
    std::optional<Amount> amount; // amt at kReadBackPlaces (cheques.h); none when null
    QString reference;
};
Result<QList<AccountRegisterRow>> AccountRegisterRows(qint32 companyKey, qint32 accountKey);
