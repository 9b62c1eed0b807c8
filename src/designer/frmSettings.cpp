/*
 * A non-modal settings dialog for office-wide settings and for the options of the account shown on
 * the cheque screen. instance keeps one window, and only a new one runs Form_Load: it wires the
 * controls, fills the lists, reads the account's options row (getData) and the stored settings
 * (readStored). Some check boxes, the days list and the theme are written as they change; the rest
 * wait for SaveSettings. Save writes the account row only for an admin with an account, copies
 * logo and picture files, and refreshes the cheque screen. Activation from another window rereads
 * the stored settings; m_inOwnDialog marks the dialog's own message and file boxes, so returning
 * from them rereads nothing.
 */
#include "designer/frmSettings.h"

#include "base/paths.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "cheque/frmMain.h"
#include "designer/chequeimage.h"
#include "printing/spooler.h"
#include "storage/accounts.h"
#include "storage/layouts.h"
#include "storage/images.h"
#include "widgets/controls.h"
#include "widgets/stacking.h"
#include "widgets/filedialogs.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString App = QStringLiteral("Vellumo");
const QString Settings = QStringLiteral("Settings");
const QString LowerSettings = QStringLiteral("settings");
const QString NoPrinter = QStringLiteral("(No Printer Installed)");

// Whether the write succeeded; its reason, when it failed, in *error.
bool written(const Result<void> &r, QString *error)
{
    // error may be null; the outcome is then told only by the return value.
    if (!r.ok() && error)
        *error = r.error();
    return r.ok();
}

// Creates a child named as the designed control. An index of 0 or more is kept as the "index"
// property, so captions sharing one name stay apart, e.g. the Label2 captions take 0 to 3.
template <class W>
W *make(QWidget *parent, const char *name, int index = -1)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if (index >= 0)
        w->setProperty("index", index);
    return w;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text, int index = -1)
{
    auto *l = make<QLabel>(parent, name, index);
    l->setText(text);
    return l;
}

