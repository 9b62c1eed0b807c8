/*
 * Detects and applies the schema changes a main database file from an earlier version lacks.
 * ProbeSchema runs a query that reads no rows, and RunSchemaProbe turns a failed probe into its
 * upgrade through runUpgrade. Each upgrade goes one of two ways: columnUpgrade, which adds a
 * step's declared columns through AddStepColumns (rebuilding the table when SQLite's append breaks
 * declared order, then back-filling), or createMissing, which creates absent tables or indexes.
 * Both run inside onPrivateConnection, which opens the "SchemaUpgrade" connection, runs one
 * transaction and closes the connection again. RunSchemaProbe also keeps static state, the
 * main-connection opening count at the last failure, so a repeated failure carries no message.
 */
#include "storage/upgrades.h"

#include "storage/dataaccess.h"
#include "storage/database.h"

#include <QSqlError>

#include <functional>

namespace {

// Opened and closed afresh for each upgrade by onPrivateConnection, so an upgrade's transaction
// runs on a connection of its own rather than on MainConnection.
const QString kUpgradeConnection = QStringLiteral("SchemaUpgrade");

// Doubles any embedded double quote and wraps the name in quotes. For example, a"b becomes "a""b",
// so a table or column name cannot end the identifier early.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

struct ExistingColumn {
    QString name;
    QString type;
};

QList<ExistingColumn> existingColumns(QSqlDatabase db, const QString &table)
{
    QList<ExistingColumn> cols;
    const SqlResult r = RunSql(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)), {}, db);
    for (const SqlRow &row : r.rows)
        cols.append({row.text(QStringLiteral("name")), row.text(QStringLiteral("type"))});
    return cols;
}

// Case-insensitive, as SQLite treats column names.
bool hasColumn(const QList<ExistingColumn> &cols, const QString &name)
{
    for (const ExistingColumn &c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// COLLATE NOCASE finds the table whatever case it was created in. A failed query counts as the
// table being absent.
bool tableExists(QSqlDatabase db, const QString &table)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                               {table}, db);
    return r.ok && !r.isEmpty();
}

// The optional `ok` lets a caller tell "no such index" apart from "sqlite_master could not be
// read". Both return false.
bool indexExists(QSqlDatabase db, const QString &index, bool *ok = nullptr)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
                               {index}, db);
    if (ok)
        *ok = r.ok;
    return r.ok && !r.isEmpty();
}

// The order the table's columns should have: the declared ones it holds, in
// declared order, then any the declaration does not know, as they stand.
QList<ExistingColumn> declaredOrder(const TableDef &def, const QList<ExistingColumn> &current)
{
    QList<ExistingColumn> order;
    // The outer loop walks the declaration, so the declared order wins. For example, declaration
    // (a, b, c) and table (a, c, x, b) give a, b, c here, and x is added by the second loop.
    for (const ColumnDef &c : def.columns)
        for (const ExistingColumn &e : current)
            if (e.name.compare(c.name, Qt::CaseInsensitive) == 0)
                order.append(e);
    for (const ExistingColumn &e : current)
        if (def.columnIndex(e.name) < 0)
            order.append(e);
    return order;
}

// Compares names only, case-insensitively; column types play no part.
bool sameOrder(const QList<ExistingColumn> &a, const QList<ExistingColumn> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Create new, copy by name, drop, rename; the counter's sequence is kept so
// keys of deleted rows are not handed out again.
Result<void> rebuildInDeclaredOrder(QSqlDatabase db, const TableDef &def, const QList<ExistingColumn> &order)
{
    // The suffix names the copy that is built beside the real table and then renamed onto it.
    const QString temp = def.name + QStringLiteral("_upgrade");
    QStringList defs, names;
    for (const ExistingColumn &e : order) {
        const int i = def.columnIndex(e.name);
        defs << (i >= 0 ? SqlColumnDefinition(def.columns[i]) : quoted(e.name) + QLatin1Char(' ') + e.type);
        names << quoted(e.name);
    }
    const QString columnList = names.join(QStringLiteral(", "));

    // The counter is read before the drop, because dropping an AUTOINCREMENT table removes its row
    // from sqlite_sequence. That table exists only once some AUTOINCREMENT table has been created,
    // hence the check.
    QVariant sequence;
    if (tableExists(db, QStringLiteral("sqlite_sequence"))) {
        const SqlResult seq = RunSql(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {def.name}, db);
        if (seq.ok && !seq.isEmpty())
            sequence = seq.first().at(0);
    }

    // The first statement clears a copy left by an earlier attempt. The copy names its columns on
    // both sides, so values move by name, not by position, even when the order changes.
    const QStringList steps = {
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(temp)),
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(temp), defs.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoted(temp), columnList, quoted(def.name)),
        QStringLiteral("DROP TABLE %1").arg(quoted(def.name)),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(def.name)),
    };
    for (const QString &sql : steps) {
        const SqlResult r = RunSql(sql, {}, db);
        if (!r.ok)
            return Failure{r.error};
    }
    // MAX keeps whichever counter is larger. For example, an old sequence of 120 with surviving
    // rows up to 100: the copy leaves 100 and this raises it back to 120.
    if (sequence.isValid()) {
        const SqlResult r = RunSql(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"),
                                   {sequence, def.name}, db);
        if (!r.ok)
            return Failure{r.error};
    }
    return {};
}

