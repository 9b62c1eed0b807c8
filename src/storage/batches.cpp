#include "storage/batches.h"

#include "storage/dataaccess.h"
#include "storage/database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QStringList firstColumn(const SqlResult &r)
{
    QStringList out;
    out.reserve(r.count());
    for (const SqlRow &row : r.rows)
        out << row.text(0);
    return out;
}

QVariant isoOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<QDate> storedDate(const QVariant &v)
{
    if (v.isNull() || v.toString().isEmpty())
        return std::nullopt;
    // Stored ISO, perhaps with a time of day after the date.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

enum class RowKind { Issued, Received };

// The register row of one grid row: the columns both writers share, then
// those of issued or received cheques. sec and (for issued rows)
// isSubmitted are left unwritten, as the batch has always left them; odate
// only when the row brings an entry date.
SqlValues registerValues(const BatchRecordHeader &h, const BatchChequeRow &c, RowKind kind,
                         const QString &voucherNumber, bool submitted)
{
    SqlValues v{{QStringLiteral("AccAutokey"), h.accountKey},
                {QStringLiteral("compAutokey"), h.companyKey},
                {QStringLiteral("party"), c.party},
                {QStringLiteral("account"), c.account},
                {QStringLiteral("cdate"), isoOrNull(c.chequeDate)},
                {QStringLiteral("ref"), c.reference},
                {QStringLiteral("cno"), c.chequeNumber},
                {QStringLiteral("bank"), h.accountLabel},
                {QStringLiteral("amt"), kind == RowKind::Issued ? c.amount : 0.0},
                {QStringLiteral("amtRec"), kind == RowKind::Received ? c.amount : 0.0},
                {QStringLiteral("rvno"), voucherNumber},
                {QStringLiteral("userAutokey"), h.userKey},
                {QStringLiteral("status"), QStringLiteral("Printed")},
                {QStringLiteral("ref2"), c.customer},
                {QStringLiteral("bankname"), c.customerBank},
                {QStringLiteral("fromDate"), isoOrNull(h.contractFrom)},
                {QStringLiteral("toDate"), isoOrNull(h.contractTo)},
                {QStringLiteral("bldg"), h.building},
                {QStringLiteral("address"), h.address}};
    if (kind == RowKind::Received)
        v.append({QStringLiteral("isSubmitted"), submitted ? 1 : 0});
    if (c.entryDate.isValid())
        v.append({QStringLiteral("odate"), c.entryDate.toString(Qt::ISODate)});
    return v;
}

bool insertRows(const BatchRecordHeader &header, const QList<BatchChequeRow> &rows, RowKind kind,
                const QString &voucherNumber, bool submitted, QString *error)
{
    for (const BatchChequeRow &row : rows) {
        const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                      registerValues(header, row, kind, voucherNumber, submitted));
        if (!r.ok) {
            setError(error, r.error);
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- batch lists

QStringList BatchNames(qint32 companyKey, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT DISTINCT batchname FROM tblbatchmain WHERE compautokey = ? "
                                              "ORDER BY batchname"),
                               {companyKey});
    setError(error, r.ok ? QString() : r.error);
    return firstColumn(r);
}

QStringList BatchMembers(qint32 companyKey, const QString &batchName, QString *error)
{
    // The index on company, name and key holds a batch's members in the
    // order they were added, with their names: read from it alone.
    // A batch may hold thousands: read forward only, straight into the list.
    QSqlQuery q(MainConnection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT partyname FROM tblbatchmain WHERE compautokey = ? AND batchname = ? "
                             "ORDER BY batchAutokey"));
    q.addBindValue(companyKey);
    q.addBindValue(batchName);
    QStringList out;
    if (!q.exec()) {
        setError(error, DescribeDatabaseError(q.lastError(), MainConnection()));
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    setError(error, QString());
    return out;
}

BatchMemberAdded AddBatchMember(qint32 companyKey, const QString &batchName, const QString &payee, QString *error)
{
    SqlTransaction tx;
    const SqlResult found = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblbatchmain WHERE compautokey = ? "
                                                  "AND batchname = ? AND partyname = ?"),
                                   {companyKey, batchName, payee});
    if (!found.ok) {
        setError(error, found.error);
        return BatchMemberAdded::Failed;
    }
    if (found.scalar(0).toLongLong() > 0) {
        setError(error, QString());
        return BatchMemberAdded::AlreadyMember;
    }
    const SqlResult r = InsertRow(QStringLiteral("tblbatchmain"), {{QStringLiteral("compautokey"), companyKey},
                                                                   {QStringLiteral("batchname"), batchName.toUpper()},
                                                                   {QStringLiteral("partyname"), payee}});
    if (!r.ok) {
        setError(error, r.error);
        return BatchMemberAdded::Failed;
    }
    QString commitError;
    if (!tx.commit(&commitError)) {
        setError(error, commitError);
        return BatchMemberAdded::Failed;
    }
    setError(error, QString());
    return BatchMemberAdded::Added;
}

int RemoveBatchMember(qint32 companyKey, const QString &batchName, const QString &payee, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM tblbatchmain WHERE batchname = ? AND partyname = ? "
                                              "AND compautokey = ?"),
                               {batchName, payee, companyKey});
    setError(error, r.ok ? QString() : r.error);
    return r.ok ? r.rowsAffected : -1;
}

// ---------------------------------------------------------------- register rows of a batch

