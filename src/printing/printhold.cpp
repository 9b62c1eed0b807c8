#include "printing/printhold.h"

#include "base/session.h"
#include "base/timers.h"
#include "storage/database.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QSet>

namespace {

QString cheque(const HoldPaper &paper)
{
    return paper.numberText.isEmpty() ? QStringLiteral("the cheque") : QStringLiteral("cheque %1").arg(paper.numberText);
}

QString Cheque(const HoldPaper &paper)
{
    QString c = cheque(paper);
    c[0] = c[0].toUpper();
    return c;
}

// A paper came out for a hold that was settled elsewhere meanwhile: the
// register is brought to agree with the paper, and what was done is said.
QString recordPaperSettledElsewhere(const ReservedCheque &reserved, const HoldPaper &paper)
{
    const Result<PaperRecord> recorded = RecordPaperOut(reserved, paper.record);
    const bool otherCheque = recorded.ok() && recorded.value().otherCheque;
    QString text = otherCheque
                       ? QStringLiteral("%1 printed, but meanwhile its register row came to hold another cheque (the "
                                        "register was restored or changed elsewhere).")
                             .arg(Cheque(paper))
                   : DoubtWasDone(reserved.reservation, DoubtDone::AnsweredHere)
                       ? QStringLiteral("%1 printed, but meanwhile its register row had been answered for on this "
                                        "computer as a cheque in doubt.")
                             .arg(Cheque(paper))
                       : QStringLiteral("%1 printed, but meanwhile its register row had been settled on another "
                                        "workstation (answered for as a cheque in doubt there).")
                             .arg(Cheque(paper));
    if (!recorded.ok())
        return text + QStringLiteral("\nThe paper could not be recorded: %1").arg(recorded.error());
    const PaperRecord &r = recorded.value();
    if (!r.blockedBy.isEmpty())
        text += QStringLiteral("\nIts row is being printed again on \"%1\" and was left as it is.").arg(r.blockedBy);
    else if (r.otherCheque)
        text += QStringLiteral("\nThat cheque was left as it is; the paper is recorded as printed in a row of its own, "
                               "as it came out.");
    else if (r.rewritten)
        text += QStringLiteral("\nIts row had been removed; the paper is recorded again as printed, as it came out.");
    else
        text += QStringLiteral("\nIts row is recorded as printed, as the paper came out.");
    if (r.sameNumber)
        text += QStringLiteral("\nThe register also holds %1 (%2) under this number: two papers carry it; cancel "
                               "one of them.")
                    .arg(DescribeHeldNumber(*r.sameNumber, paper.number),
                         r.sameNumber->status.isEmpty() ? QStringLiteral("no status") : r.sameNumber->status);
    return text;
}

struct LateWatcher
{
    QPointer<QObject> context;
    std::function<void(const LateEnding &)> notice;
};

QList<LateWatcher> &lateWatchers()
{
    static QList<LateWatcher> list;
    return list;
}

// Tells the windows that follow late endings how this one ended.
void noticeLateEnding(const ReservedCheque &reserved, const HoldPaper &paper, HoldEnd end, const SpoolAnswer &answer)
{
    LateEnding e;
    e.key = reserved.key;
    e.end = end;
    e.taken = answer.taken();
    e.jobId = answer.jobId;
    e.ownPrint = paper.askToRecord;
    e.accountKey = paper.record.accountKey;
    e.party = paper.record.party;
    e.amount = paper.record.amount;
    e.numberText = paper.numberText;
    // Kept with the hold, for a window that learns of its waiting hold only
    // after the answer came (a message box open meanwhile).
    NoteLateEnding(reserved.reservation, e);
    QList<LateWatcher> &watchers = lateWatchers();
    watchers.removeIf([](const LateWatcher &w) { return !w.context; });
    const QList<LateWatcher> now = watchers; // a notice may add or drop watchers
    for (const LateWatcher &w : now)
        if (w.context)
            w.notice(e);
}

WaitingPrint waitingPrint(const ReservedCheque &reserved, const HoldPaper &paper, const PrintHold::Waiting &cell)
{
    WaitingPrint w;
    w.key = reserved.key;
    w.accountKey = paper.record.accountKey;
    w.party = paper.record.party;
    w.amount = paper.record.amount;
    w.numberText = paper.numberText;
    w.accountLabel = paper.accountLabel;
    w.queue = cell.queue;
    w.jobId = cell.jobId;
    return w;
}

// How a hold ended on the spooler's late answer, and what its holder says
// (nothing when the text is empty).
struct LateOutcome
{
    HoldEnd end = HoldEnd::Open;
    QString text;
};

// What the spooler said after the wait for it was given up: the hold ends
// as that answer says. Shows nothing: the record question of the user's own
// print is asked by the print's holder, and the outcome said by endAndSay.
LateOutcome endByLateAnswer(PrintHold &hold, const SpoolAnswer &answer, const QString &queue, int jobId)
{
    const HoldPaper paper = hold.paper();
    const ReservedCheque reserved = hold.reserved();
    LateOutcome o;
    if (answer.taken()) {
        WatchSpooledJob(answer.job, paper.numberText, paper.accountLabel, hold.holder().sayer());
        hold.paperOut();
        o.text = QStringLiteral("The printer's spooler took %1 after all (job %2).").arg(cheque(paper)).arg(answer.jobId);
        // The user's own print: said plainly that the paper is out before the question.
        if (paper.askToRecord
            && !hold.holder().askToRecord(QStringLiteral("The printer's spooler took %1 after all (job %2): the "
                                                         "cheque is on paper.\n\nDo you want to Record this Details?")
                                              .arg(cheque(paper))
                                              .arg(answer.jobId))) {
            // Nothing is recorded, but the paper is out: it is named to be
            // voided, and its number is never proposed again, on any
            // workstation: noted in the register before its row goes.
            const Result<void> noted = paper.number > 0 ? NoteNumberOnPaper(paper.record, paper.number, queue, answer.jobId)
                                                        : Result<void>();
            const HoldEnding released = hold.notPrinted();
            o.end = released.end;
            if (paper.number > 0)
                NotePaperNotRecorded(reserved.reservation, paper.record.accountKey, paper.number);
            o.text = QStringLiteral("%1 to %2, %3%4, printed as job %5%6 and is not recorded in the register: "
                                    "void that paper.%7")
                         .arg(Cheque(paper), paper.record.party, paper.record.amount.text(),
                              paper.accountLabel.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(paper.accountLabel))
                         .arg(answer.jobId)
                         .arg(queue.isEmpty() ? QString() : QStringLiteral(" on \"%1\"").arg(queue),
                              paper.number > 0 ? QStringLiteral(" Its number stays on that paper: the next cheque "
                                                                "takes the number after it.")
                                               : QString());
            if (!noted.ok())
                o.text += QStringLiteral("\nThe register could not note that this number is on paper (%1): other "
                                         "workstations may propose it; give their next cheque the number after it.")
                              .arg(noted.error());
            if (!released.note.isEmpty())
                o.text += QLatin1Char('\n') + released.note;
            return o;
        }
        const HoldEnding ended = hold.printed();
        o.end = ended.end;
        if (ended.end == HoldEnd::Open) {
            o.end = hold.inDoubt().end;
            o.text += QStringLiteral("\n%1\n%2").arg(ended.note, UnrecordedPaperFollows());
        } else if (!ended.note.isEmpty()) {
            o.text += QLatin1Char('\n') + ended.note;
        } else if (paper.askToRecord) {
            o.text.clear(); // the user said Yes to recording it: nothing more to say
        } else {
            o.text += QStringLiteral(" It is recorded as printed.");
        }
    } else if (!answer.unknown) {
        o.text = QStringLiteral("%1 did not print after all: %2").arg(Cheque(paper), answer.error);
        const HoldEnding released = hold.notPrinted();
        o.end = released.end;
        if (!released.note.isEmpty())
            o.text += QLatin1Char('\n') + released.note;
        else
            o.text += reserved.newRow ? QStringLiteral("\nIts number is free again.")
                                      : QStringLiteral("\nIts row is back to \"%1\".").arg(reserved.previousStatus);
    } else {
        o.end = hold.inDoubt().end;
        o.text = QStringLiteral("The printer's spooler never answered about %1%2. This program no longer waits for it: "
                                "it stays \"Printing\" (in doubt) and is asked about at the next print on the account, "
                                "the spooler first.")
                     .arg(cheque(paper), jobId > 0 ? QStringLiteral(" (job %1 on \"%2\")").arg(jobId).arg(queue) : QString());
    }
    return o;
}

// The one place a late answer's ending is told: the windows that follow
// late endings first, then the print's holder says it.
void endAndSay(PrintHold::Waiting &cell, const SpoolAnswer &answer)
{
    const LateOutcome o = endByLateAnswer(cell.hold, answer, cell.queue, cell.jobId);
    noticeLateEnding(cell.hold.reserved(), cell.hold.paper(), o.end, answer);
    if (!o.text.isEmpty())
        cell.hold.holder().say(o.text);
}

struct HeldBy
{
    QPointer<QWidget> window;
    LateAnswerHolder holder;
};

QList<HeldBy> &holders()
{
    static QList<HeldBy> list;
    return list;
}

} // namespace

