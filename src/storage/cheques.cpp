#include "storage/cheques.h"
#include "storage/layouts.h"
#include "base/valuecodec.h"

#include "storage/dataaccess.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSysInfo>

#include <cerrno>
#include <functional>
#include <limits>
#include <signal.h>

namespace {
bool balanceKept();
bool keptBalanceStandsAt(const RegisterState &state);
void keepBalanceAfter(const ChequeRecord &cheque, const RegisterState &after);
} // namespace

Result<qint64> AppendCheque(const ChequeRecord &cheque)
{
    // A kept balance that stood before this cheque is brought up to date
    // with it, so the status line after a Save needs no new sum. Without one
    // kept, the register's state is not read.
    RegisterState before;
    const bool kept = balanceKept() && ReadRegisterState(&before) && keptBalanceStandsAt(before);
    const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                  {{QStringLiteral("AccAutokey"), cheque.accountKey},
                                   {QStringLiteral("compAutokey"), cheque.companyKey},
                                   {QStringLiteral("party"), cheque.party},
                                   {QStringLiteral("odate"), codec::StoredDate(cheque.entered)},
                                   {QStringLiteral("cdate"), codec::StoredDate(cheque.chequeDate)},
                                   {QStringLiteral("amt"), cheque.amount.stored()},
                                   {QStringLiteral("bank"), cheque.accountLabel},
                                   {QStringLiteral("ref"), cheque.reference},
                                   {QStringLiteral("amtRec"), 0},
                                   {QStringLiteral("cno"), cheque.chequeNumber},
                                   {QStringLiteral("userAutokey"), cheque.userKey},
                                   {QStringLiteral("status"), cheque.status},
                                   {QStringLiteral("sec"), cheque.security ? QStringLiteral("1") : QStringLiteral("0")},
                                   {QStringLiteral("ref2"), QStringLiteral("")}, // empty text, not no value
                                   {QStringLiteral("bankname"), QStringLiteral("-")}});
    if (!r.ok)
        return Failure{r.error};
    RegisterState after;
    if (kept && ReadRegisterState(&after) && after.openings == before.openings
        && after.dataVersion == before.dataVersion && after.ownChanges == before.ownChanges + 1)
        keepBalanceAfter(cheque, after);
    return ReadLongKey(r.lastInsertId);
}

