#include "printing/jobprint.h"

#include "base/paths.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "printing/indoubt.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "printing/recording.h"
#include "printing/spooler.h"
#include "widgets/messages.h"

#include <QPrinter>

#include <QApplication>
#include <memory>

namespace {

CopyOutHook g_copyOutHook;

int readNumberSetting(const QString &app, const QString &section, const QString &key, bool *ok)
{
    const QString text = ReadSetting(app, section, key, QStringLiteral("0")).trimmed();
    *ok = true;
    return text.isEmpty() ? 0 : text.toInt(ok);
}

CopyOutcome outcome(CopyOutcome::Result result, const QString &error = QString())
{
    CopyOutcome o;
    o.result = result;
    o.error = error;
    return o;
}

bool recordsHere(const PrintJob &job)
{
    return (job.kind == PrintKind::Batch || job.kind == PrintKind::Voucher) && job.record;
}

QString numberText(qint64 number, const PrintJob &job)
{
    return number > 0 ? QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')) : job.cheque.chequeNumber;
}

} // namespace

PrintSettings ReadPrintSettings()
{
    PrintSettings s;
    s.printerName = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Printer"), QString());
    s.paperFeed = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Orintation"), QString());
    if (s.paperFeed.isEmpty())
        s.paperFeed = QStringLiteral("Portrait");
    bool ok = false;
    s.printReference = readNumberSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Ref"), &ok) == 1 && ok;
    const int ask = readNumberSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), &ok);
    s.askPrinter = ok && ask != 0;
    return s;
}

void SetCopyOutHook(CopyOutHook hook)
{
    g_copyOutHook = std::move(hook);
}

PrintSettings ReadPrintSettings(QWidget *parent)
{
    PrintSettings s;
    s.printerName = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Printer"), QString());
    s.paperFeed = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Orintation"), QString());
    if (s.printerName.isEmpty())
        ShowMessage(QStringLiteral("Select settings and set printer and try again."), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, parent);
    if (s.paperFeed.isEmpty()) {
        ShowMessage(QStringLiteral("Select settings and set printer orientation and try again."), QMessageBox::Ok,
                    QString(), QMessageBox::NoIcon, parent);
        s.paperFeed = QStringLiteral("Portrait");
    }
    bool ok = false;
    s.printReference = readNumberSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Ref"), &ok) == 1;
    if (!ok)
        s.unreadable = QStringLiteral("The setting Ref is not a number.");
    const int ask = readNumberSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), &ok);
    s.askPrinter = ok && ask != 0;
    if (!ok && s.unreadable.isEmpty())
        s.unreadable = QStringLiteral("The setting ask is not a number.");
    return s;
}

