#pragma once
// Every hold this program knows, one record per hold, in one registry keyed
// by the hold's identity (its database and reservation; the record names
// the register row and, once made, its job): the register's own checks ("is
// this hold at work here?"), the print roads, the in-doubt settle and the
// windows ask it, never a row's status text nor a list of their own.
//
// A hold of this program is at work from its reservation until its ending
// is written (or it is let go, in doubt); a hold whose copy went to a
// spooler that has not answered yet is waiting, with what it printed, so
// the windows can name it. A hold that ended with its paper out and no row
// recording it stays known as what it is: a paper let go unrecorded, which
// the next print on its account records (on the row that is still that
// cheque), or a paper the user chose not to record, whose number is on
// paper and is never proposed again here. A hold of another program that
// this one asked about keeps what was done here: put off until the user's
// next new print, named once.
//
// Only the window's thread changes the registry; any thread may read it.
#include "storage/cheques.h"
#include "words/amount.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

// A hold whose copy this program waits on, as messages name it.
struct WaitingPrint
{
    qint64 key = 0;
    qint32 accountKey = 0;
    QString numberText;
    QString party;
    Amount amount;
    QString accountLabel;
    QString queue; // the printer the copy went to
    int jobId = 0; // the spooler's job, once it made one
};

// How a hold ended, as the one place that ends holds says it.
enum class HoldEnd {
    Open,       // not ended (a printed ending whose write failed stays open: try again, or let it be in doubt)
    Printed,    // the register says the paper is out
    NotPrinted, // released: the row is back to what it was
    Waiting,    // sent, the spooler silent: ended by its answer later
    InDoubt,    // asked about at the next print on the account
};

// How a waiting hold ended on the spooler's late answer: what the windows
// showing its cheque need to follow it.
struct LateEnding
{
    qint64 key = 0;          // the register row
    HoldEnd end = HoldEnd::Open;
    bool taken = false;      // the spooler took the job (a Record question's No still ends it not printed)
    int jobId = 0;
    bool ownPrint = false;   // the user's own print, which asked the record question
    qint32 accountKey = 0;
    QString party;
    Amount amount;
    QString numberText;
};

// ---- This program's own holds at work

// The hold `reservation` of the open database is at work here.
void AddLiveHold(qint64 reservation);
// It ended, or this program let it go.
void RemoveLiveHold(qint64 reservation);
// The same for a hold of the database file `path`, which may be closed now.
void RemoveLiveHold(const QString &path, qint64 reservation);
bool IsLiveHold(qint64 reservation);
// Who has the hold in hand here, one at a time: a hold object of this
// program (holding it from its reservation to its ending), or this
// program's in-doubt question about it (answering). False when something
// of this program has it already, or, for a hold object, when the hold is
// not at work here (it ended, or was never reserved here); for a question,
// when it is.
enum class HoldInHand { Holding, Answering };
bool TakeHoldInHand(qint64 reservation, HoldInHand as);
// It is no longer in hand (of the database file `path`, which may be closed now).
void LetHoldOutOfHand(const QString &path, qint64 reservation);
// Its copy was sent and the spooler has not answered: this program waits.
void SetLiveHoldWaiting(qint64 reservation, const WaitingPrint &print);

// Whether this program waits on any print, of whichever database.
bool AnyHoldWaiting();
// The prints of the open database this program waits on, oldest first.
QList<WaitingPrint> LiveHoldsWaiting();
// The same for the database file `path` (as GetDatabasePath() names it).
QList<WaitingPrint> LiveHoldsWaiting(const QString &path);

// ---- Papers out and unrecorded

// The hold was let go in doubt with its paper out and unrecorded (its
// record failed): `paper` is the row that paper needs.
void SetLiveHoldPrintedUnrecorded(qint64 reservation, const ChequeRecord &paper);
// The paper this program keeps unrecorded for the hold, if any.
std::optional<ChequeRecord> PrintedUnrecordedPaper(qint64 reservation);
// Its paper is recorded now: nothing is kept for the hold any more.
void ForgetLiveHold(qint64 reservation);

// A printed hold whose row could not be recorded, still held by `keeper`
// (a batch grid's own hold): the next print on `accountKey` records it
// through the keeper first.
void KeepLiveHoldForRecording(qint64 reservation, qint32 accountKey, const std::weak_ptr<void> &keeper);
// The keepers of the account (every account for 0) of the open database
// still alive, oldest first.
QList<std::shared_ptr<void>> LiveHoldKeepers(qint32 accountKey);

// The user chose not to record a paper that came out (the record question's
// No after the spooler took it late): its number is on paper, and the
// account's next number is proposed past it (see NextChequeNumber).
void NotePaperNotRecorded(qint64 reservation, qint32 accountKey, qint64 number);
bool IsNumberOnPaperNotRecorded(qint32 accountKey, qint64 number);

// ---- Late endings

// The waiting hold ended on the spooler's late answer.
void NoteLateEnding(qint64 reservation, const LateEnding &ending);
// How the hold of the register row `key` (of the open database) last ended
// on a late answer; nothing while it waits or when it never did.
std::optional<LateEnding> LateEndingOfRow(qint64 key);
// A new print of the row begins: an earlier print's late ending is forgotten.
void ForgetLateEndingOfRow(qint64 key);

// ---- What this program did with holds in doubt (its own let go, or another program's)

enum class DoubtDone {
    PutOff,            // asked, and put off (Cancel), or answered elsewhere: not asked again in this run
    NamedUnreadable,   // its row could not be read: named once
    NamedUnrecorded,   // its kept paper's record failed again: named once
    AnsweredHere,      // answered for through the in-doubt question here
};
void NoteDoubtDone(qint64 reservation, DoubtDone done);
bool DoubtWasDone(qint64 reservation, DoubtDone done);
void ForgetDoubtDone(qint64 reservation, DoubtDone done);
// The user asks for a new print: the holds put off are asked about, and the
// kept papers named, again.
void ForgetPutOffDoubts();

// "cheque 003200 to Harbour Supplies, 750.00 (NBD-1001), handed to the
// printer "vellumo-pdf" (job 12)".
QString DescribeWaitingPrint(const WaitingPrint &print);

// The program's exit question, with the cheques it still waits on named
// first: once it ends nothing here records their answer, and the other
// workstations ask about them.
QString ExitQuestionNamingWaiting(const QString &question);