PrintHold::PrintHold(const ReservedCheque &reserved, HoldPaper paper)
    : m_reserved(reserved), m_paper(std::move(paper)), m_database(GetDatabasePath()),
      m_open(reserved.reservation > 0 && TakeHoldInHand(reserved.reservation, HoldInHand::Holding))
{
}

PrintHold::~PrintHold()
{
    // After the program's end (a spooler worker letting go late) the owner
    // lock is gone already: the hold is in doubt for every program anyway,
    // and its note names its queue and job for whoever asks.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !m_open)
        return;
    // Every ending is written on the window's thread: one let go on another
    // thread is handed there whole.
    if (QThread::currentThread() != app->thread()) {
        auto moved = std::make_shared<PrintHold>(std::move(*this));
        QMetaObject::invokeMethod(app, [moved] { moved->endUnended(); }, Qt::QueuedConnection);
        return;
    }
    endUnended();
}

void PrintHold::endUnended()
{
    if (!m_open)
        return;
    const HoldEnding ended = m_mayBeOut ? inDoubt() : notPrinted();
    // No caller hears this ending (a release the disk refused): it is said
    // once the window's thread is back from what dropped the hold.
    if (!ended.note.isEmpty())
        if (QCoreApplication *app = QCoreApplication::instance())
            QTimer::singleShot(0, app, [note = ended.note, holder = m_holder] { holder.say(note); });
}

