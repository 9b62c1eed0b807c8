#pragma once
// The cheque register, tblChequeDet: appending a cheque, the next cheque
// number of an account, the duplicate number check and the sums behind the
// amount status line. Failures come back as errors, never shown here.
#include "base/result.h"
#include "words/amount.h"
#include "storage/spooljob.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <limits>
#include <optional>

// One issued cheque as the register keeps it.
struct ChequeRecord
{
    qint32 accountKey = 0;
    qint32 companyKey = 0;
    QString party;
    QDate entered;           // odate
    QDate chequeDate;        // cdate
    Amount amount;           // amt, in the account's decimals
    QString accountLabel;    // bank
    QString reference;       // ref
    QVariant chequeNumber;   // cno; null stores no number
    qint32 userKey = 0;
    QString status;          // "Prepared" or "Printed"
    bool security = false;   // sec
};

// Appends the cheque (amtRec 0, ref2 empty, bankname "-"). Returns the new
// row's key.
Result<qint64> AppendCheque(const ChequeRecord &cheque);

// Number of the newest issued cheque of the account that carries a number
// above 0 (a cheque recorded without a number stores 0 or none, and is passed
// over); 0 when there is none. A failed lookup is an error, never taken for
// "no cheque yet".
Result<qint64> LastIssuedChequeNo(qint32 key);

// The highest number a cheque can carry: the register keeps 64-bit numbers.
inline constexpr qint64 LastChequeNumber = std::numeric_limits<qint64>::max();

// The number the account's next cheque takes, one rule for every screen
// that proposes one: the first number no issued cheque of the account holds,
// from the newest issued number plus one on, or, before the account has
// issued any, from the starting number of its cheque book as its layout
// gives it (1 when it gives none). Past LastChequeNumber there is none: an
// error that says so, never a number that wraps round. The row `exceptKey`
// (a screen's own cheque) holds no number against it.
Result<qint64> NextChequeNumber(qint32 key, qint64 exceptKey = 0);

// A paper carrying cheque number `number` of the account came out (as job
// `jobId` on `queue`) and the user chose not to record it: the number is
// noted in the register as on paper, with the paper's payee, amount and
// date, so that no program's NextChequeNumber proposes it again and every
// reservation of it is refused, naming that paper.
Result<void> NoteNumberOnPaper(const ChequeRecord &paper, qint64 number, const QString &queue, int jobId);

// The first number from `from` on that no issued cheque of the account
// holds, the row `exceptKey` set aside (received cheques never count). One
// seek when `from` is free; else a walk along the numbers held in a row from
// it, on the index of account and number. An error when every number up to
// LastChequeNumber is held. Every error is worded for the user as it stands.
Result<qint64> FirstFreeChequeNumber(qint32 key, qint64 from, qint64 exceptKey = 0);

// ---- The register owns the cheque numbers

// Status of a row whose number is reserved for a print whose paper is not
// known to be out yet.
inline QString PrintingStatus()
{
    return QStringLiteral("Printing");
}

// The issued cheque of an account that holds a number (received cheques,
// another bank's numbers, never count).
struct HeldNumber
{
    qint64 key = 0;
    QString party;
    Amount amount; // at the account's places (two when the read gives no fraction)
    QDate chequeDate;
    QString status;
    // Not a row but a paper noted as carrying the number and not recorded
    // (NoteNumberOnPaper): key 0, and the spooler's job it came out as.
    bool onPaper = false;
    QString queue;
    int jobId = 0;
};

// The account's decimal places as a read gives them beside a cheque: the
// value of AccountPlacesSql for the row aliased `c`.
QString AccountPlacesSql();

// A holding cheque from the columns a read gave (key, party, amt, cdate,
// status, and the account's fraction when the read has it).
Result<HeldNumber> ReadHeldNumber(const QVariant &key, const QVariant &party, const QVariant &amount,
                                  const QVariant &chequeDate, const QVariant &status,
                                  const QVariant &fraction = QVariant());

