/*
 * Reads and stores payment and receipt vouchers, each a header row per cheque and company plus
 * bill lines, with tablesOf supplying the table and column names for each kind. A save runs
 * through saveVoucherWith in one SqlTransaction. It checks that the cheque belongs to the company,
 * compares the cheque and the voucher as the screen read them against what is stored now, settles
 * the voucher number, writes header and lines, optionally writes the register row, then reads the
 * voucher back for the next compare before committing. VoucherAsRead snapshots go round:
 * LoadVoucher produces one, SaveVoucher and DeleteVoucherHeader compare against it, and a save
 * returns a fresh one in its report. RecordChequeWithVoucher inserts a new cheque and its voucher
 * in one transaction.
 */
#include "storage/vouchers.h"
#include "base/valuecodec.h"

#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "words/decimaltext.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <utility>

namespace {

// In order: header table, bill-line table, voucher number column, header key column, the line
// column that holds the cheque key, and the column lines are ordered by.
struct Tables
{
    QString header, lines, number, headerKey, lineKey, lineOrder;
};

// Table and column names come from here only, never from input.
Tables tablesOf(VoucherKind kind)
{
    // Any kind other than Payment gets the receipt tables.
    if (kind == VoucherKind::Payment)
        return {QStringLiteral("tblPV"), QStringLiteral("tblPVDet"), QStringLiteral("pvno"),
                QStringLiteral("PVAutokey"), QStringLiteral("pvauto"), QStringLiteral("pvkey")};
    return {QStringLiteral("tblRV"), QStringLiteral("tblRVDet"), QStringLiteral("rvno"), QStringLiteral("RVAutokey"),
            QStringLiteral("rvauto"), QStringLiteral("rvkey")};
}

// Stored dates are ISO text, perhaps with a time of day; files written by
// hand may hold the shown form.
QDate readDate(const QString &stored)
{
    // Tries the stored ISO form first, then reads the first ten characters of the trimmed text in
    // the shown form. Neither gives an invalid QDate.
    const QDate d = codec::FromStoredDate(stored);
    return d.isValid() ? d : codec::ReadTypedDate(stored.trimmed().left(10), codec::DateAccept::Shown).value_or(QDate());
}

// How the cheque key and the company key appear in every statement that
// must stay within one company's cheques.
const QString kChequeOfCompany =
    QStringLiteral("EXISTS (SELECT 1 FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?)");

// SELECT EXISTS gives 1 or 0, so a read that works always yields one value.
Result<bool> chequeOfCompany(qint32 chequeKey, qint32 companyKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ") + kChequeOfCompany, {chequeKey, companyKey});
    if (!r.ok)
        return Failure{r.error};
    return r.scalar().toInt() != 0;
}

// Checks the line amounts before anything is written: receipts (and the
// first save of the cheque-with-voucher screen) refuse a text that is no
// number rather than store 0 for it.
bool linesAcceptable(const QList<VoucherLine> &lines, bool refuseTextAmounts)
{
    // When text is not refused, VoucherLinesAsStored later stores such a line with amount 0.
    if (!refuseTextAmounts)
        return true;
    for (const VoucherLine &l : lines)
        if (l.amountNotNumber)
            return false;
    return true;
}

// Carries no keys, so the same list serves both the update and, with the keys appended, the
// insert.
SqlValues headerValues(const Tables &t, const VoucherHeader &h)
{
    return {{t.number, h.number},
            {QStringLiteral("bank"), h.bank},
            {QStringLiteral("descr"), h.description},
            {QStringLiteral("cno"), h.chequeNumber},
            {QStringLiteral("amount"), h.amount.text()},
            {QStringLiteral("party"), h.party},
            {QStringLiteral("ref"), h.reference},
            {QStringLiteral("cdate"), codec::StoredDate(h.chequeDate)},
            {QStringLiteral("vdate"), codec::StoredDate(h.voucherDate)}};
}

// Writes the header (update, else insert) and rewrites the lines; the caller
// holds the transaction.
Result<void> writeVoucher(VoucherKind kind, qint32 chequeKey, qint32 companyKey, const VoucherHeader &header,
                          const QList<VoucherLine> &lines)
{
    const Tables t = tablesOf(kind);
    // An update comes first. Zero rows affected means this cheque and company have no header yet,
    // so one is inserted with both keys.
    SqlResult r = UpdateRows(t.header, headerValues(t, header),
                             QStringLiteral("chkAutokey = ? AND compautokey = ?"), {chequeKey, companyKey});
    if (r.ok && r.rowsAffected == 0) {
        SqlValues v = headerValues(t, header);
        v.append({QStringLiteral("chkAutokey"), chequeKey});
        v.append({QStringLiteral("compautokey"), companyKey});
        r = InsertRow(t.header, v);
    }
    if (!r.ok)
        return Failure{r.error};
    // Lines are removed by cheque key alone, since lines carry no company, and then all are
    // written again. The caller's transaction keeps the delete and the inserts together.
    r = RunSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.lines, t.lineKey), {chequeKey});
    if (!r.ok)
        return Failure{r.error};
    // One prepared statement for every line.
    QSqlDatabase db = MainConnection();
    // Prepared once and bound again for each line.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2, billno, billdate, descr, amount) VALUES (?, ?, ?, ?, ?)")
                       .arg(t.lines, t.lineKey)))
        return Failure{DescribeDatabaseError(q.lastError(), db)};
    // Every line as stored carries an amount (an empty one is zero, whose
    // places do not matter).
    for (const VoucherLine &l : VoucherLinesAsStored(kind, lines, 2)) {
        q.bindValue(0, chequeKey);
        q.bindValue(1, l.billNumber);
        q.bindValue(2, l.billDate);
        q.bindValue(3, l.description);
        // Always holds a value here, because VoucherLinesAsStored replaces an empty amount with
        // zero.
        q.bindValue(4, l.amount->stored());
        if (!q.exec())
            return Failure{DescribeDatabaseError(q.lastError(), db)};
    }
    return {};
}

