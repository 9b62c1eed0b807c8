#include "storage/cheques.h"
#include "storage/layouts.h"
#include "base/valuecodec.h"

#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/liveholds.h"
#include "storage/printowners.h"
#include "storage/upgrades.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSet>
#include <QSysInfo>

#include <chrono>
#include <functional>
#include <thread>

#include <sqlite3.h>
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

namespace {
Failure noNumberAfter(qint64 number)
{
    return Failure{QStringLiteral("Cheque number %1 is the last number a cheque can carry: there is no next one. "
                                  "Type a free number below it.")
                       .arg(number)};
}

Failure unreadNextNumber(const QString &why)
{
    return Failure{QStringLiteral("The next cheque number could not be read: ") + why};
}
} // namespace

namespace {
// The account's numbers from `from` on that the register notes as on paper
// and unrecorded. A file that lacks the table (restored from an older
// backup) notes none.
Result<QSet<qint64>> numbersOnPaper(qint32 key, qint64 from)
{
    const SqlResult r =
        RunSql(QStringLiteral("SELECT cno FROM tblPaperNumber WHERE AccAutokey = ? AND cno >= ?"), {key, from});
    if (!r.ok)
        return ProbeSchema(SchemaProbe::PaperNumbers) ? Result<QSet<qint64>>(Failure{r.error}) : QSet<qint64>();
    QSet<qint64> numbers;
    for (const SqlRow &row : r.rows)
        numbers.insert(row.at(0).toLongLong());
    return numbers;
}
} // namespace

Result<void> NoteNumberOnPaper(const ChequeRecord &paper, qint64 number, const QString &queue, int jobId)
{
    // Made here when the file lacks it (restored from an older backup).
    for (const SchemaProbe probe : {SchemaProbe::PaperNumbers, SchemaProbe::PaperDetails}) {
        const UpgradeOutcome made = RunSchemaProbe(probe);
        if (made.result == UpgradeOutcome::Failed)
            return Failure{made.error.isEmpty() ? QStringLiteral("The register could not be updated to note it.")
                                                : made.error};
    }
    const SqlResult r = InsertRow(QStringLiteral("tblPaperNumber"),
                                  {{QStringLiteral("AccAutokey"), paper.accountKey},
                                   {QStringLiteral("cno"), number},
                                   {QStringLiteral("notedOn"), codec::StoredDateTime(QDateTime::currentDateTimeUtc())},
                                   {QStringLiteral("host"), QSysInfo::machineHostName()},
                                   {QStringLiteral("party"), paper.party},
                                   {QStringLiteral("amt"), paper.amount.stored()},
                                   {QStringLiteral("cdate"), codec::StoredDate(paper.chequeDate)},
                                   {QStringLiteral("queue"), queue},
                                   {QStringLiteral("jobId"), jobId}});
    if (!r.ok)
        return Failure{r.error};
    return {};
}

namespace {
// The newest paper noted with the number of the account; nothing when none
// is, or the file lacks the table (restored from an older backup). A file
// that lacks only the paper's details names the number alone.
Result<std::optional<HeldNumber>> paperCarrying(qint32 accountKey, qint64 number)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT c.party, c.amt, c.cdate, c.queue, c.jobId, %1 FROM tblPaperNumber c "
                                              "WHERE c.AccAutokey = ? AND c.cno = ? ORDER BY c.pnAutokey DESC LIMIT 1")
                                   .arg(AccountPlacesSql()),
                               {accountKey, number});
    HeldNumber paper;
    paper.onPaper = true;
    if (!r.ok) {
        if (!ProbeSchema(SchemaProbe::PaperNumbers))
            return std::optional<HeldNumber>();
        if (ProbeSchema(SchemaProbe::PaperDetails))
            return Failure{r.error};
        const SqlResult bare =
            RunSql(QStringLiteral("SELECT 1 FROM tblPaperNumber WHERE AccAutokey = ? AND cno = ? LIMIT 1"), {accountKey, number});
        if (!bare.ok)
            return Failure{bare.error};
        return bare.isEmpty() ? std::optional<HeldNumber>() : std::optional<HeldNumber>(paper);
    }
    if (r.isEmpty())
        return std::optional<HeldNumber>();
    const SqlRow &row = r.first();
    paper.party = row.text(0);
    paper.amount = Amount::fromStored(row.at(1), codec::FractionPlaces(row.text(5)));
    paper.chequeDate = codec::FromStoredDate(row.at(2));
    paper.queue = row.text(3);
    paper.jobId = row.at(4).toInt();
    return std::optional<HeldNumber>(paper);
}
} // namespace

Result<std::optional<HeldNumber>> ChequeNumberTaken(qint32 accountKey, qint64 number, qint64 exceptKey)
{
    const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(accountKey, number, exceptKey);
    if (!held.ok() || held.value())
        return held;
    return paperCarrying(accountKey, number);
}

namespace {

// What holds the number a new row of `cheque` would carry; nothing for a
// row without a number. Asked inside the write that adds the row.
Result<std::optional<HeldNumber>> holderOfNewNumber(const ChequeRecord &cheque)
{
    bool numbered = false;
    const qint64 number = cheque.chequeNumber.toLongLong(&numbered);
    if (!numbered || number <= 0)
        return Result<std::optional<HeldNumber>>(std::nullopt);
    return ChequeNumberTaken(cheque.accountKey, number);
}

} // namespace

Result<SavedUnderNumber> AppendChequeUnderFreeNumber(const ChequeRecord &cheque)
{
    SavedUnderNumber saved;
    // The look and the append in one write: another program's save of the
    // same number waits for it, then finds its row.
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    const Result<std::optional<HeldNumber>> taken = holderOfNewNumber(cheque);
    if (!taken.ok())
        return Failure{taken.error()};
    if (taken.value()) {
        saved.heldBy = taken.value();
        return saved;
    }
    const Result<qint64> key = AppendCheque(cheque);
    if (!key.ok())
        return Failure{key.error()};
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    saved.key = key.value();
    return saved;
}

