#include "register/chequedialog.h"
#include "cheque/entryformats.h"

#include "base/session.h"
#include "storage/cheques.h"
#include "storage/payees.h"
#include "storage/storedamount.h"
#include "widgets/combos.h"
#include "widgets/datebox.h"
#include "widgets/stacking.h"
#include "widgets/controls.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>

#include <algorithm>
#include <utility>

namespace {

// The number box as leaving it reads it (anything but a number is 0);
// refused, naming the box, when it is past what the register holds.
Result<std::optional<qint64>> readBoxNumber(const QString &text)
{
    return entry::ReadChequeNumber(entry::LeaveChequeNumber(text), QStringLiteral("cheque number"));
}

// The same as a value to compare: nothing for a number past the register's.
std::optional<qint64> boxNumber(const QString &text)
{
    const Result<std::optional<qint64>> n = readBoxNumber(text);
    return n.ok() ? std::optional<qint64>(n.value().value_or(0)) : std::nullopt;
}

constexpr int kCaptionLeft = 120;
constexpr int kFieldLeft = 1920;
constexpr int kBarHeight = 615;

QStringList sortedCaseBlind(QStringList items)
{
    // A list in order already is left shared with where it came from.
    auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    if (!std::is_sorted(items.cbegin(), items.cend(), less))
        std::stable_sort(items.begin(), items.end(), less);
    return items;
}

// The register's lists offer "All" besides the entries; a dialog never does.
// The list is taken as given, shared rather than copied (a company's two
// hundred thousand payees, kept for the session): the dialog goes as its
// Print Cheque ends, and letting go of its list then costs nothing.
void fillSorted(QComboBox *box, QStringList items)
{
    const QString typed = box->currentText();
    if (!qobject_cast<QStringListModel *>(box->model()))
        box->setModel(new QStringListModel(box));
    box->clear();
    items.removeAll(QStringLiteral("All")); // copies only when there is one
    AppendComboItems(box, sortedCaseBlind(std::move(items)));
    box->setEditText(typed);
}

} // namespace

