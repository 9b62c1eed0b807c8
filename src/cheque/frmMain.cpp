/*
 * Runs the cheque-entry window. It builds the fields, captions, bottom bar, buttons and tray icon
 * at fixed twip positions, then on load selects the remembered account and lays the fields out
 * from that account's stored cheque layout. Choosing an account goes through
 * SelectAccountByMenuIndex: it reads the layout (getBankDet), then the account's options and fonts
 * (getFontData), places the captions beside the fields (setpos) and repaints the cheque picture
 * behind them. Form_Activate reads the capitals, balance and reference settings again, and
 * Form_Resize re-anchors the bottom bar and button row to the bottom edge. The header bar
 * (frmFoil) is kept directly above the window, sized to it, showing the account's title and
 * totals.
 */
#include "cheque/frmMain.h"

#include "cheque/chequepictures.h"
#include "cheque/frmFoil.h"
#include "widgets/theme.h"
#include "widgets/datebox.h"
#include "widgets/stacking.h"
#include "base/twips.h"
#include "storage/accounts.h"
#include "storage/layouts.h"
#include "storage/database.h"
#include "widgets/forms.h"
#include "widgets/window.h"
#include "storage/images.h"
#include "widgets/messages.h"
#include "base/settings.h"
#include "base/textwrap.h"
#include "widgets/fonts.h"
#include "widgets/controls.h"
#include "widgets/combos.h"
#include "base/session.h"
#include "widgets/pictures.h"
#include "widgets/picturefiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QSystemTrayIcon>
#include <QValidator>
#include <cmath>

namespace {

// The program name, read once when the program starts. It names the settings store behind every
// ReadSetting, WriteSetting and RegReadValue call in this file.
const QString App = ProgramName();

// A function-local static, built on first use. An empty value means TrayAvailable asks the system;
// a set value answers in its place.
std::optional<bool> &trayOverride()
{
    static std::optional<bool> v;
    return v;
}

// Creates a child of parent and gives it an object name, so it can be found again by that name
// with findChild.
template <class W>
W *make(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A missing, zero or negative size leaves the widget's font as it is. For example, a layout whose
// fontPay is 0 keeps the payee box at its current size.
void setFontSize(QWidget *w, const std::optional<double> &size)
{
    if (!size || *size <= 0)
        return;
    QFont f = w->font();
    f.setPointSizeF(*size);
    w->setFont(f);
}

void setFontFamily(QWidget *w, const QString &family)
{
    QFont f = w->font();
    f.setFamily(family);
    w->setFont(f);
}

// Each part that is given is applied; a nullopt part keeps the font's current bold or italic.
void setBoldItalic(QWidget *w, std::optional<bool> bold, std::optional<bool> italic)
{
    QFont f = w->font();
    if (bold)
        f.setBold(*bold);
    if (italic)
        f.setItalic(*italic);
    w->setFont(f);
}

// An invalid colour leaves that part of the palette alone. The foreground goes into three roles,
// so labels (WindowText), edits (Text) and buttons (ButtonText) all take it. Auto-fill is switched
// on only for the Window role; with the Base or Button role the widget paints that role itself.
void setColours(QWidget *w, const QColor &back, const QColor &fore, QPalette::ColorRole backRole = QPalette::Window)
{
    QPalette p = w->palette();
    if (back.isValid()) {
        p.setColor(backRole, back);
        // Buttons and boxes fill their background with their own role.
        if (backRole == QPalette::Window)
            p.setColor(w->backgroundRole(), back);
    }
    if (fore.isValid()) {
        p.setColor(QPalette::WindowText, fore);
        p.setColor(QPalette::Text, fore);
        p.setColor(QPalette::ButtonText, fore);
    }
    w->setPalette(p);
    if (backRole == QPalette::Window && back.isValid())
        w->setAutoFillBackground(true);
}

// Limits what the user types, not what the screen writes: a line edit's own
// length limit would also cut a proposed number above 999999 to six digits.
class TypedLengthLimit : public QValidator
{
public:
    TypedLengthLimit(int limit, QObject *parent) : QValidator(parent), m_limit(limit) {}
    // Only the length is checked: empty text, letters and up to the limit of any characters are
    // all Acceptable. A longer text is Invalid, which makes the line edit refuse the keystroke.
    State validate(QString &input, int &) const override { return input.size() <= m_limit ? Acceptable : Invalid; }

private:
    int m_limit;
};

// The stored cheque number as the number box shows it: six digits.
QString sixDigits(const QString &cno)
{
    // Examples: "42" gives "000042", and " 12.6 " rounds to "000013". "1234567" stays "1234567",
    // because 6 is a minimum width, not a cut. Text that is not a number is returned unchanged.
    bool ok = false;
    const double d = cno.trimmed().toDouble(&ok);
    // "inf", "nan" or 1e308 have no whole number: kept as text, which the number box refuses.
    if (!ok || !std::isfinite(d) || std::abs(d) >= 1e15)
        return cno;
    // The 1e15 bound above keeps the rounded value inside qlonglong, so llround cannot overflow
    // here.
    return QStringLiteral("%1").arg(qlonglong(std::llround(d)), 6, 10, QLatin1Char('0'));
}

// Any number other than zero is on: "1", "2" and "-1" are on, while "0", "" and "abc" are off.
bool isOn(const QString &value)
{
    bool ok = false;
    const double d = value.trimmed().toDouble(&ok);
    return ok && d != 0;
}

} // namespace

// The window is a frameless tool window, and WA_DeleteOnClose destroys it when it closes. Only the
// first window built registers itself as the instance that instance() and existing() return.
frmMain::frmMain(QWidget *owner) : Window(QStringLiteral("frmMain"), owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    UseInstalledFonts();
    if (!existing())
        setInstance(this);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    FormFont = QFont(QStringLiteral("Arial"));
    FormFont.setPointSizeF(10);

    // The controls must exist before the menu and setpos: setpos reads the fields' geometry to
    // place the captions beside them.
    buildControls();
    m_menu = new ChequeMenu(this);
    setpos();

    // Initialize: a fresh cheque is never a security cheque and is dated today.
    m_securityBox->setChecked(false);
    m_dateBox->setDate(QDate::currentDate());
    // Connected only after the starting state is set, so setting that state does not run
    // chSec_Click.
    connect(m_securityBox, &QCheckBox::toggled, this, &frmMain::chSec_Click);
    wireEntryFields();
    followLateEndings();

    // 10305 by 4530 twips is the starting cheque size. centre() measures the window, so it has to
    // run after the resize. installKeyFilter runs last so it reaches every child built above.
    resize(px(10305), py(4530));
    centre();
    installKeyFilter(this);
}

frmMain::~frmMain() = default;

frmMain *frmMain::instance(QWidget *owner)
{
    // Form_Load runs only for a newly created window; later calls return the existing window
    // without loading it again.
    if (frmMain *w = existing())
        return w;
    auto *w = new frmMain(owner);
    w->Form_Load();
    return w;
}

// Each missing part keeps the widget's current value. For example, with only width = 6600, the box
// keeps its place and height and becomes px(6600) wide. moveLeft and moveTop shift the rectangle
// without changing its size.
void frmMain::applyRect(QWidget *w, const std::optional<double> &width, const std::optional<double> &height,
                        const std::optional<double> &left, const std::optional<double> &top)
{
    QRect g = w->geometry();
    if (width)
        g.setWidth(px(*width));
    if (height)
        g.setHeight(py(*height));
    if (left)
        g.moveLeft(px(*left));
    if (top)
        g.moveTop(py(*top));
    w->setGeometry(g);
    // The stored twips are what the designer reads back: a layout saved
    // again unchanged keeps them exactly.
    const QRectF was = designSurface().geometryTwips(w);
    RememberPlaceInTwips(w, QRectF(left ? *left : was.left(), top ? *top : was.top(), width ? *width : was.width(),
                                   height ? *height : was.height()));
}

// placeTwips takes left, top, width and height in twips, as the button lambda below passes them.
// The bottom bar and button row are placed against the starting 4530-twip height; Form_Resize
// moves them for other heights.
void frmMain::buildControls()
{
    const QColor fieldColour = BgrColor(0x00DBF2DC);
    // The fields fill their text area with the Base role, so the colour goes there and auto-fill
    // stays off.
    auto field = [&](QWidget *w) { setColours(w, fieldColour, QColor(), QPalette::Base); };

    m_referenceBox = make<QPlainTextEdit>(this, "Text3");
    m_referenceBox->setTabChangesFocus(true); // Tab moves on, as in every field
    m_referenceBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field(m_referenceBox);
    placeTwips(m_referenceBox, 1200, 600, 2400, 375);
    m_referenceCaption = make<QLabel>(this, "Label1");
    m_referenceCaption->setText(QStringLiteral("Ref "));
    // Captions are only sized here; setpos moves each one so that it ends at its field's left
    // edge.
    m_referenceCaption->resize(px(495), py(255));
    // Shown by Activate only when the reference is switched on.
    m_referenceBox->hide();
    m_referenceCaption->hide();

    m_dateBox = make<DateBox>(this, "dt");
    m_dateBox->setCalendarPopup(true);
    field(m_dateBox);
    placeTwips(m_dateBox, 7800, 450, 1935, 375);
    m_dateCaption = make<QLabel>(this, "Label5");
    m_dateCaption->setText(QStringLiteral("Date "));
    m_dateCaption->resize(px(495), py(255));

    m_payeeBox = make<QComboBox>(this, "Combo1");
    m_payeeBox->setEditable(true);
    // A typed entry is inserted at its sorted place, so the list stays in the order the completer
    // below is told to expect.
    m_payeeBox->setInsertPolicy(QComboBox::InsertAlphabetically);
    // An office may keep hundreds of thousands of payees: the list is one
    // string model filled at once, its rows share one height, and the box's
    // size does not follow its items (the layout gives the width, the font
    // the height), so neither the fill nor a font change measures every name.
    // With no icon room asked for, the height is the font's as before.
    m_payeeBox->setModel(new QStringListModel(m_payeeBox));
    // qobject_cast gives null if the popup view is not a list view; uniform row heights are then
    // simply not set.
    if (auto *list = qobject_cast<QListView *>(m_payeeBox->view()))
        list->setUniformItemSizes(true);
    m_payeeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_payeeBox->setIconSize(QSize(0, 0));
    // The box's own completer follows every chosen item; told the list is
    // sorted case-blind (adcmb), it searches it by halving too.
    if (QCompleter *c = m_payeeBox->completer())
        c->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    field(m_payeeBox);
    placeTwips(m_payeeBox, 1800, 1200, 6600, 315);
    // placeTwips set the stored height; this replaces it with the height the current font asks
    // for.
    fitComboHeight();
    m_payeeCaption = make<QLabel>(this, "Label2");
    m_payeeCaption->setText(QStringLiteral("Pay Against  "));
    m_payeeCaption->resize(px(1215), py(255));
    // The second payee line. setpos shows and places it only when the account uses a two-line
    // payee.
    m_payeeLine2 = make<QLabel>(this, "txtPay2");
    m_payeeLine2->hide();

    m_wordsLine1 = make<QLineEdit>(this, "Text2");
    field(m_wordsLine1);
    placeTwips(m_wordsLine1, 1800, 1800, 7800, 375);
    m_wordsLine2 = make<QPlainTextEdit>(this, "Text6");
    m_wordsLine2->setTabChangesFocus(true);
    m_wordsLine2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_wordsLine2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field(m_wordsLine2);
    placeTwips(m_wordsLine2, 600, 2250, 7200, 375);
    m_wordsCaption = make<QLabel>(this, "Label3");
    m_wordsCaption->setText(QStringLiteral("Words  "));
    m_wordsCaption->resize(px(735), py(255));

    m_amountBox = make<QLineEdit>(this, "Text1");
    field(m_amountBox);
    placeTwips(m_amountBox, 7500, 2850, 2415, 420);
    m_amountCaption = make<QLabel>(this, "Label4");
    m_amountCaption->setText(QStringLiteral("Amount  "));
    m_amountCaption->resize(px(855), py(255));

    // Right-aligned, so each caption's text ends where its field begins.
    for (QLabel *l : {m_referenceCaption, m_payeeCaption, m_wordsCaption, m_amountCaption, m_dateCaption})
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);

