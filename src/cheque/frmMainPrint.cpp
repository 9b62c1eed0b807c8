// The cheque screen's Print: the checks on the user's own request and the
// hand-over of the composed cheque to the preview. (The register, voucher
// and batch screens print from stored values: cheque/storedprint.cpp.)
#include "cheque/chequeentry.h"
#include "cheque/composition.h"
#include "cheque/storedcheque.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "printing/printhold.h"
#include "cheque/storedprint.h"
#include "base/session.h"
#include "base/twips.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "storage/layouts.h"
#include "widgets/messages.h"
#include "widgets/pictures.h"
#include "base/state.h"
#include "printing/composedcheque.h"
#include "printing/frmPrevew.h"
#include "printing/jobprint.h"
#include "printing/printgate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>

#include <limits>

// The screen's cheque is composed as every other print is, from the
// account's stored layout and the screen's values; the texts are printed as
// the screen shows them.
Result<cheque::StoredComposition> frmMain::BuildComposedCheque() const
{
    const Result<std::optional<cheque::StoredAccount>> account = cheque::ReadStoredAccount(shownAccountKey());
    if (!account.ok())
        return Failure{account.error()};
    if (!account.value())
        return Failure{m_noAccountText->text()};
    cheque::ComposeChoices choices = cheque::ReadComposeChoices(cheque::ReadHeaderChoices());
    choices.dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    choices.dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    if (ChequeDateFormat.isEmpty())
        choices.dateFormat = m_dateBox->displayFormat();

    cheque::StoredValues values;
    values.payee = wholePayee();
    values.date = m_dateBox->date();
    values.amount = m_amountBox->text();
    values.reference = m_referenceBox->toPlainText();
    values.chequeNumber = m_chequeNumberBox->text();
    values.security = m_securityBox->isChecked();
    // A cash cheque carries no crossing stamp; the blanks that "Move Payee
    // Right" put before the name do not hide it.
    values.crossed = m_payeeBox->currentText().trimmed().compare(QLatin1String("CASH"), Qt::CaseInsensitive) != 0;
    values.shown = cheque::ShownTexts{m_payeeBox->currentText(), m_payeeLine2->text(), m_wordsLine1->text(),
                                      m_wordsLine2->toPlainText(), m_amountBox->text()};
    const cheque::StoredComposition composed = cheque::ComposeStoredCheque(*account.value(), choices, values);
    if (!composed.cheque)
        return Failure{composed.refusal};
    return composed;
}

frmPrevew *frmMain::showPreview(const cheque::StoredComposition &composed)
{
    PrintJob job;
    job.cheque = *composed.cheque;
    job.kind = PrintKind::Own;
    // Recorded as composed, exactly, for the company and user who pressed Print.
    job.amount = composed.amount;
    job.number = composed.number;
    job.companyKey = CurrentSession().companyKey;
    job.userKey = CurrentSession().userKey;
    job.copies = frmFoil::existing() ? frmFoil::existing()->copiesPerPrint() : 1;
    frmPrevew *preview = ::ShowChequePreview(job, this);
    QPointer<frmMain> screen(this);
    // After a copy the screen starts the next cheque under the account's
    // next free number, not the one just printed.
    preview->setScreenClear([screen, account = job.cheque.accountKey] {
        if (!screen)
            return;
        screen->clr1();
        screen->ProposeNextNumber(account);
    });
    return preview;
}

void frmMain::followLateEndings()
{
    // The screen holds its own prints (its preview's included): what comes
    // of them later is said over it, and the record question asked there.
    HoldLateAnswers(this);
    WatchLateEndings(this, [this](const LateEnding &e) {
        if (!e.ownPrint || !e.taken || (e.end != HoldEnd::Printed && e.end != HoldEnd::NotPrinted))
            return;
        // The screen still shows the payment that waited (not a cheque typed meanwhile).
        const cheque::AmountCheck typed = cheque::CheckChequeAmount(m_amountBox->text(), amountOptions());
        const std::optional<Amount> amount =
            typed.ok() ? Amount::fromDecimal(typed.value, e.amount.places) : std::nullopt;
        if (shownAccountKey() != e.accountKey || !amount || *amount != e.amount
            || m_payeeBox->currentText().trimmed().compare(e.party, Qt::CaseInsensitive) != 0)
            return;
        clr1();
        ProposeNextNumber(e.accountKey);
        m_dateBox->setDate(QDate::currentDate());
        m_payeeBox->setFocus();
    });
}

