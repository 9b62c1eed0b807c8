#pragma once
// The system's spooler (CUPS), spoken to through libcups: a copy is handed
// over as a PDF and counts as printed only when the spooler answers with a
// job id; its reason is kept when it refuses. A job it took is watched while
// the program runs, and one it later cancels or aborts is named to the user
// with its cheque number.
//
// The spooler is another process that may not answer (stopped, hung, far
// away): every request runs off the window's thread on a connection of its
// own with a time limit, and a copy the spooler keeps waiting shows a window
// that names the printer and offers Stop.
#include "storage/spooljob.h"

#include <QByteArray>
#include <QObject>
#include <QList>
#include <QPageLayout>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

using SpoolOptions = QList<QPair<QByteArray, QByteArray>>;

struct SpoolAnswer
{
    int jobId = 0;        // the spooler's job; 0 when it did not take the file
    SpoolJobIdentity job; // the job the spooler made for the copy, once it made one (taken or not)
    QString error;        // the spooler's reason when it did not
    bool unknown = false; // the cheque had been sent when the spooler fell silent: it may print
    // Unknown because the user stopped waiting: the spooler's answer still
    // comes to the late answer. Unknown without it: the answer limit passed
    // and nothing more will be heard of the hand-over.
    bool answerFollows = false;
    bool taken() const { return jobId > 0; }
};

// The options that keep the printed page as painted: the paper by the name
// given (the page's own name when none is), one-sided, and the page's orientation.
SpoolOptions PageSpoolOptions(const QPageLayout &page, const QByteArray &media = QByteArray());

// What the printer dialog chose for the printer beyond paper, sides and orientation.
SpoolOptions DialogSpoolOptions(const QPrinter &printer);

// Hands the PDF to the queue (a name "queue/instance" goes to its queue) as
// one job with this title, on the calling thread, within the spooler answer
// limit (`stop` set ends the wait early). `jobMade` gets the job as soon as
// the spooler made it, and the cheque goes only once it returned true; on
// false the job is cancelled and nothing is sent. The job carries an
// identity this program gives it (its job-uuid): an answer lost on the way
// (the connection failed after the spooler answered) is no refusal, and the
// job is asked for by that identity; what the spooler holds of it decides.
SpoolAnswer SpoolPdf(const QByteArray &pdf, const QString &queue, const QString &title, const SpoolOptions &options,
                     const std::atomic_bool *stop = nullptr, std::atomic_int *handOver = nullptr,
                     const std::function<bool(const SpoolJobIdentity &job)> &jobMade = {});

// The spooler this program hands its copies to, by its address.
QString SpoolerAddress();

// What a hand-over tells its caller beyond its answer, each on the window's
// thread (the caller's hold is noted and ended there, never on a worker).
struct SpoolFollow
{
    // The spooler made the copy's job: noted by the caller before any byte
    // of the cheque goes, the hand-over waiting for it within its limit and
    // Stop. False (it could not be noted) cancels the job: nothing prints.
    std::function<bool(const SpoolJobIdentity &job)> jobMade;
    // Run before jobMade off the window's thread as soon as the job is made,
    // while the spooler is asked for the job's identity and the cheque is
    // still painted (a write that may wait on another program's lock or on
    // the disk), until `giveUp` says the hand-over was stopped or its limit
    // passed. False cancels the job as jobMade's does. Its job names the
    // identity the job was made with; should the spooler name another for
    // the job's number, the number is not this job's and nothing prints.
    std::function<bool(const SpoolJobIdentity &job, const std::function<bool()> &giveUp)> writeJob;
    // The spooler's answer after the wait for it was given up.
    std::function<void(const SpoolAnswer &)> lateAnswer;
};

// The same off the window's thread: the window's events go on meanwhile, and
// once the spooler keeps it waiting a window names the printer and offers
// Stop. A copy stopped before the cheque was sent did not print; one stopped
// after is `unknown`, and `follow.lateAnswer` (when given) gets the
// spooler's answer should it still come.
SpoolAnswer SpoolPdfWaiting(const QByteArray &pdf, const QString &queue, const QString &title,
                            const SpoolOptions &options, const QString &what, SpoolFollow follow = {});
// The same, the PDF painted by `paint` on the calling thread while the
// spooler makes the copy's job: the cheque goes once painted whole, and a
// copy `paint` could not paint (an empty PDF) sends nothing and cancels its job.
SpoolAnswer SpoolPaintedWaiting(const std::function<QByteArray()> &paint, const QString &queue, const QString &title,
                                const SpoolOptions &options, const QString &what, SpoolFollow follow = {});

// Called just before a copy is handed to the spooler: tests silence the
// spooler there (an empty function removes it).
void SetSpoolHandOverHook(std::function<void()> hook);
// Called off the window's thread just before the cheque's bytes go to the
// spooler (the job is made): tests silence the spooler there.
void SetSpoolSendingHook(std::function<void()> hook);
// Called off the window's thread when a job's identity was checked and
// just before its cancel is sent: tests restart the spooler there.
void SetSpoolCancelHook(std::function<void()> hook);
// Called off the window's thread once the spooler made a copy's job,
// before its identity is asked: tests restart the spooler there.
void SetSpoolJobMadeHook(std::function<void()> hook);

// The printer a copy goes to, as its spooler describes it.
struct SpoolerPrinter
{
    bool reached = false; // a spooler answered; none at all may still leave file output
    QString queue;        // the printer found ("queue/instance" kept); empty when there is none
    QByteArray media;     // its default paper by the spooler's name for it
    QSizeF paperMm;       // that paper's size; empty when the spooler names none it knows
    QString error;        // the spooler stayed silent or the wait was stopped: nothing may print
};

