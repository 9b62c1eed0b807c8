#pragma once
// A print's hold on its register row, and the one place where it ends.
//
// Every print that records (a new cheque, a register row, a voucher's row, a
// batch row, a row added to the register without printing, the user's own
// print) holds its row from before any paper until it knows what became of
// the paper. The hold ends in one of four ways, each a compare-and-set on
// the hold in the register:
//
//   printed     the spooler took the job (or the file was written whole)
//   not printed nothing left the program: the row goes back to what it was
//   waiting     sent, the spooler silent: this program waits for its answer;
//               the hold stays this program's own (never asked about here,
//               at work for every other program) until the answer ends it
//   in doubt    this program stops waiting: asked about like a hold whose
//               program stopped
//
// The hold notes in the register the printer queue and the spooler's job
// as soon as the spooler makes one, so it outlives this program: whoever
// asks about it later asks that spooler first (see indoubt.h). Every
// ending is written on the window's thread; the holds at work are listed in
// one place (storage/liveholds.h), which the windows ask.
//
// A hold that leaves its scope unended ends itself: in doubt once paper may
// be out, released before. No window ends a hold by hand: each one says
// what the returned ending tells.
#include "printing/spooler.h"
#include "storage/cheques.h"
#include "storage/liveholds.h"

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// A window that prints holds what comes of its prints later (the spooler's
// late answer, its job's watch): it says it, in one place, and asks the
// record question of the user's own print. Each has a default: a message
// over the window, the question asked over it.
struct LateAnswerHolder
{
    std::function<void(const QString &text)> say;             // a warning
    std::function<bool(const QString &question)> askToRecord; // Yes records it
};
// For the prints started from `window` or from the windows inside it, while it lives.
void HoldLateAnswers(QWidget *window, LateAnswerHolder holder = {});

// Where a print was started: that window and the ones it sits in, kept
// guarded. What comes of the print later is said by the first of them still
// open that holds prints (HoldLateAnswers), else over the first still open,
// else over no window.
class PrintHolderRef
{
public:
    PrintHolderRef() = default;
    explicit PrintHolderRef(QWidget *startedFrom);
    void say(const QString &text) const;
    bool askToRecord(const QString &question) const;
    // `say` as a function that keeps this reference.
    std::function<void(const QString &text)> sayer() const;

private:
    LateAnswerHolder holder(QWidget **over) const;
    QList<QPointer<QWidget>> m_windows;
};

// What the paper of a hold carries and how messages name it.
struct HoldPaper
{
    std::optional<PaperValues> values; // the row must still carry these when the hold ends
    ChequeRecord record;               // the paper's row, written again if its row went meanwhile
    qint64 number = 0;                 // the cheque's number; 0 for none
    QString numberText;                // "000108"
    QString accountLabel;
    AfterPaper after = AfterPaper::Printed;
    bool askToRecord = false; // the user's own print: a paper the spooler took late asks the record question
};

struct HoldEnding
{
    HoldEnd end = HoldEnd::Open;
    // What the user must be told beyond the ending itself: the row had been
    // settled elsewhere, it no longer carried the paper's values, the write
    // failed. Empty when there is nothing more to say.
    QString note;
    bool elsewhere = false; // the hold had been settled elsewhere meanwhile
};

class PrintHold
{
public:
    PrintHold() = default;
    // Begins the hold on `reserved`, a hold at work here (just reserved):
    // one hold object at a time has it in hand (the hold's record in the
    // registry says so), so a second one begun on it, from a copy of its
    // reservation, is not open, nor is one begun on a hold that ended.
    PrintHold(const ReservedCheque &reserved, HoldPaper paper);
    ~PrintHold();
    PrintHold(PrintHold &&other) noexcept;
    PrintHold &operator=(PrintHold &&other) noexcept;
    PrintHold(const PrintHold &) = delete;
    PrintHold &operator=(const PrintHold &) = delete;