qint64 JobChequeNumber(const PrintJob &job)
{
    if (job.number > 0)
        return job.number;
    bool ok = false;
    const qint64 n = job.cheque.chequeNumber.trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

QString HeldNumberMessage(const HeldNumber &held, qint64 number, const QString &accountLabel)
{
    if (held.onPaper)
        return QStringLiteral("Cheque %1 of %2 is already on paper: %3. It was not printed.")
            .arg(number, 6, 10, QLatin1Char('0'))
            .arg(accountLabel.isEmpty() ? QStringLiteral("this account") : accountLabel, DescribeHeldNumber(held, number));
    return QStringLiteral("Cheque %1 is already in the register of %2: %3 (%4). It was not printed.")
        .arg(number, 6, 10, QLatin1Char('0'))
        .arg(accountLabel.isEmpty() ? QStringLiteral("this account") : accountLabel, DescribeHeldNumber(held, number),
             held.status.isEmpty() ? QStringLiteral("no status") : held.status);
}

NumberReservation ReserveJobNumber(const PrintJob &job, QWidget *parent)
{
    NumberReservation r;
    const Result<ChequeRecord> row = JobChequeRecord(job);
    if (!row.ok()) {
        r.error = QStringLiteral("The cheque cannot be recorded, so it was not printed: %1").arg(row.error());
        return r;
    }
    // A cheque a stopped program left printing on this account is settled
    // (or left in doubt, its number still taken) before a number is given out.
    r.settled = SettleChequesInDoubt(row.value().companyKey, row.value().accountKey, parent);
    const Result<Reservation> reserved = ReserveChequeNumber(row.value(), job.registerKey);
    if (!reserved.ok()) {
        r.error = QStringLiteral("The cheque number could not be reserved in the register: %1").arg(reserved.error());
        return r;
    }
    r.reserved = reserved.value().reserved;
    r.heldBy = reserved.value().heldBy;
    return r;
}

QVariant RecordJob(const PrintJob &job, QString *error, const std::shared_ptr<PrintHold> &hold, QString *note)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QVariant();
    };
    const Result<ChequeRecord> row = JobChequeRecord(job);
    if (!row.ok())
        return fail(row.error());
    const qint64 number = JobChequeNumber(job);
    if (hold && hold->holds()) {
        // Printed earlier and not recorded: its own hold is ended now.
        const qint64 key = hold->reserved().key;
        const HoldEnding ended = hold->printed();
        if (ended.end == HoldEnd::Open)
            return fail(ended.note);
        if (note)
            *note = ended.note;
        return QVariant(key);
    }
    if (job.registerKey > 0 || job.reserved)
        return fail(QStringLiteral("Cheque %1 is no longer held by this print: it is %2.")
                        .arg(numberText(number, job), RegisterRowStanding(job.reserved ? job.reserved->key
                                                                                       : job.registerKey)));
    if (number > 0) {
        const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(row.value().accountKey, number);
        if (!held.ok())
            return fail(held.error());
        if (const std::optional<HeldNumber> &h = held.value())
            return fail(HeldNumberMessage(*h, number, job.cheque.accountLabel));
    }
    const Result<qint64> key = AppendCheque(row.value());
    if (!key.ok())
        return fail(key.error());
    return QVariant(key.value());
}

HoldPaper JobHoldPaper(const PrintJob &job)
{
    HoldPaper paper;
    paper.number = JobChequeNumber(job);
    paper.numberText = numberText(paper.number, job);
    paper.accountLabel = job.cheque.accountLabel;
    paper.after = job.afterPaper;
    paper.askToRecord = job.kind == PrintKind::Own;
    const Result<ChequeRecord> row = JobChequeRecord(job);
    if (row.ok()) {
        paper.record = row.value();
        PaperValues values;
        values.accountKey = row.value().accountKey;
        values.number = paper.number;
        values.party = row.value().party;
        values.amount = row.value().amount;
        paper.values = values;
    }
    // A register row's paper carries what the row held when it was reserved.
    if (job.paper)
        paper.values = job.paper;
    return paper;
}

