// The print road of every window but the user's own: the cheque is composed
// from stored values and printed as one job; the cheque screen is only told
// that a number of its account was used.
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "cheque/storedcheque.h"
#include "base/session.h"
#include "base/state.h"
#include "printing/indoubt.h"
#include "printing/jobprint.h"
#include "printing/printerchoice.h"
#include "printing/printgate.h"
#include "storage/accounts.h"
#include "storage/layouts.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QLabel>
#include <QSet>

namespace {

// A print refused before any paper, `why` said as `icon`.
StoredPrint refused(StoredPrintKind kind, StoredPrintResult result, const QString &why = QString(),
                    QMessageBox::Icon icon = QMessageBox::Warning)
{
    StoredPrint p;
    p.kind = kind;
    p.result = result;
    p.error = why;
    p.why = why;
    p.whyIcon = icon;
    return p;
}

QWidget *messageParent()
{
    return QApplication::activeWindow();
}

void tell(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon)
{
    if (!text.isEmpty())
        ShowMessage(text, QMessageBox::Ok, QString(), icon, messageParent());
}

// A cheque refused before any paper under its hold: the hold is given back
// here, and a release that cannot be written (the row stays in doubt) is
// carried in the result, never dropped.
StoredPrint refusedUnder(PrintHold &hold, StoredPrintKind kind, StoredPrintResult result, const QString &why,
                         QMessageBox::Icon icon = QMessageBox::Warning)
{
    StoredPrint p = refused(kind, result, why, icon);
    const HoldEnding released = hold.notPrinted();
    if (!released.note.isEmpty()) {
        p.releaseNote = released.note;
        p.error += (why.isEmpty() ? QString() : QStringLiteral("\n")) + released.note;
    }
    return p;
}

// The cheque screen's own wording for "no account", where the language file gave it one.
QString noAccountText()
{
    if (const frmMain *screen = frmMain::existing())
        if (const auto *label = screen->findChild<QLabel *>(QStringLiteral("lbl2")))
            return label->text();
    return QStringLiteral("Please select the bank account of this cheque first.");
}

QString numberText(qint64 number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

// What a hold refused names, said to the user.
QString rowRefusalText(const RowReservation &r, qint64 number, const QString &label)
{
    const QString cheque = number > 0 ? QStringLiteral("Cheque %1").arg(numberText(number)) : QStringLiteral("The cheque");
    const QString of = label.isEmpty() ? QString() : QStringLiteral(" of %1").arg(label);
    switch (r.refusal) {
    case RowRefusal::Gone:
        return QStringLiteral("%1%2 is no longer in the register (it was deleted, or settled on another workstation "
                              "meanwhile); it was not printed.")
            .arg(cheque, of);
    case RowRefusal::BeingPrinted:
        if (r.askedWithinSeconds)
            return QStringLiteral("%1%2 is held by a print%3 whose program does not answer: unless it answers, the "
                                  "cheque will be asked about within %4 seconds (at the next print on the account); "
                                  "it was not printed here.")
                .arg(cheque, of,
                     r.printingOn.isEmpty() ? QString() : QStringLiteral(" on the computer \"%1\"").arg(r.printingOn))
                .arg(*r.askedWithinSeconds);
        return QStringLiteral("%1%2 is being printed right now%3; it was not printed here.")
            .arg(cheque, of,
                 r.printingOn.isEmpty() ? QString() : QStringLiteral(" on the computer \"%1\"").arg(r.printingOn));
    case RowRefusal::InDoubt:
        return QStringLiteral("%1%2 is in doubt: a print of it%3 stopped before it was known whether its paper came "
                              "out. Say whether it printed when asked (at the next print on the account); it was not "
                              "printed now.")
            .arg(cheque, of,
                 r.printingOn.isEmpty() ? QString() : QStringLiteral(" on the computer \"%1\"").arg(r.printingOn));
    case RowRefusal::NumberHeld:
        return r.heldBy ? HeldNumberMessage(*r.heldBy, number, label) : QString();
    case RowRefusal::PrintedMeanwhile:
        return QStringLiteral("%1%2 has printed meanwhile (it is \"%3\" in the register); it was not printed again.")
            .arg(cheque, of, r.row ? r.row->status : QString());
    case RowRefusal::ChangedSinceListed:
        return QStringLiteral("%1%2 is no longer as the list showed it: %3. It was not printed; the list is read "
                              "again.")
            .arg(cheque, of, r.listedChanges.join(QStringLiteral(", ")));
    case RowRefusal::None:
        break;
    }
    return QString();
}

struct Prepared
{
    const cheque::StoredAccount *account = nullptr;
    cheque::StoredValues values;
    std::optional<PaperValues> paper; // a register row's values as its hold read them
    PrintPins pins;
    qint32 company = 0;
    qint32 user = 0;
};

// Composes the cheque, makes its job and prints its one copy; a hold taken
// for it is settled by the copy, or released when the cheque is refused
// before any paper.
StoredPrint composeAndPrint(StoredPrintKind kind, const Prepared &p, bool record, qint64 registerKey, PrintHold hold)
{
    // A cheque refused before any paper leaves its hold here, released.
    const cheque::StoredAccount &account = *p.account;
    if (p.pins.pinnedLayout && !(*p.pins.pinnedLayout == account.layout)) {
        const QString why = QStringLiteral("The cheque layout of %1 changed after printing started; the remaining "
                                           "cheques were not printed.")
                                .arg(account.label);
        return refusedUnder(hold, kind, StoredPrintResult::LayoutChanged, why);
    }
    cheque::ComposeChoices choices = cheque::ReadComposeChoices(cheque::ReadHeaderChoices());
    if (p.pins.stamp)
        choices.stamp = *p.pins.stamp;
    const cheque::StoredComposition composed = cheque::ComposeStoredCheque(account, choices, p.values);
    if (!composed.cheque) {
        // A cheque with an amount no cheque can carry is not printed.
        return refusedUnder(hold, kind, StoredPrintResult::AmountRefused, composed.refusal);
    }

    PrintJob job;
    job.cheque = *composed.cheque;
    job.kind = kind == StoredPrintKind::Reprint ? PrintKind::Reprint
               : kind == StoredPrintKind::Batch ? PrintKind::Batch
                                                 : PrintKind::Voucher;
    job.record = record;
    job.settings = p.pins.settings ? *p.pins.settings : ReadPrintSettings();
    job.number = composed.number;
    job.amount = composed.amount;
    job.companyKey = p.company;
    job.userKey = p.user;
    job.registerKey = registerKey;
    job.afterPaper = p.pins.afterPaper;
    job.paper = p.paper;
    if (hold)
        job.reserved = hold.reserved();

    StoredPrint result;
    result.kind = kind;
    result.job = job;
    result.converterNote = composed.converterError;
    QWidget *parent = messageParent();
    // The hold goes with the copy, which ends it; it names the paper as the job does.
    if (hold)
        hold.setPaper(JobHoldPaper(job));
    CopyOutcome outcome = PrintJobCopy(job, std::move(hold), parent);
    result.settled = std::move(outcome.settled);
    outcome.settled = InDoubtSettled();
    result.copy = outcome;
    result.error = outcome.error;
    result.heldBy = outcome.heldBy;
    result.reservedKey = outcome.reservedKey;
    result.unrecorded = outcome.unrecorded;
    // A cheque printed and not recorded is recorded later through its hold.
    if (outcome.hold)
        result.job->reserved = outcome.hold;
    switch (outcome.result) {
    case CopyOutcome::Printed:
        result.result = StoredPrintResult::Printed;
        break;
    case CopyOutcome::PrintedNotRecorded:
        result.result = StoredPrintResult::PrintedNotRecorded;
        break;
    case CopyOutcome::InDoubt:
        result.result = StoredPrintResult::InDoubt;
        break;
    case CopyOutcome::AlreadyRecorded:
        result.result = StoredPrintResult::AlreadyRecorded;
        break;
    case CopyOutcome::NotPrinted:
    case CopyOutcome::Cancelled:
        result.result = StoredPrintResult::NotPrinted;
        break;
    }
    // After a print the screen proposes the account's next free number.
    if (outcome.printed() || outcome.result == CopyOutcome::InDoubt)
        if (frmMain *screen = frmMain::existing())
            screen->ProposeNextNumber(account.key);
    return result;
}

// The account a print is on: one of the company's, with a layout; a run's
// account as the run read it at its first cheque.
Result<std::optional<cheque::StoredAccount>> readAccount(qint32 key, const PrintPins &pins = {})
{
    if (key <= 0)
        return Result<std::optional<cheque::StoredAccount>>(std::nullopt);
    if (pins.accountsRead)
        if (const auto kept = pins.accountsRead->constFind(key); kept != pins.accountsRead->cend())
            return std::optional<cheque::StoredAccount>(*kept);
    Result<std::optional<cheque::StoredAccount>> read = cheque::ReadStoredAccount(key);
    if (pins.accountsRead && read.ok() && read.value())
        pins.accountsRead->insert(key, *read.value());
    return read;
}

// Refused before anything is read: another print holds the slot (a batch
// tick comes again later; a user's request is told why), or a layout is
// half designed.
std::optional<StoredPrint> refusedAtStart(StoredPrintKind kind, const PrintSlot &slot)
{
    if (!slot) {
        StoredPrint busy = refused(kind, StoredPrintResult::Busy);
        busy.why = BusyPrintMessage();
        return busy;
    }
    if (DesignModeFlag) {
        StoredPrint design = refused(kind, StoredPrintResult::DesignMode);
        design.why = QStringLiteral("The Form is in Design Mode.Cannot Continue");
        design.whyIcon = QMessageBox::NoIcon;
        return design;
    }
    return std::nullopt;
}

// Who prints for which company: the pins', else the session's.
Prepared prepared(const PrintPins &pins)
{
    const Session &session = CurrentSession();
    Prepared p;
    p.pins = pins;
    p.company = pins.companyKey ? pins.companyKey : session.companyKey;
    p.user = pins.userKey ? pins.userKey : session.userKey;
    return p;
}

} // namespace

StoredPrint PrintRegisterRow(StoredPrintKind kind, qint64 registerKey, const PrintPins &pins, qint64 listedNumber,
                             const std::optional<ListedCheque> &listed)
{
    // The slot is held from here until the cheque is printed and recorded.
    PrintSlot slot;
    if (const std::optional<StoredPrint> no = refusedAtStart(kind, slot))
        return *no;
    Prepared p = prepared(pins);

    // Prints that a stopped program left on the row's account are asked
    // about first: the row itself may be one of them.
    const Result<std::optional<StoredEntry>> before =
        pins.inDoubtAsked ? Result<std::optional<StoredEntry>>(std::nullopt) : ReadRegisterEntry(registerKey);
    if (!before.ok())
        return refused(kind, StoredPrintResult::ReadFailed, before.error());
    InDoubtSettled settled;
    if (before.value()) {
        settled = SettleChequesInDoubt(p.company, before.value()->accountKey, messageParent());
        if (frmMain *screen = frmMain::existing())
            screen->ProposeFreedNumber();
    }
    // What the cheques left in doubt came to is said before what came of this print.
    auto withSettled = [&settled](StoredPrint out) {
        out.settled.said = settled.said + out.settled.said;
        out.settled.answeredPrinted.unite(settled.answeredPrinted);
        out.settled.allSettled = settled.allSettled && out.settled.allSettled;
        return out;
    };
    if (settled.answeredPrinted.contains(registerKey)) {
        // "Yes, it printed" ends this print: a second paper only through
        // the window's own reprint question. Nothing more is said of it.
        StoredPrint answered = refused(
            kind, StoredPrintResult::AnsweredPrinted,
            QStringLiteral("Cheque %1 is recorded as printed, as answered; it was not printed again.")
                .arg(numberText(before.value()->chequeNumber.toLongLong())));
        answered.why.clear();
        return withSettled(answered);
    }

    // The printer is asked for while the row is held and read; the copy
    // waits only for what is left of the answer.
    if (!p.pins.settings)
        p.pins.settings = ReadPrintSettings();
    AskPrinterAhead(*p.pins.settings);

    const Result<RowReservation> reserved =
        ReserveRegisterRow(registerKey, p.company, p.user, pins.onlyAddedUnprinted, listed);
    if (!reserved.ok()) {
        const QString why = QStringLiteral("The cheque could not be reserved in the register, so it was not printed: %1")
                                .arg(reserved.error());
        return withSettled(refused(kind, StoredPrintResult::ReadFailed, why));
    }
    const RowReservation &r = reserved.value();
    if (!r.reserved) {
        const qint64 number = r.row ? r.row->number
                              : before.value() ? before.value()->chequeNumber.toLongLong()
                                               : listedNumber;
        const QString label = r.row ? r.row->accountLabel : before.value() ? before.value()->accountLabel : QString();
        const QString why = r.refusal == RowRefusal::ChangedSinceListed && listed
                                ? ListedChangedText(*listed, r.listedChanges)
                                      + QStringLiteral(" It was not printed; the list is read again.")
                                : rowRefusalText(r, number, label);
        StoredPrint out = refused(kind,
                                  r.refusal == RowRefusal::Gone || r.refusal == RowRefusal::ChangedSinceListed
                                      ? StoredPrintResult::RowGone
                                  : r.refusal == RowRefusal::NumberHeld       ? StoredPrintResult::AlreadyRecorded
                                  : r.refusal == RowRefusal::PrintedMeanwhile ? StoredPrintResult::PrintedMeanwhile
                                                                              : StoredPrintResult::RowBusy,
                                  why);
        out.heldBy = r.heldBy;
        return withSettled(out);
    }
    // From here the row is this print's: whatever refuses it before paper gives it back.
    PrintHold hold(*r.reserved, HoldPaper());
    const RegisterRowToPrint &row = *r.row;
    const Result<std::optional<cheque::StoredAccount>> account = readAccount(row.accountKey, pins);
    if (!account.ok() || !account.value()) {
        const QString why = account.ok() ? noAccountText() : account.error();
        return withSettled(refusedUnder(hold, kind,
                                        account.ok() ? StoredPrintResult::NoAccount : StoredPrintResult::ReadFailed,
                                        why, account.ok() ? QMessageBox::NoIcon : QMessageBox::Warning));
    }
    p.account = &*account.value();

    // The row's own values, its amount at its account's places. A row that
    // carries more decimals than its account (12.345 on an account of two)
    // is refused: the paper would carry another amount than the register.
    const int places = cheque::StoredAccountPlaces(*p.account);
    if (const std::optional<QString> stored = StoredPastPlaces(row.amount, places)) {
        const QString why = QStringLiteral("%1 of %2 was not printed: the register holds its amount as %3, and the "
                                           "account carries %4 decimal places, so the cheque would show another "
                                           "amount. Correct the amount in the register first.")
                                .arg(row.number > 0 ? QStringLiteral("Cheque %1").arg(numberText(row.number))
                                                    : QStringLiteral("The cheque"),
                                     p.account->label, *stored)
                                .arg(places);
        return withSettled(refusedUnder(hold, kind, StoredPrintResult::AmountRefused, why));
    }
    const Amount amount = Amount::fromStored(row.amount, places);
    p.values.payee = row.party;
    p.values.date = row.chequeDate;
    p.values.amount = amount.isZero() ? QString() : amount.text();
    p.values.reference = row.reference;
    p.values.chequeNumber = row.number > 0 ? numberText(row.number) : QString();
    p.values.security = row.security && kind != StoredPrintKind::Batch;
    p.values.crossed = pins.crossed;
    PaperValues paper;
    paper.accountKey = row.accountKey;
    paper.number = row.number;
    paper.party = row.party;
    paper.amount = amount;
    p.paper = paper;
    return withSettled(composeAndPrint(kind, p, true, registerKey, std::move(hold)));
}

StoredPrint PrintStoredCheque(StoredPrintKind kind, const ChequeToPrint &cheque)
{
    if (cheque.registerKey != 0)
        return PrintRegisterRow(kind, cheque.registerKey, cheque.pins,
                                cheque.chequeNumber ? cheque.chequeNumber->trimmed().toLongLong() : 0);
    PrintSlot slot;
    if (const std::optional<StoredPrint> no = refusedAtStart(kind, slot))
        return *no;
    Prepared p = prepared(cheque.pins);
    const Result<std::optional<cheque::StoredAccount>> read = readAccount(cheque.accountKey);
    if (!read.ok()) {
        // Not "no account": the account is there and could not be read. A run tries the row again.
        return refused(kind, StoredPrintResult::ReadFailed, read.error());
    }
    if (!read.value()) {
        // An account without a layout is not printed on.
        StoredPrint none = refused(kind, StoredPrintResult::NoAccount);
        none.why = noAccountText();
        none.whyIcon = QMessageBox::NoIcon;
        return none;
    }
    p.account = &*read.value();
    p.values.payee = cheque.payee;
    p.values.date = cheque.date;
    p.values.amount = cheque.amount;
    p.values.reference = cheque.reference;
    p.values.chequeNumber = cheque.chequeNumber;
    p.values.crossed = cheque.pins.crossed;
    // A batch row is never a security cheque, whatever anyone ticked.
    p.values.security = false;
    return composeAndPrint(kind, p, cheque.record, 0, PrintHold());
}

namespace {

// Whether the window of the print's kind says its refusal: a batch run
// names what it meets at every row once, at its end or stop, and never
// that another print is at work (its tick comes again); the voucher window
// names a number another cheque holds with the next free one.
bool kindSaysRefusal(const StoredPrint &p)
{
    const bool batch = p.kind == StoredPrintKind::Batch;
    switch (p.result) {
    case StoredPrintResult::Busy:
    case StoredPrintResult::ReadFailed:
    case StoredPrintResult::PrintedMeanwhile:
        return !batch;
    case StoredPrintResult::AlreadyRecorded:
        return p.kind == StoredPrintKind::Reprint;
    default:
        return true;
    }
}

} // namespace

void SayStoredPrint(const StoredPrint &printed)
{
    // Its message boxes run event loops in which a tick or a click could
    // start another print: the slot stays taken while they show.
    PrintSlot slot;
    SayInDoubtSettled(printed.settled, messageParent());
    if (printed.copy) {
        tell(printed.converterNote);
        const CopyOutcome &copy = *printed.copy;
        const bool runSaysIt = printed.kind == StoredPrintKind::Batch
                               && (copy.result == CopyOutcome::AlreadyRecorded || copy.result == CopyOutcome::NotPrinted);
        if (!runSaysIt && printed.job)
            ReportCopyOutcome(copy, *printed.job, messageParent());
        return;
    }
    if (kindSaysRefusal(printed))
        tell(printed.why, printed.whyIcon);
    tell(printed.releaseNote, QMessageBox::Warning);
}
