/*
 * Builds the payment and receipt voucher windows from one screen class whose constructor places
 * every widget at twip positions taken from a Design that frmPV and frmRV fill in, then wires the
 * buttons to save, delete, print, row editing and logo choice. checkPV is the path for a cheque:
 * getSub reads the cheque named by the hidden key label, clearForCheque empties the screen, and
 * either a stored voucher is shown (getDetails, addFG) or a new one is proposed (getData).
 * shownEntries snapshots what the screen holds, and the Esc guard compares that snapshot to
 * m_loadedEntries. SaveVoucher checks the amount and hands the header, the lines and the cheque
 * and voucher as read to the store. When the store refuses because something changed elsewhere,
 * the typed entries go into a session-wide hash that offerTyped brings back the next time that
 * cheque opens. After a successful save the screen refreshes, clicks the hidden print button and
 * closes.
 */
#include "vouchers/voucherscreen.h"
#include "base/livefiles.h"
#include "base/valuecodec.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "reports/frmReport.h"
#include "storage/database.h"
#include "reports/reports.h"
#include "vouchers/billgrid.h"
#include "vouchers/frmRP.h"
#include "vouchers/voucherformat.h"
#include "widgets/combos.h"
#include "widgets/controls.h"
#include "widgets/datebox.h"
#include "widgets/escapeguard.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "widgets/pixels.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace vouchers;

namespace {

// Height of the bottom button bar in twips; the bar sits at design.height - 615, so on the payment
// form (6435) its top is at 5820.
constexpr int kBarHeight = 615;
// Day-month-year form used for the cheque date labels and the printed voucher date, and for the
// date box when DateDisplayFormat is empty.
const QString kShownDate = QStringLiteral("dd-MM-yyyy");
// After the text naming what of the cheque or its voucher changed since the
// screen read it.
const QString kChangedAdvice =
    QStringLiteral(" Nothing was saved; what you typed stays here. Open the voucher again from the register to see "
                   "it as it now stands: what you typed is offered again there.");

// What was typed into a voucher whose Save was refused, by kind, company and
// cheque key (VoucherScreen::typedKey), for the rest of the session.
QHash<QString, QStringList> &keptTyped()
{
    // Function-local static: one hash for the whole process, built on first use; an entry stays
    // until offerTyped removes it or keepTyped overwrites it.
    static QHash<QString, QStringList> kept;
    return kept;
}

// shownEntries(): the header's entries, then four cells for each line.
constexpr int kHeaderEntries = 7;

// The font is a copy of base with bold set either way, so a bold base passed with bold false comes
// out not bold; right-aligned boxes are also vertically centred.
QLineEdit *makeBox(QWidget *parent, const char *name, bool right, bool bold, const QFont &base)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (right)
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = base;
    f.setBold(bold);
    box->setFont(f);
    return box;
}