void frmMain::RequestChequePrint()
{
    m_printResult = StoredPrintResult::NotPrinted;
    // Whatever else prints (a batch tick, a register reprint), this is the
    // user's own cheque: checked, previewed, and asked about before it is
    // recorded. While another print is at work it waits for the user to try again.
    if (PrintAtWork()) {
        ShowMessage(BusyPrintMessage(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        m_printResult = StoredPrintResult::Busy;
        return;
    }
    // The payee (and Arabic words) filled out to the printed width.
    changeAlign();
    const bool noAccount = m_accountLabel->text().isEmpty();

    const QString payee = m_payeeBox->currentText().trimmed();
    if (noAccount) {
        ShowMessage(m_noAccountText->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_printResult = StoredPrintResult::NoAccount;
        return;
    }
    if (payee.isEmpty()) {
        ShowMessage(m_noPayeeText->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_printResult = StoredPrintResult::NoPayee;
        return;
    }
    // Print may come without Words: what the box holds is printed and
    // recorded, so it passes the same check, and is then written as Words
    // writes it: rounded to the account's decimals, so the figures printed
    // and recorded are the amount the words say, not the text as typed.
    const std::optional<words::DecimalText> amount = acceptedAmount();
    if (!amount) {
        m_printResult = StoredPrintResult::AmountRefused;
        return;
    }
    // A payment sent to a spooler that has not answered yet is not offered
    // for a new print as if nothing had happened.
    for (const WaitingPrint &w : LiveHoldsWaiting()) {
        const std::optional<Amount> typed = Amount::fromDecimal(*amount, w.amount.places);
        if (w.accountKey == shownAccountKey() && w.party.compare(payee, Qt::CaseInsensitive) == 0 && typed
            && *typed == w.amount) {
            ShowMessage(WaitingPrintMessage(w), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
            m_printResult = StoredPrintResult::InDoubt;
            return;
        }
    }
    const QString figures = cheque::AmountFigures(*amount, amountOptions());
    // Words composed for another amount would print words and figures that
    // disagree: they are composed again for this one, as Words does. Empty
    // words lines stay empty.
    const bool wordsHeld = !m_wordsLine1->text().isEmpty() || !m_wordsLine2->toPlainText().isEmpty();
    if (wordsHeld && !m_wordsComposedFor.isEmpty() && m_wordsComposedFor != figures) {
        if (!ComposeAmountInWords()) {
            m_printResult = StoredPrintResult::AmountRefused;
            return;
        }
        changeAlign();
    } else {
        showAmountFigures(figures);
    }
    // Composed before the preview's hint: a cheque that cannot print (figures
    // past the cheque's edge) is refused without first being announced.
    const Result<cheque::StoredComposition> composed = BuildComposedCheque();
    if (!composed.ok()) {
        ShowMessage(composed.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    ShowMessage(m_previewHintText->text(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
    showPreview(composed.value());
    m_printResult = StoredPrintResult::Previewed;
}

void frmMain::ProposeFreedNumber()
{
    if (m_chequeNumberBox->text() == cheque::FormatChequeNumber(GCno))
        ProposeNextNumber(shownAccountKey());
}

void frmMain::ProposeNextNumber(qint32 accountKey)
{
    // Only the number box of the account shown; a Save at work keeps its number.
    if (m_saving || DesignMode || m_accountLabel->text().isEmpty() || shownAccountKey() != accountKey)
        return;
    const Result<qint64> next = NextChequeNumber(accountKey);
    if (!next.ok())
        return; // the number shown stays; the next Words reads it again
    GCno = next.value();
    m_chequeNumberBox->setText(cheque::FormatChequeNumber(GCno));
}
