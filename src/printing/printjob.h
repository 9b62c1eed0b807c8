#pragma once
// A print job: made once when a print starts, from the cheque as it was
// composed and what is to become of it. The preview, the print form and the
// register row all read this value; nothing is read back from the windows or
// from process-wide switches once the job exists.
#include "printing/composedcheque.h"
#include "storage/cheques.h"
#include "words/amount.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

// What the spooler said of the printer (printing/printerchoice.h).
struct PrinterFound;
std::shared_ptr<PrinterFound> NewPrinterFound();

enum class PrintKind {
    Own,     // the user's own Print: Enter prints the copies, then asks whether to record
    Batch,   // a batch row: one copy at once, recorded without a question when `record` is set
    Reprint, // one copy of a recorded cheque; nothing new is recorded
    Voucher, // the cheque of a payment voucher: one copy of the voucher's own register row
};

// The printer settings a print is pinned to when it starts: copies and the
// rows of a run never read the settings again.
struct PrintSettings
{
    QString printerName;         // Settings/Printer; empty = the printer as it stands
    QString paperFeed;           // Settings/Orintation; "Portrait" when unset
    bool printReference = false; // Settings/Ref is 1: the reference prints
    bool askPrinter = false;     // vellumo/sec/ask is not 0: the printer dialog before each copy
    QString unreadable;          // a setting that is no number: nothing prints, this says why
    // The printer the spooler named at the first copy pinned to this reading
    // of the settings, shared by the copies after it (a run's rows) and
    // asked for again only after a copy that did not print.
    std::shared_ptr<PrinterFound> printerFound = NewPrinterFound();
};

struct PrintJob
{
    ComposedCheque cheque; // account (key and label), layout in twips and the cheque's values
    PrintKind kind = PrintKind::Own;
    bool record = false;          // record the printed cheque in the register (own: after the question)
    int copies = 1;               // own print: copies per Enter (the account's copies per print)
    bool closeAfterPrint = false; // the preview goes after this copy

    // Read when the job is made; a job without them reads them at its first copy.
    std::optional<PrintSettings> settings;
    // The values the register keeps, exact: the number as a number (0 = none),
    // the amount at the account's places, who printed and for which company.
    qint64 number = 0;
    Amount amount;
    qint32 companyKey = 0;
    qint32 userKey = 0;
    // The register row this print is of (a reprint, the voucher's row, a row
    // added to the register without printing); 0 = a new cheque gets a row.
    qint64 registerKey = 0;
    // The hold on that row, taken before the job was composed from it: the
    // copy settles it ("Printed" when out, released when not).
    std::optional<ReservedCheque> reserved;
    // What that row carried when it was reserved: the paper's values, which
    // the row must still carry when the hold ends (a new cheque: its record).
    std::optional<PaperValues> paper;
    // The row's status once the paper is out.
    AfterPaper afterPaper = AfterPaper::Printed;
};