// Asks the spooler for a printer: the one named, exactly (letter case
// included); else the current printer; else the spooler's default. One
// short request on a connection of its own, off the window's thread and
// within the spooler's limit: the window's events go on, and once the
// spooler keeps it waiting a window names the printer and offers Stop.
SpoolerPrinter FindSpoolerPrinter(const QString &named, const QString &current);

// The same question asked ahead, off the window's thread, while the window's
// thread does its own part of a print; FindSpoolerPrinter given it takes its
// answer (waiting as above while there is none) and asks nothing again.
struct SpoolerPrinterAhead;
std::shared_ptr<SpoolerPrinterAhead> AskSpoolerPrinterAhead(const QString &named, const QString &current);
SpoolerPrinter FindSpoolerPrinter(const QString &named, const QString &current,
                                  const std::shared_ptr<SpoolerPrinterAhead> &ahead);

// The spooler's printers by name, as a copy finds them (FindSpoolerPrinter),
// for a list the user picks from.
struct SpoolerPrinterNames
{
    QStringList names;
    QString error; // the spooler did not answer within its limit; empty otherwise
};
// Asks for them off the window's thread, on a connection of its own within
// the spooler's limit, and returns at once; `answered` gets them later on
// the window's thread while `context` lives. No spooler at all answers at
// once with no names.
void AskSpoolerPrinterNames(QObject *context, std::function<void(const SpoolerPrinterNames &)> answered);

// Called on the calling thread each time the spooler is asked for a
// printer: tests count the questions and silence the spooler there (an
// empty function removes it).
void SetSpoolerQuestionHook(std::function<void(const QString &named)> hook);

// What the spooler says of a job now (on the calling thread, within a short limit).
enum class SpoolJobState { Waiting, Done, Cancelled, Aborted, Unknown };
// `stop` set ends the wait early (Unknown).
SpoolJobState SpoolJobStateOf(int jobId, QString *reason = nullptr, const std::atomic_bool *stop = nullptr);

// What became of a cheque's job, as its spooler says now.
enum class SpoolJobNow {
    Printed,    // done, or printing now
    Queued,     // still held or waiting in the queue: it may print, and can be cancelled
    Receiving,  // made, its cheque never received whole: it cannot print as it stands, and can be cancelled
    NotPrinted, // cancelled or aborted
    NotKnown,   // the spooler answered, and no job of its carries that identity (its history was
                // cleared, or the number is another job's now, or another spooler's)
    NoAnswer,   // the spooler did not answer (or the wait for it was stopped)
};
struct SpoolJobReport
{
    SpoolJobNow now = SpoolJobNow::NoAnswer;
    QString reason; // the spooler's message about the job, if it gave one
};
// Asks the spooler at the job's address about its job by that number, which
// counts as the job only while it carries the job's identity: off the
// window's thread, within a short limit, a window with Stop once it keeps
// the user waiting (Stop: NoAnswer). Where that spooler does not know the
// job (it no longer answers at that address, or another answers there
// now), this program's spooler as it is reached now is asked too, and
// counts only with a job of that identity. A job without identity is
// NotKnown, unless `earlierTitle` is given: a job noted by an earlier
// version (queue and number only) is then the job of that number only
// while it carries that title on that queue, which is all that can be
// verified of it.
SpoolJobReport AskSpoolJob(const SpoolJobIdentity &job, const QString &earlierTitle = QString());
// Cancels the job (off the window's thread, found as above), only while the
// number names it, on the connection that found it so (a spooler that
// closed it meanwhile gets no cancel: NoAnswer), and asks about it again:
// NotPrinted only once the spooler says it is cancelled.
SpoolJobReport CancelSpoolJob(const SpoolJobIdentity &job, const QString &earlierTitle = QString());

// The window a print was started from (a run names its own window, its
// ticks coming whichever window is active): the waiting window with Stop is
// shown over it, and what comes of the print later is said by it (see
// PrintHolderRef). The innermost that is still open counts.
class PrintStartedFrom
{
public:
    explicit PrintStartedFrom(QWidget *window);
    ~PrintStartedFrom();
    PrintStartedFrom(const PrintStartedFrom &) = delete;
    PrintStartedFrom &operator=(const PrintStartedFrom &) = delete;
};
// That window; nothing outside a print started from one.
QWidget *PrintStartedFromWindow();

// Keeps the job in view until it is done: if the spooler cancels or aborts
// it while the program runs, the user is told which cheque it carried; if
// it stops answering about the job for long, the user is told the job is no
// longer watched. The job is followed by its identity, at the spooler that
// made it: once its number names another job (the spooler's history was
// cleared), the user is told the job is no longer known, and nothing another
// job does is ever said of it; once the spooler has no such job at all
// (removed, or its spool cleared) before it said the job printed, the user
// is told the job was lost. A job without identity is not watched. Asked
// at the spooler-watch interval, only while a job is watched, off the
// window's thread. What became of the job is given to `say`, the print's
// holder (see PrintHolderRef), which tells the user.
void WatchSpooledJob(const SpoolJobIdentity &job, const QString &chequeNumber, const QString &accountLabel,
                     std::function<void(const QString &text)> say);
// Jobs still in view.
int WatchedSpoolJobs();
// The message a cancelled or aborted job gives.
QString LostSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber, const QString &accountLabel,
                            SpoolJobState state, const QString &reason);
// The message when the job's number names another job now.
QString ForgottenSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber,
                                 const QString &accountLabel);
// The message when the spooler no longer has the job at all (removed, or its
// spool cleared) and never said it printed.
QString DroppedSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber,
                               const QString &accountLabel);
// The message when the spooler did not answer about a job for long.
QString UnwatchedSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber,
                                 const QString &accountLabel);
