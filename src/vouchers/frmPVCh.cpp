/*
 * The Create Cheque+PV window records a cheque in the register together with its payment voucher
 * and bill lines, then prints the cheque or the voucher. The constructor builds the controls in
 * twips, connects the buttons and the BillGridEditor, then proposes a voucher number and a cheque
 * number. The first Save calls RecordChequeWithVoucher, whose register key is kept in the hidden
 * m_chequeKey label; later Saves go through SaveChequeWithVoucher with m_writtenCheque and
 * m_writtenVoucher, so the write goes on only while nothing changed elsewhere. m_savedValues
 * (enteredValues at the last Save) decides whether printing must save first, and
 * m_unchangedEntries (shownEntries) decides whether Esc or Close must ask.
 */
#include "vouchers/frmPVCh.h"

#include "base/session.h"
#include "base/valuecodec.h"
#include "base/settings.h"
#include "base/state.h"
#include "cheque/chequeentry.h"
#include "cheque/chequemenu.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "printing/indoubt.h"
#include "printing/printgate.h"
#include "reports/frmReport.h"
#include "reports/reports.h"
#include "storage/cheques.h"
#include "storage/payees.h"
#include "storage/storedamount.h"
#include "storage/vouchers.h"
#include "vouchers/billgrid.h"
#include "vouchers/frmRP.h"
#include "vouchers/voucherformat.h"
#include "widgets/combos.h"
#include "widgets/controls.h"
#include "widgets/datebox.h"
#include "widgets/escapeguard.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "widgets/pixels.h"
#include "widgets/theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace vouchers;

namespace {

// Window sizes in twips; px and py convert them to pixels.
constexpr int kWidth = 10200;
constexpr int kHeight = 7680;
constexpr int kBarHeight = 615;
// The format dates are shown and printed in.
const QString kShownDate = QStringLiteral("dd-MM-yyyy");

// Every caption is 285 twips high; `scale` is the widget whose screen the twips are converted for.
QLabel *caption(QWidget *parent, const QString &text, int l, int t, int w, const QWidget *scale)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(TwipsToPixelsX(l, scale), TwipsToPixelsY(t, scale), TwipsToPixelsX(w, scale),
                       TwipsToPixelsY(285, scale));
    return label;
}

// The options of the company's account of that label; those of no account
// (key 0) when they cannot be read, as when the company has none by it.
VoucherAccount accountNamed(const QString &label, qint32 companyKey)
{
    // A failed read gives the default VoucherAccount: key 0, fraction "100", words "E".
    return ReadVoucherAccount(label, companyKey).valueOr(VoucherAccount());
}

} // namespace

