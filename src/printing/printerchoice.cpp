#include "printing/printerchoice.h"

#include "base/livefiles.h"
#include "printing/placement.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace {

PrinterDialogHook g_dialogHook;
PrintTargetHook g_targetHook;

// The current printer: named by the spooler's answers and the printer
// dialog, and carried to the printer object only when something uses it.
struct CurrentPrinter
{
    QString queue;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool objectBehind = false; // the printer object does not show it yet
};

CurrentPrinter &current()
{
    static CurrentPrinter printer;
    return printer;
}

} // namespace

std::shared_ptr<PrinterFound> NewPrinterFound()
{
    return std::make_shared<PrinterFound>();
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
    // Only the printer of that name is opened, not the description of every
    // installed printer, and none is asked for when no name is set.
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
    CurrentPrinter &now = current();
    if (now.objectBehind && printer->outputFormat() == QPrinter::NativeFormat) {
        now.objectBehind = false;
        if (printer->printerName() != now.queue)
            printer->setPrinterName(now.queue);
        printer->setPageOrientation(now.orientation);
    }
    return *printer;
}

QString CurrentPrinterName()
{
    return current().queue;
}

void AskPrinterAhead(const PrintSettings &settings)
{
    const std::shared_ptr<PrinterFound> &found = settings.printerFound;
    if (found && !found->answer && !found->ahead && settings.unreadable.isEmpty())
        found->ahead = AskSpoolerPrinterAhead(settings.printerName, current().queue);
}

CopyPrinter ChooseCopyPrinter(const PrintSettings &settings, QWidget *parent)
{
    CopyPrinter chosen;
    chosen.found = settings.printerFound ? settings.printerFound : NewPrinterFound();
    // Before the printer dialog too: its own queries wait on the spooler
    // without a limit, so a silent one is found out here, with Stop.
    if (!chosen.found->answer) {
        SpoolerPrinter answer =
            FindSpoolerPrinter(settings.printerName, current().queue, std::exchange(chosen.found->ahead, nullptr));
        if (!answer.error.isEmpty()) {
            chosen.error = answer.error;
            return chosen;
        }
        chosen.found->answer = std::move(answer);
    }
    if (settings.askPrinter) {
        QPrinter &printer = CurrentChequePrinter();
        const bool accepted = g_dialogHook ? g_dialogHook(printer, parent)
                                           : QPrintDialog(&printer, parent).exec() == QDialog::Accepted;
        if (!accepted) {
            chosen.cancelled = true;
            return chosen;
        }
        // A file to print to is never a file of the database in use under
        // another name: writing it would destroy the database.
        if (const QString live = LiveFileRefusal(printer.outputFileName()); !live.isEmpty()) {
            chosen.error = live;
            return chosen;
        }
        chosen.fromDialog = true;
        current().queue = printer.printerName();
        current().objectBehind = false;
        return chosen;
    }
    const SpoolerPrinter &printer = *chosen.found->answer;
    chosen.target.queue = printer.queue;
    chosen.target.media = printer.media;
    if (!printer.paperMm.isEmpty())
        chosen.target.paper = QPageSize(printer.paperMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // The printer named becomes the current one; with none found the current one stays.
    if (!printer.queue.isEmpty() && printer.queue != current().queue) {
        current().queue = printer.queue;
        current().objectBehind = true;
    }
    return chosen;
}

CopyDocument PrintCopyOn(const CopyPrinter &printer, const PrintForm &form, const QString &feedText,
                         const QString &title, SpoolFollow follow)
{
    CopyDocument copy;
    bool onObject = printer.fromDialog;
    if (g_targetHook) {
        QPrinter &object = CurrentChequePrinter();
        g_targetHook(object);
        onObject = onObject || object.outputFormat() == QPrinter::PdfFormat;
    }
    // The current printer stays in the orientation this copy left it.
    const QPageLayout::Orientation turned = FeedOrientation(PaperFeedFromText(feedText));
    if (onObject) {
        copy = PrintChequeCopy(CurrentChequePrinter(), form, feedText, title, std::move(follow));
        current().orientation = turned; // the object was turned for the copy
    } else {
        copy = PrintChequeToSpooler(printer.target, form, feedText, title, std::move(follow));
        if (copy.queue == current().queue && turned != current().orientation) {
            current().orientation = turned;
            current().objectBehind = true;
        }
    }
    // The printer or the spooler may have changed: the next copy asks again.
    if (!copy.printed && printer.found)
        printer.found->answer.reset();
    return copy;
}