PrintHold::PrintHold(PrintHold &&other) noexcept
    : m_reserved(other.m_reserved), m_paper(std::move(other.m_paper)), m_holder(std::move(other.m_holder)),
      m_database(other.m_database), m_open(other.m_open),
      m_mayBeOut(other.m_mayBeOut), m_paperOut(other.m_paperOut), m_recordFailed(other.m_recordFailed),
      m_ended(other.m_ended)
{
    other.m_open = false;
}

PrintHold &PrintHold::operator=(PrintHold &&other) noexcept
{
    if (this != &other) {
        endUnended();
        m_reserved = other.m_reserved;
        m_paper = std::move(other.m_paper);
        m_holder = std::move(other.m_holder);
        m_database = other.m_database;
        m_open = other.m_open;
        m_mayBeOut = other.m_mayBeOut;
        m_paperOut = other.m_paperOut;
        m_recordFailed = other.m_recordFailed;
        m_ended = other.m_ended;
        other.m_open = false;
    }
    return *this;
}

void PrintHold::end(HoldEnd how)
{
    m_open = false;
    m_ended = how;
    RemoveLiveHold(m_reserved.reservation);
    LetHoldOutOfHand(m_database, m_reserved.reservation);
}

HoldEnding PrintHold::printed()
{
    HoldEnding e;
    if (!m_open)
        return e;
    m_paperOut = m_mayBeOut = true;
    const Result<HoldEnded> r = EndHoldPrinted(m_reserved, m_paper.values, m_paper.after);
    if (!r.ok()) {
        m_recordFailed = true;
        e.note = QStringLiteral("%1 printed, but it could not be recorded as printed in the register: %2")
                     .arg(Cheque(m_paper), r.error());
        return e; // still this program's: tried again, or let go in doubt
    }
    end(HoldEnd::Printed);
    e.end = HoldEnd::Printed;
    if (r.value().settled == Settled::Elsewhere) {
        e.elsewhere = true;
        e.note = recordPaperSettledElsewhere(m_reserved, m_paper);
    } else if (!r.value().corrected.isEmpty()) {
        e.note = QStringLiteral("%1 printed, but meanwhile its register row had been changed outside this program: "
                                "%2. It is recorded as the paper has it.")
                     .arg(Cheque(m_paper), r.value().corrected.join(QStringLiteral(", ")));
    }
    return e;
}

