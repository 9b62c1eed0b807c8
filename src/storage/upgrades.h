#pragma once
// Start-up probes and upgrades for database files made by earlier versions.
// There is no version number in the file: each probe is a query that fails
// when its column or table is missing, and the failure runs the upgrade that
// adds it (taken from the schema declaration), in one transaction on a
// private connection, then back-fills existing rows. What came of it is
// returned; the caller tells the user.
#include "base/result.h"
#include "storage/schema.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

enum class SchemaProbe {
    ChequeStatus,        // tblChequeDet.status, probed when the login window is created
    SecurityCheque,      // tblChequeDet.sec
    AmountBlock,         // tblBankSettings.symbol, curname, block
    VoucherDetailTables, // tblPVDet and tblRVDet
    CurrencyNames,       // tblBankSettings.ar1, Ar2
    Indexes,             // the declared indexes of the main database
    PrintReservations,   // tblPrintReserve
    PrintOwners,         // tblPrintReserve.owner
    PrintJobs,           // tblPrintReserve.queue, jobId
    PrintJobIdentity,    // tblPrintReserve.jobUuid, spooler
    PrintClaims,         // tblPrintReserve.claim, claimHost
    PaperNumbers,        // tblPaperNumber
    PaperDetails,        // tblPaperNumber.party, amt, cdate, queue, jobId
};

struct UpgradeOutcome {
    enum Result { Unchanged, Updated, Failed };
    Result result = Unchanged;
    QString error; // Failed only; empty when a failure was said already
};

// What the user is told of an upgrade: "Database Updated", the error, or
// nothing when the file was left as it was.
QString UpgradeMessage(const UpgradeOutcome &outcome);

// True when the probe's query runs on MainConnection (nothing is read); for
// the indexes, when the file holds every declared one.
bool ProbeSchema(SchemaProbe probe);

// Runs the probe and, when it fails, its upgrade.
UpgradeOutcome RunSchemaProbe(SchemaProbe probe);

// The upgrades a started or restored file gets without a word (indexes and
// where prints keep their holds), in the order they build on each other.
QList<SchemaProbe> QuietSchemaProbes();

// The upgrades. Each is Updated when it changed the file (its back-fill run
// in the same transaction); one that finds nothing to add is Unchanged; one
// that fails is Failed with its cause, the file left as it was. Of the
// failures since the main connection last opened, only the first carries
// its message: the start says it once.
UpgradeOutcome AddChequeStatusColumn();
UpgradeOutcome AddSecurityChequeColumn();
UpgradeOutcome AddAmountBlockColumns();
UpgradeOutcome AddCurrencyNameColumns();
UpgradeOutcome CreateVoucherDetailTables();
UpgradeOutcome CreatePrintReservationTable();
UpgradeOutcome AddPrintOwnerColumn();
UpgradeOutcome AddPrintJobColumns();
UpgradeOutcome AddPrintJobIdentityColumns();
UpgradeOutcome AddPrintClaimColumns();
UpgradeOutcome CreatePaperNumberTable();
UpgradeOutcome AddPaperDetailColumns();
// Makes the declared indexes the file lacks, all or none. Without them every
// query still works, only slower; they are tried again at the next start.
UpgradeOutcome CreateMissingIndexes();

// Back-fills of the new columns, on MainConnection in one transaction each.
bool FillChequeStatus();
bool ClearSecurityChequeFlags();

// A back-fill of new columns, run inside the upgrade's transaction.
using StepFill = std::function<Result<void>(QSqlDatabase db)>;

// Adds the columns that `step` brought to `table` and that the table lacks,
// then runs `fill`, inside one transaction on `db`. SQLite appends added columns at the end, so
// when that leaves the columns out of their declared order the table is
// rebuilt in declared order (rows and counter kept) in the same transaction.
// An error when nothing was missing or a statement failed; the file is then
// unchanged.
Result<void> AddStepColumns(QSqlDatabase db, const QString &table, SchemaStep step, const StepFill &fill = {});
