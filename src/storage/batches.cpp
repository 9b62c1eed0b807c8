#include "storage/batches.h"
#include "base/valuecodec.h"

#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The first column of the rows, or the statement's error.
Result<QStringList> firstColumn(const SqlResult &r)
{
    if (!r.ok)
        return Failure{r.error};
    QStringList out;
    out.reserve(r.count());
    for (const SqlRow &row : r.rows)
        out << row.text(0);
    return out;
}

QVariant isoOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(codec::StoredDate(date)) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<QDate> storedDate(const QVariant &v)
{
    if (v.isNull() || v.toString().isEmpty())
        return std::nullopt;
    // Stored ISO, perhaps with a time of day after the date.
    const QDate d = codec::FromStoredDate(v);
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
                {QStringLiteral("amt"), (kind == RowKind::Issued ? c.amount : Amount{}).stored()},
                {QStringLiteral("amtRec"), (kind == RowKind::Received ? c.amount : Amount{}).stored()},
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
        v.append({QStringLiteral("odate"), codec::StoredDate(c.entryDate)});
    return v;
}

Result<void> insertRows(const BatchRecordHeader &header, const QList<BatchChequeRow> &rows, RowKind kind,
                        const QString &voucherNumber, bool submitted)
{
    for (const BatchChequeRow &row : rows) {
        const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                      registerValues(header, row, kind, voucherNumber, submitted));
        if (!r.ok)
            return Failure{r.error};
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- batch lists

Result<QStringList> BatchNames(qint32 companyKey)
{
    return firstColumn(RunSql(QStringLiteral("SELECT DISTINCT batchname FROM tblbatchmain WHERE compautokey = ? "
                                             "ORDER BY batchname"),
                              {companyKey}));
}

Result<QStringList> BatchMembers(qint32 companyKey, const QString &batchName)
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
    if (!q.exec())
        return Failure{DescribeDatabaseError(q.lastError(), MainConnection())};
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

Result<BatchMemberAdded> AddBatchMember(qint32 companyKey, const QString &batchName, const QString &payee)
{
    SqlTransaction tx;
    const SqlResult found = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblbatchmain WHERE compautokey = ? "
                                                  "AND batchname = ? AND partyname = ?"),
                                   {companyKey, batchName, payee});
    if (!found.ok)
        return Failure{found.error};
    if (found.scalar(0).toLongLong() > 0)
        return BatchMemberAdded::AlreadyMember;
    const SqlResult r = InsertRow(QStringLiteral("tblbatchmain"), {{QStringLiteral("compautokey"), companyKey},
                                                                   {QStringLiteral("batchname"), batchName.toUpper()},
                                                                   {QStringLiteral("partyname"), payee}});
    if (!r.ok)
        return Failure{r.error};
    if (const Result<void> committed = tx.commit(); !committed.ok())
        return Failure{committed.error()};
    return BatchMemberAdded::Added;
}

Result<int> RemoveBatchMember(qint32 companyKey, const QString &batchName, const QString &payee)
{
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM tblbatchmain WHERE batchname = ? AND partyname = ? "
                                              "AND compautokey = ?"),
                               {batchName, payee, companyKey});
    if (!r.ok)
        return Failure{r.error};
    return r.rowsAffected;
}

// ---------------------------------------------------------------- register rows of a batch

Result<void> AddBatchToRegister(const BatchRecordHeader &header, const QList<BatchChequeRow> &rows)
{
    SqlTransaction tx;
    if (!tx.isActive())
        return Failure{tx.error()};
    if (const Result<void> inserted = insertRows(header, rows, RowKind::Issued,
                                                 QStringLiteral("") /* empty text, not no value */, false);
        !inserted.ok())
        return inserted;
    return tx.commit();
}

Result<std::optional<qint64>> UnprintedBatchRow(qint32 accountKey, qint64 number, const QString &party,
                                                const Amount &amount, const QDate &chequeDate)
{
    // The unary plus keeps the planner on the index on account and number,
    // as in IssuedChequeHolding: without statistics it may take the one on
    // account and amount received and read every issued cheque of the account.
    const SqlResult r = RunSql(QStringLiteral("SELECT CAutokey, amt, cdate FROM tblChequeDet WHERE AccAutokey = ? "
                                              "AND cno = ? AND +amtRec = 0 AND party = ? AND status = 'Printed' "
                                              "AND (odate IS NULL OR odate = '') ORDER BY CAutokey"),
                               {accountKey, number, party});
    if (!r.ok)
        return Failure{r.error};
    // Amount and date compared here, exactly: a stored REAL is no value to match in SQL.
    for (const SqlRow &row : r.rows) {
        if (Amount::fromStored(row.at(1), amount.places) == amount && codec::FromStoredDate(row.at(2)) == chequeDate)
            return std::optional<qint64>(row.at(0).toLongLong());
    }
    return std::optional<qint64>();
}

