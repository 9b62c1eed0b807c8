#include "storage/upgrades.h"

#include "storage/dataaccess.h"
#include "storage/database.h"

#include <QSqlError>

#include <functional>

namespace {

const QString kUpgradeConnection = QStringLiteral("SchemaUpgrade");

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

bool hasColumn(const QList<ExistingColumn> &cols, const QString &name)
{
    for (const ExistingColumn &c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool tableExists(QSqlDatabase db, const QString &table)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                               {table}, db);
    return r.ok && !r.isEmpty();
}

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
    for (const ColumnDef &c : def.columns)
        for (const ExistingColumn &e : current)
            if (e.name.compare(c.name, Qt::CaseInsensitive) == 0)
                order.append(e);
    for (const ExistingColumn &e : current)
        if (def.columnIndex(e.name) < 0)
            order.append(e);
    return order;
}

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
    const QString temp = def.name + QStringLiteral("_upgrade");
    QStringList defs, names;
    for (const ExistingColumn &e : order) {
        const int i = def.columnIndex(e.name);
        defs << (i >= 0 ? SqlColumnDefinition(def.columns[i]) : quoted(e.name) + QLatin1Char(' ') + e.type);
        names << quoted(e.name);
    }
    const QString columnList = names.join(QStringLiteral(", "));

    QVariant sequence;
    if (tableExists(db, QStringLiteral("sqlite_sequence"))) {
        const SqlResult seq = RunSql(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {def.name}, db);
        if (seq.ok && !seq.isEmpty())
            sequence = seq.first().at(0);
    }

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
    Result<T> done = Failure{};
    {
        const Result<QSqlDatabase> db = OpenPrivateConnection(kUpgradeConnection, false);
        done = db.ok() ? work(db.value()) : Failure{db.error()};
    }
    ClosePrivateConnection(kUpgradeConnection);
    return done;
}

// Runs the statements that `missing` gives for what the file lacks, in one
// transaction on the private connection; the number run.
Result<int> createMissing(const std::function<QStringList(QSqlDatabase)> &missing)
{
    return onPrivateConnection<int>([&](QSqlDatabase db) -> Result<int> {
        SqlTransaction tx(db);
        if (!tx.isActive())
            return Failure{tx.error()};
        const QStringList statements = missing(db);
        for (const QString &sql : statements) {
            const SqlResult r = RunSql(sql, {}, db);
            if (!r.ok)
                return Failure{r.error};
        }
        if (const Result<void> committed = tx.commit(); !committed.ok())
            return Failure{committed.error()};
        return int(statements.size());
    });
}

// True when the step's columns were added; a failure (nothing missing among
// them) leaves the file as it was.
bool columnUpgrade(const QString &table, SchemaStep step)
{
    return onPrivateConnection<void>([&](QSqlDatabase db) { return AddStepColumns(db, table, step); }).ok();
}

UpgradeOutcome updated()
{
    return {UpgradeOutcome::Updated, {}};
}

} // namespace

Result<void> AddStepColumns(QSqlDatabase db, const QString &table, SchemaStep step)
{
    const TableDef *def = FindTable(table);
    if (!def)
        return Failure{QStringLiteral("Unknown table %1.").arg(table)};
    SqlTransaction tx(db);
    if (!tx.isActive())
        return Failure{tx.error()};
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
    if (added == 0)
        return Failure{QStringLiteral("The table %1 already holds these columns.").arg(def->name)};
    const QList<ExistingColumn> after = existingColumns(db, def->name);
    const QList<ExistingColumn> order = declaredOrder(*def, after);
    if (!sameOrder(after, order)) {
        if (const Result<void> rebuilt = rebuildInDeclaredOrder(db, *def, order); !rebuilt.ok())
            return rebuilt;
    }
    return tx.commit();
}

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
    case SchemaProbe::Indexes:
        for (const IndexDef &i : SchemaIndexes())
            if (IndexDatabase(i) == SchemaDatabase::Main && !indexExists(MainConnection(), i.name))
                return false;
        break;
    }
    for (const QString &q : queries)
        if (!RunSql(q).ok)
            return false;
    return true;
}

namespace {
UpgradeOutcome runUpgrade(SchemaProbe probe);
} // namespace

UpgradeOutcome RunSchemaProbe(SchemaProbe probe)
{
    if (ProbeSchema(probe))
        return {};
    return runUpgrade(probe);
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
    case SchemaProbe::Indexes:
        return CreateMissingIndexes();
    }
    return {};
}
} // namespace

UpgradeOutcome AddChequeStatusColumn()
{
    if (!columnUpgrade(QStringLiteral("tblChequeDet"), SchemaStep::ChequeStatus))
        return {};
    FillChequeStatus();
    return updated();
}

UpgradeOutcome AddSecurityChequeColumn()
{
    if (!columnUpgrade(QStringLiteral("tblChequeDet"), SchemaStep::SecurityCheque))
        return {};
    ClearSecurityChequeFlags();
    return updated();
}

UpgradeOutcome AddAmountBlockColumns()
{
    if (columnUpgrade(QStringLiteral("tblBankSettings"), SchemaStep::AmountBlock))
        return updated();
    return {};
}

UpgradeOutcome AddCurrencyNameColumns()
{
    if (columnUpgrade(QStringLiteral("tblBankSettings"), SchemaStep::CurrencyNames))
        return updated();
    return {};
}

namespace {
UpgradeOutcome createTablesOf(SchemaStep step)
{
    const Result<int> created = createMissing([step](QSqlDatabase db) {
        QStringList sql;
        for (const TableDef &t : SchemaTables())
            if (t.since == step && !tableExists(db, t.name))
                sql << CreateTableSql(t);
        return sql;
    });
    if (!created.ok())
        return {UpgradeOutcome::Failed, created.error()};
    return created.value() > 0 ? updated() : UpgradeOutcome{};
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
    if (columnUpgrade(QStringLiteral("tblPrintReserve"), SchemaStep::PrintOwners))
        return updated();
    return {};
}

UpgradeOutcome AddPrintJobColumns()
{
    if (columnUpgrade(QStringLiteral("tblPrintReserve"), SchemaStep::PrintJobs))
        return updated();
    return {};
}

UpgradeOutcome CreateMissingIndexes()
{
    // A file the indexes cannot be added to stays as it is (see the header).
    const int created = createMissing(
        [](QSqlDatabase db) {
            QStringList sql;
            for (const IndexDef &i : SchemaIndexes()) {
                bool read = false;
                if (IndexDatabase(i) == SchemaDatabase::Main && !indexExists(db, i.name, &read) && read
                    && tableExists(db, i.table))
                    sql << CreateIndexSql(i);
            }
            return sql;
        })
        .valueOr(0);
    return created > 0 ? updated() : UpgradeOutcome{};
}

bool FillChequeStatus()
{
    if (!OpenMainDatabase().ok())
        return false;
    SqlTransaction tx;
    // The amount received counts by its leading number, so an empty or
    // missing value is 0: such a row is an issued cheque that was printed.
    const SqlResult r = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = "
                                              "CASE WHEN COALESCE(CAST(amtRec AS REAL), 0) = 0 THEN ? ELSE ? END"),
                               {QStringLiteral("Printed"), QStringLiteral("Issued")});
    return r.ok && tx.commit().ok();
}

bool ClearSecurityChequeFlags()
{
    if (!OpenMainDatabase().ok())
        return false;
    SqlTransaction tx;
    const SqlResult r = RunSql(QStringLiteral("UPDATE tblChequeDet SET sec = ?"), {QStringLiteral("0")});
    return r.ok && tx.commit().ok();
}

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