// The issued cheque of the account, other than the row `exceptKey`, that
// holds the number; nothing when none does. A failed read is an error.
Result<std::optional<HeldNumber>> IssuedChequeHolding(qint32 accountKey, qint64 number, qint64 exceptKey = 0);

// What takes a number of the account from every print and save: the issued
// cheque, other than the row `exceptKey`, that holds it, or else a paper
// noted as carrying it (onPaper); nothing when the number is free. Read
// inside the caller's write by the reservations and the cheque screen's
// save, so that no road gives the number out again.
Result<std::optional<HeldNumber>> ChequeNumberTaken(qint32 accountKey, qint64 number, qint64 exceptKey = 0);

// "cheque 000044 to Harbour Supplies, 100.000, dated 15-12-2026" as a message
// names it; a paper noted with the number adds that it is on paper and not
// recorded, with its job, to be voided.
QString DescribeHeldNumber(const HeldNumber &held, qint64 number);

// The cheque screen's Save: the cheque is appended under its number in one
// write that first looks whether the number is taken (ChequeNumberTaken),
// so of two programs saving one number at the same moment the second finds
// the first's row and is refused (heldBy) instead of writing a second one.
struct SavedUnderNumber
{
    qint64 key = 0;                   // the new row; 0 when refused
    std::optional<HeldNumber> heldBy; // what takes the number
};
Result<SavedUnderNumber> AppendChequeUnderFreeNumber(const ChequeRecord &cheque);

// A number reserved for a print: the register row that holds it, this
// print's own hold on it, and what becomes of the row when nothing printed.
struct ReservedCheque
{
    qint64 key = 0;          // the register row, now in status PrintingStatus()
    qint64 reservation = 0;  // tblPrintReserve.prAutokey: this print's hold, which every settle names
    bool newRow = false;     // written for this print: removed when nothing printed
    QString previousStatus;  // an existing row's status, given back when nothing printed
    bool addedUnprinted = false; // a row added to the register without printing ("Printed", no entry date)
    // The program that holds it (tblPrintReserve.owner): an ending finds
    // the hold only under this owner too, so a note of the same keys that
    // another program wrote (a restored file) is never taken for it.
    QString owner;
    // The claim this program holds on a hold in doubt that it answers for
    // (its owner token): an ending finds the hold only under this claim
    // too. Empty for a print's own hold.
    QString claim;
};

struct Reservation
{
    std::optional<ReservedCheque> reserved; // set when the number is now this print's
    std::optional<HeldNumber> heldBy;       // set when another issued cheque holds it
};

// Reserves the cheque's number on its account in one write, before any
// paper: refused (heldBy) when another issued cheque of the account holds it
// (received cheques never count) or a paper is noted with it; else `cheque` is written as a new row in
// status PrintingStatus(). The hold names this program's owner lock, so
// other programs know it at work until the program ends. With `existingKey`
// the row of that key is reserved instead, as ReserveRegisterRow does (a row
// it refuses is an error here).
Result<Reservation> ReserveChequeNumber(const ChequeRecord &cheque, qint64 existingKey = 0);

// An issued register row as a print of it reads it: the values it stores.
struct RegisterRowToPrint
{
    qint64 key = 0;
    qint32 accountKey = 0;
    qint32 companyKey = 0;
    qint32 userKey = 0;
    QString party;
    QDate chequeDate;
    QVariant amount;         // amt as stored; read at the account's own places
    QString accountLabel;    // bank
    QString reference;
    qint64 number = 0;       // cno; 0 for none
    QString status;
    bool security = false;
};