// ---------------------------------------------------------------- receipt vouchers

Result<qint64> NextReceiptNumber(qint32 companyKey)
{
    // Only numbers count: Add to PDC writes empty numbers, and a text typed
    // into the box once must not stop the numbering. The partial index on
    // the numbers written in digits alone gives the highest below the
    // largest from its end, whatever the other rows hold; a number of more
    // than eighteen digits (past 64 bits) is passed over. The column compares
    // case-blind; the number read from it compares as a number.
    const SqlResult r = RunSql(QStringLiteral("SELECT rvno FROM tblChequeDet WHERE compAutokey = ? AND %1 "
                                              "AND CAST(rvno AS INTEGER) COLLATE BINARY < ? AND length(rvno) <= 18 "
                                              "ORDER BY CAST(rvno AS INTEGER) COLLATE BINARY DESC LIMIT 1")
                                   .arg(ReceiptDigitsOnly()),
                               {companyKey, LargestReceiptNumber});
    if (!r.ok)
        return Failure{r.error};
    if (r.rows.isEmpty())
        return qint64(1);
    return r.rows.first().text(0).toLongLong() + 1;
}

namespace {

// Every stored column of a voucher row, the key last. The first fifteen are
// those the screen shows, in this order.
const QString kVoucherSelect = QStringLiteral(
    "SELECT account, party, cdate, cno, ref, amtRec, ref2, bankname, bank, rvno, isSubmitted, fromDate, toDate, "
    "bldg, address, AccAutokey, compAutokey, odate, amt, userAutokey, spareNumber, status, sec, CAutokey "
    "FROM tblChequeDet WHERE compAutokey = ? AND rvno = ? ORDER BY CAutokey");
constexpr int kVoucherColumns = 23;
constexpr int kAmountPaid = 18;
constexpr int kStatus = 21;

} // namespace

Result<QList<ReceiptVoucherRow>> ReadReceiptVoucher(qint32 companyKey, const QString &voucherNumber, int places)
{
    const SqlResult r = RunSql(kVoucherSelect, {companyKey, voucherNumber});
    if (!r.ok)
        return Failure{r.error};
    QList<ReceiptVoucherRow> out;
    out.reserve(r.count());
    for (const SqlRow &row : r.rows) {
        ReceiptVoucherRow v;
        v.cheque.account = row.text(0);
        v.cheque.party = row.text(1);
        v.cheque.chequeDate = storedDate(row.at(2)).value_or(QDate());
        v.cheque.chequeNumber = row.at(3).toLongLong();
        v.cheque.reference = row.text(4);
        v.cheque.amount = Amount::fromStored(row.at(5), places);
        v.cheque.customer = row.text(6);
        v.cheque.customerBank = row.text(7);
        v.accountLabel = row.text(8);
        v.voucherNumber = row.text(9);
        v.submitted = row.text(10).trimmed() == QLatin1String("1");
        v.contractFrom = storedDate(row.at(11));
        v.contractTo = storedDate(row.at(12));
        v.building = row.text(13);
        v.address = row.text(14);
        v.key = row.at(kVoucherColumns).toLongLong();
        v.columns = row.values().mid(0, kVoucherColumns);
        out << v;
    }
    return out;
}

namespace {

// A row of the voucher that a print holds, inside the caller's write: its
// rows are then neither replaced nor deleted. The refusal, or nothing.
Result<QString> heldVoucherRow(qint32 companyKey, const QString &voucherNumber)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT CAutokey, cno FROM tblChequeDet WHERE compAutokey = ? AND rvno = ? "
                                              "AND status = ? ORDER BY CAutokey"),
                               {companyKey, voucherNumber, PrintingStatus()});
    if (!r.ok)
        return Failure{r.error};
    for (const SqlRow &row : r.rows) {
        const Result<RowHold> hold = RegisterRowHold(row.at(0).toLongLong());
        if (!hold.ok())
            return Failure{hold.error()};
        if (hold.value().held())
            return RowHoldMessage(hold.value(), row.at(1).toLongLong())
                   + QStringLiteral(" The receipt voucher %1 was not changed.").arg(voucherNumber);
    }
    return QString();
}