// Not editable: its text can only be one of the items, and it starts with none chosen (index -1).
QComboBox *listOnly(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = make<QComboBox>(parent, name);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

// Editable with NoInsert, so a typed text stays in the edit field and is never added to the list;
// it starts blank.
QComboBox *editable(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = make<QComboBox>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// The check state as stored text, "1" or "0", the form setState reads back.
QString state(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// A stored check box state: "1" ticks, "0" clears; anything else leaves the box.
void setState(QCheckBox *box, const QString &stored)
{
    bool ok = false;
    // Read as a number, so " 1" or "1.0" ticks too, while "yes" or "2" leaves the box as it was.
    const double v = stored.trimmed().toDouble(&ok);
    if (ok && (v == 0 || v == 1))
        box->setChecked(v == 1);
}

// A list-only box takes a text only when its list holds it.
void choose(QComboBox *box, const QString &text)
{
    // Exact and case-sensitive: "left" leaves a box holding "Left" unchanged.
    const int i = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// The printer named in a box; the stand-in shown when none is installed names none.
QString printerChosen(const QComboBox *box)
{
    const QString name = box->currentText();
    // When NoPrinter is shown, an empty name is what gets saved.
    return name == NoPrinter ? QString() : name;
}

// Whether a text reads as a number, blanks around it allowed.
bool isNumeric(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// WA_DeleteOnClose: closing the dialog destroys it together with every child control.
frmSettings::frmSettings(QWidget *owner)
    : FormBase(QStringLiteral("frmSettings"), owner,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Settings"));
    buildControls();
    // The size is fixed only after buildControls. The bottom bar then takes the last 615 twips of
    // the height and the full width, and its children are placed from the bar's own top.
    setFixedSize(px(6765), py(8040));
    m_bottomBar->setGeometry(0, height() - py(615), width(), py(615));
}

frmSettings::~frmSettings() = default;

// Only a new window runs Form_Load, so connectControls wires each control once per window. The new
// window is registered with setInstance before loading.
frmSettings *frmSettings::instance(QWidget *owner)
{
    if (frmSettings *w = existing())
        return w;
    auto *w = new frmSettings(owner);
    setInstance(w);
    w->Form_Load();
    return w;
}

// Places each control in twips. Controls inside a group box are its children, so their coordinates
// count from the box's corner, not the dialog's.
void frmSettings::buildControls()
{
    // The designed places fit captions of the classic 8-point dialog font.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Font Settings
    m_fontFrame = make<QGroupBox>(this, "Frame1");
    m_fontFrame->setTitle(QStringLiteral("Font Settings"));
    placeTwips(m_fontFrame, 120, 80, 6615, 3720);
    QWidget *f = m_fontFrame;
    placeTwips(caption(f, "Label1", QStringLiteral("Font Name")), 120, 240, 1300, 255);
    // Left empty here; addFonts fills it in Form_Load.
    m_fontBox = editable(f, "cmbFont", {});
    placeTwips(m_fontBox, 1440, 240, 5055, 315);
    placeTwips(caption(f, "Label2", QStringLiteral("Size"), 0), 120, 600, 1300, 255);
    // Named cmbSize, but it holds the style names that addSize adds.
    m_styleBox = listOnly(f, "cmbSize", {});
    placeTwips(m_styleBox, 1440, 600, 2295, 315);
    placeTwips(caption(f, "Label2", QStringLiteral("Theme"), 1), 4200, 600, 700, 255);
    m_themeBox = listOnly(f, "cmbTheme", ThemeNames());
    placeTwips(m_themeBox, 4920, 600, 1575, 315);
    m_fontPreview = make<QLabel>(f, "lblTest");
    m_fontPreview->setFrameShape(QFrame::Box);
    m_fontPreview->setAlignment(Qt::AlignCenter);
    placeTwips(m_fontPreview, 120, 1080, 3615, 375);
    placeTwips(caption(f, "Label2", QStringLiteral("Tool Bar"), 2), 4200, 1080, 700, 255);
    m_toolbarBox = listOnly(f, "cmbBar", {QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
    placeTwips(m_toolbarBox, 4920, 1080, 1575, 315);
    placeTwips(caption(f, "Label8", QStringLiteral("Amount Align")), 120, 1560, 1300, 255);
    m_alignBox = listOnly(f, "cmbAlign", {QStringLiteral("Left"), QStringLiteral("Right")});
    placeTwips(m_alignBox, 1440, 1560, 1575, 315);
    m_alignShape = make<QFrame>(f, "Shape1");
    m_alignShape->setFrameShape(QFrame::Box);
    placeTwips(m_alignShape, 3120, 1560, 1215, 255);
    m_alignSample = make<QLabel>(f, "Label13");
    placeTwips(m_alignSample, 3240, 1580, 1035, 215);
    // A vertical line that stands for the decimal point in the right-aligned sample;
    // alignmentPreview shows or hides it.
    m_alignPoint = make<QFrame>(f, "Line1");
    m_alignPoint->setFrameShape(QFrame::VLine);
    placeTwips(m_alignPoint, 3840, 1560, 15, 240);
    m_blockBox = make<QCheckBox>(f, "Check1");
    m_blockBox->setText(QStringLiteral("Block Both Sides"));
    placeTwips(m_blockBox, 4560, 1560, 1935, 255);
    placeTwips(caption(f, "Label6", QStringLiteral("Logo"), 0), 120, 1920, 1300, 255);
    m_logoBox = make<QLineEdit>(f, "txtLogo");
    // Read-only: the box changes only through ChooseLogo (the ">>" button) or ClearLogo (Del,
    // caught by eventFilter).
    m_logoBox->setReadOnly(true);
    m_logoBox->setToolTip(QStringLiteral("Press Del to clear"));
    placeTwips(m_logoBox, 1440, 1920, 2415, 285);
    m_refBox = make<QCheckBox>(f, "Check2");
    m_refBox->setText(QStringLiteral("Enable Ref"));
    placeTwips(m_refBox, 4560, 1920, 1935, 255);
    placeTwips(caption(f, "Label9", QStringLiteral("Cheque Image")), 120, 2280, 1300, 255);
    m_imageBox = make<QLineEdit>(f, "txtImg");
    m_imageBox->setReadOnly(true);
    m_imageBox->setToolTip(QStringLiteral("Press Del to clear"));
    placeTwips(m_imageBox, 1440, 2280, 2415, 285);
    m_webBox = make<QCheckBox>(f, "Check3");
    m_webBox->setText(QStringLiteral("Show Web Panel"));
    placeTwips(m_webBox, 4560, 2280, 1935, 255);
    m_reminderBox = make<QCheckBox>(f, "Check4");
    m_reminderBox->setText(QStringLiteral("Show Reminder"));
    placeTwips(m_reminderBox, 120, 2650, 1935, 255);
    // Wide enough for "Show Before" and "Cont. Reminder" whole, "Days" on
    // the line of its list.
    placeTwips(caption(f, "Label10", QStringLiteral("ShowBefore"), 0), 1980, 2685, 1260, 255);
    m_daysBox = listOnly(f, "cmbDays", {});
    placeTwips(m_daysBox, 3260, 2650, 640, 315);
    placeTwips(caption(f, "Label10", QStringLiteral("Days"), 1), 3940, 2680, 560, 255);
    m_showImageBox = make<QCheckBox>(f, "Check6");
    m_showImageBox->setText(QStringLiteral("Show Image"));
    placeTwips(m_showImageBox, 4560, 2640, 1935, 255);
    // Never shown, but getData and ChooseLogo still give it the picture.
    m_logoPicture = make<QLabel>(f, "imglogo");
    m_logoPicture->setScaledContents(true);
    m_logoPicture->hide();
    placeTwips(m_logoPicture, 4320, 2520, 615, 495);
    placeTwips(caption(f, "Label11", QStringLiteral("Amount Block/$")), 120, 3000, 1300, 255);
    m_symbolBox = make<QLineEdit>(f, "txtSymb");
    placeTwips(m_symbolBox, 1440, 3000, 700, 285);
    placeTwips(caption(f, "Label10", QStringLiteral("Cont. Reminder"), 2), 2200, 3000, 1380, 255);
    m_contractBox = make<QLineEdit>(f, "txtCont");
    placeTwips(m_contractBox, 3600, 3000, 640, 285);
    m_balanceBox = make<QCheckBox>(f, "chkBalance");
    m_balanceBox->setText(QStringLiteral("Show Balance"));
    placeTwips(m_balanceBox, 4560, 3000, 1935, 255);
    m_twoLineBox = make<QCheckBox>(f, "chk2Line");
    m_twoLineBox->setText(QStringLiteral("Payee 2 Line"));
    placeTwips(m_twoLineBox, 120, 3360, 2000, 255);
    placeTwips(caption(f, "Label6", QStringLiteral("Line Height "), 1), 2280, 3360, 1180, 255);
    m_heightBox = make<QLineEdit>(f, "txtHeight");
    placeTwips(m_heightBox, 3480, 3360, 700, 285);
    m_capitalsBox = make<QCheckBox>(f, "chkCap");
    m_capitalsBox->setText(QStringLiteral("Words Capital"));
    placeTwips(m_capitalsBox, 4560, 3360, 1935, 255);

    // Children of the dialog, not of the frame, so they are placed in dialog twips beside the logo
    // and image boxes (frame top 80 plus box top 1920 gives 2000).
    m_logoButton = make<QPushButton>(this, "FrameCommand3");
    m_logoButton->setText(QStringLiteral(">>"));
    placeTwips(m_logoButton, 3960, 2000, 375, 285);
    m_imageButton = make<QPushButton>(this, "FrameCommand4");
    m_imageButton->setText(QStringLiteral(">>"));
    placeTwips(m_imageButton, 3960, 2400, 375, 285);

    // Currency Word Format
    m_currencyFrame = make<QGroupBox>(this, "Frame3");
    m_currencyFrame->setTitle(QStringLiteral("Currency Word Format"));
    placeTwips(m_currencyFrame, 120, 3840, 6615, 1455);
    QWidget *c = m_currencyFrame;
    placeTwips(caption(c, "Label12", QStringLiteral("Decimal")), 4320, 240, 800, 255);
    m_fractionBox = listOnly(c, "cmbD", {QStringLiteral("100"), QStringLiteral("1000")});
    placeTwips(m_fractionBox, 5160, 240, 1335, 315);
    placeTwips(caption(c, "Label5", QStringLiteral("Arabic Name"), 2), 2880, 600, 1060, 255);
    m_arabicNameBox = editable(c, "txtACurr",
                               {QStringLiteral(" ريال"), QStringLiteral("درهم "), QStringLiteral(" دينار ")});
    placeTwips(m_arabicNameBox, 3960, 600, 2535, 315);
    placeTwips(caption(c, "Label5", QStringLiteral("Curr Decimal "), 0), 120, 960, 1180, 255);
    m_subunitBox = editable(c, "cmbDec", {QStringLiteral("Fils"), QStringLiteral("Cents"), QStringLiteral("Paisa"),
                                          QStringLiteral("هللة")});
    placeTwips(m_subunitBox, 1320, 960, 1455, 315);
    placeTwips(caption(c, "Label5", QStringLiteral("Arabic Name"), 3), 2880, 960, 1060, 255);
    m_arabicSubunitBox = editable(c, "txtADec",
                                  {QStringLiteral(" هللة"), QStringLiteral(" فلس"), QStringLiteral("درهم ")});
    placeTwips(m_arabicSubunitBox, 3960, 960, 2535, 315);
    // Kept but hidden; its place at y 600 is the one Arabic Name uses on that row.
    QLabel *currName = caption(c, "Label5", QStringLiteral("Curr Name"), 1);
    placeTwips(currName, 120, 600, 1180, 255);
    currName->hide();

    // Children of the dialog lying over the currency frame's first row (frame top 3840 plus 240).
    // As siblings with one parent they form one exclusive pair.
    m_international = make<QRadioButton>(this, "Option1");
    m_international->setText(QStringLiteral("International (Million)"));
    // International is the default; getData picks Indian only when the row's lng is "A".
    m_international->setChecked(true);
    placeTwips(m_international, 240, 4080, 2200, 255);
    m_indian = make<QRadioButton>(this, "Option2");
    m_indian->setText(QStringLiteral("Indian std. (Lakh)"));
    placeTwips(m_indian, 2520, 4080, 1790, 255);

    // Hidden, yet filled by getData and saved as the row's curname.
    m_currencyNameBox = make<QLineEdit>(this, "txtCurr");
    placeTwips(m_currencyNameBox, 1440, 4440, 1215, 285);
    m_currencyNameBox->hide();
    m_arabicFrame = make<QGroupBox>(this, "Frame4");
    m_arabicFrame->setTitle(QStringLiteral("Arabic Settings"));
    placeTwips(m_arabicFrame, 5160, 4080, 1455, 1095);
    // Only txtAr2 gets a member; its text is saved as the row's arr.
    m_arr = make<QLineEdit>(m_arabicFrame, "txtAr2");
    placeTwips(m_arr, 120, 240, 1215, 285);
    placeTwips(make<QLineEdit>(m_arabicFrame, "txtAr1"), 120, 600, 1215, 285);
    m_arabicFrame->hide();

    // Printer Settings
    m_printerFrame = make<QGroupBox>(this, "Frame2");
    m_printerFrame->setTitle(QStringLiteral("Printer Settings"));
    placeTwips(m_printerFrame, 120, 5400, 6615, 1935);
    QWidget *p = m_printerFrame;
    placeTwips(caption(p, "Label3", QStringLiteral("Printer Name")), 120, 240, 1300, 255);
    m_printerBox = editable(p, "cmbPrinter", {});
    placeTwips(m_printerBox, 1440, 180, 4935, 315);
    m_askAlwaysBox = make<QCheckBox>(p, "Check5");
    m_askAlwaysBox->setText(QStringLiteral("Ask Always"));
    placeTwips(m_askAlwaysBox, 5640, 240, 900, 255);
    // Hidden, yet readStored sets it and Save writes its state.
    m_askAlwaysBox->hide();
    placeTwips(caption(p, "Label4", QStringLiteral("Orientation"), 0), 120, 600, 1300, 255);
    m_feedBox = editable(p, "cmbOrient", {QStringLiteral("Portrait"), QStringLiteral("Landscape Center"),
                                          QStringLiteral("Ex-Landscape Center"), QStringLiteral("Landscape"),
                                          QStringLiteral("Ex-Landscape")});
    // Shows Portrait until readStored puts in the stored feed.
    m_feedBox->setEditText(QStringLiteral("Portrait"));
    placeTwips(m_feedBox, 1440, 600, 2175, 315);
    QLabel *supporting = caption(p, "Label2", QStringLiteral(" How the Cheque Is Fed"), 3);
    supporting->setAutoFillBackground(true);
    supporting->setBackgroundRole(QPalette::Highlight);
    supporting->setForegroundRole(QPalette::HighlightedText);
    placeTwips(supporting, 3720, 540, 2535, 195);
    // The hints say how a cheque is fed in each way; their wording is the
    // language file's (the same texts stand here as defaults).
    auto hint = [&](const char *name, const QString &text) {
        auto *h = caption(p, name, text);
        h->setWordWrap(true);
        h->setFrameShape(QFrame::Box);
        h->setAutoFillBackground(true);
        h->setBackgroundRole(QPalette::Base);
        h->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        placeTwips(h, 3720, 720, 2535, 735);
        h->hide();
        return h;
    };
    // Used for Portrait, the Ex- feeds and any typed text.
    m_hintOther = hint("Text1", QStringLiteral("Cheque fed upright, its top edge first, in the middle of the tray."));
    m_hintLandscape = hint("txtLand", QStringLiteral("Cheque fed sideways against one edge of the tray."));
    m_hintCenter = hint("txtCenter", QStringLiteral("Cheque fed sideways in the middle of the tray (most laser printers)."));
    placeTwips(caption(p, "Label7", QStringLiteral("Type of Cheque Feeding for printing.")), 120, 960, 2700, 255);
    m_helpButton = make<QPushButton>(p, "Command3");
    m_helpButton->setText(QStringLiteral("Help"));
    m_helpButton->setAutoDefault(false);
    placeTwips(m_helpButton, 2880, 960, 735, 285);
    m_customBox = make<QCheckBox>(p, "chkCustom");
    m_customBox->setText(QStringLiteral("Custom Voucher"));
    placeTwips(m_customBox, 120, 1200, 2000, 255);
    placeTwips(caption(p, "Label4", QStringLiteral("Voucher Printer"), 1), 120, 1560, 1300, 255);
    m_voucherPrinterBox = editable(p, "cmbPrinter1", {});
    placeTwips(m_voucherPrinterBox, 1440, 1560, 4815, 315);

    // Bottom bar
    m_bottomBar = make<QWidget>(this, "Picture1");
    m_bottomBar->setAutoFillBackground(true);
    auto *strip = make<QLabel>(m_bottomBar, "Image1");
    placeTwips(strip, 0, 0, 6765, 30);
    QFont buttonFont(QStringLiteral("Tahoma"));
    buttonFont.setPointSizeF(6.75);
    buttonFont.setBold(true);
    // The bottom bar's buttons share one bold font and colour and differ only in their left edge.
    auto button = [&](const char *name, const QString &text, double left) {
        auto *b = make<QPushButton>(m_bottomBar, name);
        b->setText(text);
        b->setFont(buttonFont);
        b->setAutoDefault(false);
        SetBackColour(b, BgrColor(0x008ECD85));
        placeTwips(b, left, 120, 1695, 375);
        return b;
    };
    m_saveButton = button("Command1", QStringLiteral("Save"), 3120);
    m_closeButton = button("Command2", QStringLiteral("Close"), 4920);

    // A 15-by-15 twip label that ignores the mouse and carries the account key as text;
    // followOpenerAccount reads the key back from it.
    m_lblRef = make<QLabel>(this, "lblRef");
    placeTwips(m_lblRef, 480, 360, 15, 15);
    m_lblRef->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Message wording kept in labels; textOf reads them when a message is shown.
    auto hidden = [this](const char *name, const QString &text) { return WordingLabel(this, name, text); };
    m_noChequeText = hidden("lbl1", QStringLiteral("Select a cheque first"));
    m_deniedText = hidden("lbl2", QStringLiteral("Access denied  "));
    m_logoFailedText = hidden("lbl3", QStringLiteral("The logo was not saved."));
    m_imageFailedText = hidden("lbl4", QStringLiteral("The cheque image was not stored."));
    m_deleteFailedText = hidden("lbl5", QStringLiteral("The cheque image was not removed."));
    m_optionsFailedText = hidden("lbl6", QStringLiteral("The account's options were not saved."));
    m_pictureCopyFailedText = hidden("lbl7", QStringLiteral("The cheque picture was not copied."));
    m_logoTitle = hidden("lbl8", QStringLiteral("Choose the logo"));
    m_imageTitle = hidden("lbl9", QStringLiteral("Choose the scanned cheque"));
    m_removeImageQuestion = hidden("lbl10", QStringLiteral("Remove the stored cheque image of this account?"));
    m_helpText = hidden("lblHelp", QStringLiteral("Choose how the cheque goes into the printer."));

    // Raised over the group boxes they lie on, which would otherwise cover them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_international, m_indian, m_logoButton, m_imageButton})
        w->raise();
}

void frmSettings::connectControls()
{
    connect(m_fontBox, &QComboBox::currentTextChanged, this, [this] { fontPreview(); });
    // Acts only once readStored has set meAct; before that, getData and showOfficeFont call
    // fontPreview themselves.
    connect(m_styleBox, &QComboBox::currentIndexChanged, this, [this] {
        if (meAct)
            fontPreview();
    });
    connect(m_alignBox, &QComboBox::currentIndexChanged, this, [this] { alignmentPreview(); });
    connect(m_feedBox, &QComboBox::currentTextChanged, this, [this] { feedHint(); });
    connect(m_themeBox, &QComboBox::currentIndexChanged, this, [this] { themeChosen(); });

    // Stored the moment they change.
    auto immediate = [this](QCheckBox *box, const QString &section, const char *key) {
        connect(box, &QCheckBox::toggled, this, [box, section, key] {
            WriteSetting(App, section, QLatin1String(key), state(box));
        });
    };
    immediate(m_refBox, Settings, "ref");
    immediate(m_webBox, Settings, "google");
    immediate(m_reminderBox, LowerSettings, "days");
    immediate(m_balanceBox, Settings, "balance");
    // Index -1 comes only from clearing or setCurrentIndex(-1), so only a real choice writes
    // nodays.
    connect(m_daysBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            WriteSetting(App, LowerSettings, QStringLiteral("nodays"), m_daysBox->currentText());
    });
    connect(m_showImageBox, &QCheckBox::toggled, this, [this] {
        // Written through RegWriteValue, not WriteSetting; an open cheque screen is told at once.
        RegWriteValue(App, QStringLiteral("Show"), QStringLiteral("img"), state(m_showImageBox), false);
        if (frmMain *screen = frmMain::existing())
            screen->showImageSettingChanged();
    });

    // Guards.
    connect(m_contractBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The contract reminder must be numeric: text that is not a number becomes "1" at once.
        if (!isNumeric(text))
            m_contractBox->setText(QStringLiteral("1"));
    });
    connect(m_symbolBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The opposite check: the amount symbol must not be a number, so typing "5" empties the
        // box while "$" or "#" stays.
        if (isNumeric(text))
            m_symbolBox->clear();
    });
    // Checked only when editing ends, so a half-typed value is allowed until then; a non-number
    // then becomes 15, the same default getData reads.
    connect(m_heightBox, &QLineEdit::editingFinished, this, [this] {
        if (!isNumeric(m_heightBox->text()))
            m_heightBox->setText(QStringLiteral("15"));
    });

    connect(m_logoButton, &QPushButton::clicked, this, &frmSettings::ChooseLogo);
    connect(m_imageButton, &QPushButton::clicked, this, &frmSettings::ImportChequePicture);
    // Del in the two read-only picture boxes is handled by eventFilter.
    m_logoBox->installEventFilter(this);
    m_imageBox->installEventFilter(this);
    connect(m_helpButton, &QPushButton::clicked, this, [this] { showOwnMessage(textOf(m_helpText)); });
    connect(m_saveButton, &QPushButton::clicked, this, &frmSettings::SaveSettings);
    connect(m_closeButton, &QPushButton::clicked, this, &frmSettings::close);
}

// ---------------------------------------------------------------- loading

void frmSettings::Form_Load()
{
    // Wired before the lists are filled, so the fills below already reach the connected slots.
    connectControls();
    choose(m_fractionBox, QStringLiteral("100"));
    prepare(LoadStep::Database | LoadStep::Language | LoadStep::Theme, m_bottomBar);
    // Holds back the style box's preview until readStored sets it again.
    meAct = false;
    addSize();
    addFonts();
    addPrinter();
    // 0 means the cheque screen shows no account; lblRef then stays empty.
    m_accountKey = chequeScreenAccount();
    if (m_accountKey != 0)
        m_lblRef->setText(QString::number(m_accountKey));
    getData();
    alignmentPreview();
    // Shown as stored from the start: the window may not become the active
    // one for a while (opened hidden, or just as another message takes the
    // activation), and its activation refills the same.
    readStored();
}

void frmSettings::addSize()
{
    m_styleBox->addItems({QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                          QStringLiteral("BoldItalic")});
    m_styleBox->setCurrentIndex(-1);
}

void frmSettings::addFonts()
{
    m_fontBox->clear();
    // Duplicates dropped and sorted case-insensitively, e.g. "arial" and "Arial" sort together.
    QStringList families = QFontDatabase::families();
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    m_fontBox->addItems(families);
}

void frmSettings::addPrinter()
{
    m_printerBox->clear();
    m_voucherPrinterBox->clear();
    // Asked off the window's thread: a spooler that does not answer never
    // holds the dialog, whose boxes show the stored names and take a typed one.
    AskSpoolerPrinterNames(this, [this](const SpoolerPrinterNames &found) { listPrinters(found); });
}

void frmSettings::listPrinters(const SpoolerPrinterNames &found)
{
    // No names and no error mean the spooler answered with no printers, which shows as NoPrinter.
    // With an error the list stays empty and the error becomes each box's tooltip.
    QStringList printers = found.names;
    if (printers.isEmpty() && found.error.isEmpty())
        printers << NoPrinter;
    for (QComboBox *box : {m_printerBox, m_voucherPrinterBox}) {
        // What the box shows (stored, or typed meanwhile) stays as it is.
        const QSignalBlocker quiet(box);
        const QString shown = box->currentText();
        // The cursor is restored so that someone typing a name meanwhile goes on at the same
        // place.
        const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
        box->clear();
        box->addItems(printers);
        box->setCurrentIndex(-1);
        box->setEditText(shown);
        if (box->lineEdit())
            box->lineEdit()->setCursorPosition(cursor);
        box->setToolTip(found.error);
    }
}

qint32 frmSettings::chequeScreenAccount() const
{
    const frmMain *screen = frmMain::existing();
    // An account counts only when the cheque screen exists and its Label6 shows text; otherwise 0.
    return screen && !screen->Label6()->text().isEmpty() ? screen->MBankauto : 0;
}

void frmSettings::followOpenerAccount()
{
    bool ok = false;
    // A key that is not a number, or is the same as the shown one, changes nothing.
    const qint32 key = m_lblRef->text().toInt(&ok);
    if (!ok || key == m_accountKey)
        return;
    // One account throughout: the options, the logo and the image shown are
    // those Save and the picture handlers write.
    m_accountKey = key;
    getData();
    // As the activation that followed the first reading does.
    m_symbolBox->setText(shownSymbol());
}

// The amount symbol of the shown account; the last one saved (for any
// account) only when the account has none of its own. Showing the last one
// saved would write it onto this account at the next Save.
QString frmSettings::shownSymbol() const
{
    // Key 0 skips the row and goes straight to the last saved symbol, "#" by default.
    if (m_accountKey != 0)
        // Options that cannot be read give the last symbol saved, as missing ones.
        if (const std::optional<AccountOptionsRow> row = ReadAccountOptionsRow(m_accountKey).valueOr(std::nullopt);
            row && row->symbol)
            return *row->symbol;
    return ReadSetting(App, Settings, QStringLiteral("blockSymbol"), QStringLiteral("#"));
}

bool frmSettings::mayChangeAccount() const
{
    // Both Save and the control enabling use this test.
    return CurrentSession().isAdmin() && m_accountKey != 0;
}

void frmSettings::enableAccountControls()
{
    const bool account = mayChangeAccount();
    // Without an account the picture buttons say to select one first.
    m_logoButton->setEnabled(CurrentSession().isAdmin());
    m_imageButton->setEnabled(CurrentSession().isAdmin());
    // Only these per-account controls follow mayChangeAccount; printers, feed, toolbar, theme and
    // the immediate check boxes stay enabled for every user.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_fontBox, m_styleBox, m_alignBox, m_blockBox, m_logoBox, m_imageBox, m_symbolBox, m_twoLineBox, m_heightBox, m_international, m_indian, m_fractionBox, m_arabicNameBox,
             m_subunitBox, m_arabicSubunitBox})
        w->setEnabled(account);
}

void frmSettings::getData()
{
    enableAccountControls();
    // Also decides in SaveSettings whether a newly chosen logo file is copied.
    m_hasOptionsRow = false;
    if (m_accountKey != 0) {
        // Options that cannot be read show as none, as missing ones.
        if (const std::optional<AccountOptionsRow> row = ReadAccountOptionsRow(m_accountKey).valueOr(std::nullopt)) {
            m_hasOptionsRow = true;
            // A field the row lacks leaves its box as it was.
            if (row->fontName)
                m_fontBox->setEditText(*row->fontName);
            if (row->fontStyle)
                m_styleBox->setCurrentIndex(m_styleBox->findText(*row->fontStyle, Qt::MatchFixedString | Qt::MatchCaseSensitive));
            // The preview shows the style the box now says, not the one before it.
            fontPreview();
            // The printer name comes from the settings, not from the row.
            m_printerBox->setEditText(ReadSetting(App, Settings, QStringLiteral("Printer"), QString()));
            if (row->subunit)
                m_subunitBox->setEditText(*row->subunit);
            if (row->logo)
                m_logoBox->setText(*row->logo);
            if (row->amountAlign)
                choose(m_alignBox, *row->amountAlign);
            if (row->lng)
                (*row->lng == QLatin1String("A") ? m_indian : m_international)->setChecked(true);
            if (row->ar)
                choose(m_fractionBox, *row->ar);
            if (row->arr)
                m_arr->setText(*row->arr);
            if (row->curname)
                m_currencyNameBox->setText(*row->curname);
            if (row->symbol)
                m_symbolBox->setText(*row->symbol);
            if (row->block)
                setState(m_blockBox, *row->block);
            if (row->ar1)
                m_arabicNameBox->setEditText(*row->ar1);
            if (row->ar2)
                m_arabicSubunitBox->setEditText(*row->ar2);
            const QString key = QString::number(m_accountKey);
            // Kept per account in the settings: sections line2 and height, keyed by the account
            // number, with defaults 0 and 15.
            setState(m_twoLineBox, ReadSetting(App, QStringLiteral("line2"), key, 0));
            m_heightBox->setText(ReadSetting(App, QStringLiteral("height"), key, 15));
            getImage(m_accountKey);
        }
    }
    if (!m_hasOptionsRow)
        showOfficeFont();
    // The hidden logo picture: the file chosen, or the account's stored logo.
    const QString logo = m_logoBox->text();
    // "Yes" shows the stored logo file; "None" shows nothing. Any other text is tried as a path,
    // and a file that fails to load leaves the earlier pixmap.
    if (logo == QLatin1String("Yes")) {
        m_logoPicture->setPixmap(QPixmap(LogoFilePath(m_accountKey)));
    } else if (logo != QLatin1String("None")) {
        QPixmap pm;
        if (pm.load(logo))
            m_logoPicture->setPixmap(pm);
    }
}

void frmSettings::Form_Activate()
{
    // Set by event when the window lost activation to its own message or file box, or to no window
    // of this program; the refill is skipped once.
    if (m_skipNextActivate) {
        m_skipNextActivate = false;
        return;
    }
    readStored();
}

void frmSettings::readStored()
{
    setState(m_showImageBox, RegReadValue(App, QStringLiteral("Show"), QStringLiteral("img"), state(m_showImageBox), false));
    setState(m_askAlwaysBox, ReadSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), 0));
    {
        // Refilled each time: exactly nine entries, none chosen yet.
        const QSignalBlocker quiet(m_daysBox);
        m_daysBox->clear();
        for (int i = 1; i <= 9; ++i)
            m_daysBox->addItem(QString::number(i));
        m_daysBox->setCurrentIndex(-1);
    }
    // From here on, style changes redraw the preview.
    meAct = true;
    // These check boxes take the dialog's own background colour.
    const QColor back = palette().color(QPalette::Window);
    SetBackColour(m_balanceBox, back);
    SetBackColour(m_customBox, back);

    m_symbolBox->setText(shownSymbol());
    setState(m_balanceBox, ReadSetting(App, Settings, QStringLiteral("balance"), 0));
    setState(m_customBox, ReadSetting(App, Settings, QStringLiteral("Custom"), 0));
    m_printerBox->setEditText(ReadSetting(App, Settings, QStringLiteral("Printer"), QString()));
    m_voucherPrinterBox->setEditText(ReadSetting(App, Settings, QStringLiteral("Printer1"), QString()));
    choose(m_toolbarBox, ReadSetting(App, Settings, QStringLiteral("Bar"), QStringLiteral("Vertical")));
    m_contractBox->setText(ReadSetting(App, Settings, QStringLiteral("Cont"), 1));
    m_feedBox->setEditText(ReadSetting(App, Settings, QStringLiteral("Orintation"), QStringLiteral("Portrait")));
    setState(m_refBox, ReadSetting(App, Settings, QStringLiteral("ref"), 0));
    setState(m_webBox, ReadSetting(App, LowerSettings, QStringLiteral("google"), 1));
    // Shown as the start-up reminder takes it: nothing stored means on.
    setState(m_reminderBox, ReadSetting(App, LowerSettings, QStringLiteral("days"), 1));
    // Three days when nothing is stored.
    choose(m_daysBox, ReadSetting(App, LowerSettings, QStringLiteral("noDays"), 3));
    choose(m_themeBox, ReadSetting(App, Settings, QStringLiteral("theme"), QStringLiteral("Olive")));
    setState(m_capitalsBox, ReadSetting(App, Settings, QStringLiteral("caps"), 0));

    SetBackColour(m_twoLineBox, back);
    SetBackColour(m_capitalsBox, back);
}