frmPVCh::frmPVCh()
    : FormBase(QStringLiteral("frmPVCh"), nullptr,
               Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Create Cheque+PV"));
    setModal(false);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setFixedSize(px(kWidth), py(kHeight));
    QFont arabicBold(QStringLiteral("MS Sans Serif"));
    arabicBold.setPointSizeF(8.25);
    arabicBold.setBold(true);

    // Voucher header.
    caption(this, QStringLiteral("Voucher Number"), 6360, 480, 1455, this);
    m_numberBox = new QLineEdit(this);
    m_numberBox->setObjectName(QStringLiteral("txtNo"));
    m_numberBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(m_numberBox, 7920, 480, 1335, 285);
    caption(this, QStringLiteral("Voucher Date"), 240, 480, 1455, this);
    m_dateBox = new DateBox(QDate::currentDate(), this);
    m_dateBox->setObjectName(QStringLiteral("dt"));
    m_dateBox->setDisplayFormat(kShownDate);
    m_dateBox->setCalendarPopup(true);
    placeTwips(m_dateBox, 1800, 480, 1335, 285);
    caption(this, QStringLiteral("Paid To"), 240, 840, 1455, this);
    m_payeeBox = EditableCombo(this, "txtPay");
    UseLongList(m_payeeBox); // every payee of the company
    m_payeeBox->setFont(arabicBold);
    placeTwips(m_payeeBox, 1800, 840, 3855, 315);
    // Lets the payee list narrow as the user types.
    new ComboTypeAheadFilter(m_payeeBox);
    caption(this, QStringLiteral("Being For"), 240, 1200, 1455, this);
    m_beingBox = new QLineEdit(this);
    m_beingBox->setObjectName(QStringLiteral("txtBeing"));
    m_beingBox->setFont(arabicBold);
    placeTwips(m_beingBox, 1800, 1200, 3855, 285);
    caption(this, QStringLiteral("Amount"), 6360, 1200, 1455, this);
    // Starts at "0.00". Save asks before recording a zero amount, so an untouched screen still
    // asks.
    m_amountBox = new QLineEdit(QStringLiteral("0.00"), this);
    m_amountBox->setObjectName(QStringLiteral("txtAmount"));
    m_amountBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(m_amountBox, 7920, 1200, 1335, 285);
    m_newButton = new QPushButton(QStringLiteral("New "), this);
    m_newButton->setObjectName(QStringLiteral("Command13"));
    placeTwips(m_newButton, 8880, 60, 1095, 330);

    // Cheque details.
    auto *details = new QGroupBox(QStringLiteral("Details"), this);
    details->setObjectName(QStringLiteral("Frame1"));
    placeTwips(details, 240, 1560, 9735, 1335);
    caption(details, QStringLiteral("Cheque# "), 120, 240, 1335, this);
    m_chequeNumberBox = new QLineEdit(QStringLiteral("000000"), details);
    m_chequeNumberBox->setObjectName(QStringLiteral("lblCNo"));
    m_chequeNumberBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_chequeNumberBox->setGeometry(px(1560), py(240), px(1695), py(285));
    caption(details, QStringLiteral("Cheque Date"), 120, 600, 1335, this);
    m_chequeDateBox = new DateBox(QDate::currentDate(), details);
    m_chequeDateBox->setObjectName(QStringLiteral("lblDate"));
    m_chequeDateBox->setDisplayFormat(kShownDate);
    m_chequeDateBox->setCalendarPopup(true);
    m_chequeDateBox->setGeometry(px(1560), py(600), px(1695), py(285));
    caption(details, QStringLiteral("Bank"), 120, 960, 1335, this);
    m_accountBox = EditableCombo(details, "lblBank");
    m_accountBox->setGeometry(px(1560), py(960), px(3615), py(315));
    m_cashBox = new QCheckBox(QStringLiteral("Cash"), details);
    m_cashBox->setObjectName(QStringLiteral("CheckCash"));
    m_cashBox->setGeometry(px(5400), py(960), px(1695), py(255));
    m_chequeKey = new QLabel(details);
    m_chequeKey->setObjectName(QStringLiteral("lblRef"));
    m_chequeKey->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_chequeKey->setGeometry(px(7800), py(240), px(1815), py(285));
    m_chequeKey->hide(); // the register row's key is the screen's to keep, not the user's to read
    // m_fraction holds the account's fraction text that places() turns into decimals; it stays
    // empty when no account of the company has the label.
    m_storedKey = WordingLabel(this, "lblNew", QString());
    m_fraction = WordingLabel(this, "lbldec", QString());

    // Bill lines.
    auto *description = new QGroupBox(QStringLiteral("Description"), this);
    description->setObjectName(QStringLiteral("Frame2"));
    placeTwips(description, 240, 2940, 9735, 3375);
    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FG"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    placeTwips(m_grid, 240, 3180, 9735, 2655);
    m_grid->raise();
    caption(description, QStringLiteral("Total"), 6240, 2940, 975, this);
    m_total = new QLabel(QStringLiteral("0.00"), description);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setGeometry(px(7320), py(2940), px(1935), py(285));
    // Never shown, yet header() and the voucher print still read its text.
    m_descriptionBox = new QPlainTextEdit(this);
    m_descriptionBox->setObjectName(QStringLiteral("txtDesc"));
    m_descriptionBox->hide();
    m_addRowButton = new QPushButton(QStringLiteral("Add Row"), this);
    m_addRowButton->setObjectName(QStringLiteral("Command6"));
    placeTwips(m_addRowButton, 8160, 6360, 855, 250);
    m_removeRowButton = new QPushButton(QStringLiteral("Rem Row"), this);
    m_removeRowButton->setObjectName(QStringLiteral("Command7"));
    placeTwips(m_removeRowButton, 9120, 6360, 855, 250);
    // One-line cells: Enter commits and moves on, Escape cancels, and Up and Down leave the cell.
    BillGridOptions options;
    options.multiLine = false;
    options.arrowKeys = true;
    options.enterMovesOn = true;
    m_editor = new BillGridEditor(m_grid, this, options);

    // Bottom bar.
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    SetBackColour(m_bottomBar, BgrColor(0x008ECD85));
    placeTwips(m_bottomBar, 0, kHeight - kBarHeight, kWidth, kBarHeight);
    auto bar = [this](const char *name, const QString &text, int left) {
        QPushButton *b = BarButton(m_bottomBar, name, text);
        SetBackColour(b, BgrColor(0x008ECD85));
        b->setGeometry(px(left), py(160), px(1455), py(375));
        return b;
    };
    // Print Cheque stands beside Paste Excel, never over it.
    m_pasteButton = bar("Command10", QStringLiteral("Paste Excel"), 240);
    m_printChequeButton = bar("Command11", QStringLiteral("Print Cheque"), 1800);
    m_printVoucherButton = bar("Command12", QStringLiteral("Print PV"), 3360);
    m_saveButton = bar("cmd", QStringLiteral("Save"), 6840);
    m_closeButton = bar("Command2", QStringLiteral("Close"), 8400);
    // Printing needs a register key, so both print buttons appear only after a first Save records
    // the cheque.
    m_printChequeButton->hide();
    m_printVoucherButton->hide();

    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // Said as the cheque screen says it: nothing else on the screen changes.
        if (RecordChequeAndVoucher())
            ShowMessage(QStringLiteral("Record Saved "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    });
    connect(m_pasteButton, &QPushButton::clicked, this, [this] { PasteVoucherLinesFromClipboard(); });
    connect(m_printChequeButton, &QPushButton::clicked, this, [this] { printCheque(); });
    // Without a saved key nothing prints.
    connect(m_printVoucherButton, &QPushButton::clicked, this, [this] {
        if (savedKey())
            printPV1();
    });
    connect(m_addRowButton, &QPushButton::clicked, this, [this] { m_editor->addRow(); });
    connect(m_removeRowButton, &QPushButton::clicked, this, [this] { m_editor->removeRow(); });
    // New closes this window and opens a fresh one through the static newScreen.
    connect(m_newButton, &QPushButton::clicked, this, [] { newScreen(); });
    // Close asks as Esc does before unsaved entries are lost.
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (m_escapeGuard->closeConfirmed())
            close();
    });
    // The total is recomputed from the amount cells on every line change.
    connect(m_editor, &BillGridEditor::linesChanged, this, [this] { getTot(); });
    // A new account label proposes that account's next cheque number and sets the decimals the
    // amount cells are checked in.
    connect(m_accountBox, &QComboBox::currentTextChanged, this, [this] { accountChanged(); });

    // Load: theme and database; this screen takes no language captions.
    prepare(LoadStep::Theme | LoadStep::Database, m_bottomBar);
    ShowCaptionsWhole(this);
    getVno();
    addParty();
    addBank();
    m_dateBox->setDate(QDate::currentDate());
    setfg();
    m_chequeDateBox->setDate(QDate::currentDate());
    // The account shown on the main screen, when it shows one, is preset here.
    const frmMain *screen = frmMain::existing();
    if (screen && !screen->Label6()->text().isEmpty())
        m_accountBox->setEditText(screen->Label6()->text());
    // The cheque number and decimals are set for the account shown at opening.
    accountChanged();
    // Taken after all setup, so Esc or Close on an untouched screen does not ask.
    m_unchangedEntries = shownEntries();
    // Esc in a cell cancels the cell (the editor's own), in a drop-down closes
    // the list; on the screen it closes, after asking when entries would be lost.
    m_escapeGuard = new EscapeGuard(this, {[this] { return m_editor->cancelOpenEdit(); },
                                           [this] { return shownEntries() != m_unchangedEntries; }});
}

