#include "register/frmAdj.h"
#include "cheque/entryformats.h"

#include "base/session.h"
#include "base/state.h"
#include "cheque/chequeentry.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "printing/indoubt.h"
#include "printing/printgate.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "widgets/combos.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

frmAdj::frmAdj()
    : ChequeEntryDialog(QStringLiteral("frmAdj"), QStringLiteral("Cheque Issued"),
                        {QStringLiteral("Bank Name"), QStringLiteral("Pay Against"), QStringLiteral("Ref2/Customer")},
                        6315, 5370)
{
    SetBackColour(this, BgrColor(0x00FFFFFF));
    m_securityBox = new QCheckBox(QStringLiteral("Security Cheque"), this);
    m_securityBox->setObjectName(QStringLiteral("chkSec"));
    // The box stands right of its caption.
    m_securityBox->setLayoutDirection(Qt::RightToLeft);
    placeTwips(m_securityBox, 120, 4200, 2055, 255);

    m_noAccountText = WordingLabel(
        this, "lbl1",
        QStringLiteral("This bank account is not one of the company's accounts. Please choose one from the list."));
    m_noStatusText = WordingLabel(this, "lbl2", QStringLiteral("Please enter the status of the cheque before saving."));
    m_duplicateQuestion = WordingLabel(
        this, "lbl3",
        QStringLiteral("This cheque number is already recorded for this account. Record this cheque without a number?"));

    m_printButton = MakeBarButton(m_bottomBar, "Command4", QStringLiteral("Print Cheque"));
    placeTwips(m_printButton, 1800, 160, 1215, 325);
    placeTwips(m_saveButton, 3120, 160, 1335, 325);
    placeTwips(m_closeButton, 4560, 160, 1335, 325);

    chainTabOrder({m_saveButton, m_printButton, m_closeButton, m_securityBox, m_reference2Box});

    new ComboTypeAheadFilter(m_accountBox, {}, ComboOrder::SortedCaseBlind);
    connect(m_accountBox, &QComboBox::activated, this, [this] { lookupCurrency(); });
    connect(m_securityBox, &QCheckBox::toggled, this, &frmAdj::securityTicked);
    connect(m_printButton, &QPushButton::clicked, this, &frmAdj::PrintEnteredCheque);
}

frmAdj *frmAdj::instance()
{
    if (!existing())
        setInstance(new frmAdj);
    return existing();
}

void frmAdj::Form_Activate()
{
    ChequeEntryDialog::Form_Activate();
    SetBackColour(m_securityBox, palette().color(QPalette::Window));
}

void frmAdj::lookupCurrency()
{
    // The amounts of this account are shown with its decimals from now on.
    const QString label = m_accountBox->currentText();
    ReportCurrencyFraction = QStringLiteral("100");
    if (label.isEmpty())
        return;
    // An account that cannot be looked up keeps "100", as one without options.
    if (const std::optional<QString> fraction =
            ReadAccountFraction(CompanyAccountKey(label, CurrentSession().companyKey).valueOr(0)))
        ReportCurrencyFraction = *fraction;
}

void frmAdj::securityTicked(bool ticked)
{
    // 01-01-2000 stands for "no date" on a security cheque.
    if (ticked)
        m_dateBox->setDate(cheque::SecurityChequeDate);
}

void frmAdj::amountLeft()
{
    m_amountBox->setText(entry::LeaveIssuedAmount(m_amountBox->text(), ReportCurrencyFraction));
}

void frmAdj::unknownAccountLeft()
{
    tell(m_noAccountText->text());
}

void frmAdj::getData()
{
    const std::optional<StoredEntry> row = showEditedRow();
    if (!row)
        return;
    m_accountBox->setEditText(GetAccountName(row->accountKey));
    lookupCurrency();
    m_amountBox->setText(entry::FormatFixed(row->paid.decimal(), entry::AmountPlaces(ReportCurrencyFraction)));
    // Ticked from here the date turns 01-01-2000, as a security cheque shows.
    const bool security = row->isSecurity();
    m_securityBox->setChecked(security);
    if (security)
        securityTicked(true); // also when the box was ticked already
    rememberShown();
}

void frmAdj::save()
{
    saveEntry();
}

bool frmAdj::saveEntry()
{
    if (m_statusBox->currentText().isEmpty()) {
        tell(m_noStatusText->text());
        return false;
    }
    const std::optional<CheckedDetails> checked = checkedDetails(entry::AmountPlaces(ReportCurrencyFraction));
    if (!checked)
        return false;
    if (editedKey())
        return updateDet(checked->accountKey);
    const Session &session = CurrentSession();
    const qint32 accountKey = checked->accountKey;
    const qint64 number = entry::ChequeNumberValue(m_numberBox->text());
    const Result<std::optional<qint32>> found = FindIssuedChequeNumber(session.companyKey, accountKey, number);
    if (!found.ok()) {
        tell(found.error());
        return false;
    }
    if (found.value())
        return ask(m_duplicateQuestion->text()) && goAdd(*found.value());
    if (!appendCheque(accountKey, number))
        return false;
    m_lastAdded->setText(QStringLiteral("Last Added : ") + entry::FormatFixed(checked->amount, 2));
    m_lastAdded->adjustSize();
    clr();
    return true;
}

Amount frmAdj::paidAmount() const
{
    // Save has checked the amount already.
    return Amount::fromDecimalOrZero(entry::ReadNumber(m_amountBox->text()), entry::AmountPlaces(ReportCurrencyFraction));
}