bool frmSettings::event(QEvent *e)
{
    // The dialog's activation is its coming to the front from another window
    // of the program: coming back from its own message or file dialog, or
    // from another program, refills nothing.
    if (e->type() == QEvent::WindowDeactivate)
        m_skipNextActivate = m_inOwnDialog || QApplication::activeWindow() == nullptr;
    // FormBase still handles every event, including the deactivation.
    return FormBase::event(e);
}

bool frmSettings::eventFilter(QObject *watched, QEvent *e)
{
    // Del in either picture box clears it and is consumed; every other key and widget goes on to
    // FormBase.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        if (watched == m_logoBox) {
            ClearLogo();
            return true;
        }
        if (watched == m_imageBox) {
            DeleteChequePicture();
            return true;
        }
    }
    return FormBase::eventFilter(watched, e);
}

// Without an account's own row the font boxes show the office's stored font
// (the options a new account starts from), or the program's own when that
// cannot be read, never the first family installed and no style.
void frmSettings::showOfficeFont()
{
    // The row of key 0 is the office's; a read error counts as no row.
    const std::optional<AccountOptionsRow> office = ReadAccountOptionsRow(0).valueOr(std::nullopt);
    const auto stored = [&](const std::optional<QString> &value, const QString &fallback) {
        // A blank or missing value falls back, so "  " gives Arial or Normal.
        return office && value && !value->trimmed().isEmpty() ? *value : fallback;
    };
    m_fontBox->setEditText(stored(office ? office->fontName : std::nullopt, QStringLiteral("Arial")));
    const int style = m_styleBox->findText(stored(office ? office->fontStyle : std::nullopt, QStringLiteral("Normal")),
                                           Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A stored style that does not match exactly falls back to Normal, e.g. "bold" gives Normal.
    m_styleBox->setCurrentIndex(style >= 0 ? style : m_styleBox->findText(QStringLiteral("Normal")));
    fontPreview();
}

// ---------------------------------------------------------------- previews

void frmSettings::Setfont(const QString &style)
{
    QFont f = m_fontPreview->font();
    // Always 14 points: Normal sets neither bold nor italic, Bold only bold, Italic only italic,
    // and any other text (BoldItalic, or none chosen) sets both.
    f.setPointSize(14);
    f.setBold(style != QLatin1String("Normal") && style != QLatin1String("Italic"));
    f.setItalic(style != QLatin1String("Normal") && style != QLatin1String("Bold"));
    m_fontPreview->setFont(f);
}

void frmSettings::fontPreview()
{
    const QString name = m_fontBox->currentText();
    m_fontPreview->setText(name);
    Setfont(m_styleBox->currentText());
    QFont f = m_fontPreview->font();
    // The family is set after Setfont, which keeps the old one, so the preview shows the font's
    // own name in that font.
    f.setFamily(name);
    m_fontPreview->setFont(f);
}

void frmSettings::alignmentPreview()
{
    // Left shows "123.00" with no line; Right, or no choice, spaces the digits and shows the line
    // in the shape's colour as the point.
    if (m_alignBox->currentText() == QLatin1String("Left")) {
        m_alignPoint->hide();
        m_alignSample->setText(QStringLiteral("123.00"));
    } else {
        QPalette p = m_alignPoint->palette();
        p.setColor(QPalette::WindowText, m_alignShape->palette().color(QPalette::WindowText));
        m_alignPoint->setPalette(p);
        m_alignPoint->show();
        m_alignPoint->raise();
        m_alignSample->setText(QStringLiteral("    123  00"));
    }
}

void frmSettings::feedHint()
{
    const QString feed = m_feedBox->currentText();
    // Only the exact names Landscape and Landscape Center have hints of their own; the chosen hint
    // is shown and raised over the others in the same place.
    QLabel *hint = feed == QLatin1String("Landscape")          ? m_hintLandscape
                   : feed == QLatin1String("Landscape Center") ? m_hintCenter
                                                               : m_hintOther;
    hint->show();
    hint->raise();
}

void frmSettings::themeChosen()
{
    // Index -1 comes from the list before a choice; nothing is written for it.
    if (m_themeBox->currentIndex() < 0)
        return;
    const QString theme = m_themeBox->currentText();
    WriteSetting(App, Settings, QStringLiteral("theme"), theme);
    // Written on each choice, but windows are restyled only for a theme different from ThemeName,
    // so readStored choosing the current theme only rewrites the setting.
    if (theme == ThemeName)
        return;
    ThemeName = theme;
    ApplyThemeToOpenWindows(theme);
}

// ---------------------------------------------------------------- save

void frmSettings::SaveSettings()
{
    // Office-wide values are written first, even when the account's row fails later.
    WriteSetting(App, Settings, QStringLiteral("Custom"), state(m_customBox));
    WriteSetting(App, Settings, QStringLiteral("Cont"), m_contractBox->text());
    WriteSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), state(m_askAlwaysBox));

    QStringList failures;  // the user's choices that were not stored
    QStringList warnings;  // told, but nothing the user chose is lost
    // One key for the whole save, the account whose options getData showed.
    const qint32 key = m_accountKey;
    if (mayChangeAccount()) {
        AccountOptionsRow row;
        row.fontName = m_fontBox->currentText();
        row.fontStyle = m_styleBox->currentText();
        row.printerName = printerChosen(m_printerBox);
        row.subunit = m_subunitBox->currentText();
        row.amountAlign = m_alignBox->currentText();
        row.lng = m_international->isChecked() ? QStringLiteral("E") : QStringLiteral("A");
        row.ar = m_fractionBox->currentText();
        row.arr = m_arr->text();
        row.symbol = m_symbolBox->text();
        row.curname = m_currencyNameBox->text();
        row.block = state(m_blockBox);
        row.ar1 = m_arabicNameBox->currentText();
        row.ar2 = m_arabicSubunitBox->currentText();
        QString error;
        // A chosen logo is flagged only once its file is in place.
        const QString logo = m_logoBox->text();
        // A logo text holding a dot is a chosen file, copied only when the account already had a
        // row. Otherwise "Yes" stays "Yes", and anything else (None, or a file for an account
        // without a row) is saved as "No".
        if (m_hasOptionsRow && logo.contains(QLatin1Char('.'))) {
            if (addLogo(key, &error))
                row.logo = QStringLiteral("Yes");
            else
                failures << textOf(m_logoFailedText) + QLatin1Char(' ') + error;
        } else {
            row.logo = logo == QLatin1String("Yes") ? QStringLiteral("Yes") : QStringLiteral("No");
        }
        // Pictures are flagged only when the write succeeds and gives true.
        const Result<bool> found = WriteAccountOptionsRow(key, row);
        if (!found.ok()) {
            failures << textOf(m_optionsFailedText) + QLatin1Char(' ') + found.error();
        } else if (found.value()) {
            // A ':' in the image box marks a path such as C:\scan.jpg, so the picture is flagged
            // and copied; any other text clears the flag. A failure here is only a warning, and
            // the dialog still closes.
            const bool flagged = m_imageBox->text().contains(QLatin1Char(':')) ? addImage(key, &error) : remImage(key, &error);
            if (!flagged)
                warnings << textOf(m_pictureCopyFailedText) + QLatin1Char(' ') + error;
        }
    }

    WriteSetting(App, Settings, QStringLiteral("Printer"), printerChosen(m_printerBox));
    WriteSetting(App, Settings, QStringLiteral("Printer1"), printerChosen(m_voucherPrinterBox));
    WriteSetting(App, Settings, QStringLiteral("Orintation"), m_feedBox->currentText());
    // Also the fallback shownSymbol gives for accounts without a symbol of their own.
    WriteSetting(App, Settings, QStringLiteral("blockSymbol"), m_symbolBox->text());
    WriteSetting(App, Settings, QStringLiteral("bar"), m_toolbarBox->currentText());
    if (mayChangeAccount()) {
        WriteSetting(App, QStringLiteral("line2"), QString::number(key), state(m_twoLineBox));
        WriteSetting(App, QStringLiteral("height"), QString::number(key), m_heightBox->text());
    }
    WriteSetting(App, Settings, QStringLiteral("caps"), state(m_capitalsBox));

    // The cheque screen showing this account takes its new options (and
    // logo) at once, not only when the account is chosen again.
    frmMain *screen = frmMain::existing();
    // Only when the cheque screen shows this same account with Label6 filled; another account
    // takes the options when it is chosen again.
    if (mayChangeAccount() && screen && screen->MBankauto == key && !screen->Label6()->text().isEmpty()) {
        screen->getFontData();
        screen->setFormFont();
    }

    if (!failures.isEmpty() || !warnings.isEmpty())
        showOwnMessage((failures + warnings).join(QLatin1Char('\n')));
    // After a failure the dialog stays open, so nothing the user chose is lost.
    if (failures.isEmpty())
        close();
}