HoldEnding PrintHold::notPrinted()
{
    HoldEnding e;
    if (!m_open)
        return e;
    const Result<Settled> freed = ReleaseReservation(m_reserved);
    if (!freed.ok()) {
        LetGoReservation(m_reserved);
        end(HoldEnd::InDoubt);
        e.end = HoldEnd::InDoubt;
        e.note = QStringLiteral("The number of %1 could not be given back in the register: %2\nIts row stays "
                                "\"Printing\" (in doubt) and is asked about at the next print on the account.")
                     .arg(cheque(m_paper), freed.error());
        return e;
    }
    end(HoldEnd::NotPrinted);
    e.end = HoldEnd::NotPrinted;
    if (freed.value() == Settled::Elsewhere) {
        e.elsewhere = true;
        e.note = QStringLiteral("%1 had been answered for elsewhere meanwhile: its register row is %2.")
                     .arg(Cheque(m_paper), RegisterRowStanding(m_reserved.key));
    }
    return e;
}

HoldEnding PrintHold::inDoubt()
{
    HoldEnding e;
    if (!m_open)
        return e;
    LetGoReservation(m_reserved);
    end(HoldEnd::InDoubt);
    // Its paper is known to be out: the next print on the account records it.
    if (m_recordFailed)
        SetLiveHoldPrintedUnrecorded(m_reserved.reservation, m_paper.record);
    e.end = HoldEnd::InDoubt;
    return e;
}

void PrintHold::forget(const QString &database)
{
    m_open = false;
    m_ended = HoldEnd::InDoubt;
    RemoveLiveHold(database, m_reserved.reservation);
    LetHoldOutOfHand(database, m_reserved.reservation);
}

HoldEnding PrintHold::waitFor(const std::shared_ptr<Waiting> &cell)
{
    HoldEnding e;
    if (!m_open || !cell)
        return e;
    m_mayBeOut = true;
    cell->database = GetDatabasePath();
    ForgetLateEndingOfRow(m_reserved.key); // an earlier print's
    cell->hold = std::move(*this);
    SetLiveHoldWaiting(cell->hold.m_reserved.reservation, waitingPrint(cell->hold.m_reserved, cell->hold.m_paper, *cell));
    e.end = HoldEnd::Waiting;
    if (cell->early) {
        const SpoolAnswer answer = *cell->early;
        cell->early.reset();
        endAndSay(*cell, answer);
    }
    return e;
}