// Opens the private connection, runs the work on it and releases it again.
template <typename T, typename Work>
Result<T> onPrivateConnection(Work work)
{
    // Starts as a failure and is replaced by the work's result or by the open error.
    Result<T> done = Failure{};
    {
        // The inner scope ends this QSqlDatabase copy before ClosePrivateConnection, so no handle
        // to the connection is alive when it is closed.
        const Result<QSqlDatabase> db = OpenPrivateConnection(kUpgradeConnection, false);
        done = db.ok() ? work(db.value()) : Failure{db.error()};
    }
    ClosePrivateConnection(kUpgradeConnection);
    return done;
}

// Whether the table still lacks a column that `step` brought to it (also
// when the table cannot be read).
bool stepColumnsMissing(QSqlDatabase db, const QString &table, SchemaStep step)
{
    // An undeclared or unreadable table counts as still missing, so columnUpgrade reports the
    // failure rather than calling it Unchanged.
    const TableDef *def = FindTable(table);
    const QList<ExistingColumn> now = existingColumns(db, table);
    if (!def || now.isEmpty())
        return true;
    for (const ColumnDef &c : def->columns)
        if (c.since == step && !hasColumn(now, c.name))
            return true;
    return false;
}

// Adds a full stop only when the cause lacks one. For example, "disk full" becomes "disk full."
// inside the sentence.
QString notUpdated(const QString &why)
{
    return QStringLiteral("The database could not be updated for this version of the program: %1 It was left as it "
                          "was. Close the program, mend the cause (such as a full disk), and start it again.")
        .arg(why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.'));
}

// Runs the statements that `missing` gives for what the file lacks, in one
// transaction on the private connection: Updated when any ran, Unchanged
// when nothing was missing, or Failed with the cause (the file then as it was).
UpgradeOutcome createMissing(const std::function<QStringList(QSqlDatabase)> &missing)
{
    // Yields the count of statements run: zero means nothing was missing (Unchanged), more means
    // Updated.
    const Result<int> created = onPrivateConnection<int>([&](QSqlDatabase db) -> Result<int> {
        SqlTransaction tx(db);
        if (!tx.isActive())
            return Failure{tx.error()};
        // The list is built inside the transaction, so the check for what is missing and the
        // creation see the same state of the file.
        const QStringList statements = missing(db);
        for (const QString &sql : statements) {
            const SqlResult r = RunSql(sql, {}, db);
            if (!r.ok)
                return Failure{r.error};
        }
        // An error return before this point leaves the transaction uncommitted.
        if (const Result<void> committed = tx.commit(); !committed.ok())
            return Failure{committed.error()};
        return int(statements.size());
    });
    if (!created.ok())
        return {UpgradeOutcome::Failed, notUpdated(created.error())};
    return created.value() > 0 ? UpgradeOutcome{UpgradeOutcome::Updated, {}} : UpgradeOutcome{};
}

// Adds the step's columns with their back-fill, all in one transaction:
// Updated, or Unchanged when another program added them meanwhile, or
// Failed with the cause (the file then as it was).
UpgradeOutcome columnUpgrade(const QString &table, SchemaStep step, const StepFill &fill = {})
{
    bool added = false;
    // AddStepColumns fails with "already holds these columns" when another program added them
    // first. Re-checking the columns here turns that case into Unchanged instead of Failed.
    const Result<void> done = onPrivateConnection<void>([&](QSqlDatabase db) -> Result<void> {
        const Result<void> tried = AddStepColumns(db, table, step, fill);
        added = tried.ok() || !stepColumnsMissing(db, table, step);
        return tried;
    });
    if (done.ok())
        return {UpgradeOutcome::Updated, {}};
    return added ? UpgradeOutcome{} : UpgradeOutcome{UpgradeOutcome::Failed, notUpdated(done.error())};
}

// CAST to REAL reads the leading number of the text. For example, "250" or "12abc" gives a
// non-zero value and so "Issued", while "", "abc" or NULL (through COALESCE) give 0 and so
// "Printed".
Result<void> fillChequeStatus(QSqlDatabase db)
{
    // The amount received counts by its leading number, so an empty or
    // missing value is 0: such a row is an issued cheque that was printed.
    const SqlResult r = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = "
                                              "CASE WHEN COALESCE(CAST(amtRec AS REAL), 0) = 0 THEN ? ELSE ? END"),
                               {QStringLiteral("Printed"), QStringLiteral("Issued")}, db);
    if (!r.ok)
        return Failure{r.error};
    return {};
}