Result<qint64> NextChequeNumber(qint32 key, qint64 exceptKey)
{
    const Result<qint64> last = LastIssuedChequeNo(key);
    if (!last.ok())
        return unreadNextNumber(last.error());
    if (last.value() >= LastChequeNumber)
        return noNumberAfter(last.value()); // never wrapped round to a number below zero
    qint64 from = 1;
    if (last.value() > 0) {
        from = last.value() + 1;
    } else if (const std::optional<ChequeLayout> layout = ReadChequeLayout(key); layout && layout->cno) {
        bool ok = false;
        const qint64 start = layout->cno->trimmed().toLongLong(&ok);
        if (ok && start > 0)
            from = start;
    }
    // A number printed and not recorded (the user's No to a paper that came
    // out late), here or on another workstation, is on paper: never proposed again.
    const Result<QSet<qint64>> onPaper = numbersOnPaper(key, from);
    if (!onPaper.ok())
        return unreadNextNumber(onPaper.error());
    Result<qint64> next = FirstFreeChequeNumber(key, from, exceptKey);
    while (next.ok() && (onPaper.value().contains(next.value()) || IsNumberOnPaperNotRecorded(key, next.value()))) {
        if (next.value() >= LastChequeNumber)
            return noNumberAfter(next.value());
        next = FirstFreeChequeNumber(key, next.value() + 1, exceptKey);
    }
    return next;
}

Result<qint64> FirstFreeChequeNumber(qint32 key, qint64 from, qint64 exceptKey)
{
    // The unary plus keeps the planner off the index on account and amount
    // received, as in IssuedChequeHolding.
    const SqlResult held = RunSql(QStringLiteral("SELECT 1 FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? "
                                                 "AND +amtRec = 0 AND CAutokey <> ? LIMIT 1"),
                                  {key, from, exceptKey});
    if (!held.ok)
        return unreadNextNumber(held.error);
    if (held.isEmpty())
        return from;
    // `from` is held: the numbers held from it on, in order, each looked up
    // for its successor; the first whose successor is free ends the run. A
    // number stored as text sorts above every integer and is kept out by the
    // upper bound.
    const SqlResult r = RunSql(
        QStringLiteral("SELECT c.cno FROM tblChequeDet c "
                       "WHERE c.AccAutokey = ? AND c.cno >= ? AND c.cno <= ? AND +c.amtRec = 0 AND c.CAutokey <> ? "
                       "AND NOT EXISTS (SELECT 1 FROM tblChequeDet d WHERE d.AccAutokey = c.AccAutokey "
                       "AND d.cno = c.cno + 1 AND +d.amtRec = 0 AND d.CAutokey <> ?) "
                       "ORDER BY c.cno LIMIT 1"),
        {key, from, LastChequeNumber, exceptKey, exceptKey});
    if (!r.ok)
        return unreadNextNumber(r.error);
    bool ok = false;
    const qint64 end = r.isEmpty() ? LastChequeNumber : r.first().at(0).toLongLong(&ok);
    if (r.isEmpty() || !ok || end >= LastChequeNumber)
        return noNumberAfter(LastChequeNumber);
    return end + 1;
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
    const QString numberText = QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    if (held.onPaper) {
        // A note from a file that lacks the paper's details names the number alone.
        const QString paper = held.party.isEmpty() && held.amount.isZero()
                                  ? QStringLiteral("a paper of cheque %1").arg(numberText)
                                  : QStringLiteral("cheque %1 to %2, %3, dated %4")
                                        .arg(numberText, held.party, held.amount.text(),
                                             held.chequeDate.isValid() ? held.chequeDate.toString(QStringLiteral("dd-MM-yyyy"))
                                                                       : QStringLiteral("-"));
        return QStringLiteral("%1, on paper and not recorded (%2; that paper is to be voided)")
            .arg(paper, held.jobId > 0 ? QStringLiteral("printed as job %1%2")
                                             .arg(held.jobId)
                                             .arg(held.queue.isEmpty() ? QString()
                                                                       : QStringLiteral(" on \"%1\"").arg(held.queue))
                                       : QStringLiteral("the user chose not to record it"));
    }
    return QStringLiteral("cheque %1 to %2, %3, dated %4")
        .arg(numberText, held.party, held.amount.text(),
             held.chequeDate.isValid() ? held.chequeDate.toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral("-"));
}