ChequeEntryDialog::ChequeEntryDialog(const QString &name, const QString &caption, const Captions &captions,
                                     int widthTwips, int heightTwips)
    : FormBase(name, nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);

    const QStringList defaults{QStringLiteral("Cheque Date"), captions.payee,      captions.account,
                               QStringLiteral("Amount"),       QStringLiteral("Cheque Number"),
                               QStringLiteral("Status"),      QStringLiteral("Ref."), captions.reference2};
    const int captionTops[] = {600, 960, 240, 3120, 1320, 3480, 1680, 3840};
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPointSizeF(8.25);
    for (int i = 0; i < defaults.size(); ++i) {
        auto *l = new QLabel(defaults[i], this);
        l->setObjectName(QStringLiteral("Label1"));
        l->setProperty("index", i);
        l->setFont(captionFont);
        placeTwips(l, kCaptionLeft, captionTops[i], 1755, 255);
        m_captions << l;
    }

    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    m_accountBox = EditableCombo(this, "Combo2");
    m_accountBox->setFont(tahoma);
    placeTwips(m_accountBox, kFieldLeft, 240, 3375, 315);
    m_dateBox = new DateBox(this);
    m_dateBox->setObjectName(QStringLiteral("dts"));
    m_dateBox->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_dateBox->setCalendarPopup(true);
    m_dateBox->setDate(QDate::currentDate());
    placeTwips(m_dateBox, kFieldLeft, 600, 1695, 315);
    m_payeeBox = EditableCombo(this, "Combo1");
    UseLongList(m_payeeBox); // every payee of the company
    placeTwips(m_payeeBox, kFieldLeft, 960, 3375, 315);
    m_numberBox = new QLineEdit(this);
    m_numberBox->setObjectName(QStringLiteral("txtCno"));
    placeTwips(m_numberBox, kFieldLeft, 1320, 1695, 285);
    m_referenceBox = new QPlainTextEdit(this);
    m_referenceBox->setObjectName(QStringLiteral("txtRef"));
    m_referenceBox->setTabChangesFocus(true);
    m_referenceBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeTwips(m_referenceBox, kFieldLeft, 1680, 3375, 1365);
    m_amountBox = new QLineEdit(this);
    m_amountBox->setObjectName(QStringLiteral("Text1"));
    m_amountBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = tahoma;
    bold.setBold(true);
    m_amountBox->setFont(bold);
    placeTwips(m_amountBox, kFieldLeft, 3120, 2055, 285);
    m_statusBox = EditableCombo(this, "cmbStatus");
    placeTwips(m_statusBox, kFieldLeft, 3480, 2055, 315);
    m_reference2Box = new QLineEdit(this);
    m_reference2Box->setObjectName(QStringLiteral("txtRef2"));
    placeTwips(m_reference2Box, kFieldLeft, 3840, 3375, 285);

    m_lastAdded = new QLabel(this);
    m_lastAdded->setObjectName(QStringLiteral("Label3"));
    m_lastAdded->setFont(bold);
    m_lastAdded->setStyleSheet(QStringLiteral("color: #404040;"));
    placeTwips(m_lastAdded, 4080, 3600, 2000, 255);
    m_rowKey = WordingLabel(this, "Label4", QString());

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    SetBackColour(m_bottomBar, BgrColor(0x00E0E0E0));

    setFixedSize(px(widthTwips), py(heightTwips));
    placeTwips(m_bottomBar, 0, heightTwips - kBarHeight, widthTwips, kBarHeight);
    m_saveButton = MakeBarButton(m_bottomBar, "Command1", QStringLiteral("&Save"));
    m_closeButton = MakeBarButton(m_bottomBar, "Command2", QStringLiteral("Close"));

    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Close is the cancel button: Esc presses it too (QDialog's own reject).
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the status box saves.
    new ComboTypeAheadFilter(m_payeeBox, {}, ComboOrder::SortedCaseBlind);
    for (QObject *o : {static_cast<QObject *>(m_accountBox), static_cast<QObject *>(m_numberBox),
                       static_cast<QObject *>(m_amountBox), static_cast<QObject *>(m_statusBox)})
        o->installEventFilter(this);
    m_statusBox->lineEdit()->installEventFilter(this);

    // The database is open at login; the dialog makes sure of it at load.
    prepare(LoadStep::Database);
    adcmb1();
    adcmb2();
}

QPushButton *MakeBarButton(QWidget *bar, const char *name, const QString &caption)
{
    QPushButton *b = BarButton(bar, name, caption);
    SetBackColour(b, BgrColor(0x008ECD85));
    return b;
}

std::optional<qint64> ChequeEntryDialog::editedKey() const
{
    bool ok = false;
    const qint64 key = m_rowKey->text().trimmed().toLongLong(&ok);
    if (m_rowKey->text().trimmed().isEmpty() || !ok)
        return std::nullopt;
    return key;
}

void ChequeEntryDialog::adcmb1()
{
    fillSorted(m_payeeBox, KeptActivePayees(CurrentSession().companyKey).valueOr({})); // none offered when unread
}

void ChequeEntryDialog::adcmb2()
{
    fillSorted(m_accountBox, CompanyAccountLabels(CurrentSession().companyKey).valueOr({})); // none offered when unread
}

std::optional<StoredEntry> ChequeEntryDialog::showEditedRow()
{
    const std::optional<qint64> key = editedKey();
    if (!key)
        return std::nullopt;
    const Result<std::optional<StoredEntry>> read = ReadRegisterEntry(*key);
    // A row that could not be read is said, not shown as an empty form.
    if (!read.ok())
        tell(QStringLiteral("The cheque could not be read from the register:\n%1").arg(read.error()));
    std::optional<StoredEntry> row = read.valueOr(std::nullopt);
    m_loaded = row;
    if (!row)
        return std::nullopt;
    if (row->chequeDate.isValid())
        m_dateBox->setDate(row->chequeDate);
    m_payeeBox->setEditText(row->party);
    m_numberBox->setText(entry::LeaveChequeNumber(row->chequeNumber.toString()));
    m_referenceBox->setPlainText(row->reference);
    m_statusBox->setEditText(row->status);
    m_reference2Box->setText(row->reference2);
    return row;
}