// A register row as a list showed it: its key and the texts of its number,
// account, payee, cheque date, amounts (at the list's places) and status. A write from
// the list acts on the row only while it still holds all of them: a key can
// have come to name another cheque, and a status alone does not tell.
struct ListedCheque
{
    qint64 key = 0;
    QString number;        // "000042" as listed; empty when none was shown
    QString accountLabel;  // bank
    QString party;
    QString date;          // the cheque date as shown; null where none was shown
    QString received, paid;
    QString status;
    int places = 2;
    // The stored amounts' own texts ("501.004"), when the reader kept them:
    // a change the shown places hide is still a change, said as stored.
    QString receivedStored, paidStored;
    // Who showed the row, when not a list: "the Receipt Voucher window".
    QString shownBy;
    // A status moving along the cheque's life (Prepared to Printed) leaves
    // it the same cheque; only a cancel since counts.
    bool statusMayMove = false;
};

// Why an existing row was not reserved.
enum class RowRefusal {
    None,
    Gone,         // no such row of the company (deleted, or settled away meanwhile)
    BeingPrinted, // "Printing" under a print still at work (this or another program)
    InDoubt,      // "Printing" under a print whose program stopped: it must be answered for first
    NumberHeld,   // another issued cheque of the account holds its number, or a paper carries it (heldBy)
    PrintedMeanwhile, // asked only as a row added without printing: it has printed since
    ChangedSinceListed, // no longer holds what its list showed (listedChanges)
};

struct RowReservation
{
    RowRefusal refusal = RowRefusal::None;
    std::optional<ReservedCheque> reserved; // set when the row is now this print's
    std::optional<RegisterRowToPrint> row;  // the row as it stood (every refusal but Gone too)
    std::optional<HeldNumber> heldBy;       // NumberHeld
    QString printingOn;                     // BeingPrinted, InDoubt: the computer of that print
    // BeingPrinted by a program that does not answer (its lock file not
    // seen locked): it is taken for stopped within this many seconds.
    std::optional<int> askedWithinSeconds;
    QStringList listedChanges;              // ChangedSinceListed: what differs (ListedChanges)
};

// Reserves an existing register row of the company for one print, in one
// write: the row must still be there, not "Printing", and its number held
// by no other issued cheque of its account nor noted on a paper. It turns to PrintingStatus()
// and the hold is noted; the row's values are read in the same write, so
// the print carries exactly what the register holds. With
// `onlyAddedUnprinted` the row must still be one added to the register
// without printing (PrintedMeanwhile otherwise). With `listed` it must
// still hold what its list showed (ChangedSinceListed otherwise).
Result<RowReservation> ReserveRegisterRow(qint64 key, qint32 companyKey, qint32 userKey,
                                          bool onlyAddedUnprinted = false,
                                          const std::optional<ListedCheque> &listed = std::nullopt);

// What a settle found: the hold was still this print's and the row changed,
// or the row had been settled (or removed) elsewhere meanwhile and nothing
// was written.
enum class Settled { Done, Elsewhere };

// What the paper of a hold carries, which the register row must still
// carry when the hold ends.
struct PaperValues
{
    qint32 accountKey = 0;
    qint64 number = 0; // 0: the paper carries none
    QString party;
    Amount amount;
};

// The row's status once its paper came out: "Printed", or (the issued-cheque
// dialog) a status the user gave it that says more than "Prepared" stays.
enum class AfterPaper { Printed, KeepGivenStatus };

struct HoldEnded
{
    Settled settled = Settled::Done;
    // Done: what the row no longer carried of the paper (changed by a road
    // outside the program while it was held), now written as the paper has it.
    QStringList corrected;
};

// The copy is out: the row takes its status after paper, its entry date
// when it had none (a row added without printing now has printed), and the
// paper's account, number, payee and amount where it no longer carries them
// — only while it is still "Printing" under this very hold.
Result<HoldEnded> EndHoldPrinted(const ReservedCheque &reserved, const std::optional<PaperValues> &paper,
                                 AfterPaper after);

// The copy is out: EndHoldPrinted with status "Printed" and no paper to check.
Result<Settled> MarkReservedPrinted(const ReservedCheque &reserved);