// What Esc and Close compare against m_unchangedEntries: nine header fields, with dates as stored
// text and Cash as "1" or "0", then four cells per line row.
QStringList frmPVCh::shownEntries() const
{
    QStringList values{m_numberBox->text(),
                       codec::StoredDate(m_dateBox->date()),
                       m_payeeBox->currentText(),
                       m_beingBox->text(),
                       m_amountBox->text(),
                       m_chequeNumberBox->text(),
                       codec::StoredDate(m_chequeDateBox->date()),
                       m_accountBox->currentText(),
                       m_cashBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
    for (const QStringList &row : m_editor->lineRows())
        values << row;
    return values;
}

// Created on the first call and reused after that.
frmPVCh *frmPVCh::instance()
{
    if (!existing())
        setInstance(new frmPVCh);
    return existing();
}

// The old window is closed and forgotten before the new one is made, so instance() builds a fresh
// screen.
frmPVCh *frmPVCh::newScreen()
{
    if (frmPVCh *old = existing()) {
        old->close();
        setInstance(nullptr);
    }
    frmPVCh *fresh = instance();
    fresh->show();
    fresh->raise();
    fresh->activateWindow();
    return fresh;
}

// The hidden label holds the register key after a first Save. Only a positive integer counts, so
// an empty label means the cheque is not recorded yet.
std::optional<qint32> frmPVCh::savedKey() const
{
    bool ok = false;
    const qint32 key = m_chequeKey->text().trimmed().toInt(&ok);
    return ok && key > 0 ? std::optional<qint32>(key) : std::nullopt;
}

// Decimals derived by AmountPlaces from the fraction text in m_fraction.
int frmPVCh::places() const
{
    return AmountPlaces(m_fraction->text());
}

// The proposal is kept so Save can tell a kept proposal from a typed number, and so store the next
// free number when the proposal was taken meanwhile.
void frmPVCh::getVno()
{
    const Result<QString> number = NextVoucherNumber(VoucherKind::Payment, CurrentSession().companyKey);
    m_proposedNumber = number.valueOr(QString());
    m_numberBox->setText(m_proposedNumber); // no number proposed when it cannot be read
    if (!number.ok())
        ShowMessage(number.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
}

// Payees come from the main screen's Combo1 when it is open, else from the company's active
// payees. The box is left empty either way.
void frmPVCh::addParty()
{
    m_payeeBox->clear();
    if (const frmMain *screen = frmMain::existing())
        AppendComboItems(m_payeeBox, ComboItems(screen->Combo1()));
    else
        AppendComboItems(m_payeeBox, ActivePayees(CurrentSession().companyKey).valueOr({})); // none offered when unread
    m_payeeBox->setEditText(QString());
}

// Signals are blocked so clearing and refilling the list does not fire accountChanged. The text
// shown before is put back afterwards. Menu entries are read from index 2 up to banknameCount.
void frmPVCh::addBank()
{
    const QString typed = m_accountBox->currentText();
    const QSignalBlocker quiet(m_accountBox);
    m_accountBox->clear();
    if (const frmMain *screen = frmMain::existing()) {
        const ChequeMenu *menu = screen->menu();
        for (int i = 2; menu && i <= menu->banknameCount(); ++i)
            if (const QAction *item = menu->bankname(i))
                m_accountBox->addItem(ChequeMenu::AccountLabel(item));
    } else {
        m_accountBox->addItems(CompanyAccountLabels(CurrentSession().companyKey).valueOr({})); // none when unread
    }
    m_accountBox->setEditText(typed);
}

// Seven columns and two rows: the heading and one empty line. Only the first five get widths, and
// columns 5 and 6 have no heading. The current cell is Bill No on the first line.
void frmPVCh::setfg()
{
    m_grid->clearContents();
    m_grid->setCols(7);
    m_grid->setRows(2);
    const QStringList headings{QStringLiteral("SN"), QStringLiteral("Bill No"), QStringLiteral("Date"),
                               QStringLiteral("Description"), QStringLiteral("Amount"), QString(), QString()};
    for (int c = 0; c < headings.size(); ++c)
        m_grid->setTextMatrix(0, c, headings[c]);
    m_grid->horizontalHeader()->setFixedHeight(py(350));
    const int widths[5] = {500, 1800, 1200, 3500, 2000};
    for (int c = 0; c < 5; ++c)
        m_grid->setColWidthTwips(c, widths[c]);
    m_grid->setCurrentCell(0, 1);
}

// With key 0 the fraction text is cleared, and places() then works from empty text.
void frmPVCh::accountChanged()
{
    GetNewNo();
    const VoucherAccount account = accountNamed(m_accountBox->currentText(), CurrentSession().companyKey);
    m_fraction->setText(account.key ? account.fraction : QString());
    m_editor->setPlaces(places());
}

// The account's next number is padded to six digits, for example 42 becomes "000042".
void frmPVCh::GetNewNo()
{
    const qint32 key = accountNamed(m_accountBox->currentText(), CurrentSession().companyKey).key;
    const Result<qint64> next = NextChequeNumber(key);
    if (next.ok()) {
        m_chequeNumberBox->setText(words::padLeft(QString::number(next.value()), 6));
        return;
    }
    // No number is proposed that the register would refuse (a failed read,
    // or the account past its last number): the box is left for the user.
    m_chequeNumberBox->clear();
    ShowMessage(next.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
}

// The total of the amount cells at the account's places.
void frmPVCh::getTot()
{
    m_total->setText(LinesTotal(m_editor->amountCells(), places()));
}

// On activation the button colours are repainted and the fraction is read again for the account
// shown. The grid heading gets a white background, the cell editor takes MS Sans Serif, and the
// logo path used by the voucher print is read from the settings.
void frmPVCh::Form_Activate()
{
    SetBackColour(m_addRowButton, palette().color(QPalette::Window));
    SetBackColour(m_removeRowButton, palette().color(QPalette::Window));
    SetBackColour(m_saveButton, m_bottomBar->palette().color(QPalette::Window));
    const VoucherAccount account = accountNamed(m_accountBox->currentText(), CurrentSession().companyKey);
    m_fraction->setText(account.key ? account.fraction : QString());
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: white; color: black; }"));
    QFont editorFont = m_editor->editor()->font();
    editorFont.setFamily(QStringLiteral("MS Sans Serif"));
    m_editor->editor()->setFont(editorFont);
    m_logoPath = ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Logo"),
                             QStringLiteral("None"));
}

// The voucher header as the controls hold it; the description comes from the hidden description
// box.
VoucherHeader frmPVCh::header() const
{
    VoucherHeader h;
    h.number = m_numberBox->text();
    h.bank = m_accountBox->currentText();
    h.description = m_descriptionBox->toPlainText();
    h.chequeNumber = m_chequeNumberBox->text();
    // Save has refused an amount that is none before it asks for the header.
    h.amount = Amount::fromDecimalOrZero(entry::ReadNumber(m_amountBox->text()), places());
    h.party = m_payeeBox->currentText();
    h.reference = m_beingBox->text();
    h.chequeDate = m_chequeDateBox->date();
    h.voucherDate = m_dateBox->date();
    return h;
}

// 0 when the box is empty or does not read as a cheque number.
qint64 frmPVCh::chequeNumberValue() const
{
    // Save refuses a number that does not read before anything prints or is stored.
    const Result<std::optional<qint64>> number = typedChequeNumber();
    return number.ok() ? number.value().value_or(0) : 0;
}

Result<std::optional<qint64>> frmPVCh::typedChequeNumber() const
{
    return entry::ReadChequeNumber(m_chequeNumberBox->text(), QStringLiteral("cheque number"));
}

// Compared with m_savedValues to tell whether the screen still shows what was last saved. The
// amount goes in through FormatCell of its text at the current places, not as an Amount.
QStringList frmPVCh::enteredValues() const
{
    // Everything Save stores, in one list: the header's nine values, then four cells per bill line.
    const VoucherHeader h = header();
    QStringList values{h.number,
                       h.bank,
                       h.description,
                       h.chequeNumber,
                       FormatCell(m_amountBox->text(), places()),
                       h.party,
                       h.reference,
                       codec::StoredDate(h.chequeDate),
                       codec::StoredDate(h.voucherDate)};
    for (const QStringList &r : m_editor->lineRows())
        for (int c = 0; c < 4; ++c)
            values << r.value(c);
    return values;
}

// The register row as the screen would write it. The entry date is today, the account key is
// looked up by label, and the cheque number is 0 when the box does not read.
VoucherChequeEntry frmPVCh::chequeEntry(const Amount &amount) const
{
    const qint32 company = CurrentSession().companyKey;
    VoucherChequeEntry cheque;
    cheque.accountKey = accountNamed(m_accountBox->currentText(), company).key;
    cheque.companyKey = company;
    cheque.party = m_payeeBox->currentText();
    cheque.entered = QDate::currentDate();
    cheque.chequeDate = m_chequeDateBox->date();
    cheque.amount = amount;
    cheque.accountLabel = m_accountBox->currentText();
    cheque.reference = m_beingBox->text();
    cheque.chequeNumber = chequeNumberValue();
    cheque.userKey = CurrentSession().userKey;
    return cheque;
}

// Returns true only when the save ended Saved. Checks run in this order: zero amount, bank and
// party given, account of this company, numeric amount, negative or too large, readable cheque
// number, number free in the register. Each refusal shows its message and writes nothing.
bool frmPVCh::RecordChequeAndVoucher()
{
    // An open cell edit is written as typed so the grid holds what is saved.
    if (m_editor->editing())
        m_editor->commitAsTyped();
    const auto amount = entry::ReadNumber(m_amountBox->text());
    // A zero amount is the user's to confirm; a text that is no number is
    // refused below, so it is not offered to go on.
    if (amount && words::roundedTo(*amount, places()).isZero()
        && !AskYesNo(QStringLiteral("Amount is Zero. Do you want to continue?"), QString(), this))
        return false;
    if (m_accountBox->currentText().isEmpty() || m_payeeBox->currentText().isEmpty()) {
        ShowMessage(QStringLiteral("Please select bank name and Party Name"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return false;
    }
    // A cheque is recorded on an account of this company, never on no account.
    if (accountNamed(m_accountBox->currentText(), CurrentSession().companyKey).key == 0) {
        ShowMessage(QStringLiteral("\"%1\" is not a bank account of this company.").arg(m_accountBox->currentText()),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return false;
    }
    // Every Save writes the register row, which cannot hold an amount that is
    // no number, negative or past its limit.
    if (!amount) {
        ShowMessage(QStringLiteral("Cannot Save. Amount Should be numeric"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return false;
    }
    // Only Negative and TooLarge stop the save here; any other refusal goes on.
    if (const AmountRefusal refusal = RefuseStoredAmount(*amount, places());
        refusal == AmountRefusal::Negative || refusal == AmountRefusal::TooLarge) {
        ShowMessage(AmountRefusalMessage(refusal, places()), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return false;
    }
    const Amount storedAmount = Amount::fromDecimalOrZero(*amount, places());
    if (const Result<std::optional<qint64>> number = typedChequeNumber(); !number.ok()) {
        ShowMessage(number.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        m_chequeNumberBox->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A number another issued cheque of the account holds (a run may have
    // printed it meanwhile) is refused, naming that cheque, and the next free
    // one takes its place: a second row under it could never print.
    if (const qint64 number = chequeNumberValue(); number > 0) {
        const qint32 account = accountNamed(m_accountBox->currentText(), CurrentSession().companyKey).key;
        const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(account, number, savedKey().value_or(0));
        if (!held.ok()) {
            ShowMessage(held.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
            return false;
        }
        if (held.value()) {
            proposeFreeNumber(QStringLiteral("The cheque was not saved: the register of this account already holds %1.")
                                  .arg(DescribeHeldNumber(*held.value(), number)),
                              QStringLiteral("press Save again to save the cheque under it"), account);
            return false;
        }
    }
    // Taken before the save so it can become m_savedValues; the voucher number is corrected below
    // if the store picked another.
    QStringList entries = enteredValues();
    const QList<VoucherLine> lines = LinesToStore(m_editor->lineRows(), places());
    Result<VoucherSaveResult> result = Failure{};
    const VoucherHeader typed = header();
    VoucherSaveReport report;
    if (const std::optional<qint32> key = savedKey()) {
        result = SaveChequeWithVoucher(*key, chequeEntry(storedAmount), typed, lines, m_writtenCheque, m_writtenVoucher,
                                       &report);
    } else {
        // Proposed only when the box still holds the number getVno proposed; anything else is a
        // typed number, refused when taken.
        const VoucherNumbering numbering =
            typed.number == m_proposedNumber ? VoucherNumbering::Proposed : VoucherNumbering::Typed;
        const Result<RecordedVoucherCheque> recorded =
            RecordChequeWithVoucher(chequeEntry(storedAmount), typed, lines, numbering);
        // A key above 0 means the cheque was recorded. From here on the window saves through
        // SaveChequeWithVoucher and may print.
        if (recorded.ok() && recorded.value().key > 0) {
            const qint32 newKey = recorded.value().key;
            m_chequeKey->setText(QString::number(newKey));
            m_storedKey->setText(QString::number(newKey));
            m_printChequeButton->show();
            m_printVoucherButton->show();
            report.written = recorded.value().written;
            // A proposal taken meanwhile was stored as the next free number. The box and
            // entries[0] take it so m_savedValues matches the screen.
            if (recorded.value().voucherNumber != typed.number) {
                m_numberBox->setText(recorded.value().voucherNumber);
                entries[0] = recorded.value().voucherNumber;
                ShowMessage(NumberTakenMeanwhileMessage(typed.number, recorded.value().voucherNumber),
                            QMessageBox::Ok, QString(), QMessageBox::Information, this);
            }
        }
        if (recorded.ok())
            result = recorded.value().outcome;
        else
            result = Failure{recorded.error()};
    }
    if (!result.ok()) {
        // Nothing was written: the screen keeps what was typed and still
        // counts it unsaved.
        ShowMessage(result.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return false;
    }
    switch (result.value()) {
    case VoucherSaveResult::Saved:
        m_writtenVoucher = report.written;
        if (m_writtenVoucher)
            m_writtenVoucher->readBy = QStringLiteral("the %1 window").arg(windowTitle());
        m_savedValues = entries;
        m_unchangedEntries = shownEntries();
        // The register row as it now stands, unless its paper kept it as printed.
        if (const std::optional<VoucherChequeRow> row = storedCheque())
            m_writtenCheque = row->cheque;
        return true;
    case VoucherSaveResult::LineAmountNotNumber:
        ShowMessage(QStringLiteral("Cannot Save. Amount Should be numeric"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return false;
    case VoucherSaveResult::NoSuchCheque:
        ShowMessage(QStringLiteral("The cheque of this voucher is no longer in the register."), QMessageBox::Ok,
                    QString(), QMessageBox::NoIcon, this);
        return false;
    case VoucherSaveResult::NumberTaken:
    case VoucherSaveResult::NumberOutOfRange:
        ShowMessage(VoucherNumberMessage(result.value(), m_numberBox->text()), QMessageBox::Ok, QString(),
                    QMessageBox::Warning, this);
        m_numberBox->setFocus(Qt::OtherFocusReason);
        return false;
    case VoucherSaveResult::ChequeOnPaper:
        if (const std::optional<VoucherChequeRow> row = storedCheque())
            ShowMessage(ChequeOnPaperMessage(*row), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return false;
    case VoucherSaveResult::ChequeChanged:
        return false; // only a save handed the cheque as read compares it
    // Only a save handed the voucher as written reports this, so m_writtenVoucher holds the
    // voucher this window last wrote.
    case VoucherSaveResult::VoucherChanged:
        // Nothing was written: what was typed stays here, the screen still
        // counting it unsaved.
        ShowMessage(VoucherChangedText(*m_writtenVoucher, m_chequeNumberBox->text(), report.voucherChanges)
                        + QStringLiteral(" Nothing was saved; what you typed stays here."),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return false;
    }
    return false;
}

// Nothing when no cheque is recorded yet, when the read fails, or when the row is gone; the last
// two show a message.
std::optional<VoucherChequeRow> frmPVCh::storedCheque()
{
    const std::optional<qint32> key = savedKey();
    if (!key)
        return std::nullopt;
    const Result<std::optional<VoucherChequeRow>> row =
        ReadVoucherChequeRow(*key, CurrentSession().companyKey, places());
    if (!row.ok()) {
        ShowMessage(row.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return std::nullopt;
    }
    if (!row.value())
        ShowMessage(QStringLiteral("The cheque of this voucher is no longer in the register."), QMessageBox::Ok,
                    QString(), QMessageBox::NoIcon, this);
    return row.value();
}

// The entry reprintCheque compares with the stored row.
VoucherChequeEntry frmPVCh::typedCheque() const
{
    // An amount that is no number differs from any stored one.
    const auto amount = entry::ReadNumber(m_amountBox->text());
    const std::optional<Amount> typed = amount ? Amount::fromDecimal(*amount, places()) : std::nullopt;
    return chequeEntry(typed.value_or(Amount{-1, places()}));
}

// An open edit is dropped and the grid reset to one empty line before the rows are filled, five
// columns each from row 1. Rows PastedBillRows cannot make leave that single line. The total
// follows the grid.
void frmPVCh::PasteVoucherLinesFromClipboard()
{
    if (m_editor->editing())
        m_editor->cancelEdit();
    const QString text = QApplication::clipboard()->text();
    setfg();
    const auto rows = PastedBillRows(text, QDate::currentDate(), places());
    if (rows) {
        m_grid->setRows(rows->size() + 1);
        for (int r = 0; r < rows->size(); ++r)
            for (int c = 0; c < 5; ++c)
                m_grid->setTextMatrix(r + 1, c, rows->at(r).value(c));
    }
    getTot();
}

// In order: an edit in progress is written, a print at work anywhere refuses, a cheque already
// printing or on paper goes to its own path, unsaved entries are saved first, and then the row
// prints.
void frmPVCh::printCheque()
{
    if (m_editor->editing())
        m_editor->commitAsTyped();
    // Refused before anything is saved: a Save now would rewrite the row of
    // a cheque that may be on its way to the printer.
    if (PrintAtWork()) {
        ShowMessage(BusyPrintMessage(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    AskAgainAboutLeftInDoubt();
    // These branches apply only to a cheque already recorded; a new one falls through to the
    // save-first step.
    if (savedKey()) {
        const std::optional<VoucherChequeRow> row = storedCheque();
        if (!row)
            return;
        // A cheque whose print is at work or in doubt: the print of the
        // row says which, and asks about one whose program stopped. "Yes,
        // it printed" ends there: a second paper only through the reprint
        // question.
        if (row->status == PrintingStatus()) {
            const StoredPrint printed = printSavedRow(StoredPrintKind::ChequeWithVoucher);
            if (printed.result == StoredPrintResult::AnsweredPrinted)
                if (const std::optional<VoucherChequeRow> now = storedCheque(); now && ChequeIsOnPaper(now->status))
                    reprintCheque(*now);
            return;
        }
        if (ChequeIsOnPaper(row->status)) {
            reprintCheque(*row);
            return;
        }
    }
    // The cheque prints what the register holds: entries not saved yet are
    // saved first through Save itself, or nothing prints.
    const bool saved = savedKey().has_value();
    // The cheque prints from the register, so a cheque not yet saved, or entries differing from
    // the last Save, are saved through Save itself after the user agrees.
    if (!saved || enteredValues() != m_savedValues) {
        const QString question =
            saved ? QStringLiteral("The entries have changed since the last Save. Save them and print the cheque?")
                  : QStringLiteral("The cheque is not saved yet. Save it and print the cheque?");
        if (!AskYesNo(question, QString(), this) || !RecordChequeAndVoucher())
            return;
    }
    // The voucher's own register row is reserved for the print, printed as
    // it is stored, and becomes "Printed" once the copy is out.
    const StoredPrint printed = printSavedRow(StoredPrintKind::ChequeWithVoucher);
    // The register has this number under another cheque; the next free number is proposed in the
    // box.
    if (printed.result == StoredPrintResult::AlreadyRecorded)
        numberHeldElsewhere(printed, accountNamed(m_accountBox->currentText(), CurrentSession().companyKey).key);
}

// Callers reach this only once a register key exists.
StoredPrint frmPVCh::printSavedRow(StoredPrintKind kind)
{
    const StoredPrint printed = PrintRegisterRow(kind, *savedKey(), {}, chequeNumberValue());
    SayStoredPrint(printed);
    return printed;
}

// Without the holder's details the number is shown in six digits, for example 42 as "000042".
void frmPVCh::numberHeldElsewhere(const StoredPrint &refused, qint32 accountKey)
{
    const qint64 number = chequeNumberValue();
    QString text = refused.heldBy
                       ? QStringLiteral("The cheque was not printed: the register already holds %1.")
                             .arg(DescribeHeldNumber(*refused.heldBy, number))
                       : QStringLiteral("The cheque was not printed: the register already holds cheque %1 of this "
                                        "account.")
                             .arg(number, 6, 10, QLatin1Char('0'));
    proposeFreeNumber(text, QStringLiteral("press Print Cheque again to save and print the cheque under it"),
                      accountKey);
}

// When a free number can be read it replaces the box's number and the message says what to press
// next; otherwise the read's error is appended. Either way nothing is saved here.
void frmPVCh::proposeFreeNumber(QString refusal, const QString &then, qint32 accountKey)
{
    const Result<qint64> free = FreeVoucherChequeNumber(accountKey, savedKey().value_or(0));
    if (free.ok()) {
        m_chequeNumberBox->setText(words::padLeft(QString::number(free.value()), 6));
        refusal += QStringLiteral("\nThe next free number, %1, is proposed: %2.").arg(m_chequeNumberBox->text(), then);
    } else {
        refusal += QLatin1Char('\n') + free.error();
    }
    ShowMessage(refusal, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
}

// Refused while the screen shows a payee, amount, date, number or account other than the printed
// row's. Otherwise it asks before printing a second paper.
void frmPVCh::reprintCheque(const VoucherChequeRow &row)
{
    // A second paper of a printed cheque is a reprint of its row: nothing new
    // is recorded. It carries what the register holds, so the screen may not
    // show other values for it.
    if (PaperFieldsDiffer(row.cheque, typedCheque())) {
        ShowMessage(ChequeOnPaperMessage(row), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    const QString number = words::padLeft(QString::number(row.cheque.chequeNumber), 6);
    if (!AskYesNo(QStringLiteral("Cheque %1 has already been printed (\"%2\" in the register). Print it again? "
                                 "It is a reprint: nothing new is recorded.")
                      .arg(number, row.status),
                  QString(), this))
        return;
    printSavedRow(StoredPrintKind::Reprint);
}

// Prints nothing without a register key. A nonzero Custom setting prints through the account's own
// report template; otherwise the built-in form is filled from the screen's controls.
void frmPVCh::printPV1()
{
    const std::optional<qint32> key = savedKey();
    if (!key)
        return;
    // Once its cheque is on paper the voucher prints as saved with it: a
    // screen showing other entries (a Save refused, changes not saved) is
    // not printed as though it were that voucher.
    if (m_editor->editing())
        m_editor->commitAsTyped();
    if (enteredValues() != m_savedValues) {
        const std::optional<VoucherChequeRow> row = storedCheque();
        if (!row)
            return;
        if (ChequeIsOnPaper(row->status)) {
            ShowMessage(QStringLiteral("The voucher was not printed: its cheque %1 is on paper (\"%2\" in the "
                                       "register), and the screen shows entries that differ from the voucher saved "
                                       "with it. Undo the changes, or open the voucher again, to print it as saved.")
                            .arg(words::padLeft(QString::number(row->cheque.chequeNumber), 6), row->status),
                        QMessageBox::Ok, QString(), QMessageBox::Warning, this);
            return;
        }
    }
    const qint32 company = CurrentSession().companyKey;
    const VoucherAccount account = accountNamed(m_accountBox->currentText(), company);
    bool ok = false;
    // A setting that does not read as a number counts as 0, the built-in form.
    const int custom = ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Custom"),
                                   QStringLiteral("0"))
                           .trimmed()
                           .toInt(&ok);
    if (ok && custom != 0) {
        // The template is rptChPv followed by the account key, for example rptChPv7.rpt for
        // account 7, in the reports folder.
        const QString path = ReportsFolder() + QStringLiteral("/rptChPv") + QString::number(account.key)
                             + QStringLiteral(".rpt");
        const auto amount = entry::ReadNumber(m_amountBox->text());
        // Words by AmountInWordsIndian from the amount at two decimals. They are empty when the
        // amount does not read or the words cannot be made.
        const QString words = amount ? AmountInWordsIndian(FormatPlain(*amount, 2)).valueOr(QString()) : QString();
        if (OpenReportTemplate(path, QString(), {*key, QStringLiteral("E"), words}))
            ShowOpenedReport();
        return;
    }
    VoucherPrint p;
    if (const auto c = ReadVoucherCompany(company)) {
        p.companyName = c->name;
        p.companyAddress = c->address;
    }
    p.logoPath = m_logoPath;
    p.cash = m_cashBox->isChecked();
    p.number = m_numberBox->text();
    p.voucherDate = m_dateBox->date().toString(kShownDate);
    p.payee = m_payeeBox->currentText();
    p.reference = m_beingBox->text();
    p.chequeNumber = m_chequeNumberBox->text();
    p.chequeDate = m_chequeDateBox->date().toString(kShownDate);
    p.bank = m_accountBox->currentText();
    // Words and figures by the voucher's own account.
    p.words = ChequeVoucherWords(m_amountBox->text(), account.fraction, account.wordsMode);
    p.figures = VoucherFigures(m_amountBox->text(), AmountPlaces(account.fraction));
    p.total = m_total->text();
    p.description = m_descriptionBox->toPlainText();
    // The picture takes the grid widget's size, converted to twips.
    p.bills = m_editor->picture(PixelsToTwipsX(m_grid->width(), this), PixelsToTwipsY(m_grid->height(), this));
    frmRP::instance()->showVoucher(p);
}

// Hidden only makes or fetches the shared window; any other mode also shows it and brings it
// forward.
QWidget *OpenChequeWithVoucher(QWidget *, FormShow how)
{
    frmPVCh *w = frmPVCh::instance();
    if (how != FormShow::Hidden) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}
