#pragma once
// Builds a main database of the oldest layout the program ever made: every
// table of the declaration less the columns and tables that the start-up
// upgrades add.
#include "storage/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

inline const QList<SchemaStep> &AllUpgradeSteps()
{
    static const QList<SchemaStep> steps = {SchemaStep::ChequeStatus, SchemaStep::SecurityCheque, SchemaStep::AmountBlock,
                                            SchemaStep::VoucherDetailTables, SchemaStep::CurrencyNames,
                                            SchemaStep::PrintReservations, SchemaStep::PrintOwners,
                                            SchemaStep::PrintJobs, SchemaStep::PrintJobIdentity, SchemaStep::PrintClaims,
                                            SchemaStep::PaperNumbers, SchemaStep::PaperDetails};
    return steps;
}

// Runs each statement on a fresh connection to the file; false with the error on the first failure.
inline bool RunOnFile(const QString &path, const QStringList &statements, QString *error = nullptr)
{
    const QString name = QStringLiteral("fixture-") + path;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &sql : statements) {
            if (!ok)
                break;
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text() + QStringLiteral(" in ") + sql;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The oldest layout, less `missing` (all upgrade steps by default).
inline bool CreateOldLayoutDatabase(const QString &path, const QList<SchemaStep> &missing = AllUpgradeSteps(),
                                    QString *error = nullptr)
{
    QStringList sql;
    for (const TableDef &t : SchemaTables()) {
        if (t.database != SchemaDatabase::Main || missing.contains(t.since))
            continue;
        sql << CreateTableSql(t, missing);
    }
    return RunOnFile(path, sql, error);
}
