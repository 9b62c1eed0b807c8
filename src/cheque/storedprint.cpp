// The print road of every window but the user's own: the cheque is composed
// from stored values and printed as one job; the cheque screen is not
// involved beyond being told that a number of its account was used.
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "cheque/screenprint.h"
#include "cheque/storedcheque.h"
#include "base/session.h"
#include "base/state.h"
#include "printing/jobprint.h"
#include "printing/printgate.h"
#include "storage/accounts.h"
#include "storage/layouts.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QLabel>

namespace {

ScreenPrint refused(ScreenPrintResult result, const QString &error = QString())
{
    ScreenPrint p;
    p.result = result;
    p.error = error;
    return p;
}

QWidget *messageParent()
{
    return QApplication::activeWindow();
}

void tell(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon)
{
    ShowMessage(text, QMessageBox::Ok, QString(), icon, messageParent());
}

// The cheque screen's own wording for "no account", where the language file gave it one.
QString noAccountText()
{
    if (const frmMain *screen = frmMain::existing())
        if (const auto *label = screen->findChild<QLabel *>(QStringLiteral("lbl2")))
            return label->text();
    return QStringLiteral("Please select the bank account of this cheque first.");
}

// The account a print is on, by key; a label alone is looked up among this company's accounts.
qint32 accountOf(ScreenPrintKind kind, const ScreenCheque &cheque, qint32 company)
{
    switch (kind) {
    case ScreenPrintKind::Batch:
        return cheque.accountKey;
    case ScreenPrintKind::Reprint:
        // Another company's account of that label would print the cheque on
        // its layout; one that cannot be looked up is none.
        return cheque.accountKey ? cheque.accountKey : CompanyAccountKey(cheque.accountLabel, company).valueOr(0);
    case ScreenPrintKind::ChequeWithVoucher:
        // The voucher's account must be one of the company's laid-out accounts (the Bank menu's).
        for (const LaidOutAccount &a : ActiveLaidOutAccounts(company))
            if (cheque.accountKey ? a.key == cheque.accountKey : a.label == cheque.accountLabel)
                return a.key;
        return 0;
    }
    return 0;
}

} // namespace

