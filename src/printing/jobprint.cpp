#include "printing/jobprint.h"

#include "base/paths.h"
#include "base/settings.h"
#include "base/state.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "printing/recording.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace {

PrinterDialogHook g_dialogHook;
PrintTargetHook g_targetHook;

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

// Printer name and paper feed for the copy; the settings warn when unset.
void readPrinterSettings(QString *printerName, QString *paperFeed, QWidget *parent)
{
    *printerName = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Printer"), QString());
    *paperFeed = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Orintation"), QString());
    if (printerName->isEmpty())
        ShowMessage(QStringLiteral("Select settings and set printer and try again."), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, parent);
    if (paperFeed->isEmpty()) {
        ShowMessage(QStringLiteral("Select settings and set printer orientation and try again."), QMessageBox::Ok,
                    QString(), QMessageBox::NoIcon, parent);
        *paperFeed = QStringLiteral("Portrait");
    }
}

qint64 jobChequeNumber(const PrintJob &job)
{
    bool ok = false;
    const qint64 n = job.cheque.chequeNumber.trimmed().toLongLong(&ok);
    return ok ? n : 0;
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

QVariant RecordJob(const PrintJob &job, QString *error)
{
    return RecordPrintedCheque(job.cheque, error);
}

CopyOutcome PrintJobCopy(const PrintJob &job, QWidget *parent)
{
    // What of the cheque prints.
    bool ok = false;
    const int refSetting = readNumberSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Ref"), &ok);
    if (!ok)
        return outcome(CopyOutcome::NotPrinted, QStringLiteral("The setting Ref is not a number."));
    const PrintForm form = MakePrintForm(job.cheque, refSetting == 1);

    QString printerName;
    QString paperFeed;
    readPrinterSettings(&printerName, &paperFeed, parent);

    QPrinter &printer = CurrentChequePrinter();
    const int ask = readNumberSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), &ok);
    if (!ok)
        return outcome(CopyOutcome::NotPrinted, QStringLiteral("The setting ask is not a number."));
    if (ask != 0) {
        const bool chosen = g_dialogHook ? g_dialogHook(printer, parent)
                                         : QPrintDialog(&printer, parent).exec() == QDialog::Accepted;
        if (!chosen)
            return outcome(CopyOutcome::Cancelled);
    } else {
        ChoosePrinterNamed(printer, printerName);
    }
    if (g_targetHook)
        g_targetHook(printer);

    // A batch cheque that is recorded: number check, copy and row in one
    // write, so another workstation's run cannot print the same number
    // between this check and this row.
    const bool recordHere = job.kind == PrintKind::Batch && job.record;
    std::unique_ptr<SqlTransaction> write;
    if (recordHere) {
        write = std::make_unique<SqlTransaction>();
        if (!write->isActive())
            return outcome(CopyOutcome::NotPrinted, write->error());
        const qint64 number = jobChequeNumber(job);
        if (number > 0) {
            const Result<bool> exists = ChequeNumberExists(job.cheque.accountKey, number);
            if (!exists.ok())
                return outcome(CopyOutcome::NotPrinted, exists.error());
            if (exists.value())
                return outcome(CopyOutcome::AlreadyRecorded);
        }
    }

    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = PrintChequeDocument(printer, form, paperFeed, &error);
    QApplication::restoreOverrideCursor();
    if (!printed)
        return outcome(CopyOutcome::NotPrinted, error);
    if (!recordHere)
        return outcome(CopyOutcome::Printed);

    if (!RecordJob(job, &error).isValid())
        return outcome(CopyOutcome::PrintedNotRecorded, error);
    if (const Result<void> committed = write->commit(); !committed.ok())
        return outcome(CopyOutcome::PrintedNotRecorded, committed.error());
    return outcome(CopyOutcome::Printed);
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
        text = QStringLiteral("Cheque %1 was printed but could not be recorded in the register: %2\n"
                              "It will not be printed again; record it once the cause is mended.")
                   .arg(job.cheque.chequeNumber, outcome.error);
        break;
    case CopyOutcome::AlreadyRecorded:
        text = QStringLiteral("Cheque %1 is already in the register of %2; it was not printed.")
                   .arg(job.cheque.chequeNumber, job.cheque.accountLabel);
        break;
    }
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Critical, parent);
    return text;
}