Result<qint32> LastIssuedChequeNo(qint32 key)
{
    // Only issued cheques count (amtRec 0); the newest is the highest counter
    // key. The index on account and amount received holds an account's issued
    // cheques in counter order, so this reads from its end; the unary plus
    // keeps the planner off the index on account and number, which would
    // need every numbered cheque of the account sorted.
    const SqlResult r = RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 "
                                              "AND +cno > 0 ORDER BY CAutokey DESC LIMIT 1"),
                               {key});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return 0;
    bool ok = false;
    const qint32 n = r.first().text(0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

Result<qint64> NextChequeNumber(qint32 key)
{
    const Result<qint32> last = LastIssuedChequeNo(key);
    if (!last.ok())
        return Failure{last.error()};
    if (last.value() > 0)
        return qint64(last.value()) + 1;
    if (const std::optional<ChequeLayout> layout = ReadChequeLayout(key); layout && layout->cno) {
        bool ok = false;
        const qint64 start = layout->cno->trimmed().toLongLong(&ok);
        if (ok && start > 0)
            return start;
    }
    return qint64(1);
}

Result<std::optional<HeldNumber>> IssuedChequeHolding(qint32 accountKey, qint64 number, qint64 exceptKey)
{
    // The unary plus keeps the planner on the index on account and number;
    // the one on account and amount received would read every issued cheque.
    const SqlResult r = RunSql(QStringLiteral("SELECT CAutokey, party, amt, cdate, status FROM tblChequeDet "
                                              "WHERE AccAutokey = ? AND cno = ? AND +amtRec = 0 AND CAutokey <> ? "
                                              "ORDER BY CAutokey LIMIT 1"),
                               {accountKey, number, exceptKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<HeldNumber>();
    const SqlRow &row = r.first();
    const Result<HeldNumber> held = ReadHeldNumber(row.at(0), row.at(1), row.at(2), row.at(3), row.at(4));
    if (!held.ok())
        return Failure{held.error()};
    return std::optional<HeldNumber>(held.value());
}

Result<HeldNumber> ReadHeldNumber(const QVariant &key, const QVariant &party, const QVariant &amount,
                                  const QVariant &chequeDate, const QVariant &status)
{
    const Result<qint64> k = ReadLongKey(key);
    if (!k.ok())
        return Failure{k.error()};
    HeldNumber held;
    held.key = k.value();
    held.party = party.toString();
    held.amount = Amount::fromStored(amount, kReadBackPlaces);
    held.chequeDate = codec::FromStoredDate(chequeDate);
    held.status = status.toString();
    return held;
}

QString DescribeHeldNumber(const HeldNumber &held, qint64 number)
{
    return QStringLiteral("cheque %1 to %2, %3, dated %4")
        .arg(number, 6, 10, QLatin1Char('0'))
        .arg(held.party, held.amount.text(),
             held.chequeDate.isValid() ? held.chequeDate.toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral("-"));
}

bool ProcessAlive(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

Result<Reservation> ReserveChequeNumber(const ChequeRecord &cheque, qint64 existingKey)
{
    bool numbered = false;
    const qint64 number = cheque.chequeNumber.toLongLong(&numbered);
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    Reservation result;
    if (numbered && number > 0) {
        const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(cheque.accountKey, number, existingKey);
        if (!held.ok())
            return Failure{held.error()};
        if (held.value()) {
            result.heldBy = held.value();
            return result;
        }
    }
    ReservedCheque reserved;
    if (existingKey == 0) {
        ChequeRecord row = cheque;
        row.status = PrintingStatus();
        const Result<qint64> key = AppendCheque(row);
        if (!key.ok())
            return Failure{key.error()};
        reserved.key = key.value();
        reserved.newRow = true;
    } else {
        const SqlResult before = RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {existingKey});
        if (!before.ok)
            return Failure{before.error};
        if (before.isEmpty())
            return Failure{QStringLiteral("The register row of this cheque is no longer there.")};
        reserved.key = existingKey;
        reserved.previousStatus = before.first().text(0);
        const SqlResult turned = UpdateRows(QStringLiteral("tblChequeDet"), {{QStringLiteral("status"), PrintingStatus()}},
                                            QStringLiteral("CAutokey = ?"), {existingKey});
        if (!turned.ok)
            return Failure{turned.error};
    }
    const SqlResult kept = InsertRow(QStringLiteral("tblPrintReserve"),
                                     {{QStringLiteral("CAutokey"), reserved.key},
                                      {QStringLiteral("prevStatus"), reserved.newRow ? QVariant() : QVariant(reserved.previousStatus)},
                                      {QStringLiteral("reservedOn"), QDateTime::currentDateTime().toString(Qt::ISODate)},
                                      {QStringLiteral("host"), QSysInfo::machineHostName()},
                                      {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                                      {QStringLiteral("userAutokey"), cheque.userKey}});
    if (!kept.ok)
        return Failure{kept.error};
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    result.reserved = reserved;
    return result;
}

namespace {

// Ends a reservation: the row gets `status` (or goes, when `remove`), and its
// note of the reservation goes, in one write.
Result<void> endReservation(const ReservedCheque &reserved, const QString &status, bool remove)
{
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    const SqlResult row = remove ? RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ? AND status = ?"),
                                          {reserved.key, PrintingStatus()})
                                 : UpdateRows(QStringLiteral("tblChequeDet"), {{QStringLiteral("status"), status}},
                                              QStringLiteral("CAutokey = ?"), {reserved.key});
    if (!row.ok)
        return Failure{row.error};
    // A row settled or removed meanwhile (the user answered for it on another
    // workstation) is not written again in silence.
    if (!remove && row.rowsAffected == 0)
        return Failure{QStringLiteral("The register row of this cheque is no longer there.")};
    const SqlResult note = RunSql(QStringLiteral("DELETE FROM tblPrintReserve WHERE CAutokey = ?"), {reserved.key});
    if (!note.ok)
        return Failure{note.error};
    return write.commit();
}

} // namespace

Result<void> MarkReservedPrinted(const ReservedCheque &reserved)
{
    return endReservation(reserved, QStringLiteral("Printed"), false);
}

Result<void> ReleaseReservation(const ReservedCheque &reserved)
{
    return endReservation(reserved, reserved.previousStatus, reserved.newRow);
}

Result<QList<InDoubtCheque>> ChequesInDoubt(qint32 companyKey, qint32 accountKey)
{
    QList<InDoubtCheque> list;
    const QString host = QSysInfo::machineHostName();
    const qint64 self = QCoreApplication::applicationPid();
    const Result<void> read = ReadEachRow(
        QStringLiteral("SELECT r.CAutokey, r.prevStatus, r.reservedOn, r.host, r.pid, c.AccAutokey, c.bank, c.cno, "
                       "c.party, c.amt, c.cdate FROM tblPrintReserve r JOIN tblChequeDet c ON c.CAutokey = r.CAutokey "
                       "WHERE c.compAutokey = ? AND (? = 0 OR c.AccAutokey = ?) AND c.status = ? ORDER BY r.prAutokey"),
        {companyKey, accountKey, accountKey, PrintingStatus()}, [&](const QSqlQuery &q) {
            InDoubtCheque c;
            c.reserved.key = q.value(0).toLongLong();
            c.reserved.newRow = q.value(1).isNull();
            c.reserved.previousStatus = q.value(1).toString();
            c.reservedOn = QDateTime::fromString(q.value(2).toString(), Qt::ISODate);
            c.host = q.value(3).toString();
            c.pid = q.value(4).toLongLong();
            c.accountKey = q.value(5).toInt();
            c.accountLabel = q.value(6).toString();
            c.number = q.value(7).toLongLong();
            c.party = q.value(8).toString();
            c.amount = Amount::fromStored(q.value(9), kReadBackPlaces);
            c.chequeDate = codec::FromStoredDate(q.value(10));
            // This program prints one cheque at a time: a reservation of its own
            // that is still there when it asks is one a failed print left behind.
            c.atWorkHere = c.host == host && c.pid != self && ProcessAlive(c.pid);
            list << c;
        });
    if (!read.ok())
        return Failure{read.error()};
    return list;
}

Result<void> SettleInDoubt(const InDoubtCheque &cheque, bool printed)
{
    return printed ? MarkReservedPrinted(cheque.reserved) : ReleaseReservation(cheque.reserved);
}

bool ReadRegisterState(RegisterState *state)
{
    const SqlResult v = RunSql(QStringLiteral("PRAGMA data_version"));
    const SqlResult c = RunSql(QStringLiteral("SELECT total_changes()"));
    if (!v.ok || !c.ok || v.isEmpty() || c.isEmpty())
        return false;
    *state = {MainConnectionOpenings(), v.scalar().toLongLong(), c.scalar().toLongLong()};
    return true;
}

namespace {

// The balance up to a day sums the account's whole history, which on years
// of cheques takes far longer than a key press allows; it is kept while the
// register stands as it was.
struct KeptBalance
{
    qint32 accountKey = 0;
    QString nextDay;
    RegisterState state;
    ChequeSums sums;
    bool valid = false;
};
KeptBalance g_keptBalance;

bool balanceKept()
{
    return g_keptBalance.valid;
}

bool keptBalanceStandsAt(const RegisterState &state)
{
    return g_keptBalance.valid && g_keptBalance.state == state;
}

void keepBalanceAfter(const ChequeRecord &cheque, const RegisterState &after)
{
    KeptBalance &kept = g_keptBalance;
    if (kept.accountKey == cheque.accountKey && codec::StoredDate(cheque.chequeDate) < kept.nextDay) {
        kept.sums.paid = kept.sums.paid.isNull() ? cheque.amount.stored()
                                                  : QVariant(kept.sums.paid.toDouble() + cheque.amount.stored().toDouble());
        if (kept.sums.received.isNull())
            kept.sums.received = 0.0;
    }
    kept.state = after;
}

} // namespace

Result<ChequeSums> SumChequeAmounts(bool upToDate, qint32 accountKey, const QDate &date)
{
    // Cheque dates are ISO text (a time of day may follow): the day is the
    // range from its own text up to the next day's, which the index on
    // account and date serves, unlike a function of the stored text.
    const QString day = codec::StoredDate(date);
    const QString nextDay = codec::StoredDate(date.addDays(1));
    ChequeSums sums;
    SqlResult r;
    if (upToDate) {
        RegisterState state;
        const bool known = ReadRegisterState(&state);
        KeptBalance &kept = g_keptBalance;
        if (known && kept.valid && kept.accountKey == accountKey && kept.nextDay == nextDay && kept.state == state)
            return kept.sums;
        r = RunSql(QStringLiteral("SELECT SUM(amt), SUM(amtRec) FROM tblChequeDet "
                                  "WHERE AccAutokey = ? AND cdate < ?"),
                   {accountKey, nextDay});
        const SqlRow row = r.rows.value(0);
        sums.paid = row.at(0);
        sums.received = row.at(1);
        kept = {accountKey, nextDay, state, sums, known && r.ok};
    } else {
        r = RunSql(QStringLiteral("SELECT SUM(amt) FROM tblChequeDet "
                                  "WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?"),
                   {accountKey, day, nextDay});
        sums.paid = r.scalar();
    }
    if (!r.ok)
        return Failure{r.error};
    return sums;
}

int CountDueCheques(const QDate &from, const QDate &to, qint32 companyKey)
{
    // Both ends included; every status, issued and received; the join leaves
    // out rows whose user no longer exists. The dates are ISO text, so the
    // days are a range on it up to the day after `to`, which the index on
    // company and date serves.
    const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet INNER JOIN tblLogin "
                                              "ON tblChequeDet.userAutokey = tblLogin.UserAutokey "
                                              "WHERE tblChequeDet.compAutokey = ? "
                                              "AND tblChequeDet.cdate >= ? AND tblChequeDet.cdate < ?"),
                               {companyKey, codec::StoredDate(from), codec::StoredDate(to.addDays(1))});
    return r.ok ? r.scalar(0).toInt() : -1;
}

// ---- Cheques entered and changed by hand

Result<QStringList> CompanyAccountLabels(qint32 companyKey)
{
    Result<QStringList> labels = ReadTexts(QStringLiteral("SELECT AccBank FROM tblAccount WHERE compAutokey = ? AND active = '1' "
                                                          "ORDER BY ACCAutokey"),
                                           {companyKey});
    if (labels.ok()) // an account without a label has nothing to show
        labels.value().removeAll(QString());
    return labels;
}

Result<qint32> CompanyAccountKey(const QString &label, qint32 companyKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ACCAutokey FROM tblAccount WHERE AccBank = ? AND compAutokey = ? "
                                              "ORDER BY ACCAutokey LIMIT 1"),
                               {label, companyKey});
    if (!r.ok)
        return Failure{r.error};
    return ReadKey(r.scalar(0));
}