    m_stamp = make<PictureLabel>(this, "Image3");
    placeTwips(m_stamp, 300, 150, 1950, 510);
    m_logo = make<PictureLabel>(this, "Logo");
    m_logo->setScaledContents(true);
    placeTwips(m_logo, 3600, 100, 1200, 450);
    // Shown by getFontData only when the account aligns amounts on the decimal point.
    m_decimalBar = make<QFrame>(this, "lineSep");
    setColours(m_decimalBar, QColor(64, 64, 64), QColor());
    m_decimalBar->hide();

    // Design boxes: while designing they stand for the date, payee, stamp and logo.
    auto designFont = [](QWidget *w, const char *family, double size) {
        QFont f{QString::fromLatin1(family)};
        f.setPointSizeF(size);
        f.setBold(true);
        w->setFont(f);
    };
    m_designDateBox = make<QLineEdit>(this, "Text4");
    field(m_designDateBox);
    designFont(m_designDateBox, "Tahoma", 9);
    m_designDateBox->setToolTip(QStringLiteral("Date Feild"));
    placeTwips(m_designDateBox, 7320, 720, 1815, 285);
    m_designPayeeBox = make<QLineEdit>(this, "Text5");
    field(m_designPayeeBox);
    designFont(m_designPayeeBox, "Tahoma", 8.25);
    m_designPayeeBox->setToolTip(QStringLiteral("Payee Name"));
    placeTwips(m_designPayeeBox, 1560, 1560, 4215, 285);
    m_designStampBox = make<QLabel>(this, "aptxt");
    m_designStampBox->setText(QStringLiteral("AP Image"));
    m_designStampBox->setAlignment(Qt::AlignCenter);
    setColours(m_designStampBox, fieldColour, BgrColor(0x000000C0));
    designFont(m_designStampBox, "Arial", 8.25);
    m_designStampBox->setToolTip(QStringLiteral("AP Image"));
    placeTwips(m_designStampBox, 120, 600, 1935, 375);
    m_designLogoBox = make<QLabel>(this, "txtLogo");
    m_designLogoBox->setText(QStringLiteral("Logo"));
    setColours(m_designLogoBox, BgrColor(0x00E0E0E0), QColor());
    designFont(m_designLogoBox, "Arial", 8.25);
    m_designLogoBox->setToolTip(QStringLiteral("Adjust your Logo Location"));
    placeTwips(m_designLogoBox, 2160, 2880, 615, 405);
    for (QLabel *l : {m_designStampBox, m_designLogoBox}) {
        // Text boxes in the design: they take the focus, so the arrow keys nudge them.
        l->setFocusPolicy(Qt::ClickFocus);
        l->setFrameShape(QFrame::Box);
    }
    // The first sizing handle, index 0. CreateSizingHandles adds indexes 1 to 7 beside it.
    auto *handle = make<QLabel>(this, "picHandle");
    handle->setProperty("index", 0);
    handle->resize(px(75), py(75));
    setColours(handle, BgrColor(0x00404040), QColor());
    m_sizingHandles = {handle};
    for (QWidget *w : std::initializer_list<QWidget *>{m_designDateBox, m_designPayeeBox, m_designStampBox, m_designLogoBox, handle})
        w->hide();