namespace {

// Prints one copy; `settle` ends the hold as the copy ends (every print but
// the user's own, whose copies end in the record question). What came of
// the cheques left in doubt that a new number asked about goes in `settled`.
CopyOutcome printCopy(const PrintJob &job, PrintHold &hold, QWidget *parent, bool settle, InDoubtSettled &settled)
{
    // Its waits on the spooler are shown over the window it was started
    // from, and what comes of it later is said there: a run's own window,
    // else the caller's.
    const PrintStartedFrom from(PrintStartedFromWindow() ? nullptr : parent);
    // The settings the job was pinned to, or as they stand now.
    const PrintSettings settings = job.settings ? *job.settings : ReadPrintSettings(parent);
    auto notPrinted = [&](CopyOutcome::Result result, const QString &error) {
        CopyOutcome o = outcome(result, error);
        if (settle) {
            const HoldEnding released = hold.notPrinted();
            if (!released.note.isEmpty())
                o.error += QLatin1Char('\n') + released.note;
        }
        return o;
    };
    if (!settings.unreadable.isEmpty())
        return notPrinted(CopyOutcome::NotPrinted, settings.unreadable);
    const PrintForm form = MakePrintForm(job.cheque, settings.printReference);

    // The printer and its paper, found without waiting on the spooler here.
    const CopyPrinter printer = ChooseCopyPrinter(settings, parent);
    if (!printer.ready())
        return notPrinted(printer.cancelled ? CopyOutcome::Cancelled : CopyOutcome::NotPrinted, printer.error);

    // A new cheque that is recorded takes its number in the register before
    // any paper; a number another issued cheque of the account holds is refused.
    const qint64 number = JobChequeNumber(job);
    if (!hold && recordsHere(job)) {
        const NumberReservation r = ReserveJobNumber(job, parent);
        if (r.heldBy) {
            CopyOutcome refused = outcome(CopyOutcome::AlreadyRecorded,
                                          HeldNumberMessage(*r.heldBy, number, job.cheque.accountLabel));
            refused.heldBy = r.heldBy;
            settled = r.settled;
            return refused;
        }
        settled = r.settled;
        if (!r.reserved)
            return outcome(CopyOutcome::NotPrinted, r.error);
        hold = PrintHold(*r.reserved, JobHoldPaper(job));
    }

    // The spooler's job is noted on the hold as soon as it is made, and its
    // late answer ends the hold should it wait for it; a copy after one
    // already out only says what came of it.
    const PrintHolderRef holder(PrintStartedFromWindow());
    hold.setHolder(holder);
    const std::shared_ptr<PrintHold::Waiting> cell = NewWaitingCell();
    cell->queue = printer.fromDialog ? CurrentChequePrinter().printerName() : printer.target.queue;
    const bool before = hold.isPaperOut();
    SpoolFollow follow = SpoolerFollowsHold(cell, hold, !before);
    hold.paperMayBeOut();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CopyDocument copy = PrintCopyOn(printer, form, settings.paperFeed,
                                          QStringLiteral("Cheque %1").arg(numberText(number, job)), std::move(follow));
    QApplication::restoreOverrideCursor();

    if (!copy.printed) {
        if (copy.unknown) {
            // It may still print. Stopped by the user, the hold waits for the
            // spooler's answer, this program's own meanwhile; past the
            // answer limit nothing more comes: it is let go in doubt, its
            // note naming the queue and job for whoever asks.
            CopyOutcome doubt = outcome(CopyOutcome::InDoubt, copy.error);
            doubt.queue = cell->queue;
            doubt.spoolJobId = cell->jobId;
            if (hold) {
                doubt.reservedKey = hold.reserved().key;
                if (!before && copy.answerFollows) {
                    hold.waitFor(cell);
                    doubt.waiting = true;
                } else if (!before) {
                    hold.inDoubt();
                }
            }
            return doubt;
        }
        return notPrinted(CopyOutcome::NotPrinted, copy.error);
    }
    CopyOutcome done = outcome(CopyOutcome::Printed);
    done.spoolJobId = copy.spoolJobId;
    done.queue = copy.queue;
    WatchSpooledJob(copy.job, numberText(number, job), job.cheque.accountLabel, holder.sayer());
    hold.paperOut();
    if (g_copyOutHook)
        g_copyOutHook(job);
    if (settle && hold) {
        const HoldEnding ended = hold.printed();
        if (ended.end == HoldEnd::Open) {
            // Printed and not recorded: the hold stays this program's, for
            // recording later, until its keeper lets it go (then in doubt).
            done.result = CopyOutcome::PrintedNotRecorded;
            done.error = ended.note;
            done.reservedKey = hold.reserved().key;
            done.hold = hold.reserved();
            done.unrecorded = std::make_shared<PrintHold>(std::move(hold));
            KeepForRecording(done.unrecorded);
        } else {
            done.settledElsewhere = ended.note;
        }
    }
    return done;
}

CopyOutcome printCopy(const PrintJob &job, PrintHold &hold, QWidget *parent, bool settle)
{
    InDoubtSettled settled;
    CopyOutcome o = printCopy(job, hold, parent, settle, settled);
    o.settled = std::move(settled);
    return o;
}

} // namespace

CopyOutcome PrintJobCopy(const PrintJob &job, QWidget *parent)
{
    PrintHold hold;
    if (job.kind != PrintKind::Own && job.reserved) {
        hold = PrintHold(*job.reserved, JobHoldPaper(job));
        // A copy of a reservation another hold has in hand, or one that
        // ended: nothing prints under it.
        if (!hold)
            return outcome(CopyOutcome::NotPrinted,
                           QStringLiteral("Cheque %1 was not printed: its register row is no longer held for this "
                                          "print (another print of this program holds it, or its hold has ended). "
                                          "Its register row is %2.")
                               .arg(numberText(JobChequeNumber(job), job), RegisterRowStanding(job.reserved->key)));
    }
    return printCopy(job, hold, parent, true);
}