// Every existing row of tblChequeDet gets the text "0".
Result<void> clearSecurityChequeFlags(QSqlDatabase db)
{
    const SqlResult r = RunSql(QStringLiteral("UPDATE tblChequeDet SET sec = ?"), {QStringLiteral("0")}, db);
    if (!r.ok)
        return Failure{r.error};
    return {};
}

} // namespace

Result<void> AddStepColumns(QSqlDatabase db, const QString &table, SchemaStep step, const StepFill &fill)
{
    // The declaration supplies the exact table name and each column's definition and step.
    const TableDef *def = FindTable(table);
    if (!def)
        return Failure{QStringLiteral("Unknown table %1.").arg(table)};
    SqlTransaction tx(db);
    if (!tx.isActive())
        return Failure{tx.error()};
    // Read inside the transaction, so the columns added below are the ones absent at that moment.
    const QList<ExistingColumn> before = existingColumns(db, def->name);
    if (before.isEmpty())
        return Failure{QStringLiteral("The table %1 does not exist.").arg(def->name)};
    int added = 0;
    for (const ColumnDef &c : def->columns) {
        if (c.since != step || hasColumn(before, c.name))
            continue;
        const SqlResult r = RunSql(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(def->name), SqlColumnDefinition(c)),
                                   {}, db);
        if (!r.ok)
            return Failure{r.error};
        ++added;
    }
    // Fails rather than commits when nothing was missing, so callers can tell "added" from
    // "already there".
    if (added == 0)
        return Failure{QStringLiteral("The table %1 already holds these columns.").arg(def->name)};
    // Re-read because SQLite appended the new columns at the end. For example, declared (a, new,
    // b) becomes (a, b, new) on disk and is then rebuilt.
    const QList<ExistingColumn> after = existingColumns(db, def->name);
    const QList<ExistingColumn> order = declaredOrder(*def, after);
    if (!sameOrder(after, order)) {
        // The rebuild runs on the same connection inside this transaction, so the added columns
        // and the reordering commit together or not at all.
        if (const Result<void> rebuilt = rebuildInDeclaredOrder(db, *def, order); !rebuilt.ok())
            return rebuilt;
    }
    // The fill runs after the rebuild, so it writes into the final table.
    if (fill)
        if (const Result<void> filled = fill(db); !filled.ok())
            return filled;
    return tx.commit();
}