// A number of digits only, as the screens propose them: such numbers are the
// same by value ("12" is "00012"), other texts by their text.
bool allDigits(const QString &number)
{
    // ASCII digits after trimming. For example, " 12 " matches, while "+12" and "1 2" do not.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(number.trimmed()).hasMatch();
}

bool sameNumber(const QString &a, const QString &b)
{
    // Two digit-only numbers within 18 significant digits compare as integers, so "12" equals
    // "00012". Otherwise the trimmed texts must match exactly, so "A12" is not "a12".
    if (allDigits(a) && allDigits(b) && !VoucherNumberOutOfRange(a) && !VoucherNumberOutOfRange(b))
        return a.trimmed().toLongLong() == b.trimmed().toLongLong();
    return a.trimmed() == b.trimmed();
}

// Whether the voucher of another cheque of the company has this number.
Result<bool> numberTaken(VoucherKind kind, qint32 chequeKey, qint32 companyKey, const QString &number)
{
    const Tables t = tablesOf(kind);
    // CAST reads a text's leading number, so stored "12abc" matches 12 in the query. The
    // sameNumber check below then rejects it, because "12abc" is not all digits and is compared by
    // text.
    const bool byValue = allDigits(number) && !VoucherNumberOutOfRange(number);
    // By value through the index on company and number read as an integer.
    const SqlResult r =
        byValue ? RunSql(QStringLiteral("SELECT %1 FROM %2 WHERE compautokey = ? AND CAST(%1 AS INTEGER) "
                                        "COLLATE BINARY = ? AND chkAutokey IS NOT ?")
                             .arg(t.number, t.header),
                         {companyKey, number.trimmed().toLongLong(), chequeKey})
                : RunSql(QStringLiteral("SELECT %1 FROM %2 WHERE compautokey = ? AND %1 = ? AND chkAutokey IS NOT ?")
                             .arg(t.number, t.header),
                         {companyKey, number, chequeKey});
    if (!r.ok)
        return Failure{r.error};
    for (const SqlRow &row : r.rows)
        if (sameNumber(row.text(0), number))
            return true;
    return false;
}

// Settles the number of the voucher about to be written, inside the
// caller's write transaction: no other workstation can store a number
// between this look and the write. Saved when `header` holds the number to
// store.
Result<VoucherSaveResult> settleNumber(VoucherKind kind, qint32 chequeKey, qint32 companyKey, VoucherHeader &header,
                                       VoucherNumbering numbering)
{
    // Checked first, so a number too large for qint64 never reaches toLongLong.
    if (VoucherNumberOutOfRange(header.number))
        return VoucherSaveResult::NumberOutOfRange;
    // An empty number is stored as empty; it never collides.
    if (header.number.trimmed().isEmpty())
        return VoucherSaveResult::Saved; // no number given, none to give twice
    const Tables t = tablesOf(kind);
    // A voucher keeps its own stored number, even one an older file holds
    // twice; a cheque not yet written (key 0) has no voucher of its own.
    if (chequeKey != 0) {
        // The first header by key, the same one the screens show. If its number is the typed one,
        // the voucher keeps it even when another voucher holds it too.
        const SqlResult own = RunSql(VoucherHeaderSql(kind), {chequeKey, companyKey});
        if (!own.ok)
            return Failure{own.error};
        if (!own.isEmpty() && sameNumber(own.first().text(0), header.number))
            return VoucherSaveResult::Saved;
    }
    const Result<bool> taken = numberTaken(kind, chequeKey, companyKey, header.number);
    if (!taken.ok())
        return Failure{taken.error()};
    if (!taken.value())
        return VoucherSaveResult::Saved;
    // Typed numbering refuses a number that is taken. Other numbering replaces it with the
    // company's next free number, for example "00042" when the highest is 41.
    if (numbering == VoucherNumbering::Typed)
        return VoucherSaveResult::NumberTaken;
    const Result<QString> next = NextVoucherNumber(kind, companyKey);
    if (!next.ok())
        return Failure{next.error()};
    header.number = next.value();
    return VoucherSaveResult::Saved;
}

} // namespace

QString NextVoucherNumberSql(VoucherKind kind)
{
    // The index on company and the number read as an integer (binary order)
    // gives the highest from its end, without reading the company's vouchers.
    const Tables t = tablesOf(kind);
    // The bound keeps out numbers beyond LargestVoucherNumber. Non-numeric texts cast to 0 and
    // negative ones stay negative, which NextVoucherNumber treats as 0.
    return QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM %2 WHERE compautokey = ? AND %1 IS NOT NULL "
                          "AND CAST(%1 AS INTEGER) COLLATE BINARY <= %3 "
                          "ORDER BY CAST(%1 AS INTEGER) COLLATE BINARY DESC LIMIT 1")
        .arg(t.number, t.header)
        .arg(LargestVoucherNumber);
}

