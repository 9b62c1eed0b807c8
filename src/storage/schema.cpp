#include "storage/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using T = ColumnType;
using S = SchemaStep;

ColumnDef col(const char *name, ColumnType type, S since = S::Original)
{
    return ColumnDef{QString::fromLatin1(name), type, false, since};
}

ColumnDef named(const char *name, ColumnType type, S since = S::Original)
{
    return ColumnDef{QString::fromLatin1(name), type, true, since};
}

QList<TableDef> buildTables()
{
    QList<TableDef> t;
    t.append({QStringLiteral("tblChequeDet"), SchemaDatabase::Main,
              {col("CAutokey", T::Counter), col("AccAutokey", T::Integer), col("compAutokey", T::Integer),
               col("party", T::Text), col("odate", T::Date), col("cdate", T::Date), col("amt", T::Number),
               col("bank", T::Text), col("ref", T::Text), col("amtRec", T::Number), col("cno", T::Integer),
               col("userAutokey", T::Short), col("spareNumber", T::Number),
               col("status", T::Text50, S::ChequeStatus), col("sec", T::Text50, S::SecurityCheque),
               named("ref2", T::Text), named("bankname", T::Text), named("rvno", T::Text),
               named("account", T::Text), named("fromDate", T::Date), named("toDate", T::Date),
               named("isSubmitted", T::Text), named("bldg", T::Text), named("address", T::Text)}});
    t.append({QStringLiteral("tblAccount"), SchemaDatabase::Main,
              {col("ACCAutokey", T::Counter), col("compAutokey", T::Integer), col("bankCode", T::Text),
               col("Bank", T::Text), col("AccNo", T::Text), col("AccBank", T::Text), col("active", T::Text),
               col("enteredBy", T::Short), col("enteredOn", T::Date)}});
    t.append({QStringLiteral("tblCompMain"), SchemaDatabase::Main,
              {col("compAutokey", T::Counter), col("fixedCode", T::Short), col("displayname", T::Text),
               col("address", T::Text), col("phone", T::Text), col("email", T::Text),
               col("contactName", T::Text), col("contactPhone", T::Text), named("active", T::Text)}});
    t.append({QStringLiteral("tblLogin"), SchemaDatabase::Main,
              {col("UserAutokey", T::Counter), col("compautokey", T::Integer), col("username1", T::Text),
               col("password1", T::Text), col("userType", T::Text), col("active", T::Text),
               col("enteredOn", T::Date)}});
    t.append({QStringLiteral("tblPartyName"), SchemaDatabase::Main,
              {col("partyAutokey", T::Counter), col("compAutokey", T::Integer), col("partyname", T::Text),
               col("active", T::Text)}});
    t.append({QStringLiteral("tblbatchmain"), SchemaDatabase::Main,
              {col("batchAutokey", T::Counter), col("compautokey", T::Integer), col("batchname", T::Text),
               col("partyname", T::Text)}});
    for (const char *kind : {"PV", "RV"}) {
        const QString k = QString::fromLatin1(kind);
        t.append({QStringLiteral("tbl") + k, SchemaDatabase::Main,
                  {ColumnDef{k + QStringLiteral("Autokey"), T::Counter}, ColumnDef{k.toLower() + QStringLiteral("no"), T::Text},
                   col("bank", T::Text), col("descr", T::Memo), col("cno", T::Text), col("amount", T::Text),
                   col("party", T::Text), col("ref", T::Text), col("cdate", T::Text), col("vdate", T::Date),
                   col("chkAutokey", T::Integer), col("compautokey", T::Integer)}});
    }
    for (const char *kind : {"pv", "rv"}) {
        const QString k = QString::fromLatin1(kind);
        t.append({QStringLiteral("tbl") + k.toUpper() + QStringLiteral("Det"), SchemaDatabase::Main,
                  {ColumnDef{k + QStringLiteral("auto"), T::Number}, col("billno", T::Text50),
                   col("billdate", T::Text50), col("descr", T::Memo), col("amount", T::Double),
                   ColumnDef{k + QStringLiteral("key"), T::Counter}},
                  S::VoucherDetailTables});
    }
    t.append({QStringLiteral("tblBankDetails"), SchemaDatabase::Main,
              {col("bdautokey", T::Counter), col("AccAutokey", T::Integer), col("chequeWidth", T::Single),
               col("chequeHeight", T::Single), col("refWidth", T::Single), col("refHeight", T::Single),
               col("refLeft", T::Single), col("refTop", T::Single), col("dateWidth", T::Single),
               col("dateHeight", T::Single), col("dateLeft", T::Single), col("dateTop", T::Single),
               col("payWidth", T::Single), col("payHeight", T::Single), col("payLeft", T::Single),
               col("payTop", T::Single), col("wordsWidth", T::Single), col("wordsHeight", T::Single),
               col("wordsLeft", T::Single), col("wordsTop", T::Single), col("amountWidth", T::Single),
               col("amountHeight", T::Single), col("amountLeft", T::Single), col("amountTop", T::Single),
               col("picture", T::Text), col("words2Width", T::Single), col("words2Height", T::Single),
               col("words2Left", T::Single), col("words2Top", T::Single), col("fontDate", T::Short),
               col("fontPay", T::Short), col("fontfigurs", T::Short), col("fontAmount", T::Short),
               col("fontRef", T::Short), col("cno", T::Text), col("apl", T::Single), col("apt", T::Single),
               col("lgl", T::Single), col("lgt", T::Single), col("lgw", T::Single), col("lgh", T::Single),
               col("bname", T::Text), named("logo", T::Text)}});
    t.append({QStringLiteral("tblBankSettings"), SchemaDatabase::Main,
              {col("BSAutokey", T::Counter), col("AccAutokey", T::Integer), col("fontName", T::Text),
               col("fontStyle", T::Text), col("printerName", T::Text), col("orient", T::Text),
               col("spareSetting", T::Text), col("subunit", T::Text), col("logo", T::Text),
               col("amountAlign", T::Text), col("lng", T::Text), col("ar", T::Text), col("arr", T::Text),
               named("symbol", T::Text50, S::AmountBlock), named("curname", T::Text50, S::AmountBlock),
               named("block", T::Text50, S::AmountBlock), named("ar1", T::Text50, S::CurrencyNames),
               named("Ar2", T::Text50, S::CurrencyNames)}});
    // One row per register row whose number is reserved for a print not yet
    // known to be out: what it stood at before, which program reserved it,
    // and the printer queue and spooler job its copy went to (the job known
    // by the spooler's own identity for it and the spooler's address, as job
    // numbers start again), so whoever asks about it after that program
    // ended can ask the spooler first; and the program (its owner lock) and
    // computer answering for it once it is in doubt, so one answer settles it.
    t.append({QStringLiteral("tblPrintReserve"), SchemaDatabase::Main,
              {col("prAutokey", T::Counter), col("CAutokey", T::Integer), col("prevStatus", T::Text50),
               col("reservedOn", T::Text), col("host", T::Text), col("pid", T::Integer),
               col("userAutokey", T::Integer), named("owner", T::Text, S::PrintOwners),
               named("queue", T::Text, S::PrintJobs), named("jobId", T::Integer, S::PrintJobs),
               named("jobUuid", T::Text, S::PrintJobIdentity), named("spooler", T::Text, S::PrintJobIdentity),
               named("claim", T::Text, S::PrintClaims), named("claimHost", T::Text, S::PrintClaims)},
              S::PrintReservations});
    // The numbers of papers that came out and that the user chose not to
    // record (the record question's No after a late answer): on paper all
    // the same, so no program reserves them again for the account. The
    // paper's payee, amount, date and spooler job name it to whoever is
    // refused its number.
    t.append({QStringLiteral("tblPaperNumber"), SchemaDatabase::Main,
              {col("pnAutokey", T::Counter), col("AccAutokey", T::Integer), col("cno", T::Integer),
               col("notedOn", T::Text), col("host", T::Text), named("party", T::Text, S::PaperDetails),
               named("amt", T::Number, S::PaperDetails), named("cdate", T::Date, S::PaperDetails),
               named("queue", T::Text, S::PaperDetails), named("jobId", T::Integer, S::PaperDetails)},
              S::PaperNumbers});
    t.append({QStringLiteral("tblimg"), SchemaDatabase::Image,
              {col("imgAutokey", T::Counter), col("bankautokey", T::Integer), col("imageData", T::Blob)}});
    return t;
}