bool AddBatchToRegister(const BatchRecordHeader &header, const QList<BatchChequeRow> &rows, QString *error)
{
    SqlTransaction tx;
    if (!tx.isActive()) {
        setError(error, QStringLiteral("The database could not start a transaction."));
        return false;
    }
    if (!insertRows(header, rows, RowKind::Issued, QStringLiteral("") /* empty text, not no value */, false, error))
        return false;
    if (!tx.commit(error))
        return false;
    setError(error, QString());
    return true;
}

// ---------------------------------------------------------------- receipt vouchers

qint64 NextReceiptNumber(qint32 companyKey, QString *error)
{
    // Only numbers count: Add to PDC writes empty numbers, and a text typed
    // into the box once must not stop the numbering. The index on company
    // and the number read as an integer gives the highest first; a text that
    // merely starts with digits reads as a number there and is passed over.
    // Eighteen digits at most keep the value inside 64 bits.
    QSqlQuery q(MainConnection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rvno FROM tblChequeDet WHERE compAutokey = ? AND rvno IS NOT NULL "
                             "ORDER BY CAST(rvno AS INTEGER) COLLATE BINARY DESC"));
    q.addBindValue(companyKey);
    if (!q.exec()) {
        setError(error, DescribeDatabaseError(q.lastError(), MainConnection()));
        return 0;
    }
    setError(error, QString());
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (digits.match(number).hasMatch())
            return number.toLongLong() + 1;
    }
    return 1;
}

bool SaveReceiptVoucher(const BatchRecordHeader &header, const QString &voucherNumber, bool submitted, bool replace,
                        const QList<BatchChequeRow> &rows, QString *error)
{
    SqlTransaction tx;
    if (!tx.isActive()) {
        setError(error, QStringLiteral("The database could not start a transaction."));
        return false;
    }
    if (replace) {
        const SqlResult d = RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE compAutokey = ? AND rvno = ?"),
                                   {header.companyKey, voucherNumber});
        if (!d.ok) {
            setError(error, d.error);
            return false;
        }
    }
    if (!insertRows(header, rows, RowKind::Received, voucherNumber, submitted, error))
        return false;
    if (!tx.commit(error))
        return false;
    setError(error, QString());
    return true;
}

QList<ReceiptVoucherRow> ReadReceiptVoucher(qint32 companyKey, const QString &voucherNumber, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT account, party, cdate, cno, ref, amtRec, ref2, bankname, bank, "
                                              "rvno, isSubmitted, fromDate, toDate, bldg, address FROM tblChequeDet "
                                              "WHERE compAutokey = ? AND rvno = ? ORDER BY CAutokey"),
                               {companyKey, voucherNumber});
    setError(error, r.ok ? QString() : r.error);
    QList<ReceiptVoucherRow> out;
    out.reserve(r.count());
    for (const SqlRow &row : r.rows) {
        ReceiptVoucherRow v;
        v.cheque.account = row.text(0);
        v.cheque.party = row.text(1);
        v.cheque.chequeDate = storedDate(row.at(2)).value_or(QDate());
        v.cheque.chequeNumber = row.at(3).toLongLong();
        v.cheque.reference = row.text(4);
        v.cheque.amount = row.at(5).toDouble();
        v.cheque.customer = row.text(6);
        v.cheque.customerBank = row.text(7);
        v.accountLabel = row.text(8);
        v.voucherNumber = row.text(9);
        v.submitted = row.text(10).trimmed() == QLatin1String("1");
        v.contractFrom = storedDate(row.at(11));
        v.contractTo = storedDate(row.at(12));
        v.building = row.text(13);
        v.address = row.text(14);
        out << v;
    }
    return out;
}

bool ReceiptVoucherExists(qint32 companyKey, const QString &voucherNumber, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT 1 FROM tblChequeDet WHERE compAutokey = ? AND rvno = ? LIMIT 1"),
                               {companyKey, voucherNumber});
    setError(error, r.ok ? QString() : r.error);
    return r.ok && !r.isEmpty();
}

int DeleteReceiptVoucher(qint32 companyKey, const QString &voucherNumber, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE compAutokey = ? AND rvno = ?"),
                               {companyKey, voucherNumber});
    setError(error, r.ok ? QString() : r.error);
    return r.ok ? r.rowsAffected : -1;
}

namespace {

// The distinct non-empty values of a text column of the company's register
// rows, in order: one index seek per value found (the index on company and
// column), instead of reading every row that carries one.
QStringList distinctCompanyTexts(qint32 companyKey, const QString &column, QString *error)
{
    // The column comes from the two callers below, never from input.
    const QString sql = QStringLiteral(
                            "WITH RECURSIVE v(x) AS ("
                            "SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > '') "
                            "UNION ALL SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > v.x) "
                            "FROM v WHERE v.x IS NOT NULL) "
                            "SELECT x FROM v WHERE x IS NOT NULL")
                            .arg(column);
    const SqlResult r = RunSql(sql, {companyKey, companyKey});
    setError(error, r.ok ? QString() : r.error);
    return firstColumn(r);
}

} // namespace

QStringList RecordedBuildings(qint32 companyKey, QString *error)
{
    return distinctCompanyTexts(companyKey, QStringLiteral("bldg"), error);
}

QStringList RecordedAccountTexts(qint32 companyKey, QString *error)
{
    return distinctCompanyTexts(companyKey, QStringLiteral("account"), error);
}

QStringList CompanyPayeeNames(qint32 companyKey, bool activeOnly, QString *error)
{
    const SqlResult r = RunSql(activeOnly ? QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ? "
                                                           "AND active = '1' ORDER BY partyname")
                                          : QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ? "
                                                           "ORDER BY partyname"),
                               {companyKey});
    setError(error, r.ok ? QString() : r.error);
    return firstColumn(r);
}