QString VoucherHeaderSql(VoucherKind kind)
{
    const Tables t = tablesOf(kind);
    // Ordering by the header key makes the oldest header the first when a file holds several for
    // one cheque.
    return QStringLiteral("SELECT %1, bank, descr, cno, amount, party, ref, cdate, vdate FROM %2 "
                          "WHERE chkAutokey = ? AND compautokey = ? ORDER BY %3 LIMIT 1")
        .arg(t.number, t.header, t.headerKey);
}

Result<QString> NextVoucherNumber(VoucherKind kind, qint32 companyKey)
{
    // An empty result (no numbered voucher in the company) starts at "00001". Otherwise the
    // highest plus one is padded to five places, so a highest of 7 becomes 8.
    const SqlResult r = RunSql(NextVoucherNumberSql(kind), {companyKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return QStringLiteral("00001");
    qint64 highest = r.scalar().toLongLong();
    // For example, a highest of -5 becomes 0, so the next number is 1.
    if (highest < 0)
        highest = 0; // "-5" begins with no number of ours
    return words::padLeft(QString::number(highest + 1), 5);
}

// Counts the significant digits in the leading digit run after an optional sign. For example,
// "000123" counts 3 and "12abc" counts 2, while nineteen nines count 19 and are out of range.
// Eighteen digits always fit in qint64, whose maximum has 19.
bool VoucherNumberOutOfRange(const QString &number)
{
    // As SQLite reads a number from text: blanks, a sign, then digits.
    QString t = number.trimmed();
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    qsizetype end = 0;
    // QChar::isDigit also accepts digits of other scripts, which SQLite does not read as a number;
    // the code check stops at them.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    qsizetype start = 0;
    while (start < end && t[start] == QLatin1Char('0'))
        ++start;
    return end - start > 18;
}

QString VoucherNumberMessage(VoucherSaveResult refusal, const QString &number)
{
    if (refusal == VoucherSaveResult::NumberOutOfRange)
        return QStringLiteral("The voucher number %1 is too large: a voucher number has at most 18 digits.")
            .arg(number.trimmed());
    return QStringLiteral("The voucher number %1 belongs to another voucher of this company. Type a number of its "
                          "own for this voucher.")
        .arg(number.trimmed());
}

// LEFT JOINs keep a cheque whose account or settings row is missing. ORDER BY s.BSAutokey picks
// the first settings row when an account has several.
Result<std::optional<VoucherCheque>> ReadVoucherCheque(qint32 chequeKey, qint32 companyKey)
{
    // One statement: the cheque, its account's bank name and its options.
    const SqlResult r = RunSql(QStringLiteral("SELECT c.CAutokey, c.compAutokey, c.AccAutokey, c.cno, c.cdate, "
                                              "a.Bank, c.party, c.ref, c.amt, c.amtRec, s.ar, s.lng, s.symbol, "
                                              "s.ar1, s.Ar2, c.bank, c.status FROM tblChequeDet c "
                                              "LEFT JOIN tblAccount a ON a.ACCAutokey = c.AccAutokey "
                                              "LEFT JOIN tblBankSettings s ON s.AccAutokey = c.AccAutokey "
                                              "WHERE c.CAutokey = ? AND c.compAutokey = ? ORDER BY s.BSAutokey LIMIT 1"),
                               {chequeKey, companyKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<VoucherCheque>();
    const SqlRow &row = r.first();
    VoucherCheque c;
    // A key that is no number fails the read: the voucher is never filed
    // under cheque, company or account 0.
    const std::pair<int, qint32 *> keys[] = {{0, &c.key}, {1, &c.companyKey}, {2, &c.accountKey}};
    for (const auto &[column, key] : keys) {
        const Result<qint32> read = ReadKey(row.at(column));
        if (!read.ok())
            return Failure{read.error()};
        *key = read.value();
    }
    c.chequeNumber = row.at(3).toLongLong();
    c.chequeDate = readDate(row.text(4));
    // With no account row, the bank name falls back to the account key as text.
    c.bankName = row.text(5).isEmpty() ? QString::number(c.accountKey) : row.text(5);
    c.party = row.text(6);
    c.reference = row.text(7);
    // Only "1000" gives thousandths. Any other value, empty included, gives "100", and
    // FractionPlaces then sets the places both amounts are read with.
    c.fraction = row.text(10) == QLatin1String("1000") ? QStringLiteral("1000") : QStringLiteral("100");
    c.paid = Amount::fromStored(row.at(8), codec::FractionPlaces(c.fraction));
    c.received = Amount::fromStored(row.at(9), codec::FractionPlaces(c.fraction));
    // An empty language setting defaults to "E".
    c.wordsMode = row.text(11).isEmpty() ? QStringLiteral("E") : row.text(11);
    c.symbol = row.text(12);
    c.arabicCurrency = row.text(13);
    c.arabicSubunit = row.text(14);
    // The compared fields from this same read, in the columns a register
    // row is read with.
    StoredEntry read;
    // Account, party, cheque date, paid, received, bank, reference, cheque number and status.
    // ListedChangesNow later compares this against the register during a save.
    read.columns = {row.at(2), row.at(6), row.at(4), row.at(8), row.at(9), row.at(15), row.at(7), row.at(3),
                    row.at(16)};
    c.asRead = ListedAsRead(c.key, read, codec::FractionPlaces(c.fraction));
    return std::optional<VoucherCheque>(c);
}

Result<VoucherAccount> ReadVoucherAccount(const QString &label, qint32 companyKey)
{
    // The account is found by its label within the company; with several matches, the lowest
    // account key and then the first settings row win.
    const SqlResult r = RunSql(QStringLiteral("SELECT a.ACCAutokey, s.ar, s.lng FROM tblAccount a "
                                              "LEFT JOIN tblBankSettings s ON s.AccAutokey = a.ACCAutokey "
                                              "WHERE a.AccBank = ? AND a.compAutokey = ? "
                                              "ORDER BY a.ACCAutokey, s.BSAutokey LIMIT 1"),
                               {label, companyKey});
    if (!r.ok)
        return Failure{r.error};
    VoucherAccount account;
    // No such account yields a VoucherAccount with its default members.
    if (r.isEmpty())
        return account;
    const Result<qint32> key = ReadKey(r.first().at(0));
    if (!key.ok())
        return Failure{key.error()};
    account.key = key.value();
    if (r.first().text(1) == QLatin1String("1000"))
        account.fraction = QStringLiteral("1000");
    if (!r.first().text(2).isEmpty())
        account.wordsMode = r.first().text(2);
    return account;
}

namespace {

// The voucher's rows as stored: its first header (as the screens show only
// that one) and its lines, in the columns VoucherHeaderSql and the line read
// give.
std::function<void()> &voucherReadHook()
{
    // Empty unless SetVoucherReadHook set it. When set, readVoucherRows calls it between the
    // header read and the line read.
    static std::function<void()> hook;
    return hook;
}

Result<VoucherAsRead> readVoucherRows(VoucherKind kind, qint32 chequeKey, qint32 companyKey, int places)
{
    const Tables t = tablesOf(kind);
    // Header and lines of one state: outside a write, the two reads share one
    // read of the file, so another desk's save between them is seen whole or
    // not at all.
    sqlite3 *db = SqliteHandle(MainConnection());
    // A read transaction is begun only when none is open, that is in autocommit and when BEGIN
    // succeeds. Inside a caller's write transaction, both reads already share that transaction.
    const bool together = db && sqlite3_get_autocommit(db) != 0
                          && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs on every return path: the read transaction is committed, or rolled back if the commit
    // fails.
    const auto end = qScopeGuard([db, together] {
        if (together && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    const SqlResult h = RunSql(VoucherHeaderSql(kind), {chequeKey, companyKey});
    if (!h.ok)
        return Failure{h.error};
    if (voucherReadHook())
        voucherReadHook()();
    // The lines carry no company: they count only under a cheque of this company.
    const SqlResult l = RunSql(QStringLiteral("SELECT billno, billdate, descr, amount FROM %1 WHERE %2 = ? AND ")
                                       .arg(t.lines, t.lineKey)
                                   + kChequeOfCompany + QStringLiteral(" ORDER BY %1").arg(t.lineOrder),
                               {chequeKey, chequeKey, companyKey});
    if (!l.ok)
        return Failure{l.error};
    VoucherAsRead v;
    v.places = places;
    // Left empty when there is no header, so VoucherChanges can tell a deleted voucher from an
    // unchanged one.
    if (!h.isEmpty())
        v.header = h.first().values();
    for (const SqlRow &row : l.rows)
        v.lines.append(row.values());
    return v;
}

// The columns the header and a line are compared and named by.
constexpr int kHeaderAmount = 4, kLineAmount = 3;

bool sameStored(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal; a null and a value differ.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // A number by its own decimal text (501 is 501.0); text as it stands, so
    // "00007" is not "7".
    auto number = [](const QVariant &v) {
        const int type = v.typeId();
        return type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::LongLong
               || type == QMetaType::Int;
    };
    // A number compared with text falls to toString, so integer 7 equals text "7" but not text
    // "00007".
    if (number(a) && number(b))
        return StoredOwnText(a) == StoredOwnText(b);
    return a.toString() == b.toString();
}

// "amount "2.00" (read "1.00")"; an amount whose shown places hide the
// change is named as stored.
void nameChange(QStringList &changes, const QString &what, const QVariant &now, const QVariant &read, bool amount,
                int places)
{
    if (sameStored(now, read))
        return;
    auto shown = [&](const QVariant &v) {
        return amount && !v.isNull() ? Amount::fromStored(v, places).text() : v.toString();
    };
    // Stored values that differ yet show the same text at these places are named by their stored
    // text, with an empty one shown as "none".
    if (amount && shown(now) == shown(read))
        changes << QStringLiteral("%1 %2 as stored (read %3)")
                       .arg(what, StoredOwnText(now).isEmpty() ? QStringLiteral("none") : StoredOwnText(now),
                            StoredOwnText(read).isEmpty() ? QStringLiteral("none") : StoredOwnText(read));
    else
        changes << QStringLiteral("%1 \"%2\" (read \"%3\")").arg(what, shown(now), shown(read));
}

} // namespace

QStringList VoucherChanges(VoucherKind kind, const VoucherAsRead &read, const VoucherAsRead &now)
{
    QStringList changes;
    // The read snapshot's places serve both sides, so the same stored value always shows alike.
    const int places = read.places;
    // Both absent adds nothing for the header; only the lines are then compared.
    if (read.header && !now.header)
        changes << QStringLiteral("its voucher was deleted");
    else if (!read.header && now.header)
        changes << QStringLiteral("a voucher numbered \"%1\" was saved for it").arg(now.header->value(0).toString());
    else if (read.header && now.header) {
        const QString headerNames[] = {QStringLiteral("voucher number"),
                                       QStringLiteral("bank"),
                                       QStringLiteral("description"),
                                       QStringLiteral("cheque number"),
                                       QStringLiteral("amount"),
                                       kind == VoucherKind::Payment ? QStringLiteral("paid to")
                                                                    : QStringLiteral("received from"),
                                       QStringLiteral("being for"),
                                       QStringLiteral("cheque date"),
                                       QStringLiteral("voucher date")};
        // headerNames follows the column order of VoucherHeaderSql, with the amount at
        // kHeaderAmount.
        for (int c = 0; c < int(std::size(headerNames)); ++c)
            nameChange(changes, headerNames[c], now.header->value(c), read.header->value(c), c == kHeaderAmount,
                       places);
    }
    if (read.lines.size() != now.lines.size())
        changes << QStringLiteral("%1 bill lines (read %2)").arg(now.lines.size()).arg(read.lines.size());
    const QString lineNames[] = {QStringLiteral("bill number"), QStringLiteral("bill date"),
                                 QStringLiteral("description"), QStringLiteral("amount")};
    for (qsizetype n = 0; n < std::min(read.lines.size(), now.lines.size()); ++n)
        for (int c = 0; c < int(std::size(lineNames)); ++c)
            nameChange(changes, QStringLiteral("bill line %1 %2").arg(n + 1).arg(lineNames[c]), now.lines[n].value(c),
                       read.lines[n].value(c), c == kLineAmount, places);
    return changes;
}

QString VoucherChangedText(const VoucherAsRead &read, const QString &chequeNumber, const QStringList &changes)
{
    const QString voucher = chequeNumber.trimmed().isEmpty()
                                ? QStringLiteral("The voucher of this cheque")
                                : QStringLiteral("The voucher of cheque %1").arg(chequeNumber.trimmed());
    const QString by = read.readBy.isEmpty() ? QStringLiteral("this window") : read.readBy;
    return QStringLiteral("%1 was changed elsewhere since %2 read it: %3.")
        .arg(voucher, by, changes.join(QStringLiteral(", ")));
}

Result<StoredVoucher> LoadVoucher(VoucherKind kind, qint32 chequeKey, qint32 companyKey, int places)
{
    // Lines are loaded even when there is no header; exists stays false then.
    const Result<VoucherAsRead> rows = readVoucherRows(kind, chequeKey, companyKey, places);
    if (!rows.ok())
        return Failure{rows.error()};
    StoredVoucher v;
    v.asRead = rows.value();
    if (const std::optional<QVariantList> &h = v.asRead.header) {
        const QVariantList &row = *h;
        v.exists = true;
        v.header.number = row.value(0).toString();
        v.header.bank = row.value(1).toString();
        v.header.description = row.value(2).toString();
        v.header.chequeNumber = row.value(3).toString();
        v.header.amount = Amount::fromStored(row.value(4), places);
        v.header.party = row.value(5).toString();
        v.header.reference = row.value(6).toString();
        v.header.chequeDate = readDate(row.value(7).toString());
        v.header.voucherDate = readDate(row.value(8).toString());
    }
    for (const QVariantList &row : v.asRead.lines)
        v.lines.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                        row.value(3).isNull() ? std::nullopt : std::optional(Amount::fromStored(row.value(3), places))});
    return v;
}

QList<VoucherLine> VoucherLinesAsStored(VoucherKind kind, const QList<VoucherLine> &lines, int places)
{
    QList<VoucherLine> stored;
    stored.reserve(lines.size());
    for (const VoucherLine &l : lines) {
        // Empty means neither an amount nor a text that failed as a number. A payment keeps such
        // lines as zero, while a receipt drops them.
        const bool empty = !l.amount && !l.amountNotNumber;
        if (kind == VoucherKind::Receipt && empty)
            continue; // a receipt keeps only the lines that carry an amount
        // Bill number and date are cut to 50 characters, and the not-a-number flag is cleared,
        // since every stored line now carries an amount.
        stored.append({l.billNumber.left(50), l.billDate.left(50), l.description,
                       l.amount.value_or(Amount{0, places}), false});
    }
    return stored;
}

namespace {
// SaveVoucher's work inside the caller's transaction; Saved when written,
// with the number in `header` as stored.
Result<VoucherSaveResult> saveInTransaction(VoucherKind kind, qint32 chequeKey, qint32 companyKey,
                                            VoucherHeader &header, const QList<VoucherLine> &lines,
                                            VoucherNumbering numbering, const std::optional<ListedCheque> &asRead,
                                            const std::optional<VoucherAsRead> &voucherAsRead,
                                            VoucherSaveReport &report)
{
    // Checked first inside the transaction, so a cheque deleted or moved to another company is
    // refused before any compare or write.
    const Result<bool> there = chequeOfCompany(chequeKey, companyKey);
    if (!there.ok())
        return Failure{there.error()};
    if (!there.value())
        return VoucherSaveResult::NoSuchCheque;
    if (asRead) {
        // Any register change since the screen read the cheque is returned in the report, and
        // nothing is written.
        const Result<QStringList> changed = ListedChangesNow(*asRead);
        if (!changed.ok())
            return Failure{changed.error()};
        if (!changed.value().isEmpty()) {
            report.chequeChanges = changed.value();
            return VoucherSaveResult::ChequeChanged;
        }
    }
    // Another desk's voucher saved or deleted since the screen read it is
    // never written over.
    if (voucherAsRead) {
        // Read again with the snapshot's own places, so amounts compare on the same terms.
        const Result<VoucherAsRead> now = readVoucherRows(kind, chequeKey, companyKey, voucherAsRead->places);
        if (!now.ok())
            return Failure{now.error()};
        if (const QStringList changed = VoucherChanges(kind, *voucherAsRead, now.value()); !changed.isEmpty()) {
            report.voucherChanges = changed;
            return VoucherSaveResult::VoucherChanged;
        }
    }
    // May rewrite header.number when numbering is not Typed; the write below stores that number.
    const Result<VoucherSaveResult> settled = settleNumber(kind, chequeKey, companyKey, header, numbering);
    if (!settled.ok() || settled.value() != VoucherSaveResult::Saved)
        return settled;
    // No transaction is opened here; any failure leaves the caller's transaction uncommitted.
    if (const Result<void> written = writeVoucher(kind, chequeKey, companyKey, header, lines); !written.ok())
        return Failure{written.error()};
    return VoucherSaveResult::Saved;
}

// The voucher and what must follow it (`alsoWrite`: the cheque's register
// row) in one write transaction, both or neither; `report` receives the
// number stored and the voucher as written (or what refused it).
Result<VoucherSaveResult> saveVoucherWith(VoucherKind kind, qint32 chequeKey, qint32 companyKey, VoucherHeader header,
                                          const QList<VoucherLine> &lines, bool refuseTextAmounts,
                                          VoucherNumbering numbering,
                                          const std::function<Result<VoucherSaveResult>()> &alsoWrite,
                                          const std::optional<ListedCheque> &asRead,
                                          const std::optional<VoucherAsRead> &voucherAsRead, VoucherSaveReport &report)
{
    // Checked before the transaction opens, so a refused line costs no write.
    if (!linesAcceptable(lines, refuseTextAmounts))
        return VoucherSaveResult::LineAmountNotNumber;
    SqlTransaction transaction;
    if (!transaction.isActive())
        return Failure{transaction.error()};
    // The voucher first: it refuses a cheque that left the register or the company.
    const Result<VoucherSaveResult> saved =
        saveInTransaction(kind, chequeKey, companyKey, header, lines, numbering, asRead, voucherAsRead, report);
    // Any result other than Saved returns without commit, so nothing of this save is kept.
    if (!saved.ok() || saved.value() != VoucherSaveResult::Saved)
        return saved;
    if (alsoWrite) {
        const Result<VoucherSaveResult> also = alsoWrite();
        // A refusal from the second write likewise leaves the voucher already written uncommitted.
        if (!also.ok() || also.value() != VoucherSaveResult::Saved)
            return also;
    }
    // Read inside the write: what the next save of the screen compares.
    const Result<VoucherAsRead> written = readVoucherRows(kind, chequeKey, companyKey, header.amount.places);
    if (!written.ok())
        return Failure{written.error()};
    if (const Result<void> committed = transaction.commit(); !committed.ok())
        return Failure{committed.error()};
    // The report is filled only after the commit succeeds.
    report.storedNumber = header.number;
    report.written = written.value();
    // The reader's name carries over, so a later change message names the same reader.
    if (voucherAsRead)
        report.written->readBy = voucherAsRead->readBy;
    return VoucherSaveResult::Saved;
}
} // namespace

Result<VoucherSaveResult> SaveVoucher(VoucherKind kind, qint32 chequeKey, qint32 companyKey,
                                      const VoucherHeader &header, const QList<VoucherLine> &lines,
                                      bool refuseTextAmounts, VoucherNumbering numbering,
                                      const std::optional<ListedCheque> &asRead, VoucherSaveReport *report,
                                      const std::optional<VoucherAsRead> &voucherAsRead)
{
    VoucherSaveReport own;
    // Receipts always refuse text amounts. There is no second write, and a missing report goes to
    // a local that is dropped.
    return saveVoucherWith(kind, chequeKey, companyKey, header, lines, refuseTextAmounts || kind == VoucherKind::Receipt,
                           numbering, {}, asRead, voucherAsRead, report ? *report : own);
}

// Empty and "Prepared" in any case are not yet on paper; any other status, such as "Printed" or
// "Issued", is.
bool ChequeIsOnPaper(const QString &status)
{
    const QString s = status.trimmed();
    return !s.isEmpty() && s.compare(QLatin1String("Prepared"), Qt::CaseInsensitive) != 0;
}

Result<std::optional<VoucherChequeRow>> ReadVoucherChequeRow(qint32 chequeKey, qint32 companyKey, int places)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT status, AccAutokey, party, odate, cdate, amt, bank, ref, cno, "
                                              "userAutokey FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
                               {chequeKey, companyKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<VoucherChequeRow>();
    const SqlRow &row = r.first();
    VoucherChequeRow stored;
    stored.status = row.text(0);
    // A null key reads as 0, while a value that is not a key fails the read.
    const Result<qint32> account = row.at(1).isNull() ? Result<qint32>(0) : ReadKey(row.at(1));
    if (!account.ok())
        return Failure{account.error()};
    VoucherChequeEntry &c = stored.cheque;
    c.accountKey = account.value();
    c.companyKey = companyKey;
    c.party = row.text(2);
    c.entered = readDate(row.text(3));
    c.chequeDate = readDate(row.text(4));
    c.amount = Amount::fromStored(row.at(5), places);
    c.accountLabel = row.text(6);
    c.reference = row.text(7);
    c.chequeNumber = row.at(8).toLongLong();
    const Result<qint32> user = row.at(9).isNull() ? Result<qint32>(0) : ReadKey(row.at(9));
    if (!user.ok())
        return Failure{user.error()};
    c.userKey = user.value();
    return std::optional<VoucherChequeRow>(stored);
}

// Only the fields printed on the cheque; the reference and the account label are left out.
bool PaperFieldsDiffer(const VoucherChequeEntry &stored, const VoucherChequeEntry &entry)
{
    return stored.party != entry.party || !(stored.amount == entry.amount) || stored.chequeDate != entry.chequeDate
           || stored.chequeNumber != entry.chequeNumber || stored.accountKey != entry.accountKey;
}

QString ChequeOnPaperMessage(const VoucherChequeRow &row)
{
    // The number is padded to six digits, so cheque 42 shows as "000042".
    return QStringLiteral("Cheque %1 of this voucher is \"%2\" in the register: its payee, amount, cheque date, "
                          "number and account can no longer change. To correct it, cancel the cheque in the "
                          "register and write a new one (New). The voucher's other entries can still be saved.")
        .arg(row.cheque.chequeNumber, 6, 10, QLatin1Char('0'))
        .arg(row.status);
}

Result<qint64> FreeVoucherChequeNumber(qint32 accountKey, qint64 ownKey)
{
    return NextChequeNumber(accountKey, ownKey);
}

Result<VoucherSaveResult> SaveChequeWithVoucher(qint32 chequeKey, const VoucherChequeEntry &c,
                                                const VoucherHeader &header, const QList<VoucherLine> &lines,
                                                const std::optional<VoucherChequeEntry> &written,
                                                const std::optional<VoucherAsRead> &voucherWritten,
                                                VoucherSaveReport *report)
{
    VoucherSaveReport own;
    // Numbers are always Typed here and text amounts are not refused. The cheque is compared
    // inside the lambda rather than through asRead.
    return saveVoucherWith(
        VoucherKind::Payment, chequeKey, c.companyKey, header, lines, false, VoucherNumbering::Typed,
        [&]() -> Result<VoucherSaveResult> {
            // Read within the save's write, so a print that reserves the
            // number meanwhile is seen: a cheque on paper keeps its row as
            // the paper carries it.
            const Result<std::optional<VoucherChequeRow>> stored =
                ReadVoucherChequeRow(chequeKey, c.companyKey, c.amount.places);
            if (!stored.ok())
                return Failure{stored.error()};
            if (!stored.value())
                return VoucherSaveResult::NoSuchCheque;
            // A print holding the row, here or elsewhere, has it as it was:
            // neither the row nor its voucher changes under it.
            const Result<RowHold> hold = RegisterRowHold(chequeKey);
            if (!hold.ok())
                return Failure{hold.error()};
            if (hold.value().held())
                return Failure{RowHoldMessage(hold.value(), stored.value()->cheque.chequeNumber)
                               + QStringLiteral(" Nothing was saved.")};
            // The row is written back only as this screen left it: a change
            // made elsewhere meanwhile is not overwritten.
            const VoucherChequeEntry &now = stored.value()->cheque;
            // Applies only to a row still in preparation, and compares against the row as this
            // screen wrote it. For example, a party changed elsewhere from "A" to "B" fails the
            // save and names the row as it is now.
            if (written && !ChequeIsOnPaper(stored.value()->status)
                && (PaperFieldsDiffer(now, *written) || now.reference != written->reference
                    || now.accountLabel != written->accountLabel))
                return Failure{QStringLiteral("The cheque of this voucher was changed in the register meanwhile: "
                                              "it is now %1, %2 to %3, dated %4. Nothing was saved.")
                                   .arg(now.chequeNumber > 0
                                            ? QStringLiteral("%1").arg(now.chequeNumber, 6, 10, QLatin1Char('0'))
                                            : QStringLiteral("without number"),
                                        now.amount.text(), now.party,
                                        now.chequeDate.toString(QStringLiteral("dd-MM-yyyy")))};
            // On paper, the register row is never rewritten. If the paper fields are unchanged the
            // voucher alone is saved; if they differ, ChequeOnPaper leaves the whole transaction
            // uncommitted.
            if (ChequeIsOnPaper(stored.value()->status))
                return PaperFieldsDiffer(stored.value()->cheque, c) ? VoucherSaveResult::ChequeOnPaper
                                                                    : VoucherSaveResult::Saved;
            // The register row follows the voucher, so Print Cheque prints what
            // the register holds; what the screen does not show stays as stored.
            const SqlResult r = UpdateRows(QStringLiteral("tblChequeDet"),
                                           {{QStringLiteral("AccAutokey"), c.accountKey},
                                            {QStringLiteral("party"), c.party},
                                            {QStringLiteral("cdate"), codec::StoredDate(c.chequeDate)},
                                            {QStringLiteral("amt"), c.amount.stored()},
                                            {QStringLiteral("bank"), c.accountLabel},
                                            {QStringLiteral("ref"), c.reference},
                                            {QStringLiteral("cno"), c.chequeNumber}},
                                           QStringLiteral("CAutokey = ? AND compAutokey = ?"), {chequeKey, c.companyKey});
            if (!r.ok)
                return Failure{r.error};
            // No row affected means the cheque left the company or the register during the save.
            if (r.rowsAffected == 0)
                return VoucherSaveResult::NoSuchCheque;
            return VoucherSaveResult::Saved;
        },
        std::nullopt, voucherWritten, report ? *report : own);
}

Result<RecordedVoucherCheque> RecordChequeWithVoucher(const VoucherChequeEntry &c, const VoucherHeader &typed,
                                                      const QList<VoucherLine> &lines,
                                                      VoucherNumbering numbering)
{
    // Text amounts are always refused when recording.
    if (!linesAcceptable(lines, true))
        return RecordedVoucherCheque{VoucherSaveResult::LineAmountNotNumber, 0, {}, {}};
    SqlTransaction transaction;
    if (!transaction.isActive())
        return Failure{transaction.error()};
    VoucherHeader header = typed;
    // The new cheque has no key yet: no stored voucher is its own.
    const Result<VoucherSaveResult> settled = settleNumber(VoucherKind::Payment, 0, c.companyKey, header, numbering);
    if (!settled.ok())
        return Failure{settled.error()};
    if (settled.value() != VoucherSaveResult::Saved)
        return RecordedVoucherCheque{settled.value(), 0, {}, {}};
    // A new row starts as "Prepared", with nothing received, no spare number and the flag "0".
    const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                  {{QStringLiteral("AccAutokey"), c.accountKey},
                                   {QStringLiteral("compAutokey"), c.companyKey},
                                   {QStringLiteral("party"), c.party},
                                   {QStringLiteral("odate"), codec::StoredDate(c.entered)},
                                   {QStringLiteral("cdate"), codec::StoredDate(c.chequeDate)},
                                   {QStringLiteral("amt"), c.amount.stored()},
                                   {QStringLiteral("bank"), c.accountLabel},
                                   {QStringLiteral("ref"), c.reference},
                                   {QStringLiteral("amtRec"), 0},
                                   {QStringLiteral("cno"), c.chequeNumber},
                                   {QStringLiteral("userAutokey"), c.userKey},
                                   {QStringLiteral("spareNumber"), 0},
                                   {QStringLiteral("status"), QStringLiteral("Prepared")},
                                   {QStringLiteral("sec"), QStringLiteral("0")}});
    if (!r.ok)
        return Failure{r.error};
    const Result<qint64> inserted = ReadLongKey(r.lastInsertId);
    if (!inserted.ok())
        return Failure{inserted.error()};
    const qint64 key = inserted.value();
    // The key must fit a positive qint32, the type every other key here uses.
    if (key <= 0 || key > std::numeric_limits<qint32>::max())
        return Failure{QStringLiteral("The register has no room for another cheque key.")};
    if (const Result<void> written = writeVoucher(VoucherKind::Payment, qint32(key), c.companyKey, header, lines);
        !written.ok())
        return Failure{written.error()};
    // Read inside the write, to give the screen its snapshot for the next save.
    const Result<VoucherAsRead> stored =
        readVoucherRows(VoucherKind::Payment, qint32(key), c.companyKey, header.amount.places);
    if (!stored.ok())
        return Failure{stored.error()};
    if (const Result<void> committed = transaction.commit(); !committed.ok())
        return Failure{committed.error()};
    return RecordedVoucherCheque{VoucherSaveResult::Saved, qint32(key), header.number, stored.value()};
}

Result<bool> DeleteVoucherHeader(VoucherKind kind, qint32 chequeKey, qint32 companyKey,
                                 const std::optional<ListedCheque> &asRead,
                                 const std::optional<VoucherAsRead> &voucherAsRead)
{
    // The compare and the delete in one write: no other program changes the
    // cheque between them.
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    // Both compares run inside the write transaction, before the delete.
    if (asRead) {
        const Result<QStringList> changed = ListedChangesNow(*asRead);
        if (!changed.ok())
            return Failure{changed.error()};
        if (!changed.value().isEmpty())
            return Failure{ListedChangedText(*asRead, changed.value()) + QStringLiteral(" Nothing was deleted.")};
    }
    if (voucherAsRead) {
        const Result<VoucherAsRead> now = readVoucherRows(kind, chequeKey, companyKey, voucherAsRead->places);
        if (!now.ok())
            return Failure{now.error()};
        if (const QStringList changed = VoucherChanges(kind, *voucherAsRead, now.value()); !changed.isEmpty())
            return Failure{VoucherChangedText(*voucherAsRead, asRead ? asRead->number : QString(), changed)
                           + QStringLiteral(" Nothing was deleted.")};
    }
    const Tables t = tablesOf(kind);
    // Only the first header, as the screens show only that one.
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM %1 WHERE %2 = (SELECT %2 FROM %1 WHERE chkAutokey = ? "
                                              "AND compautokey = ? ORDER BY %2 LIMIT 1)")
                                   .arg(t.header, t.headerKey),
                               {chequeKey, companyKey});
    if (!r.ok)
        return Failure{r.error};
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    return r.rowsAffected > 0;
}

std::optional<VoucherCompany> ReadVoucherCompany(qint32 companyKey)
{
    const SqlResult r =
        RunSql(QStringLiteral("SELECT displayname, address FROM tblCompMain WHERE compAutokey = ?"), {companyKey});
    // A failed read and a missing company both yield nothing.
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    return VoucherCompany{r.first().text(0), r.first().text(1)};
}

void SetVoucherReadHook(std::function<void()> hook)
{
    // The hook runs inside every later readVoucherRows call until it is replaced; an empty
    // function turns it off.
    voucherReadHook() = std::move(hook);
}