// ---------------------------------------------------------------- pictures

bool frmSettings::refuseUnlessAdmin()
{
    // true means the caller must stop; a non-admin is told once.
    if (CurrentSession().isAdmin())
        return false;
    showOwnMessage(textOf(m_deniedText));
    return true;
}

QString frmSettings::chooseAccountPicture(QLabel *title, const QString &filter)
{
    if (refuseUnlessAdmin())
        return QString();
    // The admin check comes first, so a non-admin without an account hears only that access is
    // denied.
    if (m_accountKey == 0) {
        showOwnMessage(textOf(m_noChequeText));
        return QString();
    }
    return chooseOwnFile(title, filter);
}

void frmSettings::ChooseLogo()
{
    const QString file = chooseAccountPicture(m_logoTitle, QStringLiteral("(*.jpg) (*.jpg)"));
    if (file.isEmpty())
        return;
    QByteArray bytes;
    QString error;
    QImage picture;
    // The file is read before the box changes, so a picture that cannot be read is refused. The
    // file is copied only at Save.
    if (!ReadPictureFile(file, &bytes, &error, &picture)) {
        reportFailure(m_logoFailedText, error);
        return;
    }
    m_logoBox->setText(file);
    m_logoPicture->setPixmap(QPixmap::fromImage(picture));
}