QList<IndexDef> buildIndexes()
{
    auto index = [](const char *name, const char *table, std::initializer_list<const char *> columns) {
        IndexDef d{QString::fromLatin1(name), QString::fromLatin1(table), {}};
        for (const char *c : columns)
            d.columns << QString::fromLatin1(c);
        return d;
    };
    return {
        // The day total and the running balance of an account; with the two
        // amounts at its end both are summed from the index alone.
        index("idxChequeAccountDate", "tblChequeDet", {"AccAutokey", "cdate", "amt", "amtRec"}),
        // Whether an account already has a cheque number.
        index("idxChequeAccountNumber", "tblChequeDet", {"AccAutokey", "cno"}),
        // The newest issued cheque of an account: equal keys lie in counter
        // order here, so the lookup reads it from the end without sorting.
        index("idxChequeAccountIssued", "tblChequeDet", {"AccAutokey", "amtRec"}),
        // The cheques of a company falling due (the start-up reminder).
        index("idxChequeCompanyDate", "tblChequeDet", {"compAutokey", "cdate"}),
        // The lookup of one payee of a company, and the company's payee list:
        // with the active flag at its end the list is read from the index
        // alone, not by one table lookup per name.
        index("idxPayeeCompanyName", "tblPartyName", {"compAutokey", "partyname", "active"}),
        // The register's lists: one account's cheques of a day or a period,
        // the day's entries (prepared cheques) and a cheque by its number.
        index("idxChequeCompanyBankDate", "tblChequeDet", {"compAutokey", "bank", "cdate"}),
        index("idxChequeCompanyEntryDate", "tblChequeDet", {"compAutokey", "odate"}),
        index("idxChequeCompanyNumber", "tblChequeDet", {"compAutokey", "cno"}),
        // The register's sums brought forward, for one account and for all:
        // read from the index alone, the user key included for the check
        // that the user still exists.
        index("idxChequeRegisterAccountSums", "tblChequeDet",
              {"compAutokey", "AccAutokey", "cdate", "userAutokey", "amt", "amtRec"}),
        index("idxChequeRegisterSums", "tblChequeDet", {"compAutokey", "cdate", "userAutokey", "amt", "amtRec"}),
        // The register's lists of statuses and owners, read from the index
        // alone instead of the whole register.
        index("idxChequeCompanyStatus", "tblChequeDet", {"compAutokey", "status"}),
        index("idxChequeCompanyReference", "tblChequeDet", {"compAutokey", "ref"}),
        // Vouchers: the next number of a company (its highest number read as
        // an integer, from the index's end) and a cheque's header and lines.
        index("idxPVCompanyNumber", "tblPV", {"compautokey", "CAST(pvno AS INTEGER) COLLATE BINARY"}),
        index("idxRVCompanyNumber", "tblRV", {"compautokey", "CAST(rvno AS INTEGER) COLLATE BINARY"}),
        index("idxPVCheque", "tblPV", {"chkAutokey", "compautokey"}),
        index("idxRVCheque", "tblRV", {"chkAutokey", "compautokey"}),
        index("idxPVDetCheque", "tblPVDet", {"pvauto"}),
        index("idxRVDetCheque", "tblRVDet", {"rvauto"}),
        // An account's options (the voucher's fraction among others).
        index("idxBankSettingsAccount", "tblBankSettings", {"AccAutokey"}),
        // An account's cheque layout, read for every cheque a batch run prints.
        index("idxBankDetailsAccount", "tblBankDetails", {"AccAutokey"}),
        // Batch lists: a company's batch names, and one batch's members in
        // the order they were added, read from the index alone.
        index("idxBatchMembers", "tblbatchmain", {"compautokey", "batchname", "batchAutokey", "partyname"}),
        // Receipt vouchers of a company by number, and the building and
        // account texts their screens offer.
        index("idxChequeCompanyVoucher", "tblChequeDet", {"compAutokey", "rvno"}),
        index("idxChequeCompanyBuilding", "tblChequeDet", {"compAutokey", "bldg"}),
        index("idxChequeCompanyAccountText", "tblChequeDet", {"compAutokey", "account"}),
        // The contract report's payer list: one seek per distinct payer.
        index("idxChequeCompanyParty", "tblChequeDet", {"compAutokey", "party"}),
        // The next receipt number: the company's highest number read as an
        // integer, from the index's end. Only numbers written in digits
        // alone are in it, so no text, empty number or "12abc" is ever read
        // on the way; the stored text stays as it is, and with it at the
        // index's end the lookup reads nothing else.
        [] {
            IndexDef d{QStringLiteral("idxChequeCompanyReceiptNumber"), QStringLiteral("tblChequeDet"),
                       {QStringLiteral("compAutokey"), QStringLiteral("CAST(rvno AS INTEGER) COLLATE BINARY"),
                        QStringLiteral("rvno")}};
            d.where = ReceiptDigitsOnly();
            return d;
        }(),
    };
}

} // namespace

