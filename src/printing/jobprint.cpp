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
    SettleChequesInDoubt(row.value().companyKey, row.value().accountKey, parent);
    const Result<Reservation> reserved = ReserveChequeNumber(row.value(), job.registerKey);
    if (!reserved.ok()) {
        r.error = QStringLiteral("The cheque number could not be reserved in the register: %1").arg(reserved.error());
        return r;
    }
    r.reserved = reserved.value().reserved;
    r.heldBy = reserved.value().heldBy;
    return r;
}

QVariant RecordJob(const PrintJob &job, QString *error)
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
    if (job.reserved) {
        const Result<Settled> marked = MarkReservedPrinted(*job.reserved);
        if (!marked.ok())
            return fail(marked.error());
        if (marked.value() == Settled::Elsewhere)
            return fail(QStringLiteral("The register row of this cheque was settled elsewhere meanwhile: it is %1.")
                            .arg(RegisterRowStanding(job.reserved->key)));
        return QVariant(job.reserved->key);
    }
    if (job.registerKey > 0) {
        const Result<Reservation> own = ReserveChequeNumber(row.value(), job.registerKey);
        if (!own.ok())
            return fail(own.error());
        if (!own.value().reserved)
            return fail(HeldNumberMessage(*own.value().heldBy, number, job.cheque.accountLabel));
        const Result<Settled> marked = MarkReservedPrinted(*own.value().reserved);
        if (!marked.ok())
            return fail(marked.error());
        if (marked.value() == Settled::Elsewhere)
            return fail(QStringLiteral("The register row of this cheque was settled elsewhere meanwhile: it is %1.")
                            .arg(RegisterRowStanding(job.registerKey)));
        return QVariant(job.registerKey);
    }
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

QString RecordPaperSettledElsewhere(const PrintJob &job, const ReservedCheque &reserved)
{
    const QString number = numberText(JobChequeNumber(job), job);
    QString text = QStringLiteral("Cheque %1 printed, but meanwhile its register row had been settled on another "
                                  "workstation (answered for as a cheque in doubt there).")
                       .arg(number);
    const Result<ChequeRecord> paper = JobChequeRecord(job);
    if (!paper.ok())
        return text + QStringLiteral("\nThe paper could not be recorded: %1").arg(paper.error());
    const Result<PaperRecord> recorded = RecordPaperOut(reserved, paper.value());
    if (!recorded.ok())
        return text + QStringLiteral("\nThe paper could not be recorded: %1").arg(recorded.error());
    const PaperRecord &r = recorded.value();
    if (!r.blockedBy.isEmpty())
        text += QStringLiteral("\nIts row is being printed again on \"%1\" and was left as it is.").arg(r.blockedBy);
    else if (r.rewritten)
        text += QStringLiteral("\nIts row had been removed; the paper is recorded again as printed, as it came out.");
    else
        text += QStringLiteral("\nIts row is recorded as printed, as the paper came out.");
    if (r.sameNumber)
        text += QStringLiteral("\nThe register also holds %1 (%2) under this number: two papers carry it; cancel "
                               "one of them.")
                    .arg(DescribeHeldNumber(*r.sameNumber, JobChequeNumber(job)),
                         r.sameNumber->status.isEmpty() ? QStringLiteral("no status") : r.sameNumber->status);
    return text;
}

namespace {

// Nothing printed: the hold is given back, and a hold settled elsewhere meanwhile is said.
QString releaseHold(const ReservedCheque &reserved)
{
    const Result<Settled> freed = ReleaseReservation(reserved);
    if (!freed.ok())
        return QStringLiteral("\nIts number stays reserved in the register (in doubt): %1").arg(freed.error());
    if (freed.value() == Settled::Elsewhere)
        return QStringLiteral("\nIts register row had been settled elsewhere meanwhile: it is %1.")
            .arg(RegisterRowStanding(reserved.key));
    return QString();
}

// The copy is out: its hold becomes "Printed", or the register is brought
// to agree with the paper when the hold was settled elsewhere.
void settlePrinted(const PrintJob &job, const ReservedCheque &reserved, CopyOutcome *done)
{
    const Result<Settled> marked = MarkReservedPrinted(reserved);
    if (!marked.ok()) {
        LetGoReservation(reserved);
        done->result = CopyOutcome::PrintedNotRecorded;
        done->error = marked.error();
        done->reservedKey = reserved.key;
        done->hold = reserved;
    } else if (marked.value() == Settled::Elsewhere) {
        done->settledElsewhere = RecordPaperSettledElsewhere(job, reserved);
    }
}

// What the spooler said after the wait for it was given up: the hold is
// settled as that answer says, and the user told.
void settleLateAnswer(const PrintJob &job, const ReservedCheque &reserved, const SpoolAnswer &answer)
{
    const QString number = numberText(JobChequeNumber(job), job);
    QString text;
    if (answer.taken()) {
        WatchSpooledJob(answer.jobId, job.settings ? job.settings->printerName : QString(), number,
                        job.cheque.accountLabel);
        CopyOutcome done = outcome(CopyOutcome::Printed);
        settlePrinted(job, reserved, &done);
        text = QStringLiteral("The printer's spooler took cheque %1 after all (job %2).").arg(number).arg(answer.jobId);
        if (done.result == CopyOutcome::PrintedNotRecorded)
            text += QStringLiteral(" It could not be recorded as printed: %1\nIts row stays \"Printing\" (in doubt).")
                        .arg(done.error);
        else if (!done.settledElsewhere.isEmpty())
            text += QLatin1Char('\n') + done.settledElsewhere;
        else
            text += QStringLiteral(" It is recorded as printed.");
    } else if (!answer.unknown) {
        text = QStringLiteral("Cheque %1 did not print after all: %2").arg(number, answer.error);
        const QString released = releaseHold(reserved);
        text += released.isEmpty() ? (reserved.newRow ? QStringLiteral("\nIts number is free again.")
                                                      : QStringLiteral("\nIts row is back to \"%1\".")
                                                            .arg(reserved.previousStatus))
                                   : released;
    } else {
        text = QStringLiteral("The printer's spooler never answered about cheque %1. It stays \"Printing\" (in "
                              "doubt) and is asked about at the next print on the account.")
                   .arg(number);
    }
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Warning, QApplication::activeWindow());
}

} // namespace