CopyOutcome PrintJobCopy(const PrintJob &job, PrintHold &&hold, QWidget *parent)
{
    PrintHold held = std::move(hold);
    return printCopy(job, held, parent, true);
}

CopyOutcome PrintOwnCopy(const PrintJob &job, PrintHold &hold, QWidget *parent)
{
    return printCopy(job, hold, parent, false);
}

HoldEnding EndOwnPrint(const PrintJob &job, PrintHold &hold, bool record, QWidget *parent)
{
    if (!record)
        return hold.notPrinted();
    // The cheque printed, so a failed mark is offered again until it is
    // written or the user gives it up; its row then stays in doubt.
    for (;;) {
        HoldEnding ended = hold.printed();
        if (ended.end != HoldEnd::Open)
            return ended;
        const QString text = QStringLiteral("%1\nTry recording it again?").arg(ended.note);
        if (ShowMessage(text, QMessageBox::Retry | QMessageBox::Cancel, QString(), QMessageBox::Critical, parent)
            != QMessageBox::Retry) {
            ended = hold.inDoubt();
            ended.note = QStringLiteral("Cheque %1 was printed and is not recorded as printed.\n%2")
                             .arg(numberText(JobChequeNumber(job), job), UnrecordedPaperFollows());
            return ended;
        }
    }
}

QString ReportCopyOutcome(const CopyOutcome &outcome, const PrintJob &job, QWidget *parent)
{
    SayInDoubtSettled(outcome.settled, parent);
    QString text;
    switch (outcome.result) {
    case CopyOutcome::Printed:
        if (outcome.settledElsewhere.isEmpty())
            return QString();
        ShowMessage(outcome.settledElsewhere, QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
        return outcome.settledElsewhere;
    case CopyOutcome::Cancelled:
        return QString();
    case CopyOutcome::InDoubt:
        if (outcome.waiting || !outcome.reservedKey)
            text = QStringLiteral("Cheque %1 was handed to the printer, whose spooler has not answered: %2\n"
                                  "This program waits for the spooler's answer and then records what became of the "
                                  "cheque, and says so. It is not printed again meanwhile; should this program end "
                                  "first, the cheque is asked about at the next print on the account.")
                       .arg(numberText(JobChequeNumber(job), job), outcome.error);
        else
            text = QStringLiteral("Cheque %1 was handed to the printer, whose spooler did not answer in the time "
                                  "allowed: %2\nThis program no longer waits for it: the spooler may still print it%3. "
                                  "Its row stays \"Printing\" (in doubt) and is asked about at the next print on the "
                                  "account, the spooler first.")
                       .arg(numberText(JobChequeNumber(job), job), outcome.error,
                            outcome.spoolJobId > 0 ? QStringLiteral(" (job %1 on \"%2\")")
                                                         .arg(outcome.spoolJobId)
                                                         .arg(outcome.queue)
                                                   : QString());
        break;
    case CopyOutcome::NotPrinted:
        text = outcome.error.isEmpty() ? QStringLiteral("The cheque was not printed.") : outcome.error;
        break;
    case CopyOutcome::PrintedNotRecorded:
        // The error is the hold's own sentence, naming the cheque and why.
        text = outcome.error + QLatin1Char('\n') + UnrecordedPaperFollows()
               + QStringLiteral(" It will not be printed again.");
        break;
    case CopyOutcome::AlreadyRecorded:
        text = outcome.heldBy ? HeldNumberMessage(*outcome.heldBy, JobChequeNumber(job), job.cheque.accountLabel)
                              : QStringLiteral("Cheque %1 is already in the register of %2; it was not printed.")
                                    .arg(numberText(JobChequeNumber(job), job), job.cheque.accountLabel);
        break;
    }
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Critical, parent);
    return text;
}