ScreenPrint PrintStoredCheque(ScreenPrintKind kind, const ScreenCheque &cheque)
{
    // The slot is held from here until the cheque is printed and recorded.
    PrintSlot slot;
    if (!slot) {
        // A batch tick comes again later; a user's request is told why.
        if (kind != ScreenPrintKind::Batch)
            tell(BusyPrintMessage(), QMessageBox::Warning);
        return refused(ScreenPrintResult::Busy);
    }
    // A layout half designed is not printed on.
    if (DesignModeFlag) {
        tell(QStringLiteral("The Form is in Design Mode.Cannot Continue"));
        return refused(ScreenPrintResult::DesignMode);
    }
    const Session &session = CurrentSession();
    const qint32 company = cheque.companyKey ? cheque.companyKey : session.companyKey;
    const qint32 user = cheque.userKey ? cheque.userKey : session.userKey;
    const qint32 key = accountOf(kind, cheque, company);

    const Result<std::optional<cheque::StoredAccount>> read =
        key > 0 ? cheque::ReadStoredAccount(key) : Result<std::optional<cheque::StoredAccount>>(std::nullopt);
    if (!read.ok()) {
        // Not "no account": the account is there and could not be read. A run tries the row again.
        if (kind != ScreenPrintKind::Batch)
            tell(read.error(), QMessageBox::Warning);
        return refused(ScreenPrintResult::ReadFailed, read.error());
    }
    if (!read.value()) {
        // An account without a layout (or none of the company's) is not printed on.
        tell(noAccountText());
        return refused(kind == ScreenPrintKind::Reprint ? ScreenPrintResult::AccountMismatch
                                                        : ScreenPrintResult::NoAccount);
    }
    const cheque::StoredAccount &account = *read.value();
    if (cheque.pinnedLayout && !(*cheque.pinnedLayout == account.layout)) {
        tell(QStringLiteral("The cheque layout of %1 changed after printing started; the remaining cheques "
                            "were not printed.")
                 .arg(account.label),
             QMessageBox::Warning);
        return refused(ScreenPrintResult::LayoutChanged);
    }

    cheque::ComposeChoices choices = cheque::ReadComposeChoices(cheque::ReadHeaderChoices());
    if (cheque.stamp)
        choices.stamp = *cheque.stamp;
    cheque::StoredValues values;
    values.payee = cheque.payee;
    values.date = cheque.date;
    values.amount = cheque.amount;
    values.reference = cheque.reference;
    values.chequeNumber = cheque.chequeNumber;
    // A batch row is never a security cheque, whatever anyone ticked.
    values.security = cheque.security && kind != ScreenPrintKind::Batch;
    values.crossed = cheque.crossed;
    const cheque::StoredComposition composed = cheque::ComposeStoredCheque(account, choices, values);
    if (!composed.cheque) {
        // A cheque with an amount no cheque can carry is not printed.
        tell(composed.refusal, QMessageBox::Warning);
        return refused(ScreenPrintResult::AmountRefused, composed.refusal);
    }
    if (!composed.converterError.isEmpty())
        tell(composed.converterError);

    // A reprint prints its own row's number: while another issued cheque of
    // the account holds it too, a second paper under that number is refused.
    if (kind == ScreenPrintKind::Reprint && cheque.registerKey && composed.number > 0) {
        const Result<std::optional<HeldNumber>> held =
            IssuedChequeHolding(account.key, composed.number, cheque.registerKey);
        if (!held.ok()) {
            tell(held.error(), QMessageBox::Warning);
            return refused(ScreenPrintResult::ReadFailed, held.error());
        }
        if (held.value()) {
            const QString why = HeldNumberMessage(*held.value(), composed.number, account.label);
            tell(why, QMessageBox::Warning);
            ScreenPrint r = refused(ScreenPrintResult::AlreadyRecorded, why);
            r.heldBy = held.value();
            return r;
        }
    }

    PrintJob job;
    job.cheque = *composed.cheque;
    job.kind = kind == ScreenPrintKind::Reprint ? PrintKind::Reprint
               : kind == ScreenPrintKind::Batch ? PrintKind::Batch
                                                 : PrintKind::Voucher;
    job.record = kind != ScreenPrintKind::Reprint && cheque.record;
    job.settings = cheque.settings ? *cheque.settings : ReadPrintSettings();
    job.number = composed.number;
    job.amount = composed.amount;
    job.companyKey = company;
    job.userKey = user;
    job.registerKey = cheque.registerKey;

    ScreenPrint result;
    result.job = job;
    QWidget *parent = messageParent();
    const CopyOutcome outcome = PrintJobCopy(job, parent);
    result.error = outcome.error;
    result.heldBy = outcome.heldBy;
    result.reservedKey = outcome.reservedKey;
    switch (outcome.result) {
    case CopyOutcome::Printed:
        result.result = ScreenPrintResult::Printed;
        break;
    case CopyOutcome::PrintedNotRecorded:
        result.result = ScreenPrintResult::PrintedNotRecorded;
        break;
    case CopyOutcome::AlreadyRecorded:
        result.result = ScreenPrintResult::AlreadyRecorded;
        break;
    case CopyOutcome::NotPrinted:
    case CopyOutcome::Cancelled:
        result.result = ScreenPrintResult::NotPrinted;
        break;
    }
    // A batch run names the numbers already recorded once, at its end.
    if (outcome.result != CopyOutcome::AlreadyRecorded)
        ReportCopyOutcome(outcome, job, parent);
    // After a print the screen proposes the account's next free number.
    if (outcome.printed())
        if (frmMain *screen = frmMain::existing())
            screen->ProposeNextNumber(account.key);
    return result;
}

ScreenPrint PrintThroughChequeScreen(ScreenPrintKind kind, const ScreenCheque &cheque)
{
    return PrintStoredCheque(kind, cheque);
}
