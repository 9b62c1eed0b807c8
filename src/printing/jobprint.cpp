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
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace {

PrinterDialogHook g_dialogHook;
PrintTargetHook g_targetHook;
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

void SetPrinterDialogHook(PrinterDialogHook hook)
{
    g_dialogHook = std::move(hook);
}

void SetPrintTargetHook(PrintTargetHook hook)
{
    g_targetHook = std::move(hook);
}

void SetCopyOutHook(CopyOutHook hook)
{
    g_copyOutHook = std::move(hook);
}

bool ChoosePrinterNamed(QPrinter &printer, const QString &name)
{
    // Every copy of a batch run comes here: only the printer of that name is
    // opened, not the description of every installed printer, and none is
    // asked for when no name is set.
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name))
        return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.printerName() != name)
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(info.printerName());
    return true;
}

QPrinter &CurrentChequePrinter()
{
    static std::unique_ptr<QPrinter> printer;
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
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
    if (number > 0) {
        const Result<std::optional<HeldNumber>> held =
            IssuedChequeHolding(row.value().accountKey, number, job.registerKey);
        if (!held.ok())
            return fail(held.error());
        if (const std::optional<HeldNumber> &h = held.value()) {
            // This cheque's own reservation, left "Printing" when its mark failed.
            if (h->status == PrintingStatus() && h->party == row.value().party) {
                if (const Result<void> marked = MarkReservedPrinted(ReservedCheque{h->key, false, QString()});
                    !marked.ok())
                    return fail(marked.error());
                return QVariant(h->key);
            }
            return fail(HeldNumberMessage(*h, number, job.cheque.accountLabel));
        }
    }
    if (job.registerKey > 0) {
        const Result<Reservation> own = ReserveChequeNumber(row.value(), job.registerKey);
        if (!own.ok())
            return fail(own.error());
        if (!own.value().reserved)
            return fail(HeldNumberMessage(*own.value().heldBy, number, job.cheque.accountLabel));
        if (const Result<void> marked = MarkReservedPrinted(*own.value().reserved); !marked.ok())
            return fail(marked.error());
        return QVariant(job.registerKey);
    }
    const Result<qint64> key = AppendCheque(row.value());
    if (!key.ok())
        return fail(key.error());
    return QVariant(key.value());
}

CopyOutcome PrintJobCopy(const PrintJob &job, QWidget *parent)
{
    // The settings the job was pinned to, or as they stand now.
    const PrintSettings settings = job.settings ? *job.settings : ReadPrintSettings(parent);
    if (!settings.unreadable.isEmpty())
        return outcome(CopyOutcome::NotPrinted, settings.unreadable);
    const PrintForm form = MakePrintForm(job.cheque, settings.printReference);

    QPrinter &printer = CurrentChequePrinter();
    if (settings.askPrinter) {
        const bool chosen = g_dialogHook ? g_dialogHook(printer, parent)
                                         : QPrintDialog(&printer, parent).exec() == QDialog::Accepted;
        if (!chosen)
            return outcome(CopyOutcome::Cancelled);
    } else {
        ChoosePrinterNamed(printer, settings.printerName);
    }

    // A cheque that is recorded takes its number in the register before any
    // paper; a number another issued cheque of the account holds is refused.
    std::optional<ReservedCheque> reserved;
    const qint64 number = JobChequeNumber(job);
    if (recordsHere(job)) {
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

    if (g_targetHook)
        g_targetHook(printer);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CopyDocument copy =
        PrintChequeCopy(printer, form, settings.paperFeed, QStringLiteral("Cheque %1").arg(numberText(number, job)));
    QApplication::restoreOverrideCursor();

    if (!copy.printed) {
        CopyOutcome failed = outcome(CopyOutcome::NotPrinted, copy.error);
        if (reserved)
            if (const Result<void> freed = ReleaseReservation(*reserved); !freed.ok())
                failed.error += QStringLiteral("\nIts number stays reserved in the register (in doubt): %1")
                                    .arg(freed.error());
        return failed;
    }
    CopyOutcome done = outcome(CopyOutcome::Printed);
    done.spoolJobId = copy.spoolJobId;
    done.queue = copy.queue;
    WatchSpooledJob(copy.spoolJobId, copy.queue, numberText(number, job), job.cheque.accountLabel);
    if (g_copyOutHook)
        g_copyOutHook(job);
    if (reserved)
        if (const Result<void> marked = MarkReservedPrinted(*reserved); !marked.ok()) {
            done.result = CopyOutcome::PrintedNotRecorded;
            done.error = marked.error();
            done.reservedKey = reserved->key;
        }
    return done;
}

QString ReportCopyOutcome(const CopyOutcome &outcome, const PrintJob &job, QWidget *parent)
{
    QString text;
    switch (outcome.result) {
    case CopyOutcome::Printed:
    case CopyOutcome::Cancelled:
        return QString();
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