namespace {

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

// Whether the program of a hold still runs, and whether it only counts so
// for a while as its lock file is not seen locked (it does not answer).
PrintOwnerState holdOwnerState(qint64 reservation, const QString &owner)
{
    // This program's own holds are at work only while it prints or keeps
    // them; another program's while its lock says it runs.
    if (!owner.isEmpty() && owner == OwnPrintOwnerToken())
        return {IsLiveHold(reservation), {}};
    return LookAtPrintOwner(owner);
}

bool holdRunning(qint64 reservation, const QString &owner)
{
    return holdOwnerState(reservation, owner).running;
}

// A held row's refusal as its owner's state says it: at work (silent when
// its program does not answer), or in doubt.
void judgeHold(const PrintOwnerState &owner, RowRefusal *refusal, std::optional<int> *askedWithinSeconds)
{
    *refusal = owner.running ? RowRefusal::BeingPrinted : RowRefusal::InDoubt;
    if (owner.running && owner.silent)
        *askedWithinSeconds = qMax(1, (owner.judgedWithinMs + 999) / 1000);
}

// Whether the program holding a "Printing" row still runs, and its computer.
struct HoldOwner
{
    PrintOwnerState state;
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
    o.state = holdOwnerState(r.first().at(0).toLongLong(), r.first().text(1));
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

Result<std::optional<StoredEntry>> readEntry(qint64 key);

// Reserves row `key` inside the caller's write (see ReserveRegisterRow).
Result<RowReservation> reserveRowIn(qint64 key, qint32 companyKey, qint32 userKey, const QString &owner,
                                    bool onlyAddedUnprinted, const std::optional<ListedCheque> &listed)
{
    RowReservation result;
    const SqlResult r = RunSql(QStringLiteral("SELECT CAutokey, AccAutokey, compAutokey, userAutokey, party, cdate, amt, "
                                              "bank, ref, cno, status, sec, odate FROM tblChequeDet "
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
        judgeHold(holder.state, &result.refusal, &result.askedWithinSeconds);
        result.printingOn = holder.host;
        return result;
    }
    if (listed) {
        const Result<QStringList> changes = ListedChangesNow(*listed);
        if (!changes.ok())
            return Failure{changes.error()};
        result.listedChanges = changes.value();
        if (!result.listedChanges.isEmpty()) {
            result.refusal = RowRefusal::ChangedSinceListed;
            return result;
        }
    }
    // Added to the register without printing: "Printed" and no entry date yet.
    const bool addedUnprinted = row.value().status == QLatin1String("Printed") && r.first().text(12).trimmed().isEmpty();
    if (onlyAddedUnprinted && !addedUnprinted) {
        result.refusal = RowRefusal::PrintedMeanwhile;
        return result;
    }
    if (row.value().number > 0) {
        const Result<std::optional<HeldNumber>> held = ChequeNumberTaken(row.value().accountKey, row.value().number, key);
        if (!held.ok())
            return Failure{held.error()};
        if (held.value()) {
            result.refusal = RowRefusal::NumberHeld;
            result.heldBy = held.value();
            return result;
        }
    }
    // Turned only from the status just read, no status (NULL, left by an
    // upgrade's back-fill stopped half-way) included: a change by another
    // program in between changes no row here.
    const SqlResult turned = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ? AND status IS ?"),
                                    {PrintingStatus(), key, r.first().at(10)});
    if (!turned.ok)
        return Failure{turned.error};
    if (turned.rowsAffected != 1) {
        result.refusal = RowRefusal::Gone;
        return result;
    }
    // A row without a status is noted as one with an empty status: a NULL
    // earlier status marks a row the print added, which a "did not print"
    // would remove.
    const QString previous = row.value().status.isNull() ? QStringLiteral("") : row.value().status;
    const Result<qint64> hold = noteHold(key, previous, userKey, owner);
    if (!hold.ok())
        return Failure{hold.error()};
    result.reserved = ReservedCheque{key, hold.value(), false, previous, addedUnprinted, owner};
    return result;
}

} // namespace

Result<RowReservation> ReserveRegisterRow(qint64 key, qint32 companyKey, qint32 userKey, bool onlyAddedUnprinted,
                                          const std::optional<ListedCheque> &listed)
{
    const Result<QString> owner = HoldPrintOwnerLock();
    if (!owner.ok())
        return Failure{owner.error()};
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    Result<RowReservation> r = reserveRowIn(key, companyKey, userKey, owner.value(), onlyAddedUnprinted, listed);
    if (!r.ok() || !r.value().reserved)
        return r;
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    AddLiveHold(r.value().reserved->reservation);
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
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    Reservation result;
    const Result<std::optional<HeldNumber>> held = holderOfNewNumber(cheque);
    if (!held.ok())
        return Failure{held.error()};
    if (held.value()) {
        result.heldBy = held.value();
        return result;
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
    result.reserved = ReservedCheque{key.value(), hold.value(), true, QString(), false, owner.value()};
    AddLiveHold(hold.value());
    return result;
}

namespace {

// The paper's values the row no longer carries, named "amount 7.77 (the paper: 777.77)".
Result<QStringList> paperDifferences(qint64 key, const PaperValues &paper)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT AccAutokey, cno, party, amt FROM tblChequeDet WHERE CAutokey = ?"),
                               {key});
    if (!r.ok)
        return Failure{r.error};
    QStringList differ;
    if (r.isEmpty())
        return differ;
    const SqlRow &row = r.first();
    if (row.at(0).toLongLong() != paper.accountKey)
        differ << QStringLiteral("account");
    bool numbered = false;
    const qint64 number = row.text(1).trimmed().toLongLong(&numbered);
    if ((numbered ? number : 0) != paper.number)
        differ << QStringLiteral("number %1 (the paper: %2)")
                      .arg(row.text(1).trimmed(), QStringLiteral("%1").arg(paper.number, 6, 10, QLatin1Char('0')));
    if (row.text(2) != paper.party)
        differ << QStringLiteral("payee \"%1\" (the paper: \"%2\")").arg(row.text(2), paper.party);
    const Amount stored = Amount::fromStored(row.at(3), paper.amount.places);
    if (!(stored == paper.amount))
        differ << QStringLiteral("amount %1 (the paper: %2)").arg(stored.text(), paper.amount.text());
    return differ;
}

// Ends a hold: the row gets `status` (or goes, when `remove`), and the note
// of the hold goes, in one write — only while the row is still "Printing"
// under this same hold. Anything else is Elsewhere and no row is changed.
// A printed ending also gives the row its entry date when it had none, and
// writes the paper's values over any the row no longer carries.
Result<HoldEnded> endReservation(const ReservedCheque &reserved, const QString &status, bool remove,
                                 const std::optional<PaperValues> &paper = std::nullopt, bool printed = false)
{
    // Still this program's own while the write fails: it is tried again, or let go.
    auto ended = [&](HoldEnded e) -> Result<HoldEnded> {
        RemoveLiveHold(reserved.reservation);
        return e;
    };
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    HoldEnded result;
    // The owner is compared too: the same keys in a file restored meanwhile
    // may name another program's hold of another cheque. An answer for a
    // hold in doubt writes only while its claim stands.
    const SqlResult note =
        RunSql(QStringLiteral("SELECT 1 FROM tblPrintReserve WHERE prAutokey = ? AND CAutokey = ? "
                              "AND (? = '' OR owner = ?) AND (COALESCE(?, '') = '' OR claim = ?)"),
               {reserved.reservation, reserved.key, reserved.owner, reserved.owner, reserved.claim, reserved.claim});
    if (!note.ok)
        return Failure{note.error};
    if (note.isEmpty()) {
        result.settled = Settled::Elsewhere;
        return ended(result);
    }
    // The row counts as this hold's only while no later hold names its key:
    // one deleted and added again under the same key, and held by another
    // print, is that print's, though this hold's stale note still names it.
    const QString ours = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tblPrintReserve WHERE CAutokey = ? "
                                        "AND prAutokey > ?)");
    const QVariantList ourKeys{reserved.key, reserved.reservation};
    SqlResult row;
    if (remove) {
        row = RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ? AND status = ?") + ours,
                     QVariantList{reserved.key, PrintingStatus()} + ourKeys);
    } else if (printed) {
        if (paper) {
            const Result<QStringList> differ = paperDifferences(reserved.key, *paper);
            if (!differ.ok())
                return Failure{differ.error()};
            result.corrected = differ.value();
        }
        if (paper && !result.corrected.isEmpty())
            row = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ?, odate = COALESCE(NULLIF(odate, ''), ?), "
                                        "AccAutokey = ?, cno = ?, party = ?, amt = ? WHERE CAutokey = ? AND status = ?")
                             + ours,
                         QVariantList{status, codec::StoredDate(QDate::currentDate()), paper->accountKey,
                          paper->number > 0 ? QVariant(paper->number) : QVariant(0), paper->party,
                          paper->amount.stored(), reserved.key, PrintingStatus()}
                             + ourKeys);
        else
            row = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ?, odate = COALESCE(NULLIF(odate, ''), ?) "
                                        "WHERE CAutokey = ? AND status = ?")
                             + ours,
                         QVariantList{status, codec::StoredDate(QDate::currentDate()), reserved.key, PrintingStatus()}
                             + ourKeys);
    } else {
        row = RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ? AND status = ?") + ours,
                     QVariantList{status, reserved.key, PrintingStatus()} + ourKeys);
    }
    if (!row.ok)
        return Failure{row.error};
    const SqlResult gone = RunSql(QStringLiteral("DELETE FROM tblPrintReserve WHERE prAutokey = ?"), {reserved.reservation});
    if (!gone.ok)
        return Failure{gone.error};
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    // A row no longer "Printing" was changed by someone else: its stale note
    // went with this write, the row stays as they left it.
    if (row.rowsAffected != 1) {
        result.settled = Settled::Elsewhere;
        result.corrected.clear();
    }
    return ended(result);
}

