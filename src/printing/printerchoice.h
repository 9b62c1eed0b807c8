#pragma once
// The printer a cheque copy goes to. The spooler is asked for the printer
// the settings name, and for its paper, off the window's thread within the
// spooler's limit: once for all the copies pinned to one reading of the
// settings (a run's rows), again after a copy that did not print. The
// platform's printer object, whose own queries wait on the spooler without
// a limit, is used only for the printer dialog the user asks for (and by
// tests that send copies to files).
#include "printing/painter.h"
#include "printing/printjob.h"
#include "printing/spooler.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

// Shows the printer dialog for the printer; true when the user chose one.
// Tests install an answer instead (an empty function restores the dialog).
using PrinterDialogHook = std::function<bool(QPrinter &printer, QWidget *parent)>;
void SetPrinterDialogHook(PrinterDialogHook hook);

// Called once per copy just before it prints, after the printer is chosen
// and the job's number reserved: tests send copies to PDF files here (an
// empty function removes it). A printer left as it was prints as chosen.
using PrintTargetHook = std::function<void(QPrinter &printer)>;
void SetPrintTargetHook(PrintTargetHook hook);

// The program's current printer as a printer object: the printer the last
// copy went to, in its orientation (kept between copies, previews and the
// voucher forms). Making it asks the platform, which may wait on the
// spooler: only the printer dialog and the voucher forms use it.
QPrinter &CurrentChequePrinter();

// The name of the current printer; empty until a copy chose one.
QString CurrentPrinterName();

// Makes the installed printer whose name equals `name` exactly (letter case
// included) the printer's target; false, changing nothing, when none does.
bool ChoosePrinterNamed(QPrinter &printer, const QString &name);

// What the spooler said of the printer, shared by the copies pinned to one
// reading of the settings.
struct PrinterFound
{
    std::optional<SpoolerPrinter> answer;
    std::shared_ptr<SpoolerPrinterAhead> ahead; // asked, not yet taken by a copy
};

// Asks the spooler for the printer of the copies pinned to `settings` ahead,
// off the window's thread, unless it has answered for them already: their
// first copy then waits only for what is left of the question.
void AskPrinterAhead(const PrintSettings &settings);

// The printer one copy goes to.
struct CopyPrinter
{
    bool cancelled = false; // the printer dialog was cancelled: nothing prints
    QString error;          // the spooler stayed silent or the wait was stopped: nothing prints
    bool fromDialog = false; // the printer dialog chose it: the current printer object as it left it
    SpoolTarget target;     // else the spooler's printer: the one named exactly, else the current one, else its default
    std::shared_ptr<PrinterFound> found;
    bool ready() const { return !cancelled && error.isEmpty(); }
};

// Chooses the printer for a copy with these settings: the spooler's answer
// pinned to them when there is one, else asked now (a window with Stop once
// it keeps the copy waiting); then the printer dialog when they ask for it.
CopyPrinter ChooseCopyPrinter(const PrintSettings &settings, QWidget *parent);

// Prints one copy on the chosen printer (after the tests' output hook); a
// copy that did not print has the spooler asked again at the next copy.
CopyDocument PrintCopyOn(const CopyPrinter &printer, const PrintForm &form, const QString &feedText,
                         const QString &title, SpoolFollow follow);