namespace {

// One statement, committed as a whole or not at all; an update that changes
// no row fails. The statement's result when it was committed.
enum class WriteKind { Insert, Update };
Result<SqlResult> writeInTransaction(const std::function<SqlResult()> &write, WriteKind kind)
{
    SqlTransaction transaction;
    const SqlResult r = write();
    if (!r.ok)
        return Failure{r.error};
    if (kind == WriteKind::Update && r.rowsAffected == 0)
        return Failure{QStringLiteral("The cheque is no longer in the register.")};
    if (const Result<void> committed = transaction.commit(); !committed.ok())
        return Failure{committed.error().isEmpty() ? QStringLiteral("The change could not be committed.")
                                                   : committed.error()};
    return r;
}

enum class EntryKind { Issued, Received };

// The columns a dialog writes: an issued cheque pays (amtRec 0) and carries
// the security flag; a received one is paid in (amt 0) and leaves sec alone.
SqlValues entryColumns(const RegisterEntry &e, EntryKind kind)
{
    const bool issued = kind == EntryKind::Issued;
    SqlValues v{{QStringLiteral("AccAutokey"), e.accountKey},
                {QStringLiteral("compAutokey"), e.companyKey},
                {QStringLiteral("party"), e.party},
                {QStringLiteral("odate"), codec::StoredDate(e.entered)},
                {QStringLiteral("cdate"), codec::StoredDate(e.chequeDate)},
                {QStringLiteral("amt"), (issued ? e.paid : Amount{}).stored()},
                {QStringLiteral("bank"), e.accountLabel},
                {QStringLiteral("ref"), e.reference},
                {QStringLiteral("amtRec"), (issued ? Amount{} : e.received).stored()},
                {QStringLiteral("cno"), e.chequeNumber},
                {QStringLiteral("userAutokey"), e.userKey},
                {QStringLiteral("status"), e.status},
                {QStringLiteral("ref2"), e.reference2}};
    if (issued)
        v.append({QStringLiteral("sec"), e.security ? QStringLiteral("1") : QStringLiteral("0")});
    return v;
}

// An edit leaves the columns that belong to the first entry: the company
// and user always, and for an issued cheque the entry date and the amount
// received too (a received cheque's edit renews its entry date).
SqlValues editedColumns(const RegisterEntry &e, EntryKind kind)
{
    QStringList kept{QStringLiteral("compAutokey"), QStringLiteral("userAutokey")};
    if (kind == EntryKind::Issued)
        kept << QStringLiteral("odate") << QStringLiteral("amtRec");
    SqlValues v = entryColumns(e, kind);
    v.removeIf([&kept](const std::pair<QString, QVariant> &c) { return kept.contains(c.first); });
    return v;
}

Result<qint64> insertEntry(const RegisterEntry &e, EntryKind kind)
{
    const Result<SqlResult> r = writeInTransaction(
        [&] { return InsertRow(QStringLiteral("tblChequeDet"), entryColumns(e, kind)); }, WriteKind::Insert);
    if (!r.ok())
        return Failure{r.error()};
    return ReadLongKey(r.value().lastInsertId);
}

Result<void> updateEntry(qint64 key, const RegisterEntry &e, EntryKind kind)
{
    const Result<SqlResult> r = writeInTransaction(
        [&] {
            return UpdateRows(QStringLiteral("tblChequeDet"), editedColumns(e, kind), QStringLiteral("CAutokey = ?"),
                              {key});
        },
        WriteKind::Update);
    if (!r.ok())
        return Failure{r.error()};
    return {};
}

} // namespace