Result<Settled> settledOf(const Result<HoldEnded> &ended)
{
    if (!ended.ok())
        return Failure{ended.error()};
    return ended.value().settled;
}

} // namespace

Result<HoldEnded> EndHoldPrinted(const ReservedCheque &reserved, const std::optional<PaperValues> &paper,
                                 AfterPaper after)
{
    // A status the user gave the row ("Issued", "Printed") says more than
    // that a paper came out: the issued-cheque dialog leaves it. Everywhere
    // else, and for a prepared or new row, the row is "Printed".
    const bool keep = after == AfterPaper::KeepGivenStatus && !reserved.newRow && !reserved.previousStatus.isEmpty()
                      && reserved.previousStatus != QLatin1String("Prepared");
    return endReservation(reserved, keep ? reserved.previousStatus : QStringLiteral("Printed"), false, paper, true);
}

Result<Settled> MarkReservedPrinted(const ReservedCheque &reserved)
{
    return settledOf(EndHoldPrinted(reserved, std::nullopt, AfterPaper::Printed));
}

Result<Settled> ReleaseReservation(const ReservedCheque &reserved)
{
    return settledOf(endReservation(reserved, reserved.previousStatus, reserved.newRow));
}

void LetGoReservation(const ReservedCheque &reserved)
{
    RemoveLiveHold(reserved.reservation);
}

