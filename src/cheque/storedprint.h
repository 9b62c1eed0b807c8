#pragma once
// Printing a cheque from stored values: the one way the register, the
// voucher and the batch windows print. The cheque is composed by the
// window-free composer from the account's stored layout and options and the
// cheque's own values, and one print job is made of it; that job alone is
// printed and recorded. The cheque screen is never created, filled, cleared
// or switched: once a cheque printed, it only proposes the next free number
// of the account it shows.
//
// A row already in the register (a reprint, a voucher's cheque, a row added
// to the register without printing) is printed by its key: its hold is taken
// first, in one write that finds it still there and printed by nobody else,
// and the cheque carries exactly what the row stores.
//
//   const StoredPrint p = PrintRegisterRow(StoredPrintKind::Reprint, key);
//
//   ChequeToPrint c;  c.accountKey = key;  c.payee = ...;   // a new cheque of a batch run
//   const StoredPrint p = PrintStoredCheque(StoredPrintKind::Batch, c);
//
// One print at a time: while another print is at work (inside its message
// boxes or printer dialog) the request is refused (Busy) and nothing changes.
//
// A print asks its questions (the cheques left in doubt, the printer dialog)
// and tells nothing: what came of it comes back, and the window or run that
// asked says it in one place (SayStoredPrint).
#include "cheque/storedcheque.h"
#include "printing/indoubt.h"
#include "printing/jobprint.h"
#include "printing/printhold.h"
#include "printing/printjob.h"
#include "storage/cheques.h"
#include "storage/layouts.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

enum class StoredPrintKind {
    Reprint,           // a recorded cheque printed again on its own account
    Batch,             // a batch row on the run's account; recorded when `record` is set
    ChequeWithVoucher, // the voucher's own register row
};

// What a print is pinned to when it (or its run) starts.
struct PrintPins
{
    // Batch: the layout the run started with; a different stored layout stops the print.
    std::optional<ChequeLayout> pinnedLayout;
    bool crossed = true; // the crossing stamp prints (the A/C Payee choice at the print's start)
    // The printer settings the print (or its run) is pinned to; read at the print when not given.
    std::optional<PrintSettings> settings;
    // The crossing stamp chosen when the print (or its run) started; read at the print when not given.
    std::optional<cheque::CrossingStamp> stamp;
    // Who prints, for which company (a run's start); 0: the session's at the print.
    qint32 companyKey = 0;
    qint32 userKey = 0;
    // The row's status after paper: the issued-cheque dialog leaves a status
    // the user gave it; every other print records "Printed".
    AfterPaper afterPaper = AfterPaper::Printed;
    // The row prints only while it is still one added to the register without
    // printing (a batch run's Add to PDC rows).
    bool onlyAddedUnprinted = false;
    // A run of many prints reads each account once, at its first cheque, and
    // prints the rest of the run on what it read, as it does its settings.
    std::shared_ptr<QHash<qint32, cheque::StoredAccount>> accountsRead;
    // The run asked about the cheques left in doubt on each of its accounts
    // at its start: a row's print does not ask again.
    bool inDoubtAsked = false;
};

// A new cheque of a batch run, from the run's values.
struct ChequeToPrint
{
    qint32 accountKey = 0; // the run's account
    QString accountLabel;
    QString payee;
    QDate date;
    QString amount; // as typed; empty prints no amount
    QString reference;
    std::optional<QString> chequeNumber;
    bool record = false; // record the printed cheque
    // A row of the register this cheque is (a row added to the register
    // without printing): printed as PrintRegisterRow prints it.
    qint64 registerKey = 0;
    PrintPins pins;
};

enum class StoredPrintResult {
    Printed,            // one copy printed (and recorded when the job asks for it)
    PrintedNotRecorded, // printed, but its register row could not be written (said why)
    InDoubt,            // sent, the spooler fell silent: the hold waits for its answer; said why
    AnsweredPrinted,    // the row was in doubt and the user answered that it printed: nothing more printed
    PrintedMeanwhile,   // a row added without printing had printed meanwhile: not printed again
    AlreadyRecorded,    // another issued cheque of the account holds the number; not printed
    RowGone,            // the register row is no longer there (or no longer as listed); not printed
    RowBusy,            // the register row is being printed elsewhere, or in doubt; not printed
    Busy,               // another print is at work; nothing printed
    DesignMode,         // refused: the screen is in layout design mode
    NoAccount,          // no account, or not one of the company's laid-out accounts
    LayoutChanged,      // batch: the account's layout changed since the run started
    AmountRefused,      // the amount was refused (and said why); nothing printed
    NotPrinted,         // the printing failed or its printer dialog was cancelled (it reported why)
    ReadFailed,         // the account or row could not be read (a busy database): nothing printed, try again
    // The cheque screen's own Print, which ends in its preview:
    Previewed,          // the preview waits for Enter or Esc
    NoPayee,            // no payee: refused
};

struct StoredPrint
{
    StoredPrintKind kind = StoredPrintKind::Reprint; // who asked: what is said of it
    StoredPrintResult result = StoredPrintResult::NotPrinted;
    std::optional<PrintJob> job; // the job that printed (or was to), once it was made
    QString error;               // why it was not printed or not recorded, when known
    std::optional<HeldNumber> heldBy; // AlreadyRecorded: the issued cheque that holds the number
    qint64 reservedKey = 0;           // PrintedNotRecorded, InDoubt: the register row left "Printing"
    std::shared_ptr<PrintHold> unrecorded; // PrintedNotRecorded: its hold, for recording it later
    // What the user is told of it (SayStoredPrint):
    InDoubtSettled settled;  // the cheques left in doubt on the account, asked about before the print
    QString why;             // a refusal before any paper, in words (`error` adds the release note)
    QMessageBox::Icon whyIcon = QMessageBox::Warning;
    QString releaseNote;     // the hold of a refused cheque could not be given back: its row stays in doubt
    QString converterNote;   // the words converter's complaint; the cheque still printed
    std::optional<CopyOutcome> copy; // what its copy came to, once one was tried
    bool printed() const
    {
        return result == StoredPrintResult::Printed || result == StoredPrintResult::PrintedNotRecorded;
    }
};

// Prints one copy of a new cheque composed from the run's values (a row
// with a registerKey is printed as that register row).
StoredPrint PrintStoredCheque(StoredPrintKind kind, const ChequeToPrint &cheque);

// Prints one copy of the company's register row `registerKey` as it is
// stored: refused before any paper when the row is gone, is
// being printed elsewhere or is in doubt, or another issued cheque of its
// account holds its number. The row becomes "Printed" once the copy is out.
// `listedNumber` names a row that went by the number its window listed.
// With `listed` the row must still hold what its list showed (number,
// account, payee, amounts, status): one that no longer does is not printed
// (RowGone), and the message names what changed.
StoredPrint PrintRegisterRow(StoredPrintKind kind, qint64 registerKey, const PrintPins &pins = {},
                             qint64 listedNumber = 0, const std::optional<ListedCheque> &listed = std::nullopt);

// Tells the user what came of a print, as its kind of window tells it: a
// batch run names its unreadable accounts, numbers held by other cheques,
// rows printed meanwhile and a refusing printer once, at its end or stop,
// and never tells that another print is at work (its tick comes again); the
// voucher window names a number another cheque holds with the next free
// one. Holds the print slot while it speaks, as the print did.
void SayStoredPrint(const StoredPrint &printed);