ChequeEntryDialog::ShownFields ChequeEntryDialog::shownNow() const
{
    return {m_accountBox->currentText(), m_payeeBox->currentText(), m_numberBox->text(),
            m_referenceBox->toPlainText(),  m_amountBox->text(),      m_statusBox->currentText(),
            m_reference2Box->text(),        m_dateBox->date()};
}

void ChequeEntryDialog::rememberShown()
{
    m_shown = shownNow();
}

bool ChequeEntryDialog::amountChanged() const
{
    // By value: the same amount shown again at other places ("12.35",
    // "12.350") is no change.
    auto value = [](const QString &text) -> std::optional<Amount> {
        const std::optional<words::DecimalText> number = entry::ReadNumber(text);
        return number ? Amount::fromDecimal(*number, kReadBackPlaces) : std::nullopt;
    };
    return value(m_amountBox->text()) != value(m_shown.amount);
}

QStringList ChequeEntryDialog::changedFields() const
{
    const ShownFields now = shownNow();
    QStringList changed;
    auto note = [&changed](bool differs, const char *caption) {
        if (differs)
            changed << QString::fromLatin1(caption);
    };
    note(now.account != m_shown.account, "bank account");
    note(now.date != m_shown.date, "cheque date");
    note(now.payee != m_shown.payee, "payee");
    note(boxNumber(now.number) != boxNumber(m_shown.number), "cheque number");
    note(now.reference != m_shown.reference, "reference");
    note(amountChanged(), "amount");
    note(now.status != m_shown.status, "status");
    note(now.reference2 != m_shown.reference2, "Ref2");
    return changed;
}

RegisterEntry ChequeEntryDialog::editedEntry(qint32 accountKey) const
{
    // Without a loaded row writeBack refuses whatever this gives.
    const StoredEntry stored = m_loaded.value_or(StoredEntry());
    const ShownFields now = shownNow();
    const Session &session = CurrentSession();
    RegisterEntry e;
    e.companyKey = session.companyKey;
    e.userKey = session.userKey;
    e.entered = QDate::currentDate();
    const bool accountTyped = now.account != m_shown.account;
    e.accountKey = accountTyped ? accountKey : stored.accountKey;
    e.accountLabel = accountTyped ? now.account : stored.accountLabel;
    e.chequeDate = now.date != m_shown.date ? now.date : stored.chequeDate;
    e.party = now.payee != m_shown.payee ? now.payee : stored.party;
    e.chequeNumber = entry::ChequeNumberValue(now.number) != entry::ChequeNumberValue(m_shown.number)
                         ? entry::ChequeNumberValue(now.number)
                         : stored.chequeNumber.toLongLong();
    e.reference = now.reference != m_shown.reference ? now.reference : stored.reference;
    e.status = now.status != m_shown.status ? now.status : stored.status;
    e.reference2 = now.reference2 != m_shown.reference2 ? now.reference2 : stored.reference2;
    e.paid = stored.paid;
    e.received = stored.received;
    e.security = stored.isSecurity();
    return e;
}

bool ChequeEntryDialog::writeBack(Result<EntryUpdate> (*update)(qint64, const StoredEntry &, const RegisterEntry &),
                                  const RegisterEntry &entry)
{
    if (!m_loaded) {
        tell(QStringLiteral("This cheque could not be read from the register when the window opened; nothing was "
                            "saved. Close the window and open the cheque again."));
        return false;
    }
    const Result<EntryUpdate> updated = update(*editedKey(), *m_loaded, entry);
    if (!updated.ok()) {
        tell(updated.error());
        return false;
    }
    if (updated.value().outcome != EntryWrite::Written) {
        tell(EntryUpdateMessage(updated.value(), *m_loaded));
        return false;
    }
    unload();
    return true;
}

void ChequeEntryDialog::clr()
{
    m_numberBox->setText(QStringLiteral("0"));
    m_amountBox->clear();
}

void ChequeEntryDialog::Form_Activate()
{
    prepare(LoadStep::Theme | LoadStep::Language, m_bottomBar);
    // An edit shows the stored row again each time the dialog comes back,
    // dropping what was typed and not saved; a message of its own closing
    // is no coming back.
    const bool fromMessage = std::exchange(m_backFromMessage, false);
    const bool justLoaded = std::exchange(m_loadedUnshown, false);
    if (editedKey() && !fromMessage && !justLoaded)
        getData();
}