Result<PaperRecord> RecordPaperOut(const ReservedCheque &reserved, const ChequeRecord &paper)
{
    RemoveLiveHold(reserved.reservation);
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    PaperRecord record;
    const SqlResult now = RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {reserved.key});
    if (!now.ok)
        return Failure{now.error};
    // The key alone is never trusted: a row that no longer carries the
    // paper's cheque (its key given out again after a restore) is left to
    // its own cheque, and the paper gets a row of its own.
    bool samePaper = !now.isEmpty();
    if (samePaper) {
        PaperValues values;
        values.accountKey = paper.accountKey;
        bool hasNumber = false;
        const qint64 n = paper.chequeNumber.toLongLong(&hasNumber);
        values.number = hasNumber && n > 0 ? n : 0;
        values.party = paper.party;
        values.amount = paper.amount;
        const Result<QStringList> differ = paperDifferences(reserved.key, values);
        if (!differ.ok())
            return Failure{differ.error()};
        samePaper = differ.value().isEmpty();
    }
    if (!samePaper) {
        ChequeRecord row = paper;
        row.status = QStringLiteral("Printed");
        const Result<qint64> key = AppendCheque(row);
        if (!key.ok())
            return Failure{key.error()};
        record.key = key.value();
        record.rewritten = true;
        record.otherCheque = !now.isEmpty();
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

Result<bool> NoteHoldJob(const ReservedCheque &reserved, const SpoolJobIdentity &job)
{
    const SqlResult noted =
        RunSql(QStringLiteral("UPDATE tblPrintReserve SET queue = ?, jobId = ?, jobUuid = ?, spooler = ? "
                              "WHERE prAutokey = ? AND CAutokey = ? AND (? = '' OR owner = ?)"),
               {job.queue, job.jobId, job.uuid, job.spooler, reserved.reservation, reserved.key, reserved.owner,
                reserved.owner});
    if (!noted.ok)
        return Failure{noted.error};
    return noted.rowsAffected == 1;
}

Result<bool> NoteHoldJobApart(const QString &file, const ReservedCheque &reserved, const SpoolJobIdentity &job,
                              const std::function<bool()> &giveUp)
{
    sqlite3 *db = nullptr;
    if (file.isEmpty()
        || sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
               != SQLITE_OK) {
        const QString error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database file");
        sqlite3_close(db);
        return Failure{QStringLiteral("The database could not be opened to note the job: %1").arg(error)};
    }
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    sqlite3_busy_handler(
        db,
        [](void *context, int) {
            if ((*static_cast<const std::function<bool()> *>(context))())
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return 1;
        },
        const_cast<std::function<bool()> *>(&giveUp));
    DirectStatement noted(db,
                          QStringLiteral("UPDATE tblPrintReserve SET queue = ?, jobId = ?, jobUuid = ?, spooler = ? "
                                         "WHERE prAutokey = ? AND CAutokey = ? AND (? = '' OR owner = ?)"),
                          {job.queue, job.jobId, job.uuid, job.spooler, reserved.reservation, reserved.key,
                           reserved.owner, reserved.owner});
    noted.next();
    if (!noted.ok())
        return Failure{noted.error()};
    return sqlite3_changes(db) == 1;
}

Result<QList<InDoubtCheque>> ChequesInDoubt(qint32 companyKey, qint32 accountKey)
{
    QList<InDoubtCheque> list;
    const Result<void> read = ReadEachRow(
        QStringLiteral("SELECT r.CAutokey, r.prAutokey, r.prevStatus, r.reservedOn, r.host, r.pid, r.owner, c.AccAutokey, "
                       "c.bank, c.cno, c.party, c.amt, c.cdate, %1, c.odate, r.queue, r.jobId, r.jobUuid, r.spooler, "
                       "r.claim, r.claimHost FROM tblPrintReserve r "
                       "JOIN tblChequeDet c ON c.CAutokey = r.CAutokey "
                       "WHERE c.compAutokey = ? AND (? = 0 OR c.AccAutokey = ?) AND c.status = ? ORDER BY r.prAutokey")
            .arg(AccountPlacesSql()),
        {companyKey, accountKey, accountKey, PrintingStatus()}, [&](const QSqlQuery &q) {
            InDoubtCheque c;
            c.reserved.key = q.value(0).toLongLong();
            c.reserved.reservation = q.value(1).toLongLong();
            c.reserved.newRow = q.value(2).isNull();
            c.reserved.previousStatus = q.value(2).toString();
            c.reserved.addedUnprinted = c.reserved.previousStatus == QLatin1String("Printed")
                                        && q.value(14).toString().trimmed().isEmpty();
            c.reservedOn = codec::ReadStoredDateTime(q.value(3).toString());
            c.host = q.value(4).toString();
            c.pid = q.value(5).toLongLong();
            c.accountLabel = q.value(8).toString();
            c.number = q.value(9).toLongLong();
            c.party = q.value(10).toString();
            c.amount = Amount::fromStored(q.value(11), codec::FractionPlaces(q.value(13).toString()));
            c.chequeDate = codec::FromStoredDate(q.value(12));
            c.reserved.owner = q.value(6).toString();
            c.job.queue = q.value(15).toString();
            c.job.jobId = q.value(16).toInt();
            c.job.uuid = q.value(17).toString();
            c.job.spooler = q.value(18).toString();
            c.ownerRunning = holdRunning(c.reserved.reservation, c.reserved.owner);
            c.claim = q.value(19).toString();
            c.claimHost = q.value(20).toString();
            c.claimRunning = !c.ownerRunning && !c.claim.isEmpty() && c.claim != OwnPrintOwnerToken()
                             && PrintOwnerRunning(c.claim);
            // One row that cannot be read is named; the others are still asked about.
            const Result<qint32> account = ReadKey(q.value(7));
            if (account.ok())
                c.accountKey = account.value();
            else
                c.unreadable = account.error();
            list << c;
        });
    if (!read.ok())
        return Failure{read.error()};
    ClearStoppedPrintOwnersOnce();
    return list;
}

Result<HoldClaimed> ClaimHoldInDoubt(InDoubtCheque &cheque)
{
    const Result<QString> own = HoldPrintOwnerLock();
    if (!own.ok())
        return Failure{own.error()};
    // Taken only from the claim as it was read: of two programs asking at
    // once, one write finds it so.
    const SqlResult taken = RunSql(
        QStringLiteral("UPDATE tblPrintReserve SET claim = ?, claimHost = ? WHERE prAutokey = ? AND CAutokey = ? "
                       "AND COALESCE(owner, '') = COALESCE(?, '') AND COALESCE(claim, '') = COALESCE(?, '') AND EXISTS (SELECT 1 FROM "
                       "tblChequeDet WHERE CAutokey = ? AND status = ?)"),
        {own.value(), QSysInfo::machineHostName(), cheque.reserved.reservation, cheque.reserved.key,
         cheque.reserved.owner, cheque.claim, cheque.reserved.key, PrintingStatus()});
    if (!taken.ok)
        return Failure{taken.error};
    HoldClaimed result;
    if (taken.rowsAffected == 1) {
        cheque.claim = cheque.reserved.claim = own.value();
        cheque.claimHost = QSysInfo::machineHostName();
        result.claim = HoldClaim::Claimed;
        return result;
    }
    const SqlResult now = RunSql(
        QStringLiteral("SELECT r.claim, r.claimHost FROM tblPrintReserve r JOIN tblChequeDet c ON c.CAutokey = "
                       "r.CAutokey WHERE r.prAutokey = ? AND r.CAutokey = ? AND COALESCE(r.owner, '') = COALESCE(?, '') "
                       "AND c.status = ?"),
        {cheque.reserved.reservation, cheque.reserved.key, cheque.reserved.owner, PrintingStatus()});
    if (!now.ok)
        return Failure{now.error};
    if (!now.isEmpty() && !now.first().text(0).isEmpty()) {
        result.claim = HoldClaim::Answering;
        result.host = now.first().text(1);
    }
    return result;
}

Result<bool> HoldClaimStands(const ReservedCheque &reserved)
{
    const SqlResult r = RunSql(
        QStringLiteral("SELECT 1 FROM tblPrintReserve r JOIN tblChequeDet c ON c.CAutokey = r.CAutokey "
                       "WHERE r.prAutokey = ? AND r.CAutokey = ? AND COALESCE(r.owner, '') = COALESCE(?, '') AND r.claim = ? "
                       "AND c.status = ?"),
        {reserved.reservation, reserved.key, reserved.owner, reserved.claim, PrintingStatus()});
    if (!r.ok)
        return Failure{r.error};
    return !r.isEmpty();
}

void DropHoldClaim(const ReservedCheque &reserved)
{
    if (reserved.claim.isEmpty())
        return;
    const SqlResult r = RunSql(QStringLiteral("UPDATE tblPrintReserve SET claim = NULL, claimHost = NULL "
                                              "WHERE prAutokey = ? AND CAutokey = ? AND claim = ?"),
                               {reserved.reservation, reserved.key, reserved.claim});
    if (!r.ok)
        qWarning("A claim on a cheque in doubt could not be given back: %s", qPrintable(r.error));
}

Result<Settled> SettleInDoubt(const InDoubtCheque &cheque, bool printed)
{
    if (!cheque.unreadable.isEmpty())
        return Failure{cheque.unreadable};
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
    // Ten thousand of them in a large office, read whenever a window lists them.
    Result<QStringList> labels = ReadTextsDirect(QStringLiteral("SELECT AccBank FROM tblAccount WHERE compAutokey = ? "
                                                                "AND active = '1' ORDER BY ACCAutokey"),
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

// Compared as the register's status column compares, letter case ignored.
bool isPrintingStatus(const QString &status)
{
    return status.compare(PrintingStatus(), Qt::CaseInsensitive) == 0;
}

// "Printing" belongs to the program's own holds: a row given it by hand
// would look held by a print that no one can ever settle.
QString typedPrintingRefusal()
{
    return QStringLiteral("The status \"%1\" is kept for a cheque whose print is under way; choose another status. "
                          "Nothing was saved.")
        .arg(PrintingStatus());
}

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

Result<qint64> insertEntry(const RegisterEntry &e, EntryKind kind)
{
    if (isPrintingStatus(e.status))
        return Failure{typedPrintingRefusal()};
    const Result<SqlResult> r = writeInTransaction(
        [&] { return InsertRow(QStringLiteral("tblChequeDet"), entryColumns(e, kind)); }, WriteKind::Insert);
    if (!r.ok())
        return Failure{r.error()};
    return ReadLongKey(r.value().lastInsertId);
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

namespace {

// Every column an edit may write, read in this order; the account's places last.
const QString kEntrySelect = QStringLiteral(
    "SELECT c.AccAutokey, c.party, c.cdate, c.amt, c.amtRec, c.bank, c.ref, c.cno, c.status, c.sec, c.ref2, "
    "c.odate, %1 FROM tblChequeDet c WHERE c.CAutokey = ?");
constexpr int kEntryColumns = 12;

Result<std::optional<StoredEntry>> readEntry(qint64 key)
{
    const SqlResult r = RunSql(kEntrySelect.arg(AccountPlacesSql()), {key});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<StoredEntry>();
    const SqlRow &row = r.first();
    // A row under no account (key null or 0) still loads: its label is all it has.
    const Result<qint32> account = row.at(0).isNull() ? Result<qint32>(0) : ReadKey(row.at(0));
    if (!account.ok())
        return Failure{account.error()};
    StoredEntry e;
    e.accountKey = account.value();
    e.party = row.text(1);
    // The cheque date is stored ISO, perhaps with a time of day after it.
    e.chequeDate = codec::FromStoredDate(row.text(2));
    e.paid = Amount::fromStored(row.at(3), kReadBackPlaces);
    e.received = Amount::fromStored(row.at(4), kReadBackPlaces);
    e.accountLabel = row.text(5);
    e.reference = row.text(6);
    e.chequeNumber = row.at(7);
    e.status = row.text(8);
    e.security = row.at(9);
    e.reference2 = row.text(10);
    e.places = row.at(12).isNull() ? 2 : codec::FractionPlaces(row.text(12));
    e.columns = row.values().mid(0, kEntryColumns);
    return std::optional<StoredEntry>(e);
}

// The columns of `e` that differ from the row as read: an edit stores what
// the user changed and nothing else.
SqlValues changedColumns(const StoredEntry &read, const RegisterEntry &e, EntryKind kind)
{
    const bool issued = kind == EntryKind::Issued;
    SqlValues v;
    auto put = [&v](const char *column, bool differs, const QVariant &value) {
        if (differs)
            v.append({QString::fromLatin1(column), value});
    };
    put("AccAutokey", e.accountKey != read.accountKey, e.accountKey);
    put("party", e.party != read.party, e.party);
    put("cdate", e.chequeDate != read.chequeDate, codec::StoredDate(e.chequeDate));
    if (issued)
        put("amt", !(e.paid == read.paid), e.paid.stored());
    else
        put("amtRec", !(e.received == read.received), e.received.stored());
    put("bank", e.accountLabel != read.accountLabel, e.accountLabel);
    put("ref", e.reference != read.reference, e.reference);
    put("cno", e.chequeNumber != read.chequeNumber.toLongLong(), e.chequeNumber);
    put("status", e.status != read.status, e.status);
    if (issued)
        put("sec", e.security != read.isSecurity(), e.security ? QStringLiteral("1") : QStringLiteral("0"));
    put("ref2", e.reference2 != read.reference2, e.reference2);
    // A received cheque's edit renews its entry date; one left as it was is no edit.
    if (!issued && !v.isEmpty())
        v.append({QStringLiteral("odate"), codec::StoredDate(e.entered)});
    // The amount a received row does not carry stays 0 as the dialogs keep it.
    if (!issued && !v.isEmpty() && !read.paid.isZero())
        v.append({QStringLiteral("amt"), 0});
    return v;
}

Result<EntryUpdate> updateEntry(qint64 key, const StoredEntry &read, const RegisterEntry &e, EntryKind kind)
{
    // One write: the row is read again, the hold and what changed are judged,
    // and the row is written, with no other program between.
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    const Result<std::optional<StoredEntry>> now = readEntry(key);
    if (!now.ok())
        return Failure{now.error()};
    EntryUpdate result;
    if (!now.value()) {
        result.outcome = EntryWrite::Gone;
        return result;
    }
    result.now = now.value();
    const Result<RowHold> hold = RegisterRowHold(key);
    if (!hold.ok())
        return Failure{hold.error()};
    if (hold.value().held()) {
        result.outcome = EntryWrite::Held;
        result.hold = hold.value();
        return result;
    }
    if (read.columns.isEmpty() || now.value()->columns != read.columns) {
        result.outcome = EntryWrite::ChangedMeanwhile;
        return result;
    }
    const SqlValues columns = changedColumns(read, e, kind);
    if (isPrintingStatus(e.status) && !isPrintingStatus(read.status))
        return Failure{typedPrintingRefusal()};
    if (!columns.isEmpty()) {
        const SqlResult r = UpdateRows(QStringLiteral("tblChequeDet"), columns, QStringLiteral("CAutokey = ? AND status IS ?"),
                                       {key, now.value()->columns.at(8)});
        if (!r.ok)
            return Failure{r.error};
        if (r.rowsAffected != 1)
            return Failure{QStringLiteral("The register row changed while it was being saved; nothing was saved.")};
    }
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error().isEmpty() ? QStringLiteral("The change could not be committed.")
                                                   : committed.error()};
    return result;
}

QString chequeNamed(const QVariant &number)
{
    const qint64 n = number.toLongLong();
    return n > 0 ? QStringLiteral("Cheque %1").arg(n, 6, 10, QLatin1Char('0')) : QStringLiteral("The cheque");
}

// 1234567.5 at two places as "1,234,567.50", as the register lists it.
QString groupedAmount(const Amount &amount)
{
    QString text = amount.text();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    for (qsizetype i = (point < 0 ? text.size() : point) - 3; i > 0; i -= 3)
        text.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + text : text;
}

} // namespace

Result<EntryUpdate> UpdateIssuedEntry(qint64 key, const StoredEntry &read, const RegisterEntry &e)
{
    return updateEntry(key, read, e, EntryKind::Issued);
}

Result<EntryUpdate> UpdateReceivedEntry(qint64 key, const StoredEntry &read, const RegisterEntry &e)
{
    return updateEntry(key, read, e, EntryKind::Received);
}

Result<std::optional<StoredEntry>> ReadRegisterEntry(qint64 key)
{
    return readEntry(key);
}

Result<RowHold> RegisterRowHold(qint64 key)
{
    // A "Printing" row without a note of its hold (written so by another
    // tool) is held by nobody: it may be set right by hand.
    const SqlResult r = RunSql(QStringLiteral("SELECT r.prAutokey, r.owner, r.host FROM tblChequeDet c "
                                              "JOIN tblPrintReserve r ON r.CAutokey = c.CAutokey "
                                              "WHERE c.CAutokey = ? AND c.status = ? ORDER BY r.prAutokey DESC LIMIT 1"),
                               {key, PrintingStatus()});
    if (!r.ok)
        return Failure{r.error};
    RowHold hold;
    if (r.isEmpty())
        return hold;
    judgeHold(holdOwnerState(r.first().at(0).toLongLong(), r.first().text(1)), &hold.refusal,
              &hold.askedWithinSeconds);
    hold.printingOn = r.first().text(2);
    return hold;
}

QString RowHoldMessage(const RowHold &hold, qint64 number)
{
    const QString cheque = chequeNamed(number);
    const QString on = hold.printingOn.isEmpty() ? QString()
                                                 : QStringLiteral(" on the computer \"%1\"").arg(hold.printingOn);
    if (hold.refusal == RowRefusal::BeingPrinted && hold.askedWithinSeconds)
        return QStringLiteral("%1 is held by a print%2 whose program does not answer: unless it answers, the cheque "
                              "will be asked about within %3 seconds (at the next print on its account). It cannot "
                              "be changed until then.")
            .arg(cheque, on)
            .arg(*hold.askedWithinSeconds);
    if (hold.refusal == RowRefusal::BeingPrinted)
        return QStringLiteral("%1 is being printed%2 right now; it cannot be changed until that print ends.")
            .arg(cheque, on);
    if (hold.refusal == RowRefusal::InDoubt)
        return QStringLiteral("%1 is in doubt: a print of it%2 stopped before it was known whether its paper came "
                              "out. It cannot be changed until someone says whether it printed (asked at the next "
                              "print on its account).")
            .arg(cheque, on);
    return QString();
}

QString EntryUpdateMessage(const EntryUpdate &update, const StoredEntry &read)
{
    const QString cheque = chequeNamed(read.chequeNumber);
    switch (update.outcome) {
    case EntryWrite::Written:
        return QString();
    case EntryWrite::Gone:
        return QStringLiteral("%1 is no longer in the register (it was deleted meanwhile); nothing was saved.").arg(cheque);
    case EntryWrite::Held:
        return RowHoldMessage(update.hold, read.chequeNumber.toLongLong()) + QStringLiteral(" Nothing was saved.");
    case EntryWrite::ChangedMeanwhile:
        break;
    }
    if (!update.now)
        return QStringLiteral("%1 was changed meanwhile; nothing was saved.").arg(cheque);
    return ChangedMeanwhileText(read, *update.now)
           + QStringLiteral(" Nothing was saved; close this window and open the cheque again to change it as it "
                            "now stands.");
}

QString ChangedMeanwhileText(const StoredEntry &read, const StoredEntry &now)
{
    const bool printed = now.status == QLatin1String("Printed") && read.status != now.status;
    return QStringLiteral("%1 was %2 meanwhile: it is now %3.")
        .arg(chequeNamed(read.chequeNumber), printed ? QStringLiteral("printed") : QStringLiteral("changed"),
             RegisterRowText(now));
}

QString RegisterRowText(const StoredEntry &row)
{
    const bool received = row.paid.isZero() && !row.received.isZero();
    const int places = received ? 2 : row.places;
    const Amount amount = Amount::fromStored((received ? row.received : row.paid).stored(), places);
    return QStringLiteral("\"%1\", %2 to %3").arg(row.status, groupedAmount(amount), row.party);
}

namespace {

// A stored amount as the register list shows it at `places`: empty for none,
// its figure as stored when it is past what an amount holds.
QString listedAmount(const QVariant &stored, int places)
{
    if (stored.isNull())
        return QString();
    const std::optional<Amount> a = Amount::readStored(stored, places);
    return a ? a->text() : StoredNumberText(stored, places);
}

// A cheque number as the register list reads it; nothing for none.
std::optional<qint64> numberValue(const QVariant &stored)
{
    return stored.isNull() ? std::nullopt : std::optional<qint64>(stored.toLongLong());
}

} // namespace

QStringList ListedChanges(const ListedCheque &listed, const StoredEntry &now)
{
    // Columns as readEntry reads them.
    const QVariantList &c = now.columns;
    QStringList changes;
    const QString seen = listed.shownBy.isEmpty() ? QStringLiteral("listed") : QStringLiteral("read");
    auto differs = [&](const char *what, const QString &is, const QString &was) {
        if (is != was)
            changes << QStringLiteral("%1 \"%2\" (%3 \"%4\")").arg(QLatin1String(what), is, seen, was);
    };
    // An amount compared at the shown places and, where the reader kept
    // them, as stored: a change past the places is said by the stored texts.
    auto amountDiffers = [&](const char *what, const QVariant &now, const QString &shown, const QString &stored) {
        const QString is = listedAmount(now, listed.places);
        if (is != shown || stored.isEmpty() || StoredOwnText(now) == stored)
            return differs(what, is, shown);
        changes << QStringLiteral("%1 %2 as stored (%3 %4)").arg(QLatin1String(what), StoredOwnText(now), seen, stored);
    };
    const std::optional<qint64> number = numberValue(c.value(7));
    const std::optional<qint64> listedNumber =
        numberValue(listed.number.isEmpty() ? QVariant() : QVariant(listed.number.trimmed()));
    if (number != listedNumber)
        differs("number", number ? QStringLiteral("%1").arg(*number, 6, 10, QLatin1Char('0')) : QString(),
                listed.number);
    differs("account", c.value(5).toString(), listed.accountLabel);
    differs("payee", c.value(1).toString(), listed.party);
    if (!listed.date.isNull())
        differs("cheque date", codec::ShownDate(codec::FromStoredDate(c.value(2))), listed.date);
    amountDiffers("received amount", c.value(4), listed.received, listed.receivedStored);
    amountDiffers("paid amount", c.value(3), listed.paid, listed.paidStored);
    const QString status = c.value(8).toString();
    const bool cancelled = status.compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0;
    if (!listed.statusMayMove || (cancelled && status != listed.status))
        differs("status", status, listed.status);
    return changes;
}

Result<QStringList> ListedChangesNow(const ListedCheque &listed)
{
    const Result<std::optional<StoredEntry>> now = readEntry(listed.key);
    if (!now.ok())
        return Failure{now.error()};
    return now.value() ? ListedChanges(listed, *now.value()) : QStringList();
}

QString ListedChangedText(const ListedCheque &listed, const QStringList &changes)
{
    const QString cheque = numberValue(QVariant(listed.number.trimmed())).value_or(0) > 0
                               ? QStringLiteral("Cheque %1").arg(listed.number.trimmed())
                               : QStringLiteral("The cheque");
    const QString shown = listed.shownBy.isEmpty() ? QStringLiteral("the list showed it")
                                                   : listed.shownBy + QStringLiteral(" read it");
    return QStringLiteral("%1 is no longer as %2: %3.").arg(cheque, shown, changes.join(QStringLiteral(", ")));
}

ListedCheque ListedAsRead(qint64 key, const StoredEntry &row, int places)
{
    const QVariantList &c = row.columns;
    ListedCheque l;
    l.key = key;
    const std::optional<qint64> number = numberValue(c.value(7));
    l.number = number ? QStringLiteral("%1").arg(*number, 6, 10, QLatin1Char('0')) : QString();
    l.accountLabel = c.value(5).toString();
    l.party = c.value(1).toString();
    l.date = codec::ShownDate(codec::FromStoredDate(c.value(2)));
    l.received = listedAmount(c.value(4), places);
    l.paid = listedAmount(c.value(3), places);
    l.status = c.value(8).toString();
    l.places = places;
    l.receivedStored = StoredOwnText(c.value(4));
    l.paidStored = StoredOwnText(c.value(3));
    return l;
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