CopyOutcome PrintJobCopy(const PrintJob &job, QWidget *parent)
{
    // The settings the job was pinned to, or as they stand now.
    const PrintSettings settings = job.settings ? *job.settings : ReadPrintSettings(parent);
    std::optional<ReservedCheque> reserved = job.kind == PrintKind::Own ? std::nullopt : job.reserved;
    auto notPrinted = [&](CopyOutcome::Result result, const QString &error) {
        CopyOutcome o = outcome(result, error);
        if (reserved)
            o.error += releaseHold(*reserved);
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
    if (!reserved && recordsHere(job)) {
        const NumberReservation r = ReserveJobNumber(job, parent);
        if (r.heldBy) {
            CopyOutcome refused = outcome(CopyOutcome::AlreadyRecorded,
                                          HeldNumberMessage(*r.heldBy, number, job.cheque.accountLabel));
            refused.heldBy = r.heldBy;
            return refused;
        }
        if (!r.reserved)
            return outcome(CopyOutcome::NotPrinted, r.error);
        reserved = r.reserved;
    }

    std::function<void(const SpoolAnswer &)> late;
    if (reserved)
        late = [job, hold = *reserved](const SpoolAnswer &answer) { settleLateAnswer(job, hold, answer); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CopyDocument copy = PrintCopyOn(printer, form, settings.paperFeed,
                                          QStringLiteral("Cheque %1").arg(numberText(number, job)), late);
    QApplication::restoreOverrideCursor();

    if (!copy.printed) {
        if (copy.unknown) {
            // It may still print: the row stays "Printing", in doubt, until
            // the spooler or the user says what became of it.
            CopyOutcome doubt = outcome(CopyOutcome::InDoubt, copy.error);
            if (reserved) {
                LetGoReservation(*reserved);
                doubt.reservedKey = reserved->key;
            }
            return doubt;
        }
        return notPrinted(CopyOutcome::NotPrinted, copy.error);
    }
    CopyOutcome done = outcome(CopyOutcome::Printed);
    done.spoolJobId = copy.spoolJobId;
    done.queue = copy.queue;
    WatchSpooledJob(copy.spoolJobId, copy.queue, numberText(number, job), job.cheque.accountLabel);
    if (g_copyOutHook)
        g_copyOutHook(job);
    if (reserved)
        settlePrinted(job, *reserved, &done);
    return done;
}

QString ReportCopyOutcome(const CopyOutcome &outcome, const PrintJob &job, QWidget *parent)
{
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
        text = QStringLiteral("Cheque %1 was sent to the printer, but whether it printed is not known: %2\n"
                              "Its register row stays \"Printing\" (in doubt): it is settled if the printer still "
                              "answers, and otherwise asked about at the next print on the account. It will not be "
                              "printed again meanwhile.")
                   .arg(numberText(JobChequeNumber(job), job), outcome.error);
        break;
    case CopyOutcome::NotPrinted:
        text = outcome.error.isEmpty() ? QStringLiteral("The cheque was not printed.") : outcome.error;
        break;
    case CopyOutcome::PrintedNotRecorded:
        text = QStringLiteral("Cheque %1 was printed but could not be recorded as printed in the register: %2\n"
                              "Its row stays \"Printing\" (in doubt) and is asked about at the next print on the "
                              "account; it will not be printed again.")
                   .arg(numberText(JobChequeNumber(job), job), outcome.error);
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