// "Row 2, cheque 000102," as the voucher's grid numbered it.
QString voucherRowNamed(qsizetype position, const ReceiptVoucherRow &row)
{
    const QString name = QStringLiteral("Row %1").arg(position);
    return row.cheque.chequeNumber > 0
               ? name + QStringLiteral(", cheque %1,").arg(row.cheque.chequeNumber, 6, 10, QLatin1Char('0'))
               : name;
}

// What the row holds, as the register's messages say it.
QString voucherRowText(const ReceiptVoucherRow &row)
{
    StoredEntry e;
    e.party = row.cheque.party;
    e.paid = Amount::fromStored(row.columns.value(kAmountPaid), kReadBackPlaces);
    e.received = Amount::fromStored(row.columns.value(5), kReadBackPlaces);
    e.status = row.columns.value(kStatus).toString();
    return RegisterRowText(e);
}

// The names of the stored columns that differ, as the screens call them.
QString changedFields(const QVariantList &was, const QVariantList &now)
{
    static const char *const names[kVoucherColumns] = {
        "account",      "unit",           "cheque date",  "cheque number", "owner",     "amount",
        "customer",     "customer's bank", "deposit bank", "voucher number", "documents submitted",
        "contract from", "contract to",   "building",     "customer address", "deposit account",
        "company",      "entry date",     "paid amount",  "user",          "spare number", "status",
        "security cheque"};
    QStringList fields;
    for (int i = 0; i < kVoucherColumns; ++i) {
        if (was.value(i) != now.value(i))
            fields << QString::fromLatin1(names[i]);
    }
    return fields.join(QStringLiteral(", "));
}

// Inside the caller's write: the voucher as it stands now, and what differs
// from the rows a screen read of it (empty when it holds exactly those rows,
// each as read).
struct VoucherNow
{
    QList<ReceiptVoucherRow> rows;
    QString changed;
};

Result<VoucherNow> voucherAgainstRead(qint32 companyKey, const QString &voucherNumber,
                                      const QList<ReceiptVoucherRow> &read)
{
    const Result<QList<ReceiptVoucherRow>> current = ReadReceiptVoucher(companyKey, voucherNumber, 2);
    if (!current.ok())
        return Failure{current.error()};
    VoucherNow now{current.value(), QString()};
    QHash<qint64, qsizetype> nowAt;
    for (qsizetype i = 0; i < now.rows.size(); ++i)
        nowAt.insert(now.rows[i].key, i);
    QStringList differences;
    QSet<qint64> readKeys;
    for (qsizetype k = 0; k < read.size(); ++k) {
        const ReceiptVoucherRow &was = read[k];
        readKeys.insert(was.key);
        const auto at = nowAt.constFind(was.key);
        if (at == nowAt.cend())
            differences << QStringLiteral("%1 is no longer in it (it held %2).")
                               .arg(voucherRowNamed(k + 1, was), voucherRowText(was));
        else if (now.rows[*at].columns != was.columns)
            differences << QStringLiteral("%1 was changed (%2): it now holds %3 (loaded as %4).")
                               .arg(voucherRowNamed(k + 1, was), changedFields(was.columns, now.rows[*at].columns),
                                    voucherRowText(now.rows[*at]), voucherRowText(was));
    }
    for (qsizetype i = 0; i < now.rows.size(); ++i) {
        if (!readKeys.contains(now.rows[i].key))
            differences << QStringLiteral("%1 was added: %2.")
                               .arg(voucherRowNamed(i + 1, now.rows[i]), voucherRowText(now.rows[i]));
    }
    if (differences.isEmpty())
        return now;
    constexpr qsizetype named = 3;
    const qsizetype more = differences.size() - named;
    if (more > 0) {
        differences = differences.mid(0, named);
        differences << QStringLiteral("(and %1 more)").arg(more);
    }
    now.changed = QStringLiteral("The receipt voucher %1 was changed on another workstation or window since it was "
                                 "loaded here: %2")
                      .arg(voucherNumber, differences.join(QLatin1Char(' ')));
    return now;
}