Result<qint64> InsertIssuedEntry(const RegisterEntry &e)
{
    return insertEntry(e, EntryKind::Issued);
}

Result<qint64> InsertReceivedEntry(const RegisterEntry &e)
{
    return insertEntry(e, EntryKind::Received);
}

Result<void> UpdateIssuedEntry(qint64 key, const RegisterEntry &e)
{
    return updateEntry(key, e, EntryKind::Issued);
}

Result<void> UpdateReceivedEntry(qint64 key, const RegisterEntry &e)
{
    return updateEntry(key, e, EntryKind::Received);
}

Result<std::optional<StoredEntry>> ReadRegisterEntry(qint64 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT AccAutokey, party, cdate, amt, amtRec, bank, ref, cno, status, "
                                              "sec, ref2 FROM tblChequeDet WHERE CAutokey = ?"),
                               {key});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<StoredEntry>();
    const SqlRow &row = r.first();
    const Result<qint32> account = ReadKey(row.at(0));
    if (!account.ok())
        return Failure{account.error()};
    // The cheque date is stored ISO, perhaps with a time of day after it.
    return std::optional<StoredEntry>(StoredEntry{account.value(), row.text(1), codec::FromStoredDate(row.text(2)),
                                                  Amount::fromStored(row.at(3), kReadBackPlaces),
                                                  Amount::fromStored(row.at(4), kReadBackPlaces), row.text(5),
                                                  row.text(6), row.at(7), row.text(8), row.at(9), row.text(10)});
}

Result<std::optional<qint32>> FindIssuedChequeNumber(qint32 companyKey, qint32 accountKey, qint64 number)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT AccAutokey FROM tblChequeDet WHERE compAutokey = ? "
                                              "AND AccAutokey = ? AND cno = ? AND amtRec = 0 LIMIT 1"),
                               {companyKey, accountKey, number});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<qint32>();
    const Result<qint32> account = ReadKey(r.first().at(0));
    if (!account.ok())
        return Failure{account.error()};
    return std::optional<qint32>(account.value());
}
