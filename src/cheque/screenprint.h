#pragma once
// Printing a cheque for another window: the one way the register, the
// voucher and the batch screens print. The cheque is composed from stored
// values (the account's layout and options, the cheque's own values) by the
// window-free composer, and one print job is made of it; that job alone is
// printed and recorded. The cheque screen is neither created, filled,
// cleared nor switched to another account: once a cheque printed, it only
// proposes the next free number of the account it shows.
//
//   ScreenCheque c;  c.accountKey = key;  c.payee = ...;
//   const ScreenPrint p = PrintStoredCheque(ScreenPrintKind::Reprint, c);
//
// One print at a time: while another print is at work (inside its message
// boxes or printer dialog) the request is refused (Busy) and nothing changes.
#include "cheque/storedcheque.h"
#include "printing/printjob.h"
#include "storage/cheques.h"
#include "storage/layouts.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

enum class ScreenPrintKind {
    Reprint,           // a recorded cheque printed again on its own account; nothing new is recorded
    Batch,             // a batch row on the run's account; recorded when `record` is set
    ChequeWithVoucher, // on the voucher's account; recorded by the voucher's own save, not here
};

// What the caller puts on the screen for one cheque.
struct ScreenCheque
{
    QString accountLabel;       // reprint and voucher: the cheque's account label (AccBank)
    qint32 accountKey = 0;      // the same account by key (batch: the run's account; preferred)
    QString payee;
    QDate date;
    QString amount;             // as typed; empty prints no amount
    QString reference;
    std::optional<QString> chequeNumber; // kept by Words when given; else as the screen has it
    bool record = false;                 // batch and voucher: record the printed cheque
    // Batch: the layout the run started with; a different stored layout stops the print.
    std::optional<ChequeLayout> pinnedLayout;
    // The register row this print is of (a reprint, the voucher's row, a row
    // added to the register without printing); 0 = a new cheque gets a row.
    qint64 registerKey = 0;
    bool security = false;     // recorded as a security cheque (never for a batch row)
    bool crossed = true;       // the crossing stamp prints (the A/C Payee choice at the print's start)
    // The printer settings the print (or its run) is pinned to; read at the print when not given.
    std::optional<PrintSettings> settings;
    // The crossing stamp chosen when the print (or its run) started; read at the print when not given.
    std::optional<cheque::CrossingStamp> stamp;
    // Who prints, for which company (a run's start); 0: the session's at the print.
    qint32 companyKey = 0;
    qint32 userKey = 0;
};

enum class ScreenPrintResult {
    Printed,            // one copy printed (and recorded when the job asks for it)
    PrintedNotRecorded, // printed, but its register row could not be written (said why)
    AlreadyRecorded,    // batch: the account's register already holds this number; not printed
    Previewed,          // the user's own Print: the preview waits for Enter or Esc
    Busy,               // another print is at work; nothing printed
    DesignMode,         // refused: the screen is in layout design mode
    NoAccount,          // no account shown, or the caller's account is not in the Bank menu
    AccountMismatch,    // reprint: the cheque's account cannot be shown
    LayoutChanged,      // batch: the account's layout changed since the run started
    NoPayee,            // the user's own Print without a payee
    AmountRefused,      // Words refused the amount (and said why); nothing printed
    NotPrinted,         // the printing failed or its printer dialog was cancelled (it reported why)
    ReadFailed,         // the account could not be read (a busy database): nothing printed, try again
};

struct ScreenPrint
{
    ScreenPrintResult result = ScreenPrintResult::NotPrinted;
    std::optional<PrintJob> job; // the job that printed (or was to), once it was made
    QString error;               // why it was not printed or not recorded, when known
    std::optional<HeldNumber> heldBy; // AlreadyRecorded: the issued cheque that holds the number
    qint64 reservedKey = 0;           // PrintedNotRecorded: the register row left "Printing"
    bool printed() const
    {
        return result == ScreenPrintResult::Printed || result == ScreenPrintResult::PrintedNotRecorded;
    }
};

// Prints one copy of the cheque composed from stored values. Every refusal
// is said here, except a batch row's unreadable account: its run pauses and
// names that once.
ScreenPrint PrintStoredCheque(ScreenPrintKind kind, const ScreenCheque &cheque);
// The same, under the name the voucher and register screens call.
ScreenPrint PrintThroughChequeScreen(ScreenPrintKind kind, const ScreenCheque &cheque);