    // The bottom bar.
    m_bottomBar = make<QFrame>(this, "Label17");
    setColours(m_bottomBar, QColor(74, 93, 35), QColor());
    // The bar's top sits 900 twips above the bottom of the 4530-twip window; Form_Resize keeps
    // that distance for other heights.
    placeTwips(m_bottomBar, 0, 4530 - 900, 10305, 855);
    m_barStrip = make<QLabel>(m_bottomBar, "Image5");
    m_barStrip->setScaledContents(true);
    m_barStrip->setPixmap(BarStripPicture());
    m_barStrip->setGeometry(0, 0, px(10305), py(105));
    m_barLine = make<QFrame>(m_bottomBar, "Line1");
    setColours(m_barLine, QColor(40, 48, 20), QColor());
    // The line is 4 pixels tall at any resolution; only its width follows the window.
    m_barLine->setGeometry(0, 0, px(10305), 4);
    m_bankCaption = make<QLabel>(m_bottomBar, "Label9");
    m_bankCaption->setText(QStringLiteral("Bank :"));
    m_bankCaption->move(px(120), py(120));
    m_accountLabel = make<QLabel>(m_bottomBar, "Label6");
    m_accountLabel->move(px(840), py(120));
    m_securityBox = make<QCheckBox>(m_bottomBar, "chSec");
    m_securityBox->setText(QStringLiteral("Security Cheque"));
    m_securityBox->setToolTip(QStringLiteral("Prints with out Date"));
    m_securityBox->move(px(120), py(360));
    m_securityBox->adjustSize();
    m_numberCaption = make<QLabel>(m_bottomBar, "lblCap");
    m_numberCaption->setText(QStringLiteral("No:"));
    m_numberCaption->move(px(3000), py(370));
    m_statusText = make<QLabel>(m_bottomBar, "Label8");
    m_statusText->hide();
    // With no background colour and the Base role, only the text turns white; auto-fill stays off
    // and the bar shows through.
    for (QLabel *l : {m_bankCaption, m_accountLabel, m_numberCaption})
        setColours(l, QColor(), Qt::white, QPalette::Base);
    m_bankCaption->adjustSize();
    m_numberCaption->adjustSize();
    setColours(m_securityBox, QColor(74, 93, 35), Qt::white);

    // Number box and buttons stand on the window, over the bar.
    m_chequeNumberBox = make<QLineEdit>(this, "txtCno");
    m_chequeNumberBox->setFrame(false);
    m_chequeNumberBox->setAlignment(Qt::AlignCenter);
    m_chequeNumberBox->setValidator(new TypedLengthLimit(6, m_chequeNumberBox));
    m_chequeNumberBox->setToolTip(QStringLiteral("Enter the Last Cheque No:"));
    setColours(m_chequeNumberBox, BgrColor(0x00E0E0E0), BgrColor(0x00CC6600), QPalette::Base);
    QFont cnoFont(QStringLiteral("Arial"));
    cnoFont.setPointSizeF(9.75);
    cnoFont.setBold(true);
    m_chequeNumberBox->setFont(cnoFont);
    // 550 twips above the bottom, the same row the buttons use.
    placeTwips(m_chequeNumberBox, 3360, 4530 - 550, 855, 315);

    QFont buttonFont(QStringLiteral("Tahoma"));
    buttonFont.setPointSizeF(6.75);
    buttonFont.setBold(true);
    auto button = [&](const char *name, const QString &caption, const QString &tip, double left, double top,
                      double w, double h) {
        auto *b = make<QPushButton>(this, name);
        b->setText(caption);
        b->setToolTip(tip);
        b->setFont(buttonFont);
        setColours(b, BgrColor(0x008ECD85), QColor(), QPalette::Button);
        placeTwips(b, left, top, w, h);
        return b;
    };
    m_addPartyButton = button("Command3", QStringLiteral("&Add Party"), QString(), 4320, 4530 - 550, 1000, 350);
    m_printButton = button("Command2", QStringLiteral("&Print"), QStringLiteral("Print Cheque"), 5400, 4530 - 550, 1000, 350);
    m_wordsButton = button("Command1", QStringLiteral("&Words"), QStringLiteral("Convert to Words"), 6480, 4530 - 550, 1000, 350);
    m_saveButton = button("Command5", QStringLiteral("&Save"), QStringLiteral("Save Cheque Entry"), 7560, 4530 - 550, 1000, 350);
    m_menuButton = button("Cmmand5", QStringLiteral("Menu"), QString(), 60, 60, 615, 350);
    // Reachable only through the tab order: it lies outside the visible window.
    m_hideButton = button("Command4", QStringLiteral("Command4"), QString(), 9000, 8400, 195, 195);
    connect(m_wordsButton, &QPushButton::clicked, this, &frmMain::ComposeAmountInWords);
    connect(m_printButton, &QPushButton::clicked, this, &frmMain::RequestChequePrint);
    connect(m_addPartyButton, &QPushButton::clicked, this, &frmMain::Command3_Click);
    connect(m_saveButton, &QPushButton::clicked, this, &frmMain::RecordChequeEntry);
    connect(m_hideButton, &QPushButton::clicked, this, &frmMain::Command4_Click);
    // The menu opens at the button's bottom-left corner, just below it.
    connect(m_menuButton, &QPushButton::clicked, this,
            [this] { m_menu->PopupBankMenu(ChequeMenu::MenuPlace::MenuButton, m_menuButton->mapToGlobal(m_menuButton->rect().bottomLeft())); });