std::shared_ptr<PrintHold::Waiting> NewWaitingCell()
{
    return std::make_shared<PrintHold::Waiting>();
}

namespace {
// The answer ends the hold once the database is open: while the Backup
// window has it closed, the answer waits for it.
void endWhenOpen(const std::shared_ptr<PrintHold::Waiting> &cell, const SpoolAnswer &answer)
{
    if (GetDatabasePath() != cell->database) {
        // Another database is open now: nothing is written into it.
        const QString said = answer.taken()    ? QStringLiteral("taken as job %1").arg(answer.jobId)
                             : !answer.unknown ? QStringLiteral("not printed")
                                               : QStringLiteral("no answer in time");
        const QString number = cell->hold.paper().numberText;
        cell->hold.forget(cell->database);
        cell->hold.holder().say(QStringLiteral("The printer's spooler answered about cheque %1 of the database \"%2\" (%3), but that "
                            "database is no longer open here. Its row there stays \"Printing\" (in doubt) and is "
                            "asked about at the next print on its account, the spooler first.")
                 .arg(number, cell->database, said));
        return;
    }
    if (!MainConnection().isOpen() && QCoreApplication::instance()) {
        QTimer::singleShot(TimerInterval(ProgramTimer::PrintOwnerWatch), QCoreApplication::instance(),
                           [cell, answer] { endWhenOpen(cell, answer); });
        return;
    }
    endAndSay(*cell, answer);
}
} // namespace

std::function<void(const SpoolAnswer &)> SpoolerLateAnswer(const std::shared_ptr<PrintHold::Waiting> &cell)
{
    return [cell](const SpoolAnswer &answer) {
        if (!cell->hold.holds()) {
            cell->early = answer; // the hold is handed over in a moment
            return;
        }
        endWhenOpen(cell, answer);
    };
}

void HoldLateAnswers(QWidget *window, LateAnswerHolder holder)
{
    holders().removeIf([](const HeldBy &h) { return !h.window; });
    holders().append({QPointer<QWidget>(window), std::move(holder)});
}

PrintHolderRef::PrintHolderRef(QWidget *startedFrom)
{
    for (QWidget *w = startedFrom; w; w = w->parentWidget())
        m_windows << QPointer<QWidget>(w);
}

LateAnswerHolder PrintHolderRef::holder(QWidget **over) const
{
    // The first window still open that holds prints, else the first still open.
    *over = nullptr;
    for (const QPointer<QWidget> &w : m_windows) {
        if (!w || !w->isVisible())
            continue;
        if (!*over)
            *over = w;
        for (const HeldBy &h : std::as_const(holders()))
            if (h.window == w) {
                *over = w;
                return h.holder;
            }
    }
    return {};
}

void PrintHolderRef::say(const QString &text) const
{
    QWidget *over = nullptr;
    const LateAnswerHolder h = holder(&over);
    if (h.say)
        h.say(text);
    else
        ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Warning, over);
}

bool PrintHolderRef::askToRecord(const QString &question) const
{
    QWidget *over = nullptr;
    const LateAnswerHolder h = holder(&over);
    if (h.askToRecord)
        return h.askToRecord(question);
    return ShowMessage(question, QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::Question, over)
           == QMessageBox::Yes;
}

std::function<void(const QString &)> PrintHolderRef::sayer() const
{
    return [self = *this](const QString &text) { self.say(text); };
}

void WatchLateEndings(QObject *context, std::function<void(const LateEnding &)> notice)
{
    lateWatchers().append({QPointer<QObject>(context), std::move(notice)});
}

