#include "storage/cheques.h"
#include "storage/layouts.h"
#include "base/valuecodec.h"

#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/printowners.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSet>
#include <QSysInfo>

#include <functional>
#include <limits>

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

Result<qint64> LastIssuedChequeNo(qint32 key)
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
    const qint64 n = r.first().text(0).trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

Result<qint64> NextChequeNumber(qint32 key)
{
    const Result<qint64> last = LastIssuedChequeNo(key);
    if (!last.ok())
        return Failure{last.error()};
    if (last.value() > 0)
        return last.value() + 1;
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
    const SqlResult r = RunSql(QStringLiteral("SELECT c.CAutokey, c.party, c.amt, c.cdate, c.status, %1 "
                                              "FROM tblChequeDet c "
                                              "WHERE c.AccAutokey = ? AND c.cno = ? AND +c.amtRec = 0 AND c.CAutokey <> ? "
                                              "ORDER BY c.CAutokey LIMIT 1")
                                   .arg(AccountPlacesSql()),
                               {accountKey, number, exceptKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<HeldNumber>();
    const SqlRow &row = r.first();
    const Result<HeldNumber> held = ReadHeldNumber(row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5));
    if (!held.ok())
        return Failure{held.error()};
    return std::optional<HeldNumber>(held.value());
}

QString AccountPlacesSql()
{
    return QStringLiteral("(SELECT b.ar FROM tblBankSettings b WHERE b.AccAutokey = c.AccAutokey "
                          "ORDER BY b.BSAutokey LIMIT 1)");
}

Result<HeldNumber> ReadHeldNumber(const QVariant &key, const QVariant &party, const QVariant &amount,
                                  const QVariant &chequeDate, const QVariant &status, const QVariant &fraction)
{
    const Result<qint64> k = ReadLongKey(key);
    if (!k.ok())
        return Failure{k.error()};
    HeldNumber held;
    held.key = k.value();
    held.party = party.toString();
    // Named in messages as the account shows it: 11.11, not 11.110.
    held.amount = Amount::fromStored(amount, codec::FractionPlaces(fraction.toString()));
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

namespace {

// Holds this program is printing or keeping right now, by database and
// reservation: its own owner lock says "at work" for all of them, so only
// these are passed over when this program itself asks what is in doubt.
QSet<QString> &holdsAtWorkHere()
{
    static QSet<QString> holds;
    return holds;
}

QString holdId(qint64 reservation)
{
    return GetDatabasePath() + QLatin1Char('#') + QString::number(reservation);
}

// Notes the hold of row `key` for this program, inside the caller's write.
Result<qint64> noteHold(qint64 key, const QVariant &previousStatus, qint32 userKey, const QString &owner)
{
    const SqlResult kept = InsertRow(QStringLiteral("tblPrintReserve"),
                                     {{QStringLiteral("CAutokey"), key},
                                      {QStringLiteral("prevStatus"), previousStatus},
                                      {QStringLiteral("reservedOn"), codec::StoredDateTime(QDateTime::currentDateTimeUtc())},
                                      {QStringLiteral("host"), QSysInfo::machineHostName()},
                                      {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                                      {QStringLiteral("userAutokey"), userKey},
                                      {QStringLiteral("owner"), owner}});
    if (!kept.ok)
        return Failure{kept.error};
    return ReadLongKey(kept.lastInsertId);
}

bool holdRunning(qint64 reservation, const QString &owner)
{
    // This program's own holds are at work only while it prints or keeps
    // them; another program's while its lock says it runs.
    if (!owner.isEmpty() && owner == OwnPrintOwnerToken())
        return holdsAtWorkHere().contains(holdId(reservation));
    return PrintOwnerRunning(owner);
}

// Whether the program holding a "Printing" row still runs, and its computer.
struct HoldOwner
{
    bool running = false;
    QString host;
};

HoldOwner ownerOfHold(qint64 key)
{
    HoldOwner o;
    const SqlResult r = RunSql(QStringLiteral("SELECT prAutokey, owner, host FROM tblPrintReserve WHERE CAutokey = ? "
                                              "ORDER BY prAutokey DESC LIMIT 1"),
                               {key});
    if (!r.ok || r.isEmpty())
        return o;
    o.running = holdRunning(r.first().at(0).toLongLong(), r.first().text(1));
    o.host = r.first().text(2);
    return o;
}

Result<RegisterRowToPrint> readRowToPrint(const SqlRow &row)
{
    const Result<qint64> key = ReadLongKey(row.at(0));
    if (!key.ok())
        return Failure{key.error()};
    RegisterRowToPrint p;
    p.key = key.value();
    qint32 *const keys[] = {&p.accountKey, &p.companyKey, &p.userKey};
    for (int i = 0; i < 3; ++i) {
        const Result<qint32> k = ReadKey(row.at(i + 1));
        if (!k.ok())
            return Failure{k.error()};
        *keys[i] = k.value();
    }
    p.party = row.text(4);
    p.chequeDate = codec::FromStoredDate(row.at(5));
    p.amount = row.at(6);
    p.accountLabel = row.text(7);
    p.reference = row.text(8);
    bool ok = false;
    const qint64 number = row.text(9).trimmed().toLongLong(&ok);
    p.number = ok && number > 0 ? number : 0;
    p.status = row.text(10);
    p.security = row.text(11).trimmed() == QLatin1String("1");
    return p;
}

// Reserves row `key` inside the caller's write (see ReserveRegisterRow).
Result<RowReservation> reserveRowIn(qint64 key, qint32 companyKey, qint32 userKey, const QString &owner)
{
    RowReservation result;
    const SqlResult r = RunSql(QStringLiteral("SELECT CAutokey, AccAutokey, compAutokey, userAutokey, party, cdate, amt, "
                                              "bank, ref, cno, status, sec FROM tblChequeDet "
                                              "WHERE CAutokey = ? AND compAutokey = ?"),
                               {key, companyKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty()) {
        result.refusal = RowRefusal::Gone;
        return result;
    }
    const Result<RegisterRowToPrint> row = readRowToPrint(r.first());
    if (!row.ok())
        return Failure{row.error()};
    result.row = row.value();
    if (row.value().status == PrintingStatus()) {
        const HoldOwner holder = ownerOfHold(key);
        result.refusal = holder.running ? RowRefusal::BeingPrinted : RowRefusal::InDoubt;
        result.printingOn = holder.host;
        return result;
    }
    if (row.value().number > 0) {
        const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(row.value().accountKey, row.value().number, key);
        if (!held.ok())
            return Failure{held.error()};
        if (held.value()) {
            result.refusal = RowRefusal::NumberHeld;
            result.heldBy = held.value();
            return result;
        }
    }
    // Turned only from the status just read: a change by another program
    // in between changes no row here.
    const SqlResult turned = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ? AND status = ?"),
                                    {PrintingStatus(), key, row.value().status});
    if (!turned.ok)
        return Failure{turned.error};
    if (turned.rowsAffected != 1) {
        result.refusal = RowRefusal::Gone;
        return result;
    }
    const Result<qint64> hold = noteHold(key, row.value().status, userKey, owner);
    if (!hold.ok())
        return Failure{hold.error()};
    result.reserved = ReservedCheque{key, hold.value(), false, row.value().status};
    return result;
}

} // namespace

Result<RowReservation> ReserveRegisterRow(qint64 key, qint32 companyKey, qint32 userKey)
{
    const Result<QString> owner = HoldPrintOwnerLock();
    if (!owner.ok())
        return Failure{owner.error()};
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    Result<RowReservation> r = reserveRowIn(key, companyKey, userKey, owner.value());
    if (!r.ok() || !r.value().reserved)
        return r;
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    holdsAtWorkHere().insert(holdId(r.value().reserved->reservation));
    return r;
}

Result<Reservation> ReserveChequeNumber(const ChequeRecord &cheque, qint64 existingKey)
{
    if (existingKey != 0) {
        const Result<RowReservation> row = ReserveRegisterRow(existingKey, cheque.companyKey, cheque.userKey);
        if (!row.ok())
            return Failure{row.error()};
        Reservation result;
        result.reserved = row.value().reserved;
        result.heldBy = row.value().heldBy;
        if (!result.reserved && !result.heldBy)
            return Failure{row.value().refusal == RowRefusal::Gone
                               ? QStringLiteral("The register row of this cheque is no longer there.")
                               : QStringLiteral("The register row of this cheque is being printed, or in doubt.")};
        return result;
    }
    const Result<QString> owner = HoldPrintOwnerLock();
    if (!owner.ok())
        return Failure{owner.error()};
    bool numbered = false;
    const qint64 number = cheque.chequeNumber.toLongLong(&numbered);
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    Reservation result;
    if (numbered && number > 0) {
        const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(cheque.accountKey, number);
        if (!held.ok())
            return Failure{held.error()};
        if (held.value()) {
            result.heldBy = held.value();
            return result;
        }
    }
    ChequeRecord row = cheque;
    row.status = PrintingStatus();
    const Result<qint64> key = AppendCheque(row);
    if (!key.ok())
        return Failure{key.error()};
    const Result<qint64> hold = noteHold(key.value(), QVariant(), cheque.userKey, owner.value());
    if (!hold.ok())
        return Failure{hold.error()};
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    result.reserved = ReservedCheque{key.value(), hold.value(), true, QString()};
    holdsAtWorkHere().insert(holdId(hold.value()));
    return result;
}

namespace {

// Ends a hold: the row gets `status` (or goes, when `remove`), and the note
// of the hold goes, in one write — only while the row is still "Printing"
// under this same hold. Anything else is Elsewhere and no row is changed.
Result<Settled> endReservation(const ReservedCheque &reserved, const QString &status, bool remove)
{
    holdsAtWorkHere().remove(holdId(reserved.reservation));
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    const SqlResult note = RunSql(QStringLiteral("SELECT 1 FROM tblPrintReserve WHERE prAutokey = ? AND CAutokey = ?"),
                                  {reserved.reservation, reserved.key});
    if (!note.ok)
        return Failure{note.error};
    if (note.isEmpty())
        return Settled::Elsewhere;
    const SqlResult row = remove ? RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ? AND status = ?"),
                                          {reserved.key, PrintingStatus()})
                                 : RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ? AND status = ?"),
                                          {status, reserved.key, PrintingStatus()});
    if (!row.ok)
        return Failure{row.error};
    const SqlResult gone = RunSql(QStringLiteral("DELETE FROM tblPrintReserve WHERE prAutokey = ?"), {reserved.reservation});
    if (!gone.ok)
        return Failure{gone.error};
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    // A row no longer "Printing" was changed by someone else: its stale note
    // went with this write, the row stays as they left it.
    return row.rowsAffected == 1 ? Settled::Done : Settled::Elsewhere;
}

} // namespace

Result<Settled> MarkReservedPrinted(const ReservedCheque &reserved)
{
    // A status the user gave the row ("Issued", "Printed") says more than
    // that a paper came out: it stays. A prepared or new row is "Printed".
    const bool keep = !reserved.newRow && !reserved.previousStatus.isEmpty()
                      && reserved.previousStatus != QLatin1String("Prepared");
    return endReservation(reserved, keep ? reserved.previousStatus : QStringLiteral("Printed"), false);
}

Result<Settled> ReleaseReservation(const ReservedCheque &reserved)
{
    return endReservation(reserved, reserved.previousStatus, reserved.newRow);
}

void LetGoReservation(const ReservedCheque &reserved)
{
    holdsAtWorkHere().remove(holdId(reserved.reservation));
}

Result<PaperRecord> RecordPaperOut(const ReservedCheque &reserved, const ChequeRecord &paper)
{
    holdsAtWorkHere().remove(holdId(reserved.reservation));
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    PaperRecord record;
    const SqlResult now = RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {reserved.key});
    if (!now.ok)
        return Failure{now.error};
    if (now.isEmpty()) {
        ChequeRecord row = paper;
        row.status = QStringLiteral("Printed");
        const Result<qint64> key = AppendCheque(row);
        if (!key.ok())
            return Failure{key.error()};
        record.key = key.value();
        record.rewritten = true;
    } else {
        record.key = reserved.key;
        const QString status = now.first().text(0);
        if (status == PrintingStatus()) {
            record.blockedBy = ownerOfHold(reserved.key).host;
            if (record.blockedBy.isEmpty())
                record.blockedBy = QStringLiteral("another workstation");
        } else if (status != QLatin1String("Printed")) {
            const SqlResult marked = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = 'Printed' "
                                                           "WHERE CAutokey = ? AND status = ?"),
                                            {reserved.key, status});
            if (!marked.ok)
                return Failure{marked.error};
            if (marked.rowsAffected != 1)
                return Failure{QStringLiteral("The register row changed while it was being recorded.")};
        }
    }
    bool numbered = false;
    const qint64 number = paper.chequeNumber.toLongLong(&numbered);
    if (numbered && number > 0) {
        const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(paper.accountKey, number, record.key);
        if (!held.ok())
            return Failure{held.error()};
        record.sameNumber = held.value();
    }
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    return record;
}