    // Hidden sources and holders.
    m_accountPayeeSource = make<QLabel>(this, "Image1");
    m_accountPayeeSource->setPixmap(AccountPayeeStampPicture());
    m_nonNegotiableSource = make<QLabel>(this, "Image2");
    m_nonNegotiableSource->setPixmap(NonNegotiableStampPicture());
    m_chequeImage = make<QLabel>(this, "Image7");
    m_themeHolder = make<QWidget>(this, "Picture1");
    for (QWidget *w : std::initializer_list<QWidget *>{m_accountPayeeSource, m_nonNegotiableSource, m_chequeImage, m_themeHolder})
        w->hide();

    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("Tray"));
    m_tray->setIcon(QIcon(ChequeEmblemPicture(QSize(32, 32))));
    m_tray->setToolTip(QStringLiteral("Vellumo..."));
    // A right click on the tray icon (Context) opens the menu; a click or a double click restores
    // the window. Any other activation is ignored.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context)
            Tray_MouseButton(2);
        else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Tray_Restore();
    });

    // Hidden labels carrying message wording (the language file may replace it).
    auto hiddenText = [this](const char *name, const QString &text) { return WordingLabel(this, name, text); };
    m_noPayeeText = hiddenText("lbl1", QStringLiteral("Please enter the name of the payee."));
    m_noAccountText = hiddenText("lbl2", QStringLiteral("Please select the bank account of this cheque first."));
    m_previewHintText = hiddenText("lbl3", QStringLiteral("Check the cheque in the preview: press Enter to print it, Esc to go back."));
    m_designOffCaption = hiddenText("cap", QStringLiteral("New Cheque Design"));
    m_designOnCaption = hiddenText("cap1", QStringLiteral("Save Cheque Design"));
    m_exitQuestion = hiddenText("lblExit", QStringLiteral("Do you want to close Vellumo?"));
    m_pictureRefusedText = hiddenText("lbl4", QStringLiteral("The account's cheque image cannot be shown:"));

    // Right presses on the bar and the stamp open their own menu variants in eventFilter.
    for (QWidget *w : std::initializer_list<QWidget *>{m_bottomBar, m_stamp})
        w->installEventFilter(this);
    // Raised above the bar, a sibling that covers the same strip, so the bar does not paint over
    // them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_wordsButton, m_printButton, m_addPartyButton, m_saveButton, m_chequeNumberBox})
        w->raise();
}

// Only widgets whose top-level window is this one are filtered; popups that are windows of their
// own are skipped. Widgets created after this call, such as the sizing handles made in Form_Load,
// are not filtered.
void frmMain::installKeyFilter(QWidget *root)
{
    root->installEventFilter(this);
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->window() == this)
            w->installEventFilter(this);
}

// A value set through OverrideTrayAvailable wins; passing nullopt there returns the choice to the
// system.
bool frmMain::TrayAvailable()
{
    if (trayOverride())
        return *trayOverride();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void frmMain::OverrideTrayAvailable(std::optional<bool> available)
{
    trayOverride() = available;
}

// ---------------------------------------------------------------- life cycle

void frmMain::Form_Load()
{
    // With no printer stored, the settings screen opens modeless beside this one. Theme and
    // language are prepared before the design-menu caption is copied, so the caption takes the
    // language's wording. The database step comes before admenu and getBank, which read accounts
    // from it. admenu fills the account menu before getBank picks an entry from it.
    if (ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("Printer"), QString()).isEmpty())
        OpenForm(QStringLiteral("frmSettings"), this, FormShow::Modeless);
    DesignModeFlag = 0;
    PrepareForm(this, LoadStep::Theme | LoadStep::Language, m_themeHolder);
    m_menu->newbank->setText(m_designOffCaption->text());
    const bool admin = CurrentSession().isAdmin();
    // These menu actions are usable only by an administrator of the current session.
    for (QAction *a : {m_menu->addUser, m_menu->newbank, m_menu->mnuSettings, m_menu->upData, m_menu->chkAutoformat})
        a->setEnabled(admin);
    m_accountPayeeSource->hide();
    m_nonNegotiableSource->hide();
    PrepareForm(this, LoadStep::Database);
    m_amountBox->clear();
    m_wordsLine1->clear();
    if (TrayAvailable())
        m_tray->show();
    CreateSizingHandles();
    admenu();
    getBank();
    // Filled once the account has set the payee box's fonts.
    adcmb();
}

// Runs on each activation, so changes made in the settings screen take effect when the window
// comes back. Everything after the account-label check needs a shown account; with none, it stops
// after the settings.
void frmMain::Form_Activate()
{
    if (WordsLanguage == QLatin1String("Arabic"))
        setFontFamily(m_payeeBox, QStringLiteral("Arabic Transparent"));
    // toShort gives 0 for text that is not a whole number, so only "1" turns capitals on; "2", ""
    // and "abc" leave them off.
    m_options.capitals = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("caps"), 0).trimmed().toShort() == 1;
    frmFoil *foil = frmFoil::instance(LoadedForm("frmMdi"));
    // The header bar takes the window's background colour.
    setColours(foil, palette().color(QPalette::Window), QColor());
    m_options.runningBalance =
        ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("balance"), QStringLiteral("0")) == QLatin1String("1");
    // A value that is not a number counts as 0: the reference stays hidden.
    const bool showRef = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("Ref"), 0).trimmed().toDouble() == 1;
    m_referenceBox->setVisible(showRef);
    m_referenceCaption->setVisible(showRef);
    if (!ChequeDateFormat.isEmpty())
        m_dateBox->setDisplayFormat(ChequeDateFormat);
    if (m_accountLabel->text().isEmpty())
        return;
    const qint32 key = shownAccountKey();
    // A stored fraction replaces the current one; with none stored, the current one stays.
    if (const std::optional<QString> fraction = ReadAccountFraction(key))
        m_options.fraction = *fraction;
    m_payeeBox->setMaxVisibleItems(5);
    setColours(m_securityBox, m_bottomBar->palette().color(QPalette::Window), Qt::white);
    m_securityBox->update();
    PaintChequeBackground();
}

// Re-anchors the bottom bar and the button row to the new height. While the design menu is on, the
// two ruler forms, if loaded, are stretched 400 twips past the window and set 400 twips above it
// or to its left.
void frmMain::Form_Resize()
{
    // The setting is read again here because PaintChequeBackground at the end depends on it.
    readShowImageSetting();
    const int W = width();
    const int H = height();
    m_barStrip->resize(W, m_barStrip->height());
    if (m_menu->designMenuOn()) {
        if (QWidget *r1 = LoadedForm("frmR1")) {
            r1->resize(W + px(400), r1->height());
            r1->move(r1->x(), y() - py(400));
        }
        if (QWidget *r2 = LoadedForm("frmR2")) {
            r2->resize(r2->width(), H + py(400));
            r2->move(x() - px(400), r2->y());
        }
    }
    // The bar keeps its height; only its top moves, to 900 twips above the bottom, as in the
    // starting layout.
    m_bottomBar->setGeometry(0, H - py(900), W, m_bottomBar->height());
    m_barLine->resize(W, m_barLine->height());
    for (QWidget *w : std::initializer_list<QWidget *>{m_wordsButton, m_printButton, m_addPartyButton, m_saveButton, m_chequeNumberBox})
        w->move(w->x(), H - py(550));
    // The number caption is a child of the bar, so its y counts from the bar's top and stays at
    // 370 twips.
    m_numberCaption->move(m_numberCaption->x(), py(370));
    // While designing, the header bar is neither shown nor moved.
    if (!DesignMode)
        showFoil();
    cmbRefresh();
    PaintChequeBackground();
}