    // An open hold.
    bool holds() const { return m_open; }
    explicit operator bool() const { return m_open; }
    const ReservedCheque &reserved() const { return m_reserved; }
    const HoldPaper &paper() const { return m_paper; }
    // The paper, once the cheque is composed.
    void setPaper(HoldPaper paper) { m_paper = std::move(paper); }
    // Who says what comes of it once no caller hears it.
    void setHolder(PrintHolderRef holder) { m_holder = std::move(holder); }
    const PrintHolderRef &holder() const { return m_holder; }

    // From here on the cheque may be on paper: an unended hold is in doubt.
    void paperMayBeOut() { m_mayBeOut = true; }
    // A copy of it is known to be out.
    void paperOut() { m_paperOut = m_mayBeOut = true; }
    bool isPaperOut() const { return m_paperOut; }

    HoldEnding printed();
    HoldEnding notPrinted();
    HoldEnding inDoubt();
    // How it ended; Open while it holds.
    HoldEnd ended() const { return m_ended; }

    // The spooler fell silent with the cheque sent: the hold goes to `cell`,
    // where the spooler's late answer ends it (see SpoolerLateAnswer).
    struct Waiting;
    HoldEnding waitFor(const std::shared_ptr<Waiting> &cell);
    // This program can no longer write the hold (its database is not the
    // one open now): it is let go here without a write, in doubt there.
    void forget(const QString &database);

private:
    void end(HoldEnd how);
    // Leaving its scope unended: in doubt once paper may be out, released before.
    void endUnended();

    ReservedCheque m_reserved;
    HoldPaper m_paper;
    PrintHolderRef m_holder;
    QString m_database; // the database file of the hold
    bool m_open = false;
    bool m_mayBeOut = false;
    bool m_paperOut = false;
    bool m_recordFailed = false; // its paper is out and recording it failed
    HoldEnd m_ended = HoldEnd::Open;
};

// The place a waiting hold is kept until the spooler answers: made before
// the copy is sent, so an answer that comes at any moment finds it.
struct PrintHold::Waiting
{
    PrintHold hold;
    QString queue;                    // the printer the copy went to, for watching its job
    int jobId = 0;                    // the spooler's job, once it made one
    QString database;                 // the database file of the hold, as it was when it began to wait
    std::optional<SpoolAnswer> early; // an answer that came before the hold was handed over
};
std::shared_ptr<PrintHold::Waiting> NewWaitingCell();
// The function the spooler's late answer goes to: it ends the hold in
// `cell` (taken: printed, after the record question of the user's own
// print, asked by the print's holder; refused: not printed; never
// answered: in doubt), and the print's holder says which cheque and what
// became of it.
std::function<void(const SpoolAnswer &)> SpoolerLateAnswer(const std::shared_ptr<PrintHold::Waiting> &cell);
// What the hand-over of `hold`'s copy tells on: the job the spooler made is
// noted on the hold in the register (with `cell`'s queue), so it outlives
// this program; with `lateAnswer` the spooler's late answer ends the hold.
SpoolFollow SpoolerFollowsHold(const std::shared_ptr<PrintHold::Waiting> &cell, const PrintHold &hold,
                               bool lateAnswer);

// `notice` hears, on the window's thread and while `context` lives, every
// waiting hold of this program that the spooler's late answer ends, before
// the user is told.
void WatchLateEndings(QObject *context, std::function<void(const LateEnding &)> notice);
// (How a hold ended on a late answer stays with its record in the
// registry: LateEndingOfRow.)

// What the user is told when a print is asked for a payment still waiting.
QString WaitingPrintMessage(const WaitingPrint &waiting);

// A printed cheque whose row could not be recorded and whose hold its
// keeper keeps (a batch grid): the next print on its account records it
// through that hold first (see SettleChequesInDoubt).
void KeepForRecording(const std::shared_ptr<PrintHold> &hold);
// The kept holds of the account (every account for 0) of the open
// database that still hold (their records in the registry name them).
QList<std::shared_ptr<PrintHold>> KeptPapers(qint32 accountKey);

// What becomes of a printed cheque whose row could not be recorded, said
// after the reason.
QString UnrecordedPaperFollows();

// The in-doubt question's answers end their hold here too.
HoldEnding SettleAnsweredInDoubt(const InDoubtCheque &cheque, bool printed);