// LIMIT 0 returns no rows, but preparing the statement fails when a named table or column is
// missing; that failure is the signal.
bool ProbeSchema(SchemaProbe probe)
{
    QStringList queries;
    switch (probe) {
    case SchemaProbe::ChequeStatus:
        queries << QStringLiteral("SELECT status FROM tblChequeDet LIMIT 0");
        break;
    case SchemaProbe::SecurityCheque:
        queries << QStringLiteral("SELECT sec FROM tblChequeDet LIMIT 0");
        break;
    case SchemaProbe::AmountBlock:
        queries << QStringLiteral("SELECT symbol, curname, block FROM tblBankSettings LIMIT 0");
        break;
    case SchemaProbe::VoucherDetailTables:
        // Both tables: a file holding only one of them is repaired too.
        queries << QStringLiteral("SELECT * FROM tblPVDet LIMIT 0") << QStringLiteral("SELECT * FROM tblRVDet LIMIT 0");
        break;
    case SchemaProbe::CurrencyNames:
        queries << QStringLiteral("SELECT ar1, Ar2 FROM tblBankSettings LIMIT 0");
        break;
    case SchemaProbe::PrintReservations:
        queries << QStringLiteral("SELECT * FROM tblPrintReserve LIMIT 0");
        break;
    case SchemaProbe::PrintOwners:
        queries << QStringLiteral("SELECT owner FROM tblPrintReserve LIMIT 0");
        break;
    case SchemaProbe::PrintJobs:
        queries << QStringLiteral("SELECT queue, jobId FROM tblPrintReserve LIMIT 0");
        break;
    case SchemaProbe::PrintJobIdentity:
        queries << QStringLiteral("SELECT jobUuid, spooler FROM tblPrintReserve LIMIT 0");
        break;
    case SchemaProbe::PrintClaims:
        queries << QStringLiteral("SELECT claim, claimHost FROM tblPrintReserve LIMIT 0");
        break;
    case SchemaProbe::PaperNumbers:
        queries << QStringLiteral("SELECT * FROM tblPaperNumber LIMIT 0");
        break;
    case SchemaProbe::PaperDetails:
        queries << QStringLiteral("SELECT party, amt, cdate, queue, jobId FROM tblPaperNumber LIMIT 0");
        break;
    // Only indexes that belong to the main database are checked. An unreadable sqlite_master makes
    // indexExists false, so it counts as missing.
    case SchemaProbe::Indexes:
        for (const IndexDef &i : SchemaIndexes())
            if (IndexDatabase(i) == SchemaDatabase::Main && !indexExists(MainConnection(), i.name))
                return false;
        break;
    }
    // The Indexes case adds no query, so it reaches this loop with an empty list and returns true.
    for (const QString &q : queries)
        if (!RunSql(q).ok)
            return false;
    return true;
}

namespace {
// Declared ahead because RunSchemaProbe, defined first, calls it.
UpgradeOutcome runUpgrade(SchemaProbe probe);
} // namespace

// Tables come before the columns added to them: PrintReservations before PrintOwners, PrintJobs,
// PrintJobIdentity and PrintClaims, and PaperNumbers before PaperDetails.
QList<SchemaProbe> QuietSchemaProbes()
{
    return {SchemaProbe::Indexes,   SchemaProbe::PrintReservations, SchemaProbe::PrintOwners, SchemaProbe::PrintJobs,
            SchemaProbe::PrintJobIdentity, SchemaProbe::PrintClaims,  SchemaProbe::PaperNumbers,
            SchemaProbe::PaperDetails};
}

UpgradeOutcome RunSchemaProbe(SchemaProbe probe)
{
    if (ProbeSchema(probe))
        return {};
    // A failure is said once for an opening of the file: the next step
    // would most often fail for the same cause.
    static quint64 failedOn = 0;
    UpgradeOutcome outcome = runUpgrade(probe);
    if (outcome.result == UpgradeOutcome::Failed) {
        if (failedOn == MainConnectionOpenings())
            outcome.error.clear();
        failedOn = MainConnectionOpenings();
    }
    return outcome;
}

namespace {
UpgradeOutcome runUpgrade(SchemaProbe probe)
{
    switch (probe) {
    case SchemaProbe::ChequeStatus:
        return AddChequeStatusColumn();
    case SchemaProbe::SecurityCheque:
        return AddSecurityChequeColumn();
    case SchemaProbe::AmountBlock:
        return AddAmountBlockColumns();
    case SchemaProbe::VoucherDetailTables:
        return CreateVoucherDetailTables();
    case SchemaProbe::CurrencyNames:
        return AddCurrencyNameColumns();
    case SchemaProbe::PrintReservations:
        return CreatePrintReservationTable();
    case SchemaProbe::PrintOwners:
        return AddPrintOwnerColumn();
    case SchemaProbe::PrintJobs:
        return AddPrintJobColumns();
    case SchemaProbe::PrintJobIdentity:
        return AddPrintJobIdentityColumns();
    case SchemaProbe::PrintClaims:
        return AddPrintClaimColumns();
    case SchemaProbe::PaperNumbers:
        return CreatePaperNumberTable();
    case SchemaProbe::PaperDetails:
        return AddPaperDetailColumns();
    case SchemaProbe::Indexes:
        return CreateMissingIndexes();
    }
    // Reached only for a value outside the enum, which counts as Unchanged.
    return {};
}
} // namespace