void frmMain::readShowImageSetting()
{
    // The "img" value under "Show" decides whether the account's cheque picture is drawn behind
    // the fields.
    m_options.showImage = isOn(RegReadValue(App, QStringLiteral("Show"), QStringLiteral("img"), 0));
}

void frmMain::showImageSettingChanged()
{
    readShowImageSetting();
    PaintChequeBackground();
}

void frmMain::Form_Unload()
{
    // Gives the field boxes their own context menus back, in case design mode had held them back.
    makeEdit();
    // The shared connections stay open: the register, the voucher and batch
    // screens may still be open on them (their Refresh showed 0 rows and no
    // message when this screen closed them). They close with the program.
}

void frmMain::cmbRefresh()
{
    // Repaints the buttons and number box after Form_Resize has moved them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_wordsButton, m_printButton, m_addPartyButton, m_chequeNumberBox})
        w->update();
}

void frmMain::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The window colour is painted first; the background picture, already scaled to the window's
    // size in PaintChequeBackground, goes over it at the top-left.
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
}

void frmMain::mousePressEvent(QMouseEvent *e)
{
    // A right press on a free part of the window opens the menu; the press still goes on to the
    // base handler.
    if (e->button() == Qt::RightButton)
        m_menu->PopupBankMenu(ChequeMenu::MenuPlace::FreeArea, e->globalPosition().toPoint());
    QWidget::mousePressEvent(e);
}

void frmMain::closeEvent(QCloseEvent *e)
{
    // WA_DeleteOnClose destroys the window once the event is accepted, so the unload work has to
    // run here, first.
    Form_Unload();
    e->accept();
}