// The rows of one voucher held or changed since `read`: the refusal, or nothing.
Result<VoucherNow> voucherStillAsRead(qint32 companyKey, const QString &voucherNumber,
                                      const QList<ReceiptVoucherRow> &read, const QString &nothingDone)
{
    const Result<QString> held = heldVoucherRow(companyKey, voucherNumber);
    if (!held.ok())
        return Failure{held.error()};
    if (!held.value().isEmpty())
        return Failure{held.value()};
    Result<VoucherNow> now = voucherAgainstRead(companyKey, voucherNumber, read);
    if (now.ok() && !now.value().changed.isEmpty())
        return Failure{now.value().changed + QLatin1Char(' ') + nothingDone};
    return now;
}

QString changedWhileSaving(const QString &voucherNumber)
{
    return QStringLiteral("The receipt voucher %1 changed while it was being saved; nothing was saved.")
        .arg(voucherNumber);
}

// A grid row written over a stored row of the voucher: the columns an insert
// writes, and those it leaves empty emptied, so the row stands as a new one
// would but keeps its key; only while it is still the voucher's row as read
// (status included).
Result<void> writeOver(const ReceiptVoucherRow &stored, const QString &voucherNumber, const SqlValues &values)
{
    SqlValues v = values;
    v.append({QStringLiteral("sec"), QVariant(QMetaType(QMetaType::QString))});
    v.append({QStringLiteral("spareNumber"), QVariant(QMetaType(QMetaType::Double))});
    if (std::none_of(v.cbegin(), v.cend(), [](const auto &c) { return c.first == QLatin1String("odate"); }))
        v.append({QStringLiteral("odate"), QVariant(QMetaType(QMetaType::QString))});
    const SqlResult r = UpdateRows(QStringLiteral("tblChequeDet"), v,
                                   QStringLiteral("CAutokey = ? AND rvno = ? AND status IS ?"),
                                   {stored.key, voucherNumber, stored.columns.value(kStatus)});
    if (!r.ok)
        return Failure{r.error};
    if (r.rowsAffected != 1)
        return Failure{changedWhileSaving(voucherNumber)};
    return {};
}

} // namespace

Result<SavedReceiptVoucher> SaveReceiptVoucher(const BatchRecordHeader &header, const ReceiptVoucherTarget &target,
                                               bool submitted, const QList<BatchChequeRow> &rows)
{
    SqlTransaction tx;
    if (!tx.isActive())
        return Failure{tx.error()};
    SavedReceiptVoucher result{true, target.number, {}};
    const QString loaded = target.loaded.trimmed();
    if (QString::number(target.number) != loaded) {
        const Result<bool> taken = ReceiptVoucherExists(header.companyKey, QString::number(target.number));
        if (!taken.ok())
            return Failure{taken.error()};
        if (taken.value()) {
            if (!loaded.isEmpty() || target.numbering == VoucherNumbering::Typed)
                return SavedReceiptVoucher{false, target.number, {}};
            // Read inside this write transaction: no other workstation can
            // store the same number before this one commits.
            const Result<qint64> next = NextReceiptNumber(header.companyKey);
            if (!next.ok())
                return Failure{next.error()};
            result.number = next.value();
        }
    }
    const QString number = QString::number(result.number);
    // Each grid row names the row it was loaded from, once, among those read:
    // a key from anywhere else would write one cheque over another.
    QHash<qint64, qsizetype> readAt;
    for (qsizetype i = 0; i < target.read.size(); ++i)
        readAt.insert(target.read[i].key, i);
    QSet<qint64> kept;
    for (const BatchChequeRow &row : rows) {
        if (row.loadedKey == 0)
            continue;
        if (loaded.isEmpty() || !readAt.contains(row.loadedKey) || kept.contains(row.loadedKey))
            return Failure{QStringLiteral("A row of the grid is no longer the voucher's own row as it was loaded; "
                                          "nothing was saved. Load the voucher again (Find) to change it.")};
        kept.insert(row.loadedKey);
    }
    QHash<qint64, ReceiptVoucherRow> stored;
    if (!loaded.isEmpty()) {
        const Result<VoucherNow> now =
            voucherStillAsRead(header.companyKey, loaded, target.read,
                               QStringLiteral("Nothing was saved; the grid keeps what you typed. Load the voucher "
                                              "again (Find) to change it as it now stands."));
        if (!now.ok())
            return Failure{now.error()};
        for (const ReceiptVoucherRow &row : now.value().rows)
            stored.insert(row.key, row);
    }
    // A row deleted in the grid deletes its own key, and no other.
    for (const ReceiptVoucherRow &row : std::as_const(stored)) {
        if (kept.contains(row.key))
            continue;
        const SqlResult d =
            RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ? AND rvno = ? AND status IS ?"),
                   {row.key, loaded, row.columns.value(kStatus)});
        if (!d.ok)
            return Failure{d.error};
        if (d.rowsAffected != 1)
            return Failure{changedWhileSaving(loaded)};
    }
    for (const BatchChequeRow &row : rows) {
        const SqlValues values = registerValues(header, row, RowKind::Received, number, submitted);
        if (row.loadedKey != 0) {
            if (const Result<void> written = writeOver(stored.value(row.loadedKey), loaded, values); !written.ok())
                return Failure{written.error()};
            result.gridKeys << row.loadedKey;
            continue;
        }
        const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"), values);
        if (!r.ok)
            return Failure{r.error};
        result.gridKeys << r.lastInsertId.toLongLong();
    }
    const Result<QList<ReceiptVoucherRow>> saved = ReadReceiptVoucher(header.companyKey, number, 2);
    if (!saved.ok())
        return Failure{saved.error()};
    result.rows = saved.value();
    if (const Result<void> committed = tx.commit(); !committed.ok())
        return Failure{committed.error()};
    return result;
}