UpgradeOutcome AddChequeStatusColumn()
{
    return columnUpgrade(QStringLiteral("tblChequeDet"), SchemaStep::ChequeStatus, fillChequeStatus);
}

UpgradeOutcome AddSecurityChequeColumn()
{
    return columnUpgrade(QStringLiteral("tblChequeDet"), SchemaStep::SecurityCheque, clearSecurityChequeFlags);
}

UpgradeOutcome AddAmountBlockColumns()
{
    return columnUpgrade(QStringLiteral("tblBankSettings"), SchemaStep::AmountBlock);
}

UpgradeOutcome AddCurrencyNameColumns()
{
    return columnUpgrade(QStringLiteral("tblBankSettings"), SchemaStep::CurrencyNames);
}

namespace {
// Creates each table declared for the step that the file lacks and skips those it already holds.
// For example, a file with tblPVDet alone gets only tblRVDet.
UpgradeOutcome createTablesOf(SchemaStep step)
{
    return createMissing([step](QSqlDatabase db) {
        QStringList sql;
        for (const TableDef &t : SchemaTables())
            if (t.since == step && !tableExists(db, t.name))
                sql << CreateTableSql(t);
        return sql;
    });
}
} // namespace

UpgradeOutcome CreateVoucherDetailTables()
{
    return createTablesOf(SchemaStep::VoucherDetailTables);
}

UpgradeOutcome CreatePrintReservationTable()
{
    return createTablesOf(SchemaStep::PrintReservations);
}

UpgradeOutcome AddPrintOwnerColumn()
{
    return columnUpgrade(QStringLiteral("tblPrintReserve"), SchemaStep::PrintOwners);
}

UpgradeOutcome AddPrintJobColumns()
{
    return columnUpgrade(QStringLiteral("tblPrintReserve"), SchemaStep::PrintJobs);
}

UpgradeOutcome AddPrintJobIdentityColumns()
{
    return columnUpgrade(QStringLiteral("tblPrintReserve"), SchemaStep::PrintJobIdentity);
}

UpgradeOutcome AddPrintClaimColumns()
{
    return columnUpgrade(QStringLiteral("tblPrintReserve"), SchemaStep::PrintClaims);
}

UpgradeOutcome CreatePaperNumberTable()
{
    return createTablesOf(SchemaStep::PaperNumbers);
}

UpgradeOutcome AddPaperDetailColumns()
{
    return columnUpgrade(QStringLiteral("tblPaperNumber"), SchemaStep::PaperDetails);
}

UpgradeOutcome CreateMissingIndexes()
{
    return createMissing([](QSqlDatabase db) {
        QStringList sql;
        for (const IndexDef &i : SchemaIndexes()) {
            bool read = false;
            // An index is created only when sqlite_master was read and the index's table exists.
            // An index on a table not yet created is left for a later start.
            if (IndexDatabase(i) == SchemaDatabase::Main && !indexExists(db, i.name, &read) && read
                && tableExists(db, i.table))
                sql << CreateIndexSql(i);
        }
        return sql;
    });
}

// Fails when the main database cannot be opened, the fill fails, or the commit fails.
bool FillChequeStatus()
{
    if (!OpenMainDatabase().ok())
        return false;
    SqlTransaction tx;
    return fillChequeStatus(MainConnection()).ok() && tx.commit().ok();
}

bool ClearSecurityChequeFlags()
{
    if (!OpenMainDatabase().ok())
        return false;
    SqlTransaction tx;
    return clearSecurityChequeFlags(MainConnection()).ok() && tx.commit().ok();
}

// Unchanged gives an empty text. Failed gives the error, which is also empty when RunSchemaProbe
// blanked a repeated failure.
QString UpgradeMessage(const UpgradeOutcome &outcome)
{
    switch (outcome.result) {
    case UpgradeOutcome::Updated:
        return QStringLiteral("Database Updated");
    case UpgradeOutcome::Failed:
        return outcome.error;
    case UpgradeOutcome::Unchanged:
        break;
    }
    return {};
}
