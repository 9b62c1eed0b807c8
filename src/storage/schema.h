#pragma once
// The one declaration of every table of both databases, columns in position
// order. New databases are created from it and the start-up upgrades add what
// older files lack from it, so the two can never drift apart.
#include "base/result.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

enum class ColumnType { Counter, Integer, Short, Number, Single, Double, Date, Text, Text50, Memo, Blob };

// Which start-up upgrade brought a column or table; Original = present in
// every file the program has ever made.
enum class SchemaStep {
    Original,
    ChequeStatus,        // tblChequeDet.status
    SecurityCheque,      // tblChequeDet.sec
    AmountBlock,         // tblBankSettings.symbol, curname, block
    VoucherDetailTables, // tblPVDet, tblRVDet
    CurrencyNames,       // tblBankSettings.ar1, Ar2
    PrintReservations,   // tblPrintReserve
    PrintOwners,         // tblPrintReserve.owner
    PrintJobs,           // tblPrintReserve.queue, jobId
    PrintJobIdentity,    // tblPrintReserve.jobUuid, spooler
    PrintClaims,         // tblPrintReserve.claim, claimHost
    PaperNumbers,        // tblPaperNumber
    PaperDetails,        // tblPaperNumber.party, amt, cdate, queue, jobId
};

enum class SchemaDatabase { Main, Image };

struct ColumnDef {
    QString name;
    ColumnType type;
    bool byName = false;              // addressed only by name (may stand after the numbered ones)
    SchemaStep since = SchemaStep::Original;
};

struct TableDef {
    QString name;
    SchemaDatabase database;
    QList<ColumnDef> columns;
    SchemaStep since = SchemaStep::Original;

    int columnIndex(const QString &column) const; // case-blind; -1 when absent
    QStringList columnNames() const;
};

const QList<TableDef> &SchemaTables();
const TableDef *FindTable(const QString &name); // case-blind; nullptr when absent

// An index the queries of a large register need; made with the tables and
// added to older files by a start-up upgrade.
struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
    // A partial index's condition, as written (empty: every row).
    QString where = {};
};

const QList<IndexDef> &SchemaIndexes();
// The condition of the receipt-number index: a receipt number written in
// digits alone. A query names it word for word to be served by that index.
QString ReceiptDigitsOnly();
// The database an index belongs to: that of its table.
SchemaDatabase IndexDatabase(const IndexDef &index);
// CREATE INDEX statement (IF NOT EXISTS, so it may run on any file).
QString CreateIndexSql(const IndexDef &index);

// SQLite type text of a column, as used in CREATE TABLE and ALTER TABLE.
QString SqlColumnType(ColumnType type);
QString SqlColumnDefinition(const ColumnDef &column);

// CREATE TABLE statement for a table; columns brought by a step in `without`
// are left out (used to build older layouts).
QString CreateTableSql(const TableDef &table, const QList<SchemaStep> &without = {},
                       const QString &nameOverride = QString());

// Creates every table and index of the given database that does not exist
// yet, inside one transaction; the main database also gets the template
// options row.
Result<void> CreateSchema(QSqlDatabase &db, SchemaDatabase which);

// The template row of tblBankSettings (BSAutokey = 1) from which new accounts'
// options are copied; inserted when missing.
Result<void> EnsureTemplateSettingsRow(QSqlDatabase &db);