int TableDef::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

const QList<TableDef> &SchemaTables()
{
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const TableDef *FindTable(const QString &name)
{
    for (const TableDef &t : SchemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString ReceiptDigitsOnly()
{
    return QStringLiteral("rvno GLOB '[0-9]*' AND rvno NOT GLOB '*[^0-9]*'");
}

const QList<IndexDef> &SchemaIndexes()
{
    static const QList<IndexDef> indexes = buildIndexes();
    return indexes;
}

SchemaDatabase IndexDatabase(const IndexDef &index)
{
    const TableDef *t = FindTable(index.table);
    return t ? t->database : SchemaDatabase::Main;
}

QString CreateIndexSql(const IndexDef &index)
{
    QStringList cols;
    // An expression (it holds a parenthesis) stands as written; a column is quoted.
    for (const QString &c : index.columns)
        cols << (c.contains(QLatin1Char('(')) ? c : QLatin1Char('"') + c + QLatin1Char('"'));
    QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
                      .arg(index.name, index.table, cols.join(QStringLiteral(", ")));
    if (!index.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + index.where;
    return sql;
}

QString SqlColumnType(ColumnType type)
{
    switch (type) {
    case T::Counter:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::Integer:
    case T::Short:
        return QStringLiteral("INTEGER");
    case T::Number:
    case T::Single:
    case T::Double:
        return QStringLiteral("REAL");
    case T::Date:
        return QStringLiteral("TEXT");
    case T::Text:
    case T::Text50:
        // The old engine compared text without regard to case, and lookups rely on it.
        return QStringLiteral("TEXT COLLATE NOCASE");
    case T::Memo:
        return QStringLiteral("TEXT");
    case T::Blob:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

QString SqlColumnDefinition(const ColumnDef &column)
{
    return QLatin1Char('"') + column.name + QStringLiteral("\" ") + SqlColumnType(column.type);
}

QString CreateTableSql(const TableDef &table, const QList<SchemaStep> &without, const QString &nameOverride)
{
    QStringList defs;
    for (const ColumnDef &c : table.columns)
        if (!without.contains(c.since))
            defs << SqlColumnDefinition(c);
    const QString name = nameOverride.isEmpty() ? table.name : nameOverride;
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, defs.join(QStringLiteral(", ")));
}

Result<void> EnsureTemplateSettingsRow(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE BSAutokey = 1")) || !q.next())
        return Failure{q.lastError().text()};
    if (q.value(0).toInt() > 0)
        return {};
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral(
        "INSERT INTO tblBankSettings (BSAutokey, AccAutokey, fontName, fontStyle, printerName, orient, "
        "spareSetting, subunit, logo, amountAlign, lng, ar, arr, symbol, curname, block, ar1, Ar2) "
        "VALUES (1, 0, ?, ?, '', ?, '', ?, ?, ?, ?, ?, '', ?, '', ?, '', '')"));
    for (const char *v : {"Arial", "Normal", "dd-MM-yyyy", "Cents", "No", "Left", "E", "100", "#", "0"})
        ins.addBindValue(QString::fromLatin1(v));
    if (!ins.exec())
        return Failure{ins.lastError().text()};
    return {};
}

Result<void> CreateSchema(QSqlDatabase &db, SchemaDatabase which)
{
    const QStringList existing = db.tables();
    if (!db.transaction())
        return Failure{db.lastError().text()};
    QSqlQuery q(db);
    for (const TableDef &t : SchemaTables()) {
        if (t.database != which)
            continue;
        bool present = false;
        for (const QString &e : existing)
            present = present || e.compare(t.name, Qt::CaseInsensitive) == 0;
        if (present)
            continue;
        if (!q.exec(CreateTableSql(t))) {
            const QString why = q.lastError().text();
            db.rollback();
            return Failure{why};
        }
    }
    for (const IndexDef &i : SchemaIndexes()) {
        if (IndexDatabase(i) != which)
            continue;
        if (!q.exec(CreateIndexSql(i))) {
            const QString why = q.lastError().text();
            db.rollback();
            return Failure{why};
        }
    }
    if (which == SchemaDatabase::Main) {
        if (const Result<void> row = EnsureTemplateSettingsRow(db); !row.ok()) {
            db.rollback();
            return row;
        }
    }
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        return Failure{why};
    }
    return {};
}