// Nothing printed: a new row is removed (its number free again), an existing
// row gets its earlier status back — only while it is still "Printing"
// under this very hold.
Result<Settled> ReleaseReservation(const ReservedCheque &reserved);

// This program stops waiting for the print of its hold (it gave up on the
// spooler, or could not mark the row): from now on the hold is in doubt
// here too, and asked about like one a stopped program left.
void LetGoReservation(const ReservedCheque &reserved);

// A paper came out for a hold that was settled elsewhere meanwhile: the
// register is brought to agree with the paper. The row, where it still
// stands as the paper's cheque (account, number, payee and amount) and no
// other print holds it, becomes "Printed"; where it went, or now carries
// another cheque (the file was restored and its key given out again), the
// paper's cheque is written anew as "Printed". Any other issued cheque of
// the account that now carries the same number is named.
struct PaperRecord
{
    qint64 key = 0;                     // the row that records the paper; 0 when none could
    bool rewritten = false;             // the row had gone (or held another cheque) and the paper was written anew
    bool otherCheque = false;           // rewritten: the row is still there, carrying another cheque
    QString blockedBy;                  // the row is being printed elsewhere: left as it is
    std::optional<HeldNumber> sameNumber;
};
Result<PaperRecord> RecordPaperOut(const ReservedCheque &reserved, const ChequeRecord &paper);

// Notes on the hold the spooler's job for its copy (the printer queue, the
// job's number and identity, the spooler's address), as soon as the spooler
// made it and before any byte of the cheque goes: whoever asks about the
// hold after this program ended asks that spooler first, and acts on the
// job only while it carries that identity. Only while the hold is still
// this print's; false when it no longer is (nothing written).
Result<bool> NoteHoldJob(const ReservedCheque &reserved, const SpoolJobIdentity &job);
// The same off the window's thread, on a connection of its own to the
// database file `file` (the main connection's, named on the window's
// thread), opened and closed here: a write lock another program holds is
// waited out until `giveUp` says so.
Result<bool> NoteHoldJobApart(const QString &file, const ReservedCheque &reserved, const SpoolJobIdentity &job,
                              const std::function<bool()> &giveUp);

// A register row left in status PrintingStatus() by a print that did not
// end: a crash, a power cut, a window closed before the copy was known out.
struct InDoubtCheque
{
    ReservedCheque reserved;
    qint32 accountKey = 0;
    QString accountLabel;
    qint64 number = 0;
    QString party;
    Amount amount; // at the account's places
    QDate chequeDate;
    QDateTime reservedOn; // UTC
    QString host;  // the computer whose program reserved it
    qint64 pid = 0;
    // The spooler's job for its copy: queue empty when none was noted, job
    // number 0 when the spooler made none, identity empty when noted by an
    // earlier version.
    SpoolJobIdentity job;
    bool ownerRunning = false; // the program that holds it still runs: not in doubt
    QString claim;     // the program answering for it, as its claim reads; empty when none is
    QString claimHost; // that program's computer
    bool claimRunning = false; // another program that still runs answers for it: not asked here
    QString unreadable;        // the row could not be read (why): named, never settled
};

// The company's reservations (of one account when `accountKey` is not 0),
// oldest first, those whose program still runs included (ownerRunning) so
// callers can pass them over. A row that cannot be read is listed with
// `unreadable` set, so the others are still asked about.
Result<QList<InDoubtCheque>> ChequesInDoubt(qint32 companyKey, qint32 accountKey = 0);