void ChequeEntryDialog::loadEditedRow()
{
    if (!editedKey())
        return;
    getData();
    m_loadedUnshown = true;
}

bool ChequeEntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_statusBox || watched == m_statusBox->lineEdit())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            save();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // A drop-down opening or another window coming up is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (watched == m_numberBox) {
            m_numberBox->setText(entry::LeaveChequeNumber(m_numberBox->text()));
        } else if (watched == m_amountBox) {
            amountLeft();
        } else if (watched == m_accountBox && !m_checkingAccount) {
            const QString label = m_accountBox->currentText();
            if (!label.isEmpty() && CompanyAccountKey(label, CurrentSession().companyKey).valueOr(0) == 0) {
                m_checkingAccount = true;
                unknownAccountLeft();
                m_accountBox->setFocus();
                m_checkingAccount = false;
            }
        }
    }
    return FormBase::eventFilter(watched, event);
}

QString ChequeEntryDialog::invalidDetailsText()
{
    return QStringLiteral("Enter valid Details") + QString(31, u' ');
}

std::optional<ChequeEntryDialog::CheckedDetails> ChequeEntryDialog::checkedDetails(int places)
{
    const std::optional<words::DecimalText> amount = entry::ReadNumber(m_amountBox->text());
    if (m_accountBox->currentText().isEmpty() || !amount) {
        tell(invalidDetailsText());
        return std::nullopt;
    }
    // A row stored under no account of the company (key 0) would drop out
    // of the account's sums, its Prepared list and its duplicate check.
    // The key found here is the one stored: no second lookup can fail.
    const Result<qint32> account = CompanyAccountKey(m_accountBox->currentText(), CurrentSession().companyKey);
    if (!account.ok()) {
        tell(QStringLiteral("The account could not be looked up; nothing was saved.\n%1").arg(account.error()));
        return std::nullopt;
    }
    if (account.value() == 0) {
        unknownAccountLeft();
        return std::nullopt;
    }
    if (const AmountRefusal refusal = RefuseStoredAmount(*amount, places); refusal != AmountRefusal::None) {
        tell(AmountRefusalMessage(refusal, places));
        return std::nullopt;
    }
    // A number past what the register holds is refused, not stored as none.
    if (const Result<std::optional<qint64>> number = readBoxNumber(m_numberBox->text()); !number.ok()) {
        tell(number.error());
        m_numberBox->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return CheckedDetails{*amount, account.value()};
}

void ChequeEntryDialog::chainTabOrder(const QList<QWidget *> &after)
{
    const QList<QWidget *> chain = QList<QWidget *>{m_accountBox, m_dateBox,   m_payeeBox, m_numberBox,
                                                    m_referenceBox, m_amountBox, m_statusBox} + after;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    m_accountBox->setFocus();
}

void ChequeEntryDialog::tell(const QString &text)
{
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

bool ChequeEntryDialog::ask(const QString &question)
{
    return AskYesNo(question, QString(), this);
}

bool ChequeEntryDialog::event(QEvent *event)
{
    // Any of the program's messages (a late answer from the spooler among
    // them) is no leaving: what was typed stays.
    if (event->type() == QEvent::WindowDeactivate) {
        m_backFromMessage = MessageShowing();
        m_loadedUnshown = false;
    }
    return FormBase::event(event);
}

void ChequeEntryDialog::unload()
{
    done(QDialog::Rejected);
}

QWidget *PresentEntryDialog(QDialog *dialog, QWidget *owner, FormShow how)
{
    if (owner && dialog->parentWidget() != owner) {
        dialog->setParent(owner, dialog->windowFlags());
        // Centred on its owner, as a dialog of it.
        dialog->move(owner->geometry().center() - dialog->rect().center());
    } else if (!owner && !dialog->parentWidget() && !dialog->isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    }
    switch (how) {
    case FormShow::Hidden:
        break;
    case FormShow::Modeless:
        BringToFront(dialog);
        break;
    case FormShow::Modal:
        // Already shown modeless (an edit): brought forward as it is.
        if (dialog->isVisible()) {
            BringToFront(dialog);
        } else {
            dialog->exec();
        }
        break;
    }
    return dialog;
}
