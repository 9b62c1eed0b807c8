#pragma once
// The payees, tblPartyName: the list the payee box offers, whether a company
// knows a payee, saving a new one, the payee list's reads and writes and the
// import of many names. Failures come back as errors.
#include "base/result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// The active payees of the company and those shared by all companies,
// sorted as the payee box lists them (letter case ignored).
Result<QStringList> ActivePayees(qint32 companyKey);

// The same list, read once and kept for the window's thread: the windows
// that offer it share the one copy, so opening and closing them neither
// copies nor frees a name. It is read again when payees were written
// through this program's functions, when another connection or program
// changed the database, when the database was opened again, and for
// another company. Window's thread only.
Result<QStringList> KeptActivePayees(qint32 companyKey);

// Tells the kept list that payees were written in a way of its own (an
// import): the next KeptActivePayees reads them again.
void NotePayeesWritten();

// Stores the payee exactly as typed, active, under the company, unless the
// company has it already (letter case ignored, as CompanyHasPayee) or the
// name is longer than PayeeNameMaxLength: the check and the insert are one write
// transaction, so two workstations saving the same new payee at once store
// it once. An error when the write failed.
Result<void> SavePayee(const QString &name, qint32 companyKey);

// ---------------------------------------------------------------- the payee list and editor

// One row of tblPartyName. A companyKey of 0 marks a payee shared by all
// companies.
struct PayeeRow
{
    qint32 key = 0;
    qint32 companyKey = 0;
    QString name;
    bool active = true;
};

// The longest name stored: the width the payee column always had.
inline constexpr int PayeeNameMaxLength = 255;
// True when the name is longer than PayeeNameMaxLength characters, counted
// as characters (an emoji is one), not as UTF-16 units.
bool PayeeNameTooLong(const QString &name);

// The company's own payees and those shared by all companies, active or
// not, ordered by name (letter case ignored), in one query.
Result<QList<PayeeRow>> CompanyPayeeList(qint32 companyKey);

// The payee of that key when the company may see it (its own or a shared
// one); nothing when there is none or it belongs to another company.
Result<std::optional<PayeeRow>> CompanyPayeeByKey(qint32 payeeKey, qint32 companyKey);

// The key of a payee of that name (letter case ignored) among those the
// company may see, its own before the shared ones; 0 when there is none.
Result<qint32> FindCompanyPayeeKey(const QString &name, qint32 companyKey);

// True when the company itself has a payee of this name, letter case
// ignored in every script (the database's own comparison folds only plain
// Latin letters), active or not; payees shared by all companies do not count.
// The one rule of every road a payee is saved by.
Result<bool> CompanyHasPayee(const QString &name, qint32 companyKey);

// Stores a new payee as given; returns its key.
Result<qint32> AddPayee(const PayeeRow &payee);
// Stores a new payee unless `companyKey` has one of that name already
// (letter case ignored, as CompanyHasPayee); the check and the insert
// are one write transaction, so a payee added at the same moment by another
// workstation is seen. Returns its key; nothing when the name is taken.
Result<std::optional<qint32>> AddPayeeOnce(const PayeeRow &payee, qint32 companyKey);

// Writes name, company and active flag into the payee of that key, when the
// company may see it. A payee that no longer exists is no failure: the
// value says whether a row was written.
Result<bool> UpdateCompanyPayee(const PayeeRow &payee, qint32 companyKey);

// Removes the payee of that key when the company may see it. Cheques keep
// the payee's name as text, so none is touched.
Result<void> DeleteCompanyPayee(qint32 payeeKey, qint32 companyKey);

// ---------------------------------------------------------------- the import

struct PayeeImportResult
{
    int added = 0;
    int skippedEmpty = 0;               // entries holding no name (blanks only)
    QList<QPair<QString, QString>> failed; // name, why it was not stored
    QString error;                      // set when nothing at all was stored
    bool stopped = false;               // the progress callback said stop (error says so too)
    bool ok() const { return error.isEmpty(); }
};

// Told the entries handled so far and the number of entries; returning
// false stops the import.
using PayeeImportProgress = std::function<bool(int done, int total)>;

// How many entries the import handles between two calls of its progress
// callback.
inline constexpr int PayeeImportProgressStep = 500;

// Stores each name as an active payee of the company (0: of all companies),
// as listed, in one transaction: either the whole result is stored or
// nothing is. Entries of blanks only are skipped; a name that cannot be
// stored (too long, refused by the database) is counted with its reason and
// the rest go on; a failure that ends the transaction stores nothing.
// `progress` is called before the first entry, every
// PayeeImportProgressStep entries and after the last, before the commit; a
// stop stores nothing and comes back as an error with `stopped` set.
PayeeImportResult ImportPayeeNames(const QStringList &names, qint32 companyKey,
                                   const PayeeImportProgress &progress = {});