void frmSettings::ClearLogo()
{
    if (refuseUnlessAdmin())
        return;
    // "None" is saved as "No" at the next Save.
    m_logoBox->setText(QStringLiteral("None"));
    m_logoPicture->clear();
}

bool frmSettings::addLogo(qint32 key, QString *error)
{
    // The file is copied before the flag is stored, so the flag never points at a file that was
    // not copied.
    if (!CopyPictureFile(m_logoBox->text(), LogoFilePath(key), error))
        return false;
    return written(StoreLayoutFlag(key, LayoutFlag::Logo, QStringLiteral("Yes")), error);
}

void frmSettings::ImportChequePicture()
{
    const QString file = chooseAccountPicture(m_imageTitle, QStringLiteral("(*.bmp;*.jpg;*.gif) (*.bmp *.jpg *.gif);;(*.All files) (*)"));
    if (file.isEmpty())
        return;
    QByteArray bytes;
    QString error;
    // Stored for the account at once, not at Save; the image box is left as it was.
    if (!ReadPictureFile(file, &bytes, &error) || !written(StoreBankChequeImage(m_accountKey, bytes), &error))
        reportFailure(m_imageFailedText, error);
}

void frmSettings::DeleteChequePicture()
{
    if (refuseUnlessAdmin())
        return;
    // A stored scan goes only when the user says so: Del is easily pressed.
    QByteArray stored;
    bool found = false;
    // The question comes only when a stored image is found; if none is found, or the read fails,
    // the box clears without asking.
    if (m_accountKey != 0 && ReadBankChequeImage(m_accountKey, &stored, &found) && found) {
        m_inOwnDialog = true;
        const int answer = ShowMessage(textOf(m_removeImageQuestion), QMessageBox::Yes | QMessageBox::No, QString(),
                                       QMessageBox::Question, this);
        m_inOwnDialog = false;
        if (answer != QMessageBox::Yes)
            return;
    }
    // Set before the delete, so it shows None even when the delete fails.
    m_imageBox->setText(QStringLiteral("None"));
    QString error;
    if (!deleteImg(&error))
        reportFailure(m_deleteFailedText, error);
}