Result<QList<InDoubtCheque>> ChequesInDoubt(qint32 companyKey, qint32 accountKey)
{
    QList<InDoubtCheque> list;
    QString failed;
    const Result<void> read = ReadEachRow(
        QStringLiteral("SELECT r.CAutokey, r.prAutokey, r.prevStatus, r.reservedOn, r.host, r.pid, r.owner, c.AccAutokey, "
                       "c.bank, c.cno, c.party, c.amt, c.cdate, %1 FROM tblPrintReserve r "
                       "JOIN tblChequeDet c ON c.CAutokey = r.CAutokey "
                       "WHERE c.compAutokey = ? AND (? = 0 OR c.AccAutokey = ?) AND c.status = ? ORDER BY r.prAutokey")
            .arg(AccountPlacesSql()),
        {companyKey, accountKey, accountKey, PrintingStatus()}, [&](const QSqlQuery &q) {
            const Result<qint32> account = ReadKey(q.value(7));
            if (!account.ok()) {
                failed = account.error();
                return;
            }
            InDoubtCheque c;
            c.reserved.key = q.value(0).toLongLong();
            c.reserved.reservation = q.value(1).toLongLong();
            c.reserved.newRow = q.value(2).isNull();
            c.reserved.previousStatus = q.value(2).toString();
            c.reservedOn = codec::ReadStoredDateTime(q.value(3).toString());
            c.host = q.value(4).toString();
            c.pid = q.value(5).toLongLong();
            c.accountKey = account.value();
            c.accountLabel = q.value(8).toString();
            c.number = q.value(9).toLongLong();
            c.party = q.value(10).toString();
            c.amount = Amount::fromStored(q.value(11), codec::FractionPlaces(q.value(13).toString()));
            c.chequeDate = codec::FromStoredDate(q.value(12));
            c.ownerRunning = holdRunning(c.reserved.reservation, q.value(6).toString());
            list << c;
        });
    if (!read.ok())
        return Failure{read.error()};
    if (!failed.isEmpty())
        return Failure{failed};
    ClearStoppedPrintOwnersOnce();
    return list;
}

Result<Settled> SettleInDoubt(const InDoubtCheque &cheque, bool printed)
{
    const Result<Settled> settled = printed ? MarkReservedPrinted(cheque.reserved) : ReleaseReservation(cheque.reserved);
    // Its stopped owner's file may be let go now that no hold names it.
    if (settled.ok())
        ClearStoppedPrintOwners();
    return settled;
}

QString RegisterRowStanding(qint64 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key});
    if (!r.ok)
        return QStringLiteral("could not be read (%1)").arg(r.error);
    if (r.isEmpty())
        return QStringLiteral("no longer in the register");
    return QStringLiteral("now \"%1\"").arg(r.first().text(0));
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
