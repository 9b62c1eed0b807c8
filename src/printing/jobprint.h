#pragma once
// Printing one copy of a print job and recording it. The preview's Enter and
// every print another window asks of the cheque screen come here, with the
// job made when their print started.
#include "printing/indoubt.h"
#include "printing/printerchoice.h"
#include "printing/printhold.h"
#include "printing/printjob.h"
#include "storage/cheques.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

// The printer settings as they stand: read once when a print or a run
// starts, and pinned to its job (no warnings here; an unset feed is "Portrait").
PrintSettings ReadPrintSettings();

// Called once per copy that printed, before its register row is marked
// "Printed": tests stop a process there.
using CopyOutHook = std::function<void(const PrintJob &job)>;
void SetCopyOutHook(CopyOutHook hook);

// The printer settings as they stand: Settings/Printer, Settings/Orintation,
// Settings/Ref and vellumo/sec/ask, read once, with the warnings an unset
// printer or paper feed gives (the feed is then "Portrait"). A Ref or ask
// that is no number is named in `unreadable`.
PrintSettings ReadPrintSettings(QWidget *parent);

struct CopyOutcome
{
    enum Result {
        Printed,            // printed (and recorded when the job records)
        PrintedNotRecorded, // printed; its register row could not be marked (error says why; it stays in doubt)
        AlreadyRecorded,    // not printed: another issued cheque of the account holds the number (heldBy)
        NotPrinted,         // the printing failed (error says why); nothing recorded
        Cancelled,          // the printer dialog was cancelled; nothing printed, nothing recorded
        InDoubt,            // sent, but the spooler fell silent (or the wait was stopped): it may print;
                            // its hold waits for the spooler's answer, this program's own meanwhile
                            // (waiting), or, past the answer limit, was let go in doubt
    };
    Result result = NotPrinted;
    QString error;
    std::optional<HeldNumber> heldBy; // AlreadyRecorded: the cheque that holds the number
    int spoolJobId = 0;               // the spooler's job that took the copy (0 for file output); InDoubt: its job, if made
    bool waiting = false;             // InDoubt: this program still waits for the spooler's late answer
    QString queue;                    // the printer that took it
    qint64 reservedKey = 0;           // PrintedNotRecorded, InDoubt: the register row left "Printing"
    std::optional<ReservedCheque> hold; // PrintedNotRecorded: its hold, for recording it later
    std::shared_ptr<PrintHold> unrecorded; // PrintedNotRecorded: that hold, kept open while its keeper keeps it
    QString settledElsewhere;         // Printed, though its row had been settled elsewhere: what was done
    InDoubtSettled settled;           // a new cheque's number: the cheques left in doubt, asked about first
    bool printed() const { return result == Printed || result == PrintedNotRecorded; }
};

// The number a print that records takes: the job's number (or its cheque's
// number text when the job carries none).
qint64 JobChequeNumber(const PrintJob &job);

// A print's hold on its cheque number. The reservations on the account that
// a program no longer at work left behind are asked about first.
struct NumberReservation
{
    std::optional<ReservedCheque> reserved; // the number is this print's
    std::optional<HeldNumber> heldBy;       // another issued cheque holds it: nothing may print
    QString error;                          // could not be reserved: nothing may print
    InDoubtSettled settled;                 // the cheques left in doubt on the account, asked about first
};
NumberReservation ReserveJobNumber(const PrintJob &job, QWidget *parent);

// "Cheque 000044 is already in the register of NBD-1001 (cheque 000044 to ...); it was not printed."
QString HeldNumberMessage(const HeldNumber &held, qint64 number, const QString &accountLabel);

// The paper of the job's hold: what it carries and how messages name it.
HoldPaper JobHoldPaper(const PrintJob &job);

// Prints one copy of the job on the printer and feed of its settings (after
// the printer dialog when they ask for one every time). A batch job that
// records a new cheque reserves its number on its account before any paper
// (a number another issued cheque holds is refused, naming it); a job of an
// existing row comes with its hold (job.reserved, or the hold given). The
// copy ends the hold: printed once the copy is out, released when nothing
// printed, waiting for the spooler's late answer when the user stopped
// waiting for a silent spooler, in doubt when it stayed silent past its
// answer limit (the hold's note names the queue and job for whoever asks).
// Shows only the settings' own warnings and the in-doubt questions; the
// caller reports the outcome.
CopyOutcome PrintJobCopy(const PrintJob &job, QWidget *parent);
CopyOutcome PrintJobCopy(const PrintJob &job, PrintHold &&hold, QWidget *parent);

// One copy of the user's own print under its hold: the hold stays open for
// the record question after the last copy, unless the spooler fell silent
// on the first copy (the hold then waits for its answer, and `hold` is empty).
CopyOutcome PrintOwnCopy(const PrintJob &job, PrintHold &hold, QWidget *parent);

// Ends the user's own print after its record question: `record` marks the
// row printed (a write that fails is offered again, Retry or Cancel, until
// it is written or given up: then in doubt), otherwise its number is freed.
// What to tell the user comes back in the ending's note (empty: nothing).
HoldEnding EndOwnPrint(const PrintJob &job, PrintHold &hold, bool record, QWidget *parent);

// Records the job's cheque in the register with status "Printed": the hold
// kept for it when its mark failed is ended as printed (what its ending
// says for the user in *note); a number another issued cheque holds is
// refused. The new or marked row's key, or invalid with *error.
QVariant RecordJob(const PrintJob &job, QString *error, const std::shared_ptr<PrintHold> &hold = {},
                   QString *note = nullptr);

// Says what came of a copy that did not simply print (nothing for Printed and
// Cancelled), after what came of the cheques left in doubt it asked about;
// returns the text shown of the copy.
QString ReportCopyOutcome(const CopyOutcome &outcome, const PrintJob &job, QWidget *parent);