bool frmMain::eventFilter(QObject *watched, QEvent *e)
{
    // The press is consumed (return true) so it does not travel on to the window's own
    // mousePressEvent and open the free-area menu as well.
    if (e->type() == QEvent::MouseButtonPress && (watched == m_bottomBar || watched == m_stamp)) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::RightButton) {
            m_menu->PopupBankMenu(watched == m_stamp ? ChequeMenu::MenuPlace::Stamp : ChequeMenu::MenuPlace::BottomBar,
                                  me->globalPosition().toPoint());
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        // The window sees every key first. A key the focused control does not
        // take is handed on to its parents and comes back through here: it
        // must act once only.
        auto *w = qobject_cast<QWidget *>(watched);
        // For example, Ctrl+A typed in the payee box is first seen here for that box, which
        // becomes m_keyTarget. If the box ignores the key, Qt sends the same event object to the
        // window; the window is an ancestor of the box, so handedUp is true and the shortcut does
        // not run twice.
        const bool handedUp = e == m_keyEvent && m_keyTarget && w && w != m_keyTarget && w->isAncestorOf(m_keyTarget);
        if (!handedUp) {
            m_keyEvent = e;
            m_keyTarget = w;
            auto *ke = static_cast<QKeyEvent *>(e);
            // Only Ctrl on its own counts, with or without the keypad flag; Ctrl+Shift+A does not.
            // The key is not consumed, so the control still receives it.
            if ((ke->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
                handleCtrlKey(ke->key());
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmMain::handleCtrlKey(int key)
{
    // Keys not listed do nothing.
    switch (key) {
    case Qt::Key_A:
        m_menu->apay_Click();
        break;
    case Qt::Key_N:
        m_menu->noneg_Click();
        break;
    case Qt::Key_M:
        m_menu->PopupBankMenu(ChequeMenu::MenuPlace::CtrlM, QCursor::pos());
        break;
    case Qt::Key_F:
        m_menu->findV_Click();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------- accounts, layout

void frmMain::admenu()
{
    // The menu is filled with the active, laid-out accounts of the session's company.
    m_menu->setAccounts(ActiveLaidOutAccounts(CurrentSession().companyKey));
}

// The entry fields are emptied whatever the index. Menu positions from 2 up hold accounts, so a
// smaller index selects nothing, and the background is still repainted.
void frmMain::SelectAccountByMenuIndex(int index)
{
    readShowImageSetting();
    m_wordsLine1->clear();
    m_wordsLine2->clear();
    m_amountBox->clear();
    m_referenceBox->clear();
    QAction *item = index >= 2 ? m_menu->bankname(index) : nullptr;
    if (item) {
        // Choosing an account while designing leaves design mode.
        if (m_menu->designMenuOn()) {
            DesignMode = 0;
            DesignModeFlag = 0;
        }
        const QVariant key = item->data();
        // A label that cannot be looked up is no account (key 0), as one that is not there.
        MBankauto = key.isValid() ? key.toInt() : GetAccountKey(ChequeMenu::AccountLabel(item)).valueOr(0);
        getBankDet(MBankauto);
        // The layout's number is where the cheque book started; the box offers
        // the account's next free number, so a print without Words is not
        // refused for a number already issued.
        if (!m_accountLabel->text().isEmpty())
            GetNewNo();
        // Remembered so that getBank selects the same account on the next start.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), ChequeMenu::AccountLabel(item));
        // The order matters. getFontData sets the fields' fonts, setFormFont then copies the first
        // words line's font into FormFont, and setpos runs last because caption heights follow the
        // fields' final sizes.
        getFontData();
        setFormFont();
        setpos();
        // The totals line was the last account's: emptying the amount box
        // above reckoned it on that account, or not at all.
        showAmountStatus(m_options.runningBalance);
    }
    PaintChequeBackground();
}

// With no stored layout, the fields keep their places and only centring and the header bar run.
// When only one cheque dimension is stored, the other keeps the window's current size.
void frmMain::getBankDet(qint32 accountKey)
{
    if (const std::optional<ChequeLayout> l = ReadChequeLayout(accountKey)) {
        if (l->accountKey) {
            m_layoutKey = *l->accountKey;
            m_accountLabel->setText(GetAccountName(*l->accountKey));
            m_accountLabel->adjustSize();
        }
        if (l->chequeWidth && l->chequeHeight) {
            resize(px(*l->chequeWidth), py(*l->chequeHeight));
        } else if (l->chequeWidth) {
            resize(px(*l->chequeWidth), height());
        } else if (l->chequeHeight) {
            resize(width(), py(*l->chequeHeight));
        }
        // The stored sizes are kept as whole twips in mWidth and mHight.
        if (l->chequeWidth)
            mWidth = qint16(*l->chequeWidth);
        if (l->chequeHeight)
            mHight = qint16(*l->chequeHeight);
        applyRect(m_referenceBox, l->ref.width, l->ref.height, l->ref.left, l->ref.top);
        applyRect(m_dateBox, l->date.width, l->date.height, l->date.left, l->date.top);
        // The payee box keeps the height its font gives it; the designer keeps the stored one.
        applyRect(m_payeeBox, l->payWidth, std::nullopt, l->payLeft, l->payTop);
        m_payHeightTwips = l->payHeight;
        if (l->accountKey) {
            const QString k = QString::number(*l->accountKey);
            bool ok = false;
            // Read per account key. A value that is not a whole number leaves twoLinePayee as it
            // was; "2" turns it off.
            const qint16 two = ReadSetting(App, QStringLiteral("line2"), k, 0).trimmed().toShort(&ok);
            if (ok)
                m_options.twoLinePayee = two == 1;
            // The gap between the two payee lines, in twips, defaulting to 15. setpos uses it
            // through py(lnHight).
            const qint16 gap = ReadSetting(App, QStringLiteral("height"), k, 15).trimmed().toShort(&ok);
            if (ok)
                lnHight = gap;
        }
        applyRect(m_wordsLine1, l->words.width, l->words.height, l->words.left, l->words.top);
        applyRect(m_amountBox, l->amount.width, l->amount.height, l->amount.left, l->amount.top);
        applyRect(m_wordsLine2, l->words2.width, l->words2.height, l->words2.left, l->words2.top);
        applyLayoutFonts(*l);
        // Shown as six digits by sixDigits; a stored number that is not a plain number is shown as
        // stored.
        if (l->cno)
            m_chequeNumberBox->setText(sixDigits(*l->cno));
        // The stamp is only moved; its size comes from the stamp picture that applyStampSetting
        // puts on it.
        applyRect(m_stamp, std::nullopt, std::nullopt, l->stampLeft, l->stampTop);
        applyRect(m_logo, l->logo.width, l->logo.height, l->logo.left, l->logo.top);
        // The logo's design box takes the same rectangle as the logo, so the designer shows it
        // where the logo prints.
        applyRect(m_designLogoBox, l->logo.width, l->logo.height, l->logo.left, l->logo.top);
    }
    // Centred: the same account in the same place every time (the toolbar
    // keeps its launchers clear of it).
    centre();
    showFoil();
    // The security box's background follows the bar's colour, and its text keeps the colour it
    // has.
    setColours(m_securityBox, m_bottomBar->palette().color(QPalette::Window), m_securityBox->palette().color(QPalette::WindowText));
}

// The account whose layout is shown, by the key that laid it out while
// Label6 still names it; a label is looked up only when it is all there is.
qint32 frmMain::shownAccountKey() const
{
    if (m_accountLabel->text().isEmpty())
        return 0;
    // For example, with layout key 7 whose account name still equals the label, 7 is returned
    // without a lookup by name; once the name and the label differ, the label is looked up
    // instead.
    if (m_layoutKey && GetAccountName(m_layoutKey) == m_accountLabel->text())
        return m_layoutKey;
    return GetAccountKey(m_accountLabel->text()).valueOr(0); // no account when the lookup fails
}

// The layout's font sizes on its boxes: the paper prints in them, so the
// payee and the words are fitted and split in them.
void frmMain::applyLayoutFonts(const ChequeLayout &l)
{
    // The combo height is fitted straight after the payee font changes, because its height comes
    // from the font. FormFont takes the figures size, so formTextWidth measures words in the size
    // they print in.
    setFontSize(m_referenceBox, l.fontRef);
    setFontSize(m_dateBox, l.fontDate);
    setFontSize(m_payeeBox, l.fontPay);
    fitComboHeight();
    setFontSize(m_wordsLine1, l.fontFigures);
    setFontSize(m_wordsLine2, l.fontFigures);
    if (l.fontFigures && *l.fontFigures > 0)
        FormFont.setPointSizeF(*l.fontFigures);
    setFontSize(m_amountBox, l.fontAmount);
}

// Read again on every Words: a layout stored since the account was shown
// (its first design gives it 12-point fonts) prints in its own sizes, not in
// those the screen started with.
void frmMain::takeStoredFontSizes()
{
    // Skipped while designing, so the sizes being set in the designer are not overwritten, and
    // skipped when no account is shown.
    if (DesignMode || m_accountLabel->text().isEmpty())
        return;
    if (const std::optional<ChequeLayout> l = ReadChequeLayout(MBankauto))
        applyLayoutFonts(*l);
}

void frmMain::fitComboHeight()
{
    // Only the height changes, to what the box's size hint gives for its font; the width set by
    // the layout stays.
    m_payeeBox->resize(m_payeeBox->width(), m_payeeBox->sizeHint().height());
}

void frmMain::getBank()
{
    // With no remembered account, the first menu account (position 2) is chosen if there is one.
    // Otherwise every menu entry whose label matches is selected in turn, so with duplicate labels
    // the last match stays selected, and with no match nothing is selected.
    const QString s = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), QString());
    if (s.isEmpty()) {
        if (m_menu->bankname(2))
            SelectAccountByMenuIndex(2);
        return;
    }
    const int count = m_menu->banknameCount();
    for (int i = 2; i <= count; ++i)
        if (m_menu->bankname(i) && ChequeMenu::AccountLabel(m_menu->bankname(i)) == s)
            SelectAccountByMenuIndex(i);
}

void frmMain::centre()
{
    // Centred on the screen the window is on; without a screen it stays where it is.
    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
}

void frmMain::showFoil()
{
    // The header bar is placed 1200 twips above the window, 1200 twips tall and 20 pixels narrower
    // than the window.
    frmFoil *foil = frmFoil::instance(LoadedForm("frmMdi"));
    // Shown where it was hidden, but not raised: a print another window
    // asked for must not put the bar over that window.
    if (foil->isMinimized() || !foil->isVisible())
        RaiseAboveOwner(foil);
    foil->setGeometry(x(), y() - py(1200), width() - px(20), py(1200));
    const qint32 key = shownAccountKey();
    // The title comes from the account caption when the shown account's key is known, otherwise
    // from the label's bank-account caption; two spaces are added after it.
    const QString title = (key ? GetAccountCaption(key) : GetBankAccountCaption(m_accountLabel->text())) + QStringLiteral("  ");
    foil->showAccount(title, m_bottomBar->palette().color(QPalette::Window));
}

void frmMain::BringForward()
{
    BringToFront(this);
    // The header bar is raised only when it exists and is visible, so a hidden bar stays hidden.
    if (frmFoil *foil = frmFoil::existing(); foil && foil->isVisible())
        RaiseAboveOwner(foil);
}

void frmMain::disbCap(bool hide)
{
    // The reference caption is not included: Form_Activate shows or hides it together with the
    // reference box.
    for (QLabel *l : {m_payeeCaption, m_wordsCaption, m_dateCaption, m_amountCaption})
        l->setVisible(!hide);
}

void frmMain::PaintChequeBackground()
{
    // The old picture is dropped first, so no path below leaves a previous account's background on
    // screen.
    m_background = QPixmap();
    update();
    if (!m_options.showImage) {
        disbCap(DesignMode != 0); // the designer keeps them hidden
        return;
    }
    disbCap(true);
    // Account key 0 means no account, so there is no picture to read.
    if (MBankauto == 0)
        return;
    QByteArray bytes;
    bool found = false;
    // A failed read leaves the picture held before; no image, or one that
    // cannot be decoded, leaves none.
    if (ReadBankChequeImage(MBankauto, &bytes, &found)) {
        QImage image;
        QString why;
        if (found && !DecodePicture(bytes, &image, &why) && m_pictureRefusalShownFor != MBankauto) {
            // Said once per account, not on every repaint.
            m_pictureRefusalShownFor = MBankauto;
            ShowMessage(m_pictureRefusedText->text() + QLatin1Char(' ') + why, QMessageBox::Ok, QString(),
                        QMessageBox::Warning, this);
        }
        // A picture that is not found or cannot be decoded leaves an empty pixmap, and the
        // background stays clear.
        m_chequeImage->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }
    // When minimized, the picture is held in m_chequeImage but not scaled; the next call after
    // restoring scales it.
    if (isMinimized())
        return;
    const QPixmap source = m_chequeImage->pixmap();
    if (source.isNull())
        return;
    // Stretched to fill the window exactly, ignoring the picture's own proportions.
    m_background = source.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void frmMain::setpos()
{
    // Each caption ends at its field's left edge and sits 100 twips lower than the field's top.
    // The payee caption is made 50 twips shorter than its box.
    auto beside = [](QLabel *label, QWidget *field, int dy, int height) {
        label->setGeometry(field->x() - label->width(), field->y() + dy, label->width(), height);
    };
    beside(m_referenceCaption, m_referenceBox, py(100), m_referenceBox->height());
    beside(m_payeeCaption, m_payeeBox, py(100), m_payeeBox->height() - py(50));
    beside(m_wordsCaption, m_wordsLine1, py(100), m_wordsLine1->height());
    beside(m_amountCaption, m_amountBox, py(100), m_amountBox->height());
    beside(m_dateCaption, m_dateBox, py(100), m_dateBox->height());
    if (m_options.twoLinePayee) {
        // The second payee line starts 400 twips left of the payee box, lnHight twips below it,
        // with the box's size.
        m_payeeLine2->setGeometry(m_payeeBox->x() - px(400), m_payeeBox->y() + m_payeeBox->height() + py(lnHight), m_payeeBox->width(),
                             m_payeeBox->height());
        // Only family, size, bold and italic are copied, so the label keeps the rest of its own
        // font.
        QFont f = m_payeeLine2->font();
        const QFont c = m_payeeBox->font();
        f.setFamily(c.family());
        f.setPointSizeF(c.pointSizeF());
        f.setBold(c.bold());
        f.setItalic(c.italic());
        m_payeeLine2->setFont(f);
        m_payeeLine2->show();
    } else {
        m_payeeLine2->hide();
    }
}

// ---------------------------------------------------------- options, fonts

void frmMain::getFontData()
{
    // With no account label the key is 0. The currency texts are cleared before the row is read,
    // so a row without them does not leave the previous account's values; the subunit name and
    // fraction are replaced only when the row has them.
    const qint32 key = m_accountLabel->text().isEmpty() ? 0 : MBankauto;
    takeStoredFontSizes();
    // Options that cannot be read leave the fonts as they are, as missing ones do.
    const std::optional<AccountOptionsRow> o = ReadAccountOptionsRow(key).valueOr(std::nullopt);
    if (o && o->fontName) {
        FormFont.setFamily(*o->fontName);
        for (QWidget *w : std::initializer_list<QWidget *>{m_payeeBox, m_payeeLine2, m_referenceBox, m_amountBox, m_wordsLine1, m_wordsLine2})
            setFontFamily(w, *o->fontName);
    }
    m_options.symbol.clear();
    m_options.currencyName.clear();
    m_options.block.clear();
    m_options.arabicCurrencyName.clear();
    m_options.arabicSubunitName.clear();
    if (o) {
        if (o->orient)
            ChequeDateFormat = *o->orient;
        if (o->symbol)
            m_options.symbol = *o->symbol;
        if (o->curname)
            m_options.currencyName = *o->curname;
        if (o->block)
            m_options.block = *o->block;
        if (o->ar1)
            m_options.arabicCurrencyName = *o->ar1;
        if (o->ar2)
            m_options.arabicSubunitName = *o->ar2;
    }
    // Without an options row there is nothing to align on the decimal point.
    if (o && o->amountAlign && *o->amountAlign == QLatin1String("Right")) {
        m_options.decimalPoint = true;
        // The bar is 40 twips wide and stands 800 twips in from the amount box's right edge, over
        // the box's full height.
        m_decimalBar->setGeometry(m_amountBox->x() + m_amountBox->width() - px(800), m_amountBox->y(), px(40), m_amountBox->height());
        m_decimalBar->show();
    } else {
        m_options.decimalPoint = false;
        m_decimalBar->hide();
    }
    if (o && o->subunit)
        m_options.subunitName = *o->subunit;
    applyStampSetting();
    if (o && o->ar)
        m_options.fraction = *o->ar;
    // The logo file is DataFolder/Files/Logo/<key>.jpg, used only when the row's logo value is
    // "Yes"; otherwise an empty name clears the logo.
    showLogo(o && o->logo && *o->logo == QLatin1String("Yes")
                 ? DataFolder + QStringLiteral("/Files/Logo/") + QString::number(key) + QStringLiteral(".jpg")
                 : QString());
    // A row with no language, or an empty one, means "E"; with no row the current mode stays.
    if (o)
        m_options.wordsMode = o->lng && !o->lng->isEmpty() ? *o->lng : QStringLiteral("E");
    // In mode "A" the directions and alignments are left as they are.
    if (m_options.wordsMode != QLatin1String("A")) {
        // Set only when they differ: every cheque printed through the screen
        // comes here, and each setting repaints its box.
        m_payeeBox->setLayoutDirection(Qt::LeftToRight);
        if (m_wordsLine1->alignment() != (Qt::AlignLeft | Qt::AlignVCenter))
            m_wordsLine1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const QTextOption left(Qt::AlignLeft);
        const QTextOption now = m_wordsLine2->document()->defaultTextOption();
        if (now.alignment() != left.alignment() || now.wrapMode() != left.wrapMode() || now.flags() != left.flags()
            || now.textDirection() != left.textDirection())
            m_wordsLine2->document()->setDefaultTextOption(left);
    }
    if (o && o->fontName)
        setFontFamily(m_dateBox, *o->fontName);
    // "Normal" sets neither bold nor italic, "Bold" sets bold only, "Italic" sets italic only, and
    // any other style sets both. FormFont's bold changes only for "Normal" and "Bold".
    if (o && o->fontStyle) {
        const QString &s = *o->fontStyle;
        bool bold = true, italic = true;
        std::optional<bool> formBold;
        if (s == QLatin1String("Normal")) {
            bold = italic = false;
            formBold = false;
        } else if (s == QLatin1String("Bold")) {
            italic = false;
            formBold = true;
        } else if (s == QLatin1String("Italic")) {
            bold = false;
        }
        for (QWidget *w : std::initializer_list<QWidget *>{m_wordsLine1, m_wordsLine2, m_payeeBox, m_dateBox})
            setBoldItalic(w, bold, italic);
        if (formBold)
            FormFont.setBold(*formBold);
    }
    // Fitted again, because the family and bold set above change the height the payee box needs.
    fitComboHeight();
}

// The logo of the file named (none for an empty name). Every cheque printed
// through the screen comes here: a logo already shown from a file that has
// not changed is neither read again nor repainted.
void frmMain::showLogo(const QString &file)
{
    // The source key combines the name, size and modification time. For example, the same
    // unchanged file still shown with the same pixmap returns at once; if either the file or the
    // shown pixmap changed, the file is read again. An empty name with no logo shown also returns.
    const QFileInfo info(file);
    const QString source = file.isEmpty() || !info.exists()
                               ? QString()
                               : file + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
                                     + QString::number(info.lastModified().toMSecsSinceEpoch());
    const QPixmap shown = m_logo->pixmap();
    if (source.isEmpty() ? shown.isNull() : source == m_logoSource && shown.cacheKey() == m_logoKey)
        return;
    m_logoSource.clear();
    QPixmap pm;
    // A file that fails to load leaves the logo empty and no source remembered, so the next call
    // tries again.
    if (!source.isEmpty() && pm.load(file)) {
        m_logo->setPixmap(pm);
        m_logoSource = source;
        m_logoKey = m_logo->pixmap().cacheKey();
    } else {
        m_logo->clear();
    }
}

void frmMain::applyStampSetting()
{
    // "A" only unticks both menu items and leaves the stamp picture as it is; "B" shows the
    // account-payee stamp and "C" the non-negotiable one, each at its picture's size. Any other
    // value changes nothing.
    const QString s = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    if (s == QLatin1String("A")) {
        m_menu->apay->setChecked(false);
        m_menu->noneg->setChecked(false);
    } else if (s == QLatin1String("B")) {
        m_stamp->setPixmap(m_accountPayeeSource->pixmap());
        m_stamp->resize(m_accountPayeeSource->pixmap().size());
        m_menu->apay->setChecked(true);
        m_menu->noneg->setChecked(false);
    } else if (s == QLatin1String("C")) {
        m_stamp->setPixmap(m_nonNegotiableSource->pixmap());
        m_stamp->resize(m_nonNegotiableSource->pixmap().size());
        m_menu->apay->setChecked(false);
        m_menu->noneg->setChecked(true);
    }
}

void frmMain::setFormFont()
{
    // Copies only family, size, bold and italic from the first words line into FormFont.
    const QFont f = m_wordsLine1->font();
    FormFont.setFamily(f.family());
    FormFont.setPointSizeF(f.pointSizeF());
    FormFont.setBold(f.bold());
    FormFont.setItalic(f.italic());
}

double frmMain::formTextWidth(const QString &text) const
{
    // Measures the text in FormFont, as it will print, using this window to size it.
    return FontTextMeasurer(FormFont, this).textWidth(text);
}

void frmMain::chFont()
{
    // Outside Arabic the account's own fonts are applied. In Arabic, the layout sizes are taken
    // and the Arabic family is set on six boxes; bold is set on all of them except the reference
    // box, and italic is left unchanged.
    if (WordsLanguage != QLatin1String("Arabic")) {
        getFontData();
        return;
    }
    takeStoredFontSizes();
    const QString arabic = QStringLiteral("Arabic Transparent");
    for (QWidget *w : std::initializer_list<QWidget *>{m_payeeBox, m_wordsLine1, m_wordsLine2, m_amountBox, m_dateBox, m_referenceBox})
        setFontFamily(w, arabic);
    for (QWidget *w : std::initializer_list<QWidget *>{m_payeeBox, m_wordsLine1, m_wordsLine2, m_amountBox, m_dateBox})
        setBoldItalic(w, true, std::nullopt);
    FormFont.setFamily(arabic);
    setFontFamily(m_payeeLine2, arabic);
    setBoldItalic(m_payeeLine2, true, std::nullopt);
    FormFont.setBold(true);
}

bool frmMain::copyrow(qint32 accountKey)
{
    // An error while copying counts the same as no copy: false.
    return CopyTemplateOptions(accountKey).valueOr(false); // a failed copy is no copy
}

// ---------------------------------------------------------- design support

void frmMain::CreateSizingHandles()
{
    // Only the handle built in buildControls is kept, so calling this again does not pile up
    // handles; then seven more are added, giving eight with index 0 to 7.
    while (m_sizingHandles.size() > 1)
        delete m_sizingHandles.takeLast();
    QLabel *first = m_sizingHandles.first();
    // Five pixels square, whatever the resolution.
    first->resize(5, 5);
    for (int i = 1; i <= 7; ++i) {
        auto *h = make<QLabel>(this, "picHandle");
        h->setProperty("index", i);
        h->resize(first->size());
        h->setPalette(first->palette());
        h->setAutoFillBackground(true);
        h->hide();
        m_sizingHandles.append(h);
    }
    // Corners size diagonally, edge middles along one axis.
    const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                       Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // Handle i takes shapes[i]: 0 and 4 size along one diagonal, 2 and 6 along the other, 1 and 5
    // vertically, 3 and 7 horizontally. Each handle is raised above the fields.
    for (int i = 0; i < 8; ++i) {
        m_sizingHandles[i]->setCursor(shapes[i]);
        m_sizingHandles[i]->raise();
    }
}

// While designing, a right press on a field box asks for its font size: the
// boxes' own edit menus are held back (the logo box keeps its menu).
QList<QWidget *> frmMain::contextMenuBlockedBoxes() const
{
    // Seven boxes; the logo's design box is left out, so its menu stays.
    return {m_designStampBox, m_amountBox, m_wordsLine1, m_referenceBox, m_designDateBox, m_designPayeeBox, m_wordsLine2};
}

void frmMain::makereadOnly()
{
    // Undone by makeEdit, which Form_Unload also calls.
    BlockFieldContextMenus(contextMenuBlockedBoxes());
}

void frmMain::makeEdit()
{
    RestoreFieldContextMenus(contextMenuBlockedBoxes());
}

// ------------------------------------------- composing, saving and printing

void frmMain::SetStatusText(const QString &text)
{
    // The hidden status label keeps the text, and the header bar's totals line shows it; the bar
    // is created if there is none yet.
    m_statusText->setText(text);
    frmFoil *foil = frmFoil::existing();
    (foil ? foil : frmFoil::instance(LoadedForm("frmMdi")))->setTotals(text);
}

// ------------------------------------------------------ menu, stamps, tray

void frmMain::Command4_Click()
{
    // The window goes to the tray only when a tray exists and no design is open. The header bar is
    // hidden with it, and Tray_Restore brings both back.
    if (DesignMode || !TrayAvailable())
        return;
    showMinimized();
    hide();
    if (frmFoil *foil = frmFoil::existing())
        foil->hide();
}

void frmMain::Tray_Restore()
{
    // The minimized flag is cleared before show, so the window comes back at its normal size;
    // showFoil then places the header bar above it again.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    showFoil();
}

void frmMain::Tray_MouseButton(int button)
{
    // 2 is what the tray's Context (right-click) activation passes; any other button does nothing.
    if (button == 2)
        m_menu->PopupBankMenu(ChequeMenu::MenuPlace::Tray, QCursor::pos());
}

void frmMain::Command3_Click()
{
    // The party list opens modeless with no owner, so it does not block or follow this window.
    OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Modeless);
}

void frmMain::chSec_Click()
{
    // A ticked security box sets a fixed date in place of today; unticking it returns the date to
    // today.
    m_dateBox->setDate(m_securityBox->isChecked() ? QDate(2000, 1, 1) : QDate::currentDate());
}