bool frmSettings::deleteImg(QString *error)
{
    // With no account there is nothing to delete, which counts as success.
    return m_accountKey == 0 || written(DeleteBankChequeImage(m_accountKey), error);
}

void frmSettings::getImage(qint32 key)
{
    // The box shows the stored flag; without one it keeps its text.
    if (const std::optional<QString> picture = ReadLayoutFlag(key, LayoutFlag::Picture))
        m_imageBox->setText(*picture);
}

bool frmSettings::remImage(qint32 key, QString *error)
{
    return written(StoreLayoutFlag(key, LayoutFlag::Picture, QStringLiteral("No")), error);
}

bool frmSettings::addImage(qint32 key, QString *error)
{
    if (!written(StoreLayoutFlag(key, LayoutFlag::Picture, QStringLiteral("Yes")), error))
        return false;
    // The box names a picture that a layout from an older database brought.
    const QString source = m_imageBox->text();
    // A source without a dot, such as "Yes", is only flagged; a path is copied to
    // ChequePictureCopyPath(key).
    return !source.contains(QLatin1Char('.')) || CopyPictureFile(source, ChequePictureCopyPath(key), error);
}

// ---------------------------------------------------------------- messages

QString frmSettings::textOf(QLabel *hiddenLabel) const
{
    return hiddenLabel->text();
}

void frmSettings::reportFailure(QLabel *what, const QString &reason)
{
    // With no reason the wording stands alone; otherwise the reason follows after a space.
    showOwnMessage(reason.isEmpty() ? textOf(what) : textOf(what) + QLatin1Char(' ') + reason);
}

void frmSettings::showOwnMessage(const QString &text)
{
    // Set while the message box is open, so event skips the next activation when the dialog loses
    // it to the box.
    m_inOwnDialog = true;
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    m_inOwnDialog = false;
}

QString frmSettings::chooseOwnFile(QLabel *title, const QString &filter)
{
    m_inOwnDialog = true;
    const QString file = AskOpenFileName(textOf(title), QString(), {filter}, this);
    m_inOwnDialog = false;
    return file;
}

QWidget *OpenSettingsWindow(QWidget *owner, FormShow how)
{
    frmSettings *w = frmSettings::instance(owner);
    // A hidden opening only makes or finds the window. Any other showing first follows the account
    // in lblRef, then brings the window forward.
    if (how != FormShow::Hidden) {
        w->followOpenerAccount();
        BringToFront(w);
    }
    return w;
}
