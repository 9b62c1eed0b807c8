#pragma once
// Printing one copy of a print job and recording it. The preview's Enter and
// every print another window asks of the cheque screen come here, with the
// job made when their print started.
#include "printing/printjob.h"

#include <QString>
#include <QVariant>
#include <functional>

class QPrinter;
class QWidget;

// The printer settings as they stand: read once when a print or a run
// starts, and pinned to its job (no warnings here; an unset feed is "Portrait").
PrintSettings ReadPrintSettings();

// Shows the printer dialog for the printer; true when the user chose one.
// Tests install an answer instead (an empty function restores the dialog).
using PrinterDialogHook = std::function<bool(QPrinter &printer, QWidget *parent)>;
void SetPrinterDialogHook(PrinterDialogHook hook);

// Called once per copy just before it prints, after the printer is chosen:
// tests send copies to PDF files here (an empty function removes it).
using PrintTargetHook = std::function<void(QPrinter &printer)>;
void SetPrintTargetHook(PrintTargetHook hook);

// The printer copies go to; kept between copies and previews, as the
// current printer of the program.
QPrinter &CurrentChequePrinter();

// Makes the installed printer whose name equals `name` exactly (letter case
// included) the printer's target; false, changing nothing, when none does.
bool ChoosePrinterNamed(QPrinter &printer, const QString &name);

struct CopyOutcome
{
    enum Result {
        Printed,            // printed (and recorded when the job records)
        PrintedNotRecorded, // printed; its register row could not be written (error says why)
        AlreadyRecorded,    // not printed: the account's register already holds this cheque number
        NotPrinted,         // the printing failed (error says why); nothing recorded
        Cancelled,          // the printer dialog was cancelled; nothing printed, nothing recorded
    };
    Result result = NotPrinted;
    QString error;
    bool printed() const { return result == Printed || result == PrintedNotRecorded; }
};

// Prints one copy of the job on the printer and feed of the settings (after
// the printer dialog when the settings ask for one every time). A batch job
// that records holds one write on the register for its number check, the
// copy and its row, so two workstations never print one cheque number of an
// account twice and a row is written only for a cheque that printed.
// Shows only the settings' own warnings; the caller reports the outcome.
CopyOutcome PrintJobCopy(const PrintJob &job, QWidget *parent);

// Records the job's cheque in the register with status "Printed".
QVariant RecordJob(const PrintJob &job, QString *error);

// Says what came of a copy that did not simply print (nothing for Printed and
// Cancelled); returns the text shown.
QString ReportCopyOutcome(const CopyOutcome &outcome, const PrintJob &job, QWidget *parent);