// The "index" property is set only for index >= 0; several labels share the name "Label1" and
// differ only by this property.
QLabel *makeLabel(QWidget *parent, const char *name, int index, const QString &text, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (index >= 0)
        l->setProperty("index", index);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Point size may be fractional (8.25, 6.75) because setPointSizeF is used.
QFont fontOf(const char *family, double size, bool bold = false)
{
    QFont f{QLatin1String(family)};
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// The voucher screens show the cheque date as the register does; older
// headers may hold it in either form.
QDate readShownDate(const QString &text)
{
    // Gives an invalid QDate when the text reads as neither form; SaveVoucher then stores that
    // invalid date as the header's cheque date.
    return codec::ReadTypedDate(text, codec::DateAccept::ShownOrStored).value_or(QDate());
}

// A setting read as a number, 0 when it is none (as the old number read did).
int settingNumber(const QString &section, const QString &key)
{
    // A missing key defaults to "0", and text that does not parse also gives 0, so printPV uses
    // the built-in print unless the setting is a nonzero number; " 1 " is trimmed and gives 1.
    bool ok = false;
    const int n = ReadSetting(QStringLiteral("Vellumo"), section, key, QStringLiteral("0")).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Widgets are built first, then signals are connected, then the window loads; the Esc guard is
// created last because its second check compares shownEntries() with the snapshot taken just
// before it.
VoucherScreen::VoucherScreen(VoucherKind kind, const QString &name, const QString &caption, const Design &design)
    : FormBase(name, nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_kind(kind), m_design(design)
{
    // Closing deletes the window object; the instance() functions create a new one when existing()
    // has none.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setModal(false);
    const bool payment = kind == VoucherKind::Payment;
    setFont(fontOf("Tahoma", 8.25));
    if (design.whiteBack) {
        setAutoFillBackground(true);
        SetBackColour(this, Qt::white);
    }
    // The window cannot be resized: 10785 x 6435 twips for payment and 10260 x 6480 for receipt,
    // converted to pixels by px/py.
    setFixedSize(px(design.width), py(design.height));

    const QFont tahoma = fontOf("Tahoma", 8.25);
    // Bold MS Sans Serif on the payment form and bold Arial on the receipt form, used by the payee
    // box and, on payment, the Being For box.
    const QFont arabicBold = fontOf(payment ? "MS Sans Serif" : "Arial", 8.25, true);

    makeLabel(this, "Label1", 1, QStringLiteral("Voucher Date"), true)->setGeometry(px(240), py(480), px(1455), py(285));
    m_dateBox = new DateBox(QDate::currentDate(), this);
    m_dateBox->setObjectName(QStringLiteral("dt"));
    m_dateBox->setCalendarPopup(true);
    placeTwips(m_dateBox, 1800, 480, 1335, 285);
    makeLabel(this, "Label1", 2, design.payeeCaption)->setGeometry(px(240), py(840), px(1455), py(285));
    m_payeeBox = makeBox(this, "txtPay", false, true, arabicBold);
    placeTwips(m_payeeBox, 1800, 840, 3855, 285);
    makeLabel(this, "Label1", 3, QStringLiteral("Being For"))->setGeometry(px(240), py(1200), px(1455), py(285));
    m_beingBox = makeBox(this, "txtBeing", false, payment, payment ? arabicBold : tahoma);
    if (payment)
        m_beingBox->setFont(fontOf("MS Sans Serif", 8.25, true));
    placeTwips(m_beingBox, 1800, 1200, 3855, 285);
    makeLabel(this, "Label1", 0, QStringLiteral("Voucher Number"), true)->setGeometry(px(6360), py(840), px(1455), py(285));
    m_numberBox = makeBox(this, "txtNo", true, payment, tahoma);
    placeTwips(m_numberBox, 7920, 840, 1335, 285);
    QLabel *amountCaption = makeLabel(this, "Label1", 7, QStringLiteral("Amount"), true);
    amountCaption->setStyleSheet(QStringLiteral("color: #800000;"));
    amountCaption->setGeometry(px(6360), py(1200), px(1455), py(285));
    m_amountBox = makeBox(this, "txtAmount", true, payment, tahoma);
    // Starts at "0.00"; SaveVoucher must be able to read this box as a number or it refuses to
    // save.
    m_amountBox->setText(QStringLiteral("0.00"));
    placeTwips(m_amountBox, 7920, 1200, 1335, 285);

    m_detailsFrame = new QGroupBox(QStringLiteral("Details"), this);
    m_detailsFrame->setObjectName(QStringLiteral("Frame1"));
    placeTwips(m_detailsFrame, design.detailsFrame.x(), design.detailsFrame.y(), design.detailsFrame.width(),
               design.detailsFrame.height());
    // Three caption/value rows 360 twips apart inside the Details frame (y = 240, 600, 960);
    // captions take indices 4 to 6 and the value labels are stored through the member pointers in
    // detailValues.
    const char *detailCaptions[3] = {"Cheque# ", "Cheque Date", "Bank"};
    QLabel **detailValues[3] = {&m_chequeNumber, &m_chequeDate, &m_bank};
    const char *detailNames[3] = {"lblCno", "lblDate", "lblBank"};
    for (int i = 0; i < 3; ++i) {
        makeLabel(m_detailsFrame, "Label1", 4 + i, QLatin1String(detailCaptions[i]))
            ->setGeometry(px(120), py(240 + 360 * i), px(1455), py(255));
        *detailValues[i] = makeLabel(m_detailsFrame, detailNames[i], -1, QString(), true);
        (*detailValues[i])->setGeometry(px(1560), py(240 + 360 * i), px(3615), py(255));
    }
    // The Cash box sits at y 960, on the same row as Bank, to the right of the value labels.
    m_cashBox = new QCheckBox(QStringLiteral("Cash"), m_detailsFrame);
    m_cashBox->setObjectName(QStringLiteral("CheckCash"));
    m_cashBox->setGeometry(px(5280), py(960), px(1695), py(255));

    m_descriptionFrame = new QGroupBox(QStringLiteral("Description"), this);
    m_descriptionFrame->setObjectName(QStringLiteral("Frame2"));
    placeTwips(m_descriptionFrame, design.descriptionFrame.x(), design.descriptionFrame.y(),
               design.descriptionFrame.width(), design.descriptionFrame.height());
    // Payment's Total caption is "Label1" with index 8; the receipt caption is "Label4", has no
    // index and carries a trailing space.
    makeLabel(m_descriptionFrame, payment ? "Label1" : "Label4", payment ? 8 : -1,
              payment ? QStringLiteral("Total") : QStringLiteral("Total "), true)
        ->setGeometry(px(design.totalCaption.x()), py(design.totalCaption.y()), px(design.totalCaption.width()),
                      py(design.totalCaption.height()));
    // lblTotal on payment and Label3 on receipt; the temporary byte array from toLatin1 lives
    // until the call ends, which is long enough for makeLabel to copy the name.
    m_total = makeLabel(m_descriptionFrame, design.totalName.toLatin1().constData(), -1, QStringLiteral("0.00"), true);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setGeometry(px(design.total.x()), py(design.total.y()), px(design.total.width()), py(design.total.height()));
    // Hidden on both forms; its parent differs by kind. Its text still flows into shownEntries,
    // the saved header and the print.
    m_descriptionBox = new QPlainTextEdit(payment ? static_cast<QWidget *>(this) : m_descriptionFrame);
    m_descriptionBox->setObjectName(QStringLiteral("txtDesc"));
    m_descriptionBox->hide();

    // The grid is placed over the Description frame (payment: grid at y 3240 inside the frame
    // spanning 3000 to 5295), so raise keeps it above the frame.
    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FG"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    placeTwips(m_grid, design.grid.x(), design.grid.y(), design.grid.width(), design.grid.height());
    m_grid->raise();
    // Payment cells wrap, with a 600-twip description height, and arrow keys move between cells;
    // the receipt grid has neither.
    BillGridOptions options;
    options.multiLine = payment;
    options.descriptionHeight = payment ? 600 : 0;
    options.arrowKeys = payment;
    m_editor = new BillGridEditor(m_grid, this, options);

    // Voucher logo, the print's check boxes and the row buttons.
    QLabel *logoCaption = makeLabel(this, "Label2", -1, QStringLiteral("Logo Path"));
    logoCaption->setGeometry(px(240), py(5400), px(975), py(285));
    logoCaption->setVisible(design.logoCaptionShown);
    m_logoPath = makeBox(this, "txtPath", false, false, tahoma);
    m_logoPath->setReadOnly(true);
    m_logoPath->setToolTip(QStringLiteral("Click Delete button to Clear"));
    placeTwips(m_logoPath, 1200, 5400, 2895, 285);
    // The filter lets the Delete key on this read-only box clear the logo (see eventFilter).
    m_logoPath->installEventFilter(this);
    m_logoButton = new QPushButton(design.logoButtonCaption, this);
    m_logoButton->setObjectName(QStringLiteral("Command4"));
    placeTwips(m_logoButton, 4200, 5400, 495, 315);
    m_hideCompanyBox = new QCheckBox(QStringLiteral("Hide Company Name and Address"), this);
    m_hideCompanyBox->setObjectName(QStringLiteral("Check1"));
    placeTwips(m_hideCompanyBox, design.hideCompany.x(), design.hideCompany.y(), design.hideCompany.width(),
               design.hideCompany.height());
    // Only the payment design asks for it; on receipt m_blankBox stays null, which printPV checks
    // before reading it.
    if (design.blankBox) {
        m_blankBox = new QCheckBox(QStringLiteral("Blank PV"), this);
        m_blankBox->setObjectName(QStringLiteral("chkBlank"));
        m_blankBox->hide();
    }
    const QFont small = fontOf("Tahoma", 6.75);
    m_removeRowButton = new QPushButton(QStringLiteral("Rem Row"), this);
    m_removeRowButton->setObjectName(QStringLiteral("Command7"));
    m_removeRowButton->setFont(small);
    placeTwips(m_removeRowButton, design.removeRow.x(), design.removeRow.y(), 855, 250);
    m_addRowButton = new QPushButton(QStringLiteral("Add Row"), this);
    m_addRowButton->setObjectName(QStringLiteral("Command6"));
    m_addRowButton->setFont(small);
    placeTwips(m_addRowButton, design.addRow.x(), design.addRow.y(), 855, 250);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    SetBackColour(m_bottomBar, BgrColor(0x008ECD85));
    placeTwips(m_bottomBar, 0, design.height - kBarHeight, design.width, kBarHeight);
    auto barButton = [this](const char *name, const QString &text, const QRect &r) {
        QPushButton *b = BarButton(m_bottomBar, name, text);
        SetBackColour(b, BgrColor(0x008ECD85));
        b->setGeometry(px(r.x()), py(r.y()), px(r.width()), py(r.height()));
        return b;
    };
    m_deleteButton = barButton("Command5", QStringLiteral("Delete"), design.deleteButton);
    m_saveButton = barButton("cmd", QStringLiteral("Save"), design.saveButton);
    m_closeButton = barButton("Command2", QStringLiteral("Close"), QRect(7800, 160, 1575, 375));
    // getDetails enables Delete once a stored voucher is shown, and clearForCheque disables it
    // again on payment.
    m_deleteButton->setEnabled(!payment); // payment: once a stored voucher is loaded
    // Pressed by Save to print; it lies below the visible area.
    m_printButton = new QPushButton(this);
    m_printButton->setObjectName(QStringLiteral("Command1"));
    placeTwips(m_printButton, 840, design.height + 600, 255, 255);

    // The cheque key label supplies chequeKey(); the stored-key label is non-empty only while a
    // stored voucher is shown, which SaveVoucher uses to choose the numbering.
    m_chequeKey = WordingLabel(this, "lblRef", QString());
    m_storedKey = WordingLabel(this, "lblNew", QString());
    if (payment)
        m_fractionLabel = WordingLabel(this, "lblDec", QString());
    m_deleteQuestion = WordingLabel(this, "lbl1", QStringLiteral("Do you want to delete this voucher?"));
    // Heading format for setfg: the leading ^, < and > set each column's alignment, and |
    // separates the columns.
    m_gridHeadings = WordingLabel(this, "lbl2", QStringLiteral("^SN|<Bill No|<Bill Date|<Description|>Amount|"));
    m_notNumberText = WordingLabel(this, "lbl3", QStringLiteral("Cannot Save. Amount Should be numeric"));
    m_otherChequeText =
        WordingLabel(this, "lbl4", QStringLiteral("This cheque is not in the register of the company you are working in."));

    connect(m_saveButton, &QPushButton::clicked, this, [this] { SaveVoucher(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { DeleteVoucher(); });
    // Close asks as Esc does before typed entries are lost.
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        // Relies on m_escapeGuard, which is created at the end of the constructor and exists
        // before any click can arrive.
        if (m_escapeGuard->closeConfirmed())
            unload();
    });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printPV(); });
    connect(m_addRowButton, &QPushButton::clicked, this, [this] { m_editor->addRow(); });
    connect(m_removeRowButton, &QPushButton::clicked, this, [this] { m_editor->removeRow(); });
    connect(m_logoButton, &QPushButton::clicked, this, [this] { ChooseVoucherLogo(); });
    // The total sums the lines shown: it follows every written cell (also one
    // left for a button or by Tab past the grid) and every removed row.
    connect(m_editor, &BillGridEditor::linesChanged, this, [this] { getTot(); });
    if (!payment)
        connect(m_grid, &FlexGrid::currentCellChanged, this, [this] { getTot(); });

    // Load: captions, theme, database, grid.
    prepare(LoadStep::Database | LoadStep::Language | LoadStep::Theme, m_bottomBar);
    ShowCaptionsWhole(this);
    m_dateBox->setDisplayFormat(DateDisplayFormat.isEmpty() ? kShownDate : DateDisplayFormat);
    setfg();
    // First snapshot of the empty screen; checkPV retakes it once a cheque is loaded.
    m_loadedEntries = shownEntries();
    // Esc in the cell editor cancels the cell; on the screen it closes, after
    // asking when typed entries would be lost.
    m_escapeGuard = new EscapeGuard(this, {[this] { return m_editor->cancelOpenEdit(); },
                                           [this] { return shownEntries() != m_loadedEntries; }});
}

// Seven header values in a fixed order (number, stored-form date, payee, being for, amount,
// description, cash as "1" or "0"), then each line's cells; showEntries reads the same layout
// back, so the two must change together. Two lines give 7 + 8 = 15 entries.
QStringList VoucherScreen::shownEntries() const
{
    QStringList values{m_numberBox->text(),      codec::StoredDate(m_dateBox->date()),
                       m_payeeBox->text(),       m_beingBox->text(),
                       m_amountBox->text(),      m_descriptionBox->toPlainText(),
                       m_cashBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
    for (const QStringList &row : m_editor->lineRows())
        values << row;
    return values;
}

void VoucherScreen::showEntries(const QStringList &entries)
{
    // A list shorter than the header changes nothing on screen.
    if (entries.size() < kHeaderEntries)
        return;
    m_numberBox->setText(entries[0]);
    // A stored date that does not read leaves the date box as it was.
    if (const QDate d = codec::FromStoredDate(entries[1]); d.isValid())
        m_dateBox->setDate(d);
    m_payeeBox->setText(entries[2]);
    m_beingBox->setText(entries[3]);
    m_amountBox->setText(entries[4]);
    m_descriptionBox->setPlainText(entries[5]);
    m_cashBox->setChecked(entries[6] == QLatin1String("1"));
    // Integer division: 15 entries give (15 - 7) / 4 = 2 lines, and a trailing partial line is
    // dropped.
    const int lines = int(entries.size() - kHeaderEntries) / 4;
    // One heading row plus the lines, with at least one line row, so an empty list still gives 2
    // rows.
    m_grid->setRows(std::max(lines, 1) + 1);
    for (int n = 1; n <= lines; ++n) {
        m_grid->setTextMatrix(n, 0, QString::number(n));
        for (int c = 1; c <= 4; ++c)
            m_grid->setTextMatrix(n, c, entries[kHeaderEntries + (n - 1) * 4 + c - 1]);
    }
    getTot();
}

// Keyed by database path, P or R, company, user and cheque key (0 when no cheque is read), so
// typed entries are offered back only for the same cheque, user and database.
QString VoucherScreen::typedKey() const
{
    // The database too: a restore or another folder has other cheques under the same keys.
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(GetDatabasePath())
        .arg(m_kind == VoucherKind::Payment ? 'P' : 'R')
        .arg(CurrentSession().companyKey)
        .arg(CurrentSession().userKey)
        .arg(m_cheque ? m_cheque->key : 0);
}

void VoucherScreen::keepTyped()
{
    // A second refusal for the same key replaces the earlier kept entries.
    keptTyped().insert(typedKey(), shownEntries());
}

void VoucherScreen::offerTyped()
{
    const auto kept = keptTyped().constFind(typedKey());
    if (kept == keptTyped().constEnd())
        return;
    const QStringList typed = *kept;
    // Removed before asking, so kept entries are offered only once, whichever answer is given.
    keptTyped().remove(typedKey());
    // Nothing is asked when what was typed matches the screen as reloaded.
    if (typed == shownEntries())
        return;
    if (AskYesNo(QStringLiteral("The voucher of this cheque was not saved when you last typed it, because it had "
                                "changed elsewhere. The window now shows it as it stands. Put back what you typed "
                                "then?"),
                 QString(), this))
        showEntries(typed);
}

// Text that is not a number, zero or negative gives no key.
std::optional<qint32> VoucherScreen::chequeKey() const
{
    bool ok = false;
    const qint32 key = m_chequeKey->text().trimmed().toInt(&ok);
    return ok && key > 0 ? std::optional<qint32>(key) : std::nullopt;
}

int VoucherScreen::places() const
{
    return AmountPlaces(m_fraction);
}

// The grid is reset to a heading row plus one empty line; setCols(6) is repeated after the format
// string so the count stays six. Design widths cover columns 0 to 4, and saved widths from
// LoadGridColumnWidths then override them.
void VoucherScreen::setfg()
{
    m_grid->clearContents();
    m_grid->setCols(6);
    m_grid->setRows(2);
    m_grid->setFormatString(m_gridHeadings->text());
    m_grid->setCols(6);
    m_grid->horizontalHeader()->setFixedHeight(py(350));
    const QList<int> &w = m_design.widths;
    for (int c = 0; c < w.size(); ++c)
        m_grid->setColWidthTwips(c, w[c]);
    LoadGridColumnWidths(m_grid, objectName());
    m_grid->setCurrentCell(0, 1);
}

// An open cell edit is cancelled first so its text is not written into the reset grid.
void VoucherScreen::clearForCheque()
{
    // A second cheque starts from nothing of the first: no lines, no description.
    if (m_editor->editing())
        m_editor->cancelEdit();
    setfg();
    m_descriptionBox->clear();
    m_storedKey->clear();
    // The total shows zero at the current number of places.
    m_total->setText(FormatPlain(words::DecimalText{}, places()));
    if (m_kind == VoucherKind::Payment)
        m_deleteButton->setEnabled(false);
}

// A failed read and a missing cheque both leave m_cheque empty; without a cheque the fraction
// falls back to "100".
void VoucherScreen::getSub()
{
    const std::optional<qint32> key = chequeKey();
    // A cheque that cannot be read is no cheque of this company: the screen says so.
    m_cheque = key ? ReadVoucherCheque(*key, CurrentSession().companyKey).valueOr(std::nullopt) : std::nullopt;
    // The fraction of the cheque's own account, stored voucher or not.
    m_fraction = m_cheque ? m_cheque->fraction : QStringLiteral("100");
    if (m_cheque) {
        // Its messages name this window; printed (or any step along its
        // life) since, it is still the cheque read; cancelled, it is not.
        m_cheque->asRead.shownBy = QStringLiteral("the %1 window").arg(windowTitle());
        m_cheque->asRead.statusMayMove = true;
    }
    // The editor's amount places follow the cheque's fraction, so getSub must run before lines are
    // shown or totalled.
    m_editor->setPlaces(places());
    if (m_kind == VoucherKind::Payment) {
        m_fractionLabel->setText(m_fraction);
    }
}

// Runs after the cheque key label is set. It re-reads the cheque only when none is held or the key
// changed, then clears the screen and shows the stored or a new voucher. offerTyped comes last,
// after the final snapshot, so entries put back count as unsaved for the Esc guard.
void VoucherScreen::checkPV()
{
    if (!m_cheque || (chequeKey() && m_cheque->key != *chequeKey()))
        getSub();
    clearForCheque();
    // The company's logo as it stands now (the other voucher screen may have changed it).
    m_logoPath->setText(logoSetting());
    // Taken before any early return, so the Esc guard compares against the cleared screen even
    // when loading stops.
    m_loadedEntries = shownEntries();
    // Reset so that a failed load leaves no earlier voucher-as-read to be passed to save or
    // delete.
    m_voucherRead.reset();
    if (!m_cheque) {
        ShowMessage(m_otherChequeText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    const Result<StoredVoucher> stored = LoadVoucher(m_kind, m_cheque->key, CurrentSession().companyKey, places());
    if (!stored.ok()) {
        ShowMessage(stored.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    // Kept for SaveVoucher and DeleteVoucher, which pass it to the store to detect a voucher
    // changed elsewhere.
    m_voucherRead = stored.value().asRead;
    m_voucherRead->readBy = QStringLiteral("the %1 window").arg(windowTitle());
    // A stored voucher marks the stored-key label, which makes a later save use Typed numbering.
    if (stored.value().exists) {
        m_storedKey->setText(QString::number(m_cheque->key));
        getDetails(stored.value());
    } else {
        getData(*m_cheque);
    }
    m_loadedEntries = shownEntries();
    offerTyped();
}

// A new voucher is built from the cheque. A failed number read is reported, and the screen then
// continues with an empty number.
void VoucherScreen::getData(const VoucherCheque &cheque)
{
    const Result<QString> number = NextVoucherNumber(m_kind, CurrentSession().companyKey);
    if (!number.ok())
        ShowMessage(number.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
    m_proposedNumber = number.valueOr(QString());
    m_numberBox->setText(m_proposedNumber); // no number proposed when it cannot be read
    m_dateBox->setDate(QDate::currentDate());
    // The cheque number is padded to width 6 by words::padLeft.
    m_chequeNumber->setText(words::padLeft(QString::number(cheque.chequeNumber), 6));
    m_chequeDate->setText(cheque.chequeDate.toString(kShownDate));
    m_bank->setText(cheque.bankName);
    m_payeeBox->setText(cheque.party);
    // Payment takes the cheque's paid amount and receipt its received amount.
    m_amountBox->setText((m_kind == VoucherKind::Payment ? cheque.paid : cheque.received).text());
    m_beingBox->setText(cheque.reference);
    // Only payment recomputes the total here, from the grid just cleared.
    if (m_kind == VoucherKind::Payment)
        getTot();
}

// A stored number that reads as a non-negative number is shown as its rounded whole part padded to
// five; otherwise the stored text is shown as is. The cheque number is treated the same way at
// width six, without the sign check.
void VoucherScreen::getDetails(const StoredVoucher &voucher)
{
    const VoucherHeader &h = voucher.header;
    const auto number = entry::ReadNumber(h.number);
    m_numberBox->setText(number && !number->negative ? words::padLeft(words::roundedTo(*number, 0).whole, 5) : h.number);
    m_bank->setText(h.bank);
    m_descriptionBox->setPlainText(h.description);
    const auto cno = entry::ReadNumber(h.chequeNumber);
    m_chequeNumber->setText(cno ? words::padLeft(words::roundedTo(*cno, 0).whole, 6) : h.chequeNumber);
    m_amountBox->setText(h.amount.text());
    m_beingBox->setText(h.reference);
    m_payeeBox->setText(h.party);
    m_chequeDate->setText(h.chequeDate.toString(kShownDate));
    // An invalid stored voucher date leaves the box's date unchanged.
    if (h.voucherDate.isValid())
        m_dateBox->setDate(h.voucherDate);
    m_deleteButton->setEnabled(true);
    addFG(voucher.lines);
    getTot();
}

void VoucherScreen::addFG(const QList<VoucherLine> &lines)
{
    // No lines leave the grid as setfg or showSaved left it.
    if (lines.isEmpty())
        return;
    // Rows are the heading plus one per line; cells are serial number from 1, bill number, bill
    // date, description, and the amount text, which is empty when the line has no amount.
    m_grid->setRows(lines.size() + 1);
    for (int n = 1; n <= lines.size(); ++n) {
        const VoucherLine &l = lines[n - 1];
        const QString cells[] = {QString::number(n), l.billNumber, l.billDate, l.description,
                                 l.amount ? l.amount->text() : QString()};
        // After a save most cells already show their stored text.
        for (int c = 0; c < int(std::size(cells)); ++c)
            if (m_grid->textMatrix(n, c) != cells[c])
                m_grid->setTextMatrix(n, c, cells[c]);
    }
}

// Called only after a successful save. When no lines are stored, the grid is cut to one empty line
// row; getDetails then refreshes the header, the cells and the Delete button.
void VoucherScreen::showSaved(const VoucherHeader &header, const QList<VoucherLine> &lines)
{
    // The voucher as a reload would show it, from what was written: the
    // lines are already on the grid and the widths stay as the user left them.
    // The print reads it; the screen closes next, so nothing else does.
    m_logoPath->setText(logoSetting());
    m_storedKey->setText(QString::number(m_cheque->key));
    const QList<VoucherLine> stored = VoucherLinesAsStored(m_kind, lines, places());
    if (stored.isEmpty()) {
        m_grid->setRows(2);
        for (int c = 0; c < m_grid->cols(); ++c)
            m_grid->setTextMatrix(1, c, QString());
    }
    // The first field marks the voucher as existing.
    getDetails(StoredVoucher{true, header, stored});
}

void VoucherScreen::getTot()
{
    // Sums the editor's amount cells at the cheque's places and shows the formatted result.
    m_total->setText(LinesTotal(m_editor->amountCells(), places()));
}

// Runs on each activation: the buttons take the window's colours, and payment shows the cheque's
// fraction again. The editor font changes family only and keeps its size, and the logo path is
// re-read because the other voucher screen may have changed it.
void VoucherScreen::Form_Activate()
{
    // The buttons take the window's colours; the fixed row white with black text.
    SetBackColour(m_logoButton, palette().color(QPalette::Window));
    if (m_kind == VoucherKind::Payment) {
        SetBackColour(m_addRowButton, palette().color(QPalette::Window));
        SetBackColour(m_removeRowButton, palette().color(QPalette::Window));
        SetBackColour(m_saveButton, m_bottomBar->palette().color(QPalette::Window));
        // The format of the voucher's own account.
        m_fractionLabel->setText(m_fraction);
    }
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: white; color: black; }"));
    QFont editorFont = m_editor->editor()->font();
    editorFont.setFamily(QStringLiteral("MS Sans Serif"));
    m_editor->editor()->setFont(editorFont);
    m_logoPath->setText(logoSetting());
}

// Per-company setting; "None" when unset, which the print treats as no logo.
QString VoucherScreen::logoSetting() const
{
    return ReadSetting(QStringLiteral("Vellumo"), QString::number(CurrentSession().companyKey), QStringLiteral("Logo"),
                       QStringLiteral("None"));
}

// The box and the setting change together, so the other screen picks up the new logo at its next
// activation.
void VoucherScreen::storeLogo(const QString &path)
{
    m_logoPath->setText(path);
    WriteSetting(QStringLiteral("Vellumo"), QString::number(CurrentSession().companyKey), QStringLiteral("Logo"), path);
}

void VoucherScreen::ChooseVoucherLogo()
{
    // Only JPEG files can be picked; a cancelled dialog returns empty and nothing changes.
    const QString file = AskOpenFileName(QStringLiteral("Voucher Logo"), QString(),
                                         {QStringLiteral("Pictures (*.jpg *.jpeg)")}, this);
    if (file.isEmpty())
        return;
    // The logo is read at every print: never a second name of a database file.
    if (const QString live = LiveFileRefusal(file); !live.isEmpty()) {
        ShowMessage(live, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    storeLogo(file);
}

bool VoucherScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Delete on the logo box clears the logo: payment writes "None" and receipt writes empty, and
    // both mean no logo to the print. The key is consumed.
    if (watched == m_logoPath && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        storeLogo(m_kind == VoucherKind::Payment ? QStringLiteral("None") : QString());
        return true;
    }
    return FormBase::eventFilter(watched, event);
}

// An open cell edit is committed first so the saved lines include it. Then come the cheque check
// and the amount checks, then the store save; each refusal returns false and leaves what was typed
// on screen.
bool VoucherScreen::SaveVoucher()
{
    if (m_editor->editing())
        m_editor->commitAsTyped();
    const std::optional<qint32> key = chequeKey();
    // The key on screen must still name the cheque that was read; otherwise nothing is saved.
    if (!m_cheque || !key || m_cheque->key != *key) {
        ShowMessage(m_otherChequeText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return false;
    }
    // A voucher prints its amount beside words that carry no sign: a
    // negative amount would read as money paid the other way.
    const auto typed = entry::ReadNumber(m_amountBox->text());
    // The amount is read and converted to the cheque's places; unreadable text gives none. A
    // negative amount is refused first, then a missing one.
    const std::optional<Amount> amount = typed ? Amount::fromDecimal(*typed, places()) : std::nullopt;
    if (amount && amount->isNegative()) {
        ShowMessage(QStringLiteral("The voucher amount cannot be negative."), QMessageBox::Ok, QString(),
                    QMessageBox::Warning, this);
        return false;
    }
    // The header keeps an amount, never a text that is none.
    if (!amount) {
        ShowMessage(QStringLiteral("Cannot Save. Amount Should be numeric"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return false;
    }
    VoucherHeader h;
    h.number = m_numberBox->text();
    h.bank = m_bank->text();
    h.description = m_descriptionBox->toPlainText();
    h.chequeNumber = m_chequeNumber->text();
    h.amount = *amount;
    h.party = m_payeeBox->text();
    h.reference = m_beingBox->text();
    // The cheque date is read back from its label in the shown form.
    h.chequeDate = readShownDate(m_chequeDate->text());
    h.voucherDate = m_dateBox->date();
    const QList<VoucherLine> lines = LinesToStore(m_editor->lineRows(), places());
    // A new voucher keeping the proposed number takes the next free one at
    // the save when another workstation stored that number meanwhile.
    const VoucherNumbering numbering = m_storedKey->text().isEmpty() && h.number == m_proposedNumber
                                           ? VoucherNumbering::Proposed
                                           : VoucherNumbering::Typed;
    // The voucher goes under the key only while it still names the cheque
    // as this screen read it.
    VoucherSaveReport report;
    // Both the cheque and the voucher as read go to the store, so it can refuse when either
    // changed after this screen read them.
    const Result<VoucherSaveResult> result =
        ::SaveVoucher(m_kind, *key, CurrentSession().companyKey, h, lines, false, numbering, m_cheque->asRead, &report,
                      m_voucherRead);
    if (!result.ok()) {
        // Nothing was stored; what was typed stays on the screen.
        ShowMessage(result.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return false;
    }
    switch (result.value()) {
    case VoucherSaveResult::Saved:
        break;
    case VoucherSaveResult::LineAmountNotNumber:
        ShowMessage(m_notNumberText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return false;
    case VoucherSaveResult::NoSuchCheque:
        ShowMessage(m_otherChequeText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return false;
    case VoucherSaveResult::NumberTaken:
    case VoucherSaveResult::NumberOutOfRange:
        ShowMessage(VoucherNumberMessage(result.value(), h.number), QMessageBox::Ok, QString(), QMessageBox::Warning,
                    this);
        // Focus goes to the number box so the number can be retyped.
        m_numberBox->setFocus(Qt::OtherFocusReason);
        return false;
    case VoucherSaveResult::ChequeOnPaper:
        return false; // a voucher alone never changes its cheque
    case VoucherSaveResult::ChequeChanged:
        // Entries are kept under typedKey before the message, so the next checkPV for this cheque
        // offers them back.
        keepTyped();
        ShowMessage(ListedChangedText(m_cheque->asRead, report.chequeChanges) + kChangedAdvice, QMessageBox::Ok,
                    QString(), QMessageBox::Warning, this);
        return false;
    case VoucherSaveResult::VoucherChanged:
        // Same as a changed cheque: kept first, then the message naming what changed in the
        // voucher.
        keepTyped();
        ShowMessage(VoucherChangedText(*m_voucherRead, m_cheque->asRead.number, report.voucherChanges) + kChangedAdvice,
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return false;
    }
    const QString typedNumber = h.number;
    const QString &storedNumber = report.storedNumber;
    // The header takes the number actually stored before showSaved, so the screen and the print
    // show that number.
    h.number = storedNumber;
    showSaved(h, lines);
    // A proposed number is stored as the box shows it (five digits at least).
    if (numbering == VoucherNumbering::Proposed && storedNumber != typedNumber)
        ShowMessage(NumberTakenMeanwhileMessage(typedNumber, storedNumber), QMessageBox::Ok, QString(),
                    QMessageBox::Information, this);
    // The print reads the screen as showSaved refreshed it; the window closes right after.
    m_printButton->click();
    unload();
    return true;
}

void VoucherScreen::DeleteVoucher()
{
    // Payment reads its question from the label; receipt uses a fixed text. The question comes
    // before the key check.
    const QString question = m_kind == VoucherKind::Payment ? m_deleteQuestion->text()
                                                            : QStringLiteral("Do you want to Delete the Voucher ");
    if (!AskYesNo(question, QString(), this))
        return;
    const std::optional<qint32> key = chequeKey();
    if (!key || !m_cheque)
        return;
    const Result<bool> deleted =
        DeleteVoucherHeader(m_kind, *key, CurrentSession().companyKey, m_cheque->asRead, m_voucherRead);
    // An error is shown and the window stays open; a false result also leaves it open, without a
    // message.
    if (!deleted.ok()) {
        ShowMessage(deleted.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    if (deleted.value())
        unload();
}

// Collects everything the built-in print needs. Company name and address stay empty when the
// company cannot be read, and the Arabic currency names come only from a read cheque.
VoucherPrint VoucherScreen::printValues() const
{
    VoucherPrint p;
    if (const auto company = ReadVoucherCompany(CurrentSession().companyKey)) {
        p.companyName = company->name;
        p.companyAddress = company->address;
    }
    p.logoPath = m_logoPath->text();
    p.hideCompany = m_hideCompanyBox->isChecked();
    p.cash = m_cashBox->isChecked();
    p.number = m_numberBox->text();
    p.voucherDate = m_dateBox->date().toString(kShownDate);
    p.payee = m_payeeBox->text();
    p.reference = m_beingBox->text();
    p.chequeNumber = m_chequeNumber->text();
    p.chequeDate = m_chequeDate->text();
    p.bank = m_bank->text();
    ArabicWordsOptions arabic;
    if (m_cheque) {
        arabic.currencySymbol = m_cheque->symbol;
        arabic.currencyName = m_cheque->arabicCurrency;
        arabic.subunitName = m_cheque->arabicSubunit;
    }
    p.words = VoucherWordsLine(m_amountBox->text(), m_fraction, WordsLanguage, arabic);
    p.figures = VoucherFigures(m_amountBox->text(), places());
    // Only the payment print carries the lines' total.
    if (m_kind == VoucherKind::Payment)
        p.total = m_total->text();
    p.description = m_descriptionBox->toPlainText();
    // The bill-lines picture is sized to the grid's on-screen size converted to twips.
    p.bills = m_editor->picture(PixelsToTwipsX(m_grid->width(), this), PixelsToTwipsY(m_grid->height(), this));
    return p;
}

void VoucherScreen::printPV()
{
    const std::optional<qint32> key = chequeKey();
    // A nonzero Custom setting opens a report template instead: ReportsFolder plus "/pv" or "/rv",
    // the company key and ".rpt", e.g. ".../pv3.rpt" for payment in company 3. The values are the
    // cheque key (0 when none) and, for payment, the amount format and the blank flag as 1 or 0.
    if (settingNumber(QStringLiteral("Settings"), QStringLiteral("Custom")) != 0) {
        const bool payment = m_kind == VoucherKind::Payment;
        const QString path = ReportsFolder() + (payment ? QStringLiteral("/pv") : QStringLiteral("/rv"))
                             + QString::number(CurrentSession().companyKey) + QStringLiteral(".rpt");
        QVariantList values{key.value_or(0)};
        if (payment)
            values << AmountFormatFor(m_fraction) << (m_blankBox && m_blankBox->isChecked() ? 1 : 0);
        if (OpenReportTemplate(path, QString(), values))
            ShowOpenedReport();
        return;
    }
    const VoucherPrint values = printValues();
    // Payment goes to frmRP and receipt to frmRP2, each given the same collected values.
    if (m_kind == VoucherKind::Payment)
        frmRP::instance()->showVoucher(values);
    else
        frmRP2::instance()->showVoucher(values);
}

void VoucherScreen::unload()
{
    // With WA_DeleteOnClose set, closing also deletes the window object.
    close();
}

// A cell still being edited is dropped. Column widths are saved under the window's object name,
// and setfg restores them on the next load.
void VoucherScreen::closeEvent(QCloseEvent *event)
{
    if (m_editor->editing())
        m_editor->cancelEdit();
    SaveGridColumnWidths(m_grid, objectName());
    FormBase::closeEvent(event);
}

// ------------------------------------------------------------ the twins

frmPV::frmPV()
    : VoucherScreen(VoucherKind::Payment, QStringLiteral("frmPV"), QStringLiteral("Payment Voucher"), [] {
          // Payment layout in twips; the five widths are for the serial, bill number, bill date,
          // description and amount columns.
          Design d;
          d.width = 10785;
          d.height = 6435;
          d.whiteBack = true;
          d.payeeCaption = QStringLiteral("Paid To");
          d.detailsFrame = QRect(240, 1560, 10455, 1335);
          d.descriptionFrame = QRect(240, 3000, 10455, 2295);
          d.grid = QRect(360, 3240, 10095, 1815);
          d.widths = {500, 1500, 1200, 3800, 1500};
          d.totalCaption = QRect(6120, 2040, 975, 255);
          d.total = QRect(9120, 2040, 1095, 255);
          d.totalName = QStringLiteral("lblTotal");
          d.logoCaptionShown = false;
          d.logoButtonCaption = QStringLiteral(">>");
          d.hideCompany = QRect(4800, 5400, 15, 255);
          d.removeRow = QRect(8520, 5400, 855, 250);
          d.addRow = QRect(9480, 5400, 855, 250);
          d.deleteButton = QRect(4440, 160, 1575, 375);
          d.saveButton = QRect(6120, 160, 1575, 375);
          d.blankBox = true;
          return d;
      }())
{
}

// Creates the window only when existing() has none; later calls return the same one.
frmPV *frmPV::instance()
{
    if (!existing())
        setInstance(new frmPV);
    return existing();
}

frmRV::frmRV()
    : VoucherScreen(VoucherKind::Receipt, QStringLiteral("frmRV"), QStringLiteral("Receipt Voucher"), [] {
          // Receipt layout; Add Row and Rem Row sit in swapped places compared with the payment
          // form.
          Design d;
          d.width = 10260;
          d.height = 6480;
          d.whiteBack = false;
          d.payeeCaption = QStringLiteral("Received From");
          d.detailsFrame = QRect(120, 1560, 10095, 1335);
          d.descriptionFrame = QRect(120, 2880, 10095, 2535);
          d.grid = QRect(240, 3120, 9855, 1815);
          d.widths = {500, 1500, 1500, 4000, 1500};
          d.totalCaption = QRect(6240, 2280, 975, 255);
          d.total = QRect(8640, 2280, 1215, 255);
          d.totalName = QStringLiteral("Label3");
          d.logoCaptionShown = true;
          d.logoButtonCaption = QStringLiteral("4");
          d.hideCompany = QRect(4800, 5520, 3255, 255);
          d.addRow = QRect(8400, 5520, 855, 250);
          d.removeRow = QRect(9360, 5520, 855, 250);
          d.deleteButton = QRect(4680, 160, 1455, 375);
          d.saveButton = QRect(6240, 160, 1455, 375);
          d.blankBox = false;
          return d;
      }())
{
}

// Same single-instance rule as frmPV::instance.
frmRV *frmRV::instance()
{
    if (!existing())
        setInstance(new frmRV);
    return existing();
}

namespace {
// Passing the window flags to setParent keeps the screen a top-level dialog, since setParent
// otherwise resets them. Hidden returns the screen unshown; otherwise it is shown, raised and
// activated.
QWidget *presentScreen(QDialog *screen, QWidget *owner, FormShow how)
{
    if (owner && screen->parentWidget() != owner)
        screen->setParent(owner, screen->windowFlags());
    if (how == FormShow::Hidden)
        return screen;
    screen->show();
    screen->raise();
    screen->activateWindow();
    return screen;
}
} // namespace

// Each call returns the single payment window, reparented to owner when one is given.
QWidget *OpenPaymentVoucher(QWidget *owner, FormShow how)
{
    return presentScreen(frmPV::instance(), owner, how);
}

// Each call returns the single receipt window, reparented to owner when one is given.
QWidget *OpenReceiptVoucher(QWidget *owner, FormShow how)
{
    return presentScreen(frmRV::instance(), owner, how);
}