bool frmAdj::appendCheque(qint32 accountKey, qint64 chequeNumber)
{
    const Session &session = CurrentSession();
    RegisterEntry e;
    e.accountKey = accountKey;
    e.companyKey = session.companyKey;
    e.party = m_payeeBox->currentText();
    e.entered = QDate::currentDate();
    e.chequeDate = m_dateBox->date();
    e.paid = paidAmount();
    e.accountLabel = m_accountBox->currentText();
    e.reference = m_referenceBox->toPlainText();
    e.chequeNumber = chequeNumber;
    e.userKey = session.userKey;
    e.status = m_statusBox->currentText();
    e.security = m_securityBox->isChecked();
    e.reference2 = m_reference2Box->text();
    const Result<qint64> key = InsertIssuedEntry(e);
    if (!key.ok()) {
        tell(key.error());
        return false;
    }
    m_appendedKey = key.value();
    return true;
}

bool frmAdj::goAdd(qint32 accountKey)
{
    // Recorded without a number, so the register holds no second cheque of that number.
    return appendCheque(accountKey, 0);
}

bool frmAdj::updateDet(qint32 accountKey)
{
    RegisterEntry e = editedEntry(accountKey);
    if (amountChanged())
        e.paid = paidAmount();
    e.security = m_securityBox->isChecked();
    return writeBack(&UpdateIssuedEntry, e);
}

QStringList frmAdj::changedFields() const
{
    QStringList changed = ChequeEntryDialog::changedFields();
    if (const std::optional<StoredEntry> &stored = loadedRow(); stored && m_securityBox->isChecked() != stored->isSecurity())
        changed << QStringLiteral("security mark");
    return changed;
}

void frmAdj::PrintEnteredCheque()
{
    const QString account = m_accountBox->currentText();
    if (m_referenceBox->toPlainText().isEmpty() && m_payeeBox->currentText().isEmpty() && account.isEmpty())
        return;
    if (frmMain *screen = frmMain::existing(); screen && screen->Text4()->isVisibleTo(screen)) {
        tell(QStringLiteral("The Form is in Design Mode.Cannot Continue"));
        return;
    }
    // A cheque goes on paper with its number: a box left with no number
    // (anything else turns "0" when left) prints nothing and saves nothing.
    // (A number past the register's is Save's to refuse, naming it.)
    if (const Result<std::optional<qint64>> number =
            entry::ReadChequeNumber(entry::LeaveChequeNumber(m_numberBox->text()), QStringLiteral("cheque number"));
        number.ok() && number.value().value_or(0) <= 0) {
        tell(QStringLiteral("The Cheque Number box holds no cheque number: enter the number of the cheque to print it. "
                            "Nothing was printed or saved."));
        m_numberBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Before the entry is saved: a cheque refused for now stays in the dialog, to be printed again.
    if (PrintAtWork()) {
        tell(BusyPrintMessage());
        return;
    }
    // The cheque prints what the register holds for it. A new entry is saved
    // first, so what was typed is never dropped with the dialog; an edited
    // row prints only as the dialog showed it: changed elsewhere meanwhile,
    // it is not printed; changed here in any field the paper or the register
    // carries, it is saved first when the user agrees, else nothing prints.
    qint64 key = 0;
    std::optional<StoredEntry> printedAs; // the row as this dialog showed or saved it
    if (const std::optional<qint64> edited = editedKey()) {
        const Result<std::optional<StoredEntry>> stored = ReadRegisterEntry(*edited);
        if (!stored.ok()) {
            tell(stored.error());
            return;
        }
        const std::optional<StoredEntry> &shown = loadedRow();
        if (!stored.value() || !shown) {
            tell(QStringLiteral("This cheque is no longer in the register; it was not printed."));
            return;
        }
        if (stored.value()->columns != shown->columns) {
            tell(ChangedMeanwhileText(*shown, *stored.value())
                 + QStringLiteral(" It was not printed; close this window and open the cheque again to print it as "
                                  "it now stands."));
            return;
        }
        const QStringList changed = changedFields();
        if (!changed.isEmpty()
            && (!ask(QStringLiteral("The %1 of this cheque %2 changed and not saved. Save the changes and print the "
                                    "cheque as saved?\nNo: nothing is saved or printed.")
                         .arg(changed.size() == 1 ? changed.first()
                                                  : changed.mid(0, changed.size() - 1).join(QStringLiteral(", "))
                                                        + QStringLiteral(" and ") + changed.last(),
                              changed.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")))
                || !saveEntry()))
            return;
        key = *edited;
        printedAs = changed.isEmpty() ? shown : std::optional<StoredEntry>();
    } else {
        m_appendedKey = 0;
        if (!saveEntry() || m_appendedKey == 0)
            return;
        key = m_appendedKey;
    }
    // Saved just now: the row as the register holds it from this save on.
    if (!printedAs)
        printedAs = ReadRegisterEntry(key).valueOr(std::nullopt);
    if (!printedAs) {
        tell(QStringLiteral("This cheque could not be read back from the register; it was not printed."));
        return;
    }
    const qint64 number = entry::ChequeNumberValue(m_numberBox->text());
    unload();
    AskAgainAboutLeftInDoubt();
    // A status the user gave the row stays once the paper is out. The print
    // takes the row only while it still holds what this dialog showed or
    // saved: its key alone may name another cheque by then.
    PrintPins pins;
    pins.afterPaper = AfterPaper::KeepGivenStatus;
    SayStoredPrint(
        PrintRegisterRow(StoredPrintKind::Reprint, key, pins, number, ListedAsRead(key, *printedAs, kReadBackPlaces)));
}

QWidget *OpenIssuedChequeDialog(QWidget *owner, FormShow how)
{
    return PresentEntryDialog(frmAdj::instance(), owner, how);
}