// One answer per held row: whoever answers for a cheque in doubt claims its
// hold first, in one compare-and-set naming this program's owner lock (a
// claim whose program stopped is taken over as the hold itself was). The
// claim goes into `cheque.reserved`, so its ending writes only while it
// stands.
enum class HoldClaim {
    Claimed,   // this program answers for it now
    Answering, // another program that still runs answers for it (`host`)
    Gone,      // no longer in doubt: answered for, or changed, elsewhere
};
struct HoldClaimed
{
    HoldClaim claim = HoldClaim::Gone;
    QString host; // Answering: the computer of the program that answers
};
Result<HoldClaimed> ClaimHoldInDoubt(InDoubtCheque &cheque);
// The claim is still this program's and the row still "Printing" under the hold.
Result<bool> HoldClaimStands(const ReservedCheque &reserved);
// The answer was put off (Cancel): the claim is given back, so any program
// may ask again.
void DropHoldClaim(const ReservedCheque &reserved);

// The user says whether the cheque printed: "Printed" (whatever status it
// had), or released as when nothing printed; Elsewhere when another
// workstation answered first.
Result<Settled> SettleInDoubt(const InDoubtCheque &cheque, bool printed);

// Where a register row stands now, in words: "now \"Printed\"", "no longer in the register".
QString RegisterRowStanding(qint64 key);

// Database sums of an account's amounts; null when no row counts.
struct ChequeSums
{
    QVariant paid;     // SUM(amt)
    QVariant received; // SUM(amtRec); only up to a date
};

// Where the register stood when a sum was taken: the opening of the
// connection, the file's version as other connections change it, and the
// changes this connection made. A sum kept with an equal state still holds.
struct RegisterState
{
    quint64 openings = 0;
    qint64 dataVersion = -1;
    qint64 ownChanges = -1;
    bool operator==(const RegisterState &) const = default;
};
bool ReadRegisterState(RegisterState *state);

// With `upToDate` the sums of every cheque dated up to the day, else the
// paid sum of the cheques dated on the day.
Result<ChequeSums> SumChequeAmounts(bool upToDate, qint32 accountKey, const QDate &date);

// Cheques of the company dated from `from` to `to` (both included) whose user
// still exists, every status, issued and received; -1 when the query fails.
int CountDueCheques(const QDate &from, const QDate &to, qint32 companyKey);

// ---- Cheques entered and changed by hand (the issued and received dialogs)

// Labels of the company's active accounts, as the register lists them.
Result<QStringList> CompanyAccountLabels(qint32 companyKey);
// Key of the company's account with this label; 0 when the company has none
// (an account of another company with the same label does not count).
Result<qint32> CompanyAccountKey(const QString &label, qint32 companyKey);

// One register row as the dialogs write it. Amounts are already rounded to
// the decimals the dialog shows; a received cheque has `received` above 0
// and `paid` 0.
struct RegisterEntry
{
    qint32 accountKey = 0;
    qint32 companyKey = 0;
    QString party;
    QDate entered;           // odate
    QDate chequeDate;        // cdate
    Amount paid;             // amt
    Amount received;         // amtRec
    QString accountLabel;    // bank
    QString reference;       // ref
    qint64 chequeNumber = 0; // cno; 0 for none
    qint32 userKey = 0;
    QString status;
    bool security = false;   // sec (issued cheques only)
    QString reference2;      // ref2
};

// Appends an issued cheque (amtRec 0, sec as given) or a received one
// (amt 0, sec not written). Returns the new key.
Result<qint64> InsertIssuedEntry(const RegisterEntry &entry);
Result<qint64> InsertReceivedEntry(const RegisterEntry &entry);

// Amounts read back at three places hold either account's decimals exactly;
// the screens round them to the decimals they show.
constexpr int kReadBackPlaces = 3;

// A register row read back for editing; nothing when there is no such row.
struct StoredEntry
{
    qint32 accountKey = 0;
    QString party;
    QDate chequeDate;
    Amount paid;             // at kReadBackPlaces; null as 0
    Amount received;
    QString accountLabel;
    QString reference;
    QVariant chequeNumber;
    QString status;
    QVariant security;
    QString reference2;
    int places = 2;          // the account's own decimals, as messages name its amounts
    // The stored columns as they were read: a write back finds the row
    // still so, or writes nothing.
    QVariantList columns;