Result<bool> ReceiptVoucherExists(qint32 companyKey, const QString &voucherNumber)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT 1 FROM tblChequeDet WHERE compAutokey = ? AND rvno = ? LIMIT 1"),
                               {companyKey, voucherNumber});
    if (!r.ok)
        return Failure{r.error};
    return !r.isEmpty();
}

Result<int> DeleteReceiptVoucher(qint32 companyKey, const QString &voucherNumber,
                                 const std::optional<QList<ReceiptVoucherRow>> &read)
{
    SqlTransaction tx;
    if (!tx.isActive())
        return Failure{tx.error()};
    if (read) {
        if (const Result<VoucherNow> now = voucherStillAsRead(
                companyKey, voucherNumber, *read,
                QStringLiteral("Nothing was deleted. Load the voucher again (Find) to see it as it now stands."));
            !now.ok())
            return Failure{now.error()};
    } else {
        const Result<QString> held = heldVoucherRow(companyKey, voucherNumber);
        if (!held.ok())
            return Failure{held.error()};
        if (!held.value().isEmpty())
            return Failure{held.value()};
    }
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE compAutokey = ? AND rvno = ?"),
                               {companyKey, voucherNumber});
    if (!r.ok)
        return Failure{r.error};
    if (const Result<void> committed = tx.commit(); !committed.ok())
        return Failure{committed.error()};
    return r.rowsAffected;
}

namespace {

// The distinct non-empty values of a text column of the company's register
// rows, in order: one index seek per value found (the index on company and
// column), instead of reading every row that carries one.
Result<QStringList> distinctCompanyTexts(qint32 companyKey, const QString &column)
{
    // The column comes from the two callers below, never from input.
    const QString sql = QStringLiteral(
                            "WITH RECURSIVE v(x) AS ("
                            "SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > '') "
                            "UNION ALL SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > v.x) "
                            "FROM v WHERE v.x IS NOT NULL) "
                            "SELECT x FROM v WHERE x IS NOT NULL")
                            .arg(column);
    return firstColumn(RunSql(sql, {companyKey, companyKey}));
}

} // namespace

Result<QStringList> RecordedBuildings(qint32 companyKey)
{
    return distinctCompanyTexts(companyKey, QStringLiteral("bldg"));
}

Result<QStringList> RecordedAccountTexts(qint32 companyKey)
{
    return distinctCompanyTexts(companyKey, QStringLiteral("account"));
}

Result<QStringList> CompanyPayeeNames(qint32 companyKey, bool activeOnly)
{
    return firstColumn(RunSql(activeOnly ? QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ? "
                                                          "AND active = '1' ORDER BY partyname")
                                         : QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ? "
                                                          "ORDER BY partyname"),
                              {companyKey}));
}
