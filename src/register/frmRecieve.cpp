/*
 * Runs the received-cheque dialog on top of ChequeEntryDialog. The constructor fills the status
 * list and places the buttons. getData shows an edited row's stored account label and amount, and
 * amountLeft reformats the amount box. save needs a status and details that pass
 * checkedDetails(2), then either writes back the edited entry or inserts a new one and clears the
 * form.
 */
#include "register/frmRecieve.h"
#include "cheque/entryformats.h"

#include "base/session.h"
#include "storage/cheques.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

frmRecieve::frmRecieve()
    : ChequeEntryDialog(QStringLiteral("frmRecieve"), QStringLiteral("Cheque Receive "),
                        {QStringLiteral("Deposit to Bank "), QStringLiteral("Received From"), QStringLiteral("Ref2")},
                        6495, 5085)
{
    SetBackColour(this, BgrColor(0x00E0E0E0));
    // The empty first item lets the status start blank, and save refuses to go on while it stays
    // blank.
    m_statusBox->addItems({QString(), QStringLiteral("Received"), QStringLiteral("Cancelled"),
                           QStringLiteral("Deposited"), QStringLiteral("Cleared")});
    m_statusBox->setEditText(QString());
    placeTwips(m_saveButton, 3600, 160, 1335, 325);
    placeTwips(m_closeButton, 5040, 160, 1335, 325);

    chainTabOrder({m_saveButton, m_closeButton, m_reference2Box});
}

frmRecieve *frmRecieve::instance()
{
    if (!existing())
        setInstance(new frmRecieve);
    return existing();
}

void frmRecieve::amountLeft()
{
    const entry::ReceivedAmount amount = entry::LeaveReceivedAmount(m_amountBox->text());
    // A zero amount only raises the warning: the reformatted text is still written back below.
    if (amount.zero)
        tell(QStringLiteral("Cannot be Zero value"));
    m_amountBox->setText(amount.text);
}

void frmRecieve::unknownAccountLeft()
{
    tell(QStringLiteral("Enter a valid bank name"));
}

void frmRecieve::getData()
{
    const std::optional<StoredEntry> row = showEditedRow();
    // An empty result leaves every box as it was.
    if (!row)
        return;
    // The stored label itself, even when no account carries it any more.
    m_accountBox->setEditText(row->accountLabel);
    m_amountBox->setText(entry::FormatFixed(row->received.decimal(), 2));
    rememberShown();
}

void frmRecieve::save()
{
    // Checked before the details, so a missing status is reported alone and nothing else is
    // validated.
    if (m_statusBox->currentText().isEmpty()) {
        tell(QStringLiteral(" Cannot save Please select a Status"));
        return;
    }
    // Received amounts always have two decimals.
    const std::optional<CheckedDetails> checked = checkedDetails(2);
    if (!checked)
        return;
    const words::DecimalText &amount = checked->amount;
    const Session &session = CurrentSession();
    RegisterEntry e;
    e.accountKey = checked->accountKey;
    e.companyKey = session.companyKey;
    e.party = m_payeeBox->currentText();
    // An edit renews the entry date too.
    e.entered = QDate::currentDate();
    e.chequeDate = m_dateBox->date();
    e.received = Amount::fromDecimalOrZero(amount, 2);
    e.accountLabel = m_accountBox->currentText();
    e.reference = m_referenceBox->toPlainText();
    e.chequeNumber = entry::ChequeNumberValue(m_numberBox->text());
    e.userKey = session.userKey;
    e.status = m_statusBox->currentText();
    e.reference2 = m_reference2Box->text();

    if (editedKey()) {
        // An edit starts from the stored entry rather than from e. Only the received amount is
        // taken over, and only when amountChanged reports a change; otherwise the stored figure
        // stays.
        RegisterEntry edited = editedEntry(checked->accountKey);
        if (amountChanged())
            edited.received = e.received;
        writeBack(&UpdateReceivedEntry, edited);
        return;
    }
    // Received cheques are not tested for a repeated number.
    if (const Result<qint64> added = InsertReceivedEntry(e); !added.ok()) {
        tell(added.error());
        return;
    }
    // Only a successful insert shows its amount and clears the form; a failed one keeps the typed
    // values for another try.
    m_lastAdded->setText(QStringLiteral("Last Added : ") + entry::FormatFixed(amount, 2));
    m_lastAdded->adjustSize();
    clr();
}

QWidget *OpenReceivedChequeDialog(QWidget *owner, FormShow how)
{
    return PresentEntryDialog(frmRecieve::instance(), owner, how);
}