    bool isSecurity() const { return security.toString().trimmed() == QLatin1String("1"); }
};
Result<std::optional<StoredEntry>> ReadRegisterEntry(qint64 key);

// Whether a print holds a register row now: "Printing" under a print at
// work, here or on another computer (BeingPrinted), or left by a program
// that stopped (InDoubt), with the computer of that print. Read inside the
// caller's write, so no print takes the row between the check and the write.
struct RowHold
{
    RowRefusal refusal = RowRefusal::None; // None, BeingPrinted or InDoubt
    QString printingOn;
    std::optional<int> askedWithinSeconds; // as in RowReservation

    bool held() const { return refusal != RowRefusal::None; }
};
Result<RowHold> RegisterRowHold(qint64 key);

// Why a held row cannot be changed: "Cheque 001001 is being printed on the
// computer "TILL-2" right now; ..." (`number` 0: "The cheque").
QString RowHoldMessage(const RowHold &hold, qint64 number);

// What a write back of an edited row did.
enum class EntryWrite {
    Written,          // the row was still as read; the columns the user changed are stored
    Gone,             // no longer in the register
    Held,             // a print holds it (hold)
    ChangedMeanwhile, // another window or workstation changed it since it was read (now)
};
struct EntryUpdate
{
    EntryWrite outcome = EntryWrite::Written;
    RowHold hold;
    std::optional<StoredEntry> now;
};

// Writes an edited issued row back, in one write: only while it is not held
// by a print and still stands exactly as `read` gives it (read by
// ReadRegisterEntry). Of account, payee, cheque date, amount, bank,
// reference, number, status, sec and ref2 only the values that differ from
// `read` are written, so a value shown rounded or replaced (a security
// cheque's date) is never stored unless the user gave it; the entry date,
// company, user and received amount stay. Anything else writes nothing and
// says why.
Result<EntryUpdate> UpdateIssuedEntry(qint64 key, const StoredEntry &read, const RegisterEntry &entry);
// The same for a received row: amt 0 and the received amount, and the entry
// date renewed when anything changed; company, user and sec stay.
Result<EntryUpdate> UpdateReceivedEntry(qint64 key, const StoredEntry &read, const RegisterEntry &entry);

// The message for a write back that wrote nothing (empty for Written):
// "Cheque 001001 was printed meanwhile: it is now "Printed", 1,000.00. ..."
QString EntryUpdateMessage(const EntryUpdate &update, const StoredEntry &read);
// What became of a row since a window read it: "Cheque 001001 was printed
// meanwhile: it is now "Printed", 1,000.00 to Harbour Supplies."
QString ChangedMeanwhileText(const StoredEntry &read, const StoredEntry &now);
// What a register row holds, as those messages name it: "Printed", 1,000.00
// to Harbour Supplies (quotes included).
QString RegisterRowText(const StoredEntry &row);

// What of a listed row the register row no longer holds, each named with
// what it holds now and what was listed: "payee \"B\" (listed \"A\")".
// Empty when it still holds everything the list showed.
QStringList ListedChanges(const ListedCheque &listed, const StoredEntry &now);
// The same for the row as it stands now, read inside the caller's write;
// empty too when it is gone.
Result<QStringList> ListedChangesNow(const ListedCheque &listed);
// "Cheque 000042 is no longer as the list showed it: payee "B" (listed "A")."
// (as `shownBy` read it, when the row was not shown by a list)
QString ListedChangedText(const ListedCheque &listed, const QStringList &changes);
// The row as a list would show it at `places`, for a window that read it
// itself (a dialog) and writes from that; it keeps the stored amounts too.
ListedCheque ListedAsRead(qint64 key, const StoredEntry &row, int places);

// The account key of the first issued cheque of the company and account
// that carries this number; nothing when there is none.
Result<std::optional<qint32>> FindIssuedChequeNumber(qint32 companyKey, qint32 accountKey, qint64 number);