SpoolFollow SpoolerFollowsHold(const std::shared_ptr<PrintHold::Waiting> &cell, const PrintHold &hold, bool lateAnswer)
{
    SpoolFollow follow;
    if (!cell || !hold.holds())
        return follow;
    // Written before any byte of the cheque goes (the hand-over waits for
    // it): a job the register does not name never gets its cheque. The
    // write is made off the window's thread, which goes on (its wait with
    // Stop showing) while another program's lock holds it up; the file is
    // the window's own, named here while it is still the one opened.
    const QString file = DatabaseMovedProblem(MainConnection()).isEmpty() ? MainConnection().databaseName() : QString();
    follow.writeJob = [cell, file, reserved = hold.reserved()](const SpoolJobIdentity &made,
                                                              const std::function<bool()> &giveUp) {
        SpoolJobIdentity job = made;
        job.queue = cell->queue; // the printer as chosen ("queue/instance" kept)
        if (!IsLiveHold(reserved.reservation)) {
            qWarning("The spooler's job %d was not noted: the cheque's hold has ended", job.jobId);
            return false;
        }
        const Result<bool> noted = NoteHoldJobApart(file, reserved, job, giveUp);
        if (!noted.ok())
            qWarning("The spooler's job %d of a held cheque could not be noted in the register: %s", job.jobId,
                     qPrintable(noted.error()));
        else if (!noted.value())
            qWarning("The spooler's job %d was not noted: the cheque's hold is no longer in the register as it was taken",
                     job.jobId);
        return noted.ok() && noted.value();
    };
    // Then the hold learns it on the window's thread.
    follow.jobMade = [cell, reserved = hold.reserved()](const SpoolJobIdentity &job) {
        if (!IsLiveHold(reserved.reservation))
            return false;
        cell->jobId = job.jobId;
        // Already waiting: the windows name the job too.
        if (cell->hold.holds())
            SetLiveHoldWaiting(reserved.reservation, waitingPrint(reserved, cell->hold.paper(), *cell));
        return true;
    };
    if (lateAnswer)
        follow.lateAnswer = SpoolerLateAnswer(cell);
    return follow;
}

QString WaitingPrintMessage(const WaitingPrint &w)
{
    return QStringLiteral("Cheque %1 to %2, %3, was sent to the printer, whose spooler has not answered yet: this "
                          "program waits for its answer and then says whether it printed. It is not printed again "
                          "meanwhile.\nTo write another cheque, clear the screen first.")
        .arg(w.numberText, w.party, w.amount.text());
}

void KeepForRecording(const std::shared_ptr<PrintHold> &hold)
{
    if (hold && hold->holds())
        KeepLiveHoldForRecording(hold->reserved().reservation, hold->paper().record.accountKey,
                                 std::static_pointer_cast<void>(hold));
}

QList<std::shared_ptr<PrintHold>> KeptPapers(qint32 accountKey)
{
    QList<std::shared_ptr<PrintHold>> out;
    for (const std::shared_ptr<void> &keeper : LiveHoldKeepers(accountKey))
        if (std::shared_ptr<PrintHold> h = std::static_pointer_cast<PrintHold>(keeper); h->holds())
            out << h;
    return out;
}

QString UnrecordedPaperFollows()
{
    return QStringLiteral("Its register row stays \"Printing\": this program records it as printed at the next print "
                          "on the account (should this program end first, the cheque is asked about then).");
}


HoldEnding SettleAnsweredInDoubt(const InDoubtCheque &c, bool printed)
{
    // An answer is no paper: a hold settled elsewhere meanwhile is left as
    // that answer left it, whatever this one says.
    HoldEnding e;
    const Result<Settled> settled = SettleInDoubt(c, printed);
    if (!settled.ok()) {
        e.note = settled.error();
        return e;
    }
    RemoveLiveHold(c.reserved.reservation);
    e.end = printed ? HoldEnd::Printed : HoldEnd::NotPrinted;
    e.elsewhere = settled.value() == Settled::Elsewhere;
    if (!e.elsewhere)
        NoteDoubtDone(c.reserved.reservation, DoubtDone::AnsweredHere);
    return e;
}
