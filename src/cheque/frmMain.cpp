#include "cheque/frmMain.h"

#include "cheque/chequepictures.h"
#include "cheque/frmFoil.h"
#include "widgets/theme.h"
#include "base/twips.h"
#include "storage/accounts.h"
#include "storage/database.h"
#include "widgets/forms.h"
#include "widgets/window.h"
#include "storage/lookups.h"
#include "widgets/messages.h"
#include "base/settings.h"
#include "base/textwrap.h"
#include "widgets/fonts.h"
#include "widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QValidator>
#include <cmath>

QPointer<frmMain> frmMain::s_instance;

namespace {

const QString App = ProgramName();

std::function<void(frmMain &)> &designSwitcher()
{
    static std::function<void(frmMain &)> f;
    return f;
}

std::optional<bool> &trayOverride()
{
    static std::optional<bool> v;
    return v;
}

template <class W>
W *make(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A window of another subsystem when it is loaded; never creates it.
QWidget *loadedForm(const char *name)
{
    const QLatin1String n(name);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == n || QLatin1String(w->metaObject()->className()) == n)
            return w;
    return nullptr;
}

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

void setBoldItalic(QWidget *w, std::optional<bool> bold, std::optional<bool> italic)
{
    QFont f = w->font();
    if (bold)
        f.setBold(*bold);
    if (italic)
        f.setItalic(*italic);
    w->setFont(f);
}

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
    State validate(QString &input, int &) const override { return input.size() <= m_limit ? Acceptable : Invalid; }

private:
    int m_limit;
};

// The stored cheque number as the number box shows it: six digits.
QString sixDigits(const QString &cno)
{
    bool ok = false;
    const double d = cno.trimmed().toDouble(&ok);
    // "inf", "nan" or 1e308 have no whole number: kept as text, which the number box refuses.
    if (!ok || !std::isfinite(d) || std::abs(d) >= 1e15)
        return cno;
    return QStringLiteral("%1").arg(qlonglong(std::llround(d)), 6, 10, QLatin1Char('0'));
}

bool isOn(const QString &value)
{
    bool ok = false;
    const double d = value.trimmed().toDouble(&ok);
    return ok && d != 0;
}

} // namespace

frmMain::frmMain(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    UseInstalledFonts();
    if (!s_instance)
        s_instance = this;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    FormFont = QFont(QStringLiteral("Arial"));
    FormFont.setPointSizeF(10);

    buildControls();
    buildMenu();
    setpos();

    // Initialize: a fresh cheque is never a security cheque and is dated today.
    chSec->setChecked(false);
    dt->setDate(QDate::currentDate());
    connect(chSec, &QCheckBox::toggled, this, &frmMain::chSec_Click);
    wireEntryFields();

    resize(px(10305), py(4530));
    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
    installKeyFilter(this);
}

frmMain::~frmMain() = default;

frmMain *frmMain::instance(QWidget *owner)
{
    if (!s_instance) {
        auto *w = new frmMain(owner);
        w->Form_Load();
        return w;
    }
    return s_instance;
}

frmMain *frmMain::existing()
{
    return s_instance;
}

int frmMain::dpiX() const
{
    return logicalDpiX() > 0 ? logicalDpiX() : 96;
}

int frmMain::dpiY() const
{
    return logicalDpiY() > 0 ? logicalDpiY() : 96;
}

int frmMain::px(double twips) const
{
    return TwipsToPixels(twips, dpiX());
}

int frmMain::py(double twips) const
{
    return TwipsToPixels(twips, dpiY());
}

double frmMain::twX(int pixels) const
{
    return PixelsToTwips(pixels, dpiX());
}

double frmMain::twY(int pixels) const
{
    return PixelsToTwips(pixels, dpiY());
}

void frmMain::placeTwips(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(px(left), py(top), px(width), py(height));
}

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
}

void frmMain::buildControls()
{
    const QColor fieldColour = BgrColor(0x00DBF2DC);
    auto field = [&](QWidget *w) { setColours(w, fieldColour, QColor(), QPalette::Base); };

    Text3 = make<QPlainTextEdit>(this, "Text3");
    Text3->setTabChangesFocus(true); // Tab moves on, as in every field
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field(Text3);
    placeTwips(Text3, 1200, 600, 2400, 375);
    Label1 = make<QLabel>(this, "Label1");
    Label1->setText(QStringLiteral("Ref "));
    Label1->resize(px(495), py(255));
    // Shown by Activate only when the reference is switched on.
    Text3->hide();
    Label1->hide();

    dt = make<QDateEdit>(this, "dt");
    dt->setCalendarPopup(true);
    field(dt);
    placeTwips(dt, 7800, 450, 1935, 375);
    Label5 = make<QLabel>(this, "Label5");
    Label5->setText(QStringLiteral("Date "));
    Label5->resize(px(495), py(255));

    Combo1 = make<QComboBox>(this, "Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::InsertAlphabetically);
    field(Combo1);
    placeTwips(Combo1, 1800, 1200, 6600, 315);
    fitComboHeight();
    Label2 = make<QLabel>(this, "Label2");
    Label2->setText(QStringLiteral("Pay Against  "));
    Label2->resize(px(1215), py(255));
    txtPay2 = make<QLabel>(this, "txtPay2");
    txtPay2->hide();

    Text2 = make<QLineEdit>(this, "Text2");
    field(Text2);
    placeTwips(Text2, 1800, 1800, 7800, 375);
    Text6 = make<QPlainTextEdit>(this, "Text6");
    Text6->setTabChangesFocus(true);
    Text6->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text6->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field(Text6);
    placeTwips(Text6, 600, 2250, 7200, 375);
    Label3 = make<QLabel>(this, "Label3");
    Label3->setText(QStringLiteral("Words  "));
    Label3->resize(px(735), py(255));

    Text1 = make<QLineEdit>(this, "Text1");
    field(Text1);
    placeTwips(Text1, 7500, 2850, 2415, 420);
    Label4 = make<QLabel>(this, "Label4");
    Label4->setText(QStringLiteral("Amount  "));
    Label4->resize(px(855), py(255));

    for (QLabel *l : {Label1, Label2, Label3, Label4, Label5})
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);

    Image3 = make<PictureLabel>(this, "Image3");
    placeTwips(Image3, 300, 150, 1950, 510);
    Logo = make<PictureLabel>(this, "Logo");
    Logo->setScaledContents(true);
    placeTwips(Logo, 3600, 100, 1200, 450);
    lineSep = make<QFrame>(this, "lineSep");
    setColours(lineSep, QColor(64, 64, 64), QColor());
    lineSep->hide();

    // Design-mode placeholders; the designer shows them.
    Text4 = make<QLineEdit>(this, "Text4");
    Text5 = make<QLineEdit>(this, "Text5");
    aptxt = make<QLabel>(this, "aptxt");
    txtLogo = make<QLabel>(this, "txtLogo");
    auto *handle = make<QLabel>(this, "picHandle");
    handle->setProperty("index", 0);
    handle->resize(px(75), py(75));
    setColours(handle, Qt::black, QColor());
    picHandle = {handle};
    for (QWidget *w : std::initializer_list<QWidget *>{Text4, Text5, aptxt, txtLogo, handle})
        w->hide();

    // The bottom bar.
    Label17 = make<QFrame>(this, "Label17");
    setColours(Label17, QColor(74, 93, 35), QColor());
    placeTwips(Label17, 0, 4530 - 900, 10305, 855);
    Image5 = make<QLabel>(Label17, "Image5");
    Image5->setScaledContents(true);
    Image5->setPixmap(BarStripPicture());
    Image5->setGeometry(0, 0, px(10305), py(105));
    Line1 = make<QFrame>(Label17, "Line1");
    setColours(Line1, QColor(40, 48, 20), QColor());
    Line1->setGeometry(0, 0, px(10305), 4);
    Label9 = make<QLabel>(Label17, "Label9");
    Label9->setText(QStringLiteral("Bank :"));
    Label9->move(px(120), py(120));
    Label6 = make<QLabel>(Label17, "Label6");
    Label6->move(px(840), py(120));
    chSec = make<QCheckBox>(Label17, "chSec");
    chSec->setText(QStringLiteral("Security Cheque"));
    chSec->setToolTip(QStringLiteral("Prints with out Date"));
    chSec->move(px(120), py(360));
    chSec->adjustSize();
    lblCap = make<QLabel>(Label17, "lblCap");
    lblCap->setText(QStringLiteral("No:"));
    lblCap->move(px(3000), py(370));
    Label8 = make<QLabel>(Label17, "Label8");
    Label8->hide();
    for (QLabel *l : {Label9, Label6, lblCap})
        setColours(l, QColor(), Qt::white, QPalette::Base);
    Label9->adjustSize();
    lblCap->adjustSize();
    setColours(chSec, QColor(74, 93, 35), Qt::white);

    // Number box and buttons stand on the window, over the bar.
    txtCno = make<QLineEdit>(this, "txtCno");
    txtCno->setFrame(false);
    txtCno->setAlignment(Qt::AlignCenter);
    txtCno->setValidator(new TypedLengthLimit(6, txtCno));
    txtCno->setToolTip(QStringLiteral("Enter the Last Cheque No:"));
    setColours(txtCno, BgrColor(0x00E0E0E0), BgrColor(0x00CC6600), QPalette::Base);
    QFont cnoFont(QStringLiteral("Arial"));
    cnoFont.setPointSizeF(9.75);
    cnoFont.setBold(true);
    txtCno->setFont(cnoFont);
    placeTwips(txtCno, 3360, 4530 - 550, 855, 315);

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
    Command3 = button("Command3", QStringLiteral("&Add Party"), QString(), 4320, 4530 - 550, 1000, 350);
    Command2 = button("Command2", QStringLiteral("&Print"), QStringLiteral("Print Cheque"), 5400, 4530 - 550, 1000, 350);
    Command1 = button("Command1", QStringLiteral("&Words"), QStringLiteral("Convert to Words"), 6480, 4530 - 550, 1000, 350);
    Command5 = button("Command5", QStringLiteral("&Save"), QStringLiteral("Save Cheque Entry"), 7560, 4530 - 550, 1000, 350);
    Cmmand5 = button("Cmmand5", QStringLiteral("Menu"), QString(), 60, 60, 615, 350);
    // Reachable only through the tab order: it lies outside the visible window.
    Command4 = button("Command4", QStringLiteral("Command4"), QString(), 9000, 8400, 195, 195);
    connect(Command1, &QPushButton::clicked, this, &frmMain::ComposeAmountInWords);
    connect(Command2, &QPushButton::clicked, this, &frmMain::RequestChequePrint);
    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    connect(Command5, &QPushButton::clicked, this, &frmMain::RecordChequeEntry);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    connect(Cmmand5, &QPushButton::clicked, this,
            [this] { PopupBankMenu(MenuPlace::MenuButton, Cmmand5->mapToGlobal(Cmmand5->rect().bottomLeft())); });

    // Hidden sources and holders.
    Image1 = make<QLabel>(this, "Image1");
    Image1->setPixmap(AccountPayeeStampPicture());
    Image2 = make<QLabel>(this, "Image2");
    Image2->setPixmap(NonNegotiableStampPicture());
    Image7 = make<QLabel>(this, "Image7");
    Picture1 = make<QWidget>(this, "Picture1");
    for (QWidget *w : std::initializer_list<QWidget *>{Image1, Image2, Image7, Picture1})
        w->hide();

    Tray = new QSystemTrayIcon(this);
    Tray->setObjectName(QStringLiteral("Tray"));
    Tray->setIcon(QIcon(ChequeEmblemPicture(QSize(32, 32))));
    Tray->setToolTip(QStringLiteral("Vellumo..."));
    connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context)
            Tray_MouseButton(2);
        else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Tray_Restore();
    });

    // Hidden labels carrying message wording (the language file may replace it).
    auto hiddenText = [this](const char *name, const QString &text) {
        auto *l = make<QLabel>(this, name);
        l->setText(text);
        l->hide();
        return l;
    };
    lbl1 = hiddenText("lbl1", QStringLiteral("Please enter the name of the payee."));
    lbl2 = hiddenText("lbl2", QStringLiteral("Please select the bank account of this cheque first."));
    lbl3 = hiddenText("lbl3", QStringLiteral("Check the cheque in the preview: press Enter to print it, Esc to go back."));
    cap = hiddenText("cap", QStringLiteral("New Cheque Design"));
    cap1 = hiddenText("cap1", QStringLiteral("Save Cheque Design"));
    lblExit = hiddenText("lblExit", QStringLiteral("Do you want to close Vellumo?"));

    for (QWidget *w : std::initializer_list<QWidget *>{Label17, Image3})
        w->installEventFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *>{Command1, Command2, Command3, Command5, txtCno})
        w->raise();
}

void frmMain::buildMenu()
{
    bank = new QMenu(QStringLiteral("Bank"), this);
    bank->setObjectName(QStringLiteral("bank"));
    bank->menuAction()->setObjectName(QStringLiteral("bank"));

    auto item = [this](QMenu *m, const char *name, const QString &caption, void (frmMain::*slot)()) {
        QAction *a = m->addAction(QtCaption(caption));
        a->setObjectName(QLatin1String(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto separator = [](QMenu *m, const char *name) {
        QAction *a = m->addSeparator(); // no text: a style draws it beside the line
        a->setObjectName(QLatin1String(name));
        return a;
    };
    auto submenu = [](QMenu *m, const char *name, const QString &caption) {
        QMenu *s = m->addMenu(QtCaption(caption));
        s->setObjectName(QLatin1String(name));
        s->menuAction()->setObjectName(QLatin1String(name));
        return s;
    };

    newbank = item(bank, "newbank", QStringLiteral("New Cheque Design"), &frmMain::newbank_Click);
    ren = item(bank, "ren", QStringLiteral("Clear"), &frmMain::ren_Click);
    addParty = item(bank, "addParty", QStringLiteral("Add Party"), &frmMain::addParty_Click);
    chpv = item(bank, "chpv", QStringLiteral("Print Cheque+ PV"), &frmMain::chpv_Click);
    findV = item(bank, "findV", QStringLiteral("Find Voucher"), &frmMain::findV_Click);
    Receipts = item(bank, "Receipts", QStringLiteral("Enter Receipts"), &frmMain::Receipts_Click);
    ln1 = separator(bank, "ln1");
    sssss = submenu(bank, "sssss", QStringLiteral("Select Bank"));
    QAction *names = item(sssss, "bankname", QStringLiteral("Bank Names"), nullptr);
    names->setProperty("index", 0);
    connect(names, &QAction::triggered, this, [this] { SelectAccountByMenuIndex(0); });
    m_bankname = {names, nullptr};
    ln2 = separator(bank, "ln2");
    createacc = item(bank, "createacc", QStringLiteral("Create Bank Accounts"), &frmMain::createacc_Click);
    upData = item(bank, "upData", QStringLiteral("Upgrade Data"), &frmMain::upData_Click);
    mnuSettings = item(bank, "mnuSettings", QStringLiteral("Settings"), &frmMain::OpenAccountSettings);
    chDate = item(bank, "chDate", QStringLiteral("Change Date Format"), &frmMain::chDate_Click);
    backup = item(bank, "backup", QStringLiteral("Backup & Restore"), &frmMain::backup_Click);
    CompDet = item(bank, "CompDet", QStringLiteral("Company Details"), &frmMain::CompDet_Click);
    ins = submenu(bank, "ins", QStringLiteral("Insert"));
    apay = item(ins, "apay", QStringLiteral("Account Payee"), nullptr);
    noneg = item(ins, "noneg", QStringLiteral("Non Negotiable"), nullptr);
    for (QAction *a : {apay, noneg}) {
        a->setCheckable(true);
        // Shown in the menu; the keys themselves are handled by the window.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    apay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    noneg->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // The stamp toggles read the mark as it was before the click.
    connect(apay, &QAction::triggered, this, [this](bool checked) {
        apay->setChecked(!checked);
        apay_Click();
    });
    connect(noneg, &QAction::triggered, this, [this](bool checked) {
        noneg->setChecked(!checked);
        noneg_Click();
    });
    rpt = item(bank, "rpt", QStringLiteral("Reports"), &frmMain::OpenReports);
    contReport = item(bank, "contReport", QStringLiteral("Contract Report"), &frmMain::contReport_Click);
    ln5 = separator(bank, "ln5");
    mnuUser = submenu(bank, "mnuUser", QStringLiteral("Manage User"));
    chgpass = item(mnuUser, "chgpass", QStringLiteral("Change Password"), &frmMain::chgpass_Click);
    lnuser = separator(mnuUser, "lnuser");
    addUser = item(mnuUser, "addUser", QStringLiteral("Add User"), &frmMain::OpenUserForm);
    bpr = submenu(bank, "bpr", QStringLiteral("Batch Printing"));
    cbatch = item(bpr, "cbatch", QStringLiteral("Create Batch") + QString(17, QLatin1Char(' ')), &frmMain::cbatch_Click);
    bprint = item(bpr, "bprint", QStringLiteral("Batch Print"), &frmMain::bprint_Click);
    impExcel = item(bpr, "impExcel", QStringLiteral("Import From Excel"), &frmMain::impExcel_Click);
    ln12 = separator(bank, "ln12");
    hideTool = item(bank, "hideTool", QStringLiteral("Hide Toolbar"), &frmMain::hideTool_Click);
    max = item(bank, "max", QStringLiteral("Maximize") + QString(9, QLatin1Char(' ')), &frmMain::max_Click);
    min = item(bank, "min", QStringLiteral("Minimize"), &frmMain::min_Click);
    ln11 = separator(bank, "ln11");
    ext = item(bank, "ext", QStringLiteral("Exit") + QString(51, QLatin1Char(' ')), &frmMain::ConfirmAndExit);
}

void frmMain::installKeyFilter(QWidget *root)
{
    root->installEventFilter(this);
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->window() == this)
            w->installEventFilter(this);
}

QAction *frmMain::bankname(int index) const
{
    return index >= 0 && index < m_bankname.size() ? m_bankname.at(index) : nullptr;
}

int frmMain::banknameCount() const
{
    return int(m_bankname.size()) - 1; // element 1 never exists
}

bool frmMain::designMenuOn() const
{
    return newbank->text() == cap1->text();
}

void frmMain::SetDesignModeSwitcher(std::function<void(frmMain &)> switcher)
{
    designSwitcher() = std::move(switcher);
}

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
    if (ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("Printer"), QString()).isEmpty())
        OpenForm(QStringLiteral("frmSettings"), this, FormShow::Modeless);
    DesignModeFlag = 0;
    PrepareForm(this, LoadStep::Theme | LoadStep::Language, Picture1);
    newbank->setText(cap->text());
    AddToReportFlag = 0;
    BatchPrintingFlag = 0;
    const bool admin = CurrentUserType == QLatin1String("Admin");
    for (QAction *a : {addUser, newbank, mnuSettings, upData})
        a->setEnabled(admin);
    Image1->hide();
    Image2->hide();
    PrepareForm(this, LoadStep::Database);
    Text1->clear();
    Text2->clear();
    if (TrayAvailable())
        Tray->show();
    adcmb();
    CreateSizingHandles();
    admenu();
    getBank();
}

void frmMain::Form_Activate()
{
    if (WordsLanguage == QLatin1String("Arabic"))
        setFontFamily(Combo1, QStringLiteral("Arabic Transparent"));
    CapsWordsFlag = qint16(ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("caps"), 0).trimmed().toShort());
    frmFoil *foil = frmFoil::instance(loadedForm("frmMdi"));
    setColours(foil, palette().color(QPalette::Window), QColor());
    BalanceMode = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("balance"), QStringLiteral("0"));
    // A value that is not a number counts as 0: the reference stays hidden.
    const bool showRef = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("Ref"), 0).trimmed().toDouble() == 1;
    Text3->setVisible(showRef);
    Label1->setVisible(showRef);
    if (!ChequeDateFormat.isEmpty())
        dt->setDisplayFormat(ChequeDateFormat);
    if (Label6->text().isEmpty())
        return;
    const qint32 key = shownAccountKey();
    if (const std::optional<QString> fraction = ReadAccountFraction(key))
        CurrencyFraction = *fraction;
    Combo1->setMaxVisibleItems(5);
    setColours(chSec, Label17->palette().color(QPalette::Window), Qt::white);
    chSec->update();
    PaintChequeBackground();
}

void frmMain::Form_Resize()
{
    ShowChequeImageFlag = isOn(RegReadValue(App, QStringLiteral("Show"), QStringLiteral("img"), 0)) ? -1 : 0;
    const int W = width();
    const int H = height();
    Image5->resize(W, Image5->height());
    if (designMenuOn()) {
        if (QWidget *r1 = loadedForm("frmR1")) {
            r1->resize(W + px(400), r1->height());
            r1->move(r1->x(), y() - py(400));
        }
        if (QWidget *r2 = loadedForm("frmR2")) {
            r2->resize(r2->width(), H + py(400));
            r2->move(x() - px(400), r2->y());
        }
    }
    Label17->setGeometry(0, H - py(900), W, Label17->height());
    Line1->resize(W, Line1->height());
    for (QWidget *w : std::initializer_list<QWidget *>{Command1, Command2, Command3, Command5, txtCno})
        w->move(w->x(), H - py(550));
    lblCap->move(lblCap->x(), py(370));
    if (!DesignMode)
        showFoil();
    cmbRefresh();
    PaintChequeBackground();
}

void frmMain::Form_Unload()
{
    makeEdit();
    if (ImageConnection().isOpen())
        ImageConnection().close();
    if (MainConnection().isOpen())
        MainConnection().close();
}

void frmMain::cmbRefresh()
{
    for (QWidget *w : std::initializer_list<QWidget *>{Command1, Command2, Command3, txtCno})
        w->update();
}

bool frmMain::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void frmMain::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmMain::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
}

void frmMain::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        PopupBankMenu(MenuPlace::FreeArea, e->globalPosition().toPoint());
    QWidget::mousePressEvent(e);
}

void frmMain::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

bool frmMain::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && (watched == Label17 || watched == Image3)) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::RightButton) {
            PopupBankMenu(watched == Image3 ? MenuPlace::Stamp : MenuPlace::BottomBar, me->globalPosition().toPoint());
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        // The window sees every key first. A key the focused control does not
        // take is handed on to its parents and comes back through here: it
        // must act once only.
        auto *w = qobject_cast<QWidget *>(watched);
        const bool handedUp = e == m_keyEvent && m_keyTarget && w && w != m_keyTarget && w->isAncestorOf(m_keyTarget);
        if (!handedUp) {
            m_keyEvent = e;
            m_keyTarget = w;
            auto *ke = static_cast<QKeyEvent *>(e);
            if ((ke->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
                handleCtrlKey(ke->key());
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmMain::handleCtrlKey(int key)
{
    switch (key) {
    case Qt::Key_A:
        apay_Click();
        break;
    case Qt::Key_N:
        noneg_Click();
        break;
    case Qt::Key_M:
        PopupBankMenu(MenuPlace::CtrlM, QCursor::pos());
        break;
    case Qt::Key_F:
        findV_Click();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------- accounts, layout

void frmMain::admenu()
{
    for (int i = int(m_bankname.size()) - 1; i >= 2; --i)
        delete m_bankname.takeAt(i);
    // The key travels with the item, so an account is never confused with one
    // of another company that carries the same label.
    for (const LaidOutAccount &account : ActiveLaidOutAccounts(CurrentCompanyKey)) {
        const int index = int(m_bankname.size());
        QAction *a = sssss->addAction(account.label);
        a->setObjectName(QStringLiteral("bankname"));
        a->setProperty("index", index);
        a->setData(account.key);
        connect(a, &QAction::triggered, this, [this, a] { SelectAccountByMenuIndex(a->property("index").toInt()); });
        m_bankname.append(a);
    }
}

void frmMain::SelectAccountByMenuIndex(int index)
{
    ShowChequeImageFlag = isOn(RegReadValue(App, QStringLiteral("Show"), QStringLiteral("img"), 0)) ? -1 : 0;
    Text2->clear();
    Text6->clear();
    Text1->clear();
    Text3->clear();
    QAction *item = index >= 2 ? bankname(index) : nullptr;
    if (item) {
        if (designMenuOn()) {
            DesignMode = 0;
            DesignModeFlag = 0;
        }
        const QVariant key = item->data();
        MBankauto = key.isValid() ? key.toInt() : GetAccountKey(item->text());
        getBankDet(MBankauto);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), item->text());
        getFontData();
        setFormFont();
        setpos();
    }
    PaintChequeBackground();
}

void frmMain::getBankDet(qint32 accountKey)
{
    if (const std::optional<ChequeLayout> l = ReadChequeLayout(accountKey)) {
        if (l->accountKey) {
            m_layoutKey = *l->accountKey;
            Label6->setText(GetAccountName(*l->accountKey));
            Label6->adjustSize();
        }
        if (l->chequeWidth && l->chequeHeight) {
            resize(px(*l->chequeWidth), py(*l->chequeHeight));
        } else if (l->chequeWidth) {
            resize(px(*l->chequeWidth), height());
        } else if (l->chequeHeight) {
            resize(width(), py(*l->chequeHeight));
        }
        if (l->chequeWidth)
            mWidth = qint16(*l->chequeWidth);
        if (l->chequeHeight)
            mHight = qint16(*l->chequeHeight);
        applyRect(Text3, l->ref.width, l->ref.height, l->ref.left, l->ref.top);
        setFontSize(Text3, l->fontRef);
        applyRect(dt, l->date.width, l->date.height, l->date.left, l->date.top);
        setFontSize(dt, l->fontDate);
        // The payee box keeps the height its font gives it.
        applyRect(Combo1, l->payWidth, std::nullopt, l->payLeft, l->payTop);
        if (l->accountKey) {
            const QString k = QString::number(*l->accountKey);
            bool ok = false;
            const qint16 two = ReadSetting(App, QStringLiteral("line2"), k, 0).trimmed().toShort(&ok);
            if (ok)
                TwoLinePayeeFlag = two;
            const qint16 gap = ReadSetting(App, QStringLiteral("height"), k, 15).trimmed().toShort(&ok);
            if (ok)
                lnHight = gap;
        }
        setFontSize(Combo1, l->fontPay);
        fitComboHeight();
        applyRect(Text2, l->words.width, l->words.height, l->words.left, l->words.top);
        setFontSize(Text2, l->fontFigures);
        if (l->fontFigures && *l->fontFigures > 0)
            FormFont.setPointSizeF(*l->fontFigures);
        setFontSize(Text6, l->fontFigures);
        applyRect(Text1, l->amount.width, l->amount.height, l->amount.left, l->amount.top);
        setFontSize(Text1, l->fontAmount);
        applyRect(Text6, l->words2.width, l->words2.height, l->words2.left, l->words2.top);
        if (l->cno)
            txtCno->setText(sixDigits(*l->cno));
        applyRect(Image3, std::nullopt, std::nullopt, l->stampLeft, l->stampTop);
        applyRect(Logo, l->logo.width, l->logo.height, l->logo.left, l->logo.top);
        applyRect(txtLogo, l->logo.width, l->logo.height, l->logo.left, l->logo.top);
    }
    if (const QScreen *s = screen()) {
        const QRect g = s->geometry();
        move(g.x() + g.width() / 2 - width() / 2, g.y() + g.height() / 2 - height() / 2);
    }
    showFoil();
    setColours(chSec, Label17->palette().color(QPalette::Window), chSec->palette().color(QPalette::WindowText));
}

// The account whose layout is shown, by the key that laid it out while
// Label6 still names it; a label is looked up only when it is all there is.
qint32 frmMain::shownAccountKey() const
{
    if (Label6->text().isEmpty())
        return 0;
    if (m_layoutKey && GetAccountName(m_layoutKey) == Label6->text())
        return m_layoutKey;
    return GetAccountKey(Label6->text());
}

void frmMain::fitComboHeight()
{
    Combo1->resize(Combo1->width(), Combo1->sizeHint().height());
}

void frmMain::getBank()
{
    const QString s = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), QString());
    if (s.isEmpty()) {
        if (bankname(2))
            SelectAccountByMenuIndex(2);
        return;
    }
    const int count = banknameCount();
    for (int i = 2; i <= count; ++i)
        if (bankname(i) && bankname(i)->text() == s)
            SelectAccountByMenuIndex(i);
}

void frmMain::showFoil()
{
    CopiesPerPrint = 1;
    frmFoil *foil = frmFoil::instance(loadedForm("frmMdi"));
    foil->show();
    foil->setGeometry(x(), y() - py(1200), width() - px(20), py(1200));
    const qint32 key = shownAccountKey();
    const QString title = (key ? GetAccountCaption(key) : GetBankAccountCaption(Label6->text())) + QStringLiteral("  ");
    foil->Label1->setText(title);
    foil->Label3->setText(title);
    foil->Label3->adjustSize();
    setColours(foil->Label1, Label17->palette().color(QPalette::Window), BgrColor(0x00404040));
    foil->txtNo->setText(ReadSetting(App, QStringLiteral("Print"), title, QStringLiteral("1")));
    bool ok = false;
    const double copies = foil->txtNo->text().trimmed().toDouble(&ok);
    CopiesPerPrint = ok ? qint16(std::nearbyint(copies)) : 1;
}

void frmMain::disbCap(bool hide)
{
    for (QLabel *l : {Label2, Label3, Label5, Label4})
        l->setVisible(!hide);
}

void frmMain::PaintChequeBackground()
{
    m_background = QPixmap();
    update();
    if (!ShowChequeImageFlag) {
        disbCap(false);
        return;
    }
    disbCap(true);
    if (MBankauto == 0)
        return;
    QByteArray bytes;
    bool found = false;
    // A failed read leaves the picture held before; no image, or one that
    // cannot be decoded, leaves none.
    if (ReadBankChequeImage(MBankauto, &bytes, &found)) {
        const QImage image = found ? QImage::fromData(bytes) : QImage();
        Image7->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }
    if (isMinimized())
        return;
    const QPixmap source = Image7->pixmap();
    if (source.isNull())
        return;
    m_background = source.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void frmMain::setpos()
{
    auto beside = [](QLabel *label, QWidget *field, int dy, int height) {
        label->setGeometry(field->x() - label->width(), field->y() + dy, label->width(), height);
    };
    beside(Label1, Text3, py(100), Text3->height());
    beside(Label2, Combo1, py(100), Combo1->height() - py(50));
    beside(Label3, Text2, py(100), Text2->height());
    beside(Label4, Text1, py(100), Text1->height());
    beside(Label5, dt, py(100), dt->height());
    if (TwoLinePayeeFlag == 1) {
        txtPay2->setGeometry(Combo1->x() - px(400), Combo1->y() + Combo1->height() + py(lnHight), Combo1->width(),
                             Combo1->height());
        QFont f = txtPay2->font();
        const QFont c = Combo1->font();
        f.setFamily(c.family());
        f.setPointSizeF(c.pointSizeF());
        f.setBold(c.bold());
        f.setItalic(c.italic());
        txtPay2->setFont(f);
        txtPay2->show();
    } else {
        txtPay2->hide();
    }
}

// ---------------------------------------------------------- options, fonts

void frmMain::getFontData()
{
    const qint32 key = Label6->text().isEmpty() ? 0 : MBankauto;
    const std::optional<BankSettings> o = ReadAccountOptions(key);
    if (o && o->fontName) {
        FormFont.setFamily(*o->fontName);
        for (QWidget *w : std::initializer_list<QWidget *>{Combo1, txtPay2, Text3, Text1, Text2, Text6})
            setFontFamily(w, *o->fontName);
    }
    CurrencySymbol.clear();
    dollar.clear();
    block.clear();
    ArabicCurrencyName.clear();
    ArabicSubunitName.clear();
    if (o) {
        if (o->orient)
            ChequeDateFormat = *o->orient;
        if (o->symbol)
            CurrencySymbol = *o->symbol;
        if (o->curname)
            dollar = *o->curname;
        if (o->block)
            block = *o->block;
        if (o->ar1)
            ArabicCurrencyName = *o->ar1;
        if (o->ar2)
            ArabicSubunitName = *o->ar2;
    }
    // Without an options row there is nothing to align on the decimal point.
    if (o && o->amountAlign && *o->amountAlign == QLatin1String("Right")) {
        DecimalPointMode = -1;
        lineSep->setGeometry(Text1->x() + Text1->width() - px(800), Text1->y(), px(40), Text1->height());
        lineSep->show();
    } else {
        DecimalPointMode = 0;
        lineSep->hide();
    }
    if (o && o->subunit)
        SubunitName = *o->subunit;
    applyStampSetting();
    if (o && o->ar)
        CurrencyFraction = *o->ar;
    Logo->clear();
    if (o && o->logo && *o->logo == QLatin1String("Yes")) {
        const QString file = DataFolder + QStringLiteral("/Files/Logo/") + QString::number(key) + QStringLiteral(".jpg");
        QPixmap pm;
        if (pm.load(file))
            Logo->setPixmap(pm);
    }
    if (o)
        WordsMode = o->lng && !o->lng->isEmpty() ? *o->lng : QStringLiteral("E");
    if (WordsMode != QLatin1String("A")) {
        Combo1->setLayoutDirection(Qt::LeftToRight);
        Text2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Text6->document()->setDefaultTextOption(QTextOption(Qt::AlignLeft));
    }
    if (o && o->fontName)
        setFontFamily(dt, *o->fontName);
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
        for (QWidget *w : std::initializer_list<QWidget *>{Text2, Text6, Combo1, dt})
            setBoldItalic(w, bold, italic);
        if (formBold)
            FormFont.setBold(*formBold);
    }
    fitComboHeight();
}

void frmMain::applyStampSetting()
{
    const QString s = ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    if (s == QLatin1String("A")) {
        apay->setChecked(false);
        noneg->setChecked(false);
    } else if (s == QLatin1String("B")) {
        Image3->setPixmap(Image1->pixmap());
        Image3->resize(Image1->pixmap().size());
        apay->setChecked(true);
        noneg->setChecked(false);
    } else if (s == QLatin1String("C")) {
        Image3->setPixmap(Image2->pixmap());
        Image3->resize(Image2->pixmap().size());
        apay->setChecked(false);
        noneg->setChecked(true);
    }
}

void frmMain::setFormFont()
{
    const QFont f = Text2->font();
    FormFont.setFamily(f.family());
    FormFont.setPointSizeF(f.pointSizeF());
    FormFont.setBold(f.bold());
    FormFont.setItalic(f.italic());
}

double frmMain::formTextWidth(const QString &text) const
{
    return FontTextMeasurer(FormFont, this).textWidth(text);
}

void frmMain::chFont()
{
    if (WordsLanguage != QLatin1String("Arabic")) {
        getFontData();
        return;
    }
    const QString arabic = QStringLiteral("Arabic Transparent");
    for (QWidget *w : std::initializer_list<QWidget *>{Combo1, Text2, Text6, Text1, dt, Text3})
        setFontFamily(w, arabic);
    for (QWidget *w : std::initializer_list<QWidget *>{Combo1, Text2, Text6, Text1, dt})
        setBoldItalic(w, true, std::nullopt);
    FormFont.setFamily(arabic);
    setFontFamily(txtPay2, arabic);
    setBoldItalic(txtPay2, true, std::nullopt);
    FormFont.setBold(true);
}

bool frmMain::copyrow(qint32 accountKey)
{
    return CopyTemplateOptions(accountKey);
}

// ---------------------------------------------------------- design support

void frmMain::CreateSizingHandles()
{
    while (picHandle.size() > 1)
        delete picHandle.takeLast();
    for (int i = 1; i <= 8; ++i) {
        auto *h = make<QLabel>(this, "picHandle");
        h->setProperty("index", i);
        h->resize(picHandle.first()->size());
        h->setPalette(picHandle.first()->palette());
        h->setAutoFillBackground(true);
        h->hide();
        picHandle.append(h);
    }
}

void frmMain::makereadOnly()
{
    for (QWidget *w : std::initializer_list<QWidget *>{aptxt, Text1, Text2, Text3, Text4, Text5, Text6})
        w->setContextMenuPolicy(Qt::NoContextMenu);
    SavedFieldWndProc = 1;
}

void frmMain::makeEdit()
{
    if (!SavedFieldWndProc)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{aptxt, Text1, Text2, Text3, Text4, Text5, Text6})
        w->setContextMenuPolicy(Qt::DefaultContextMenu);
    SavedFieldWndProc = 0;
}

// ------------------------------------------- composing, saving and printing

void frmMain::SetStatusText(const QString &text)
{
    Label8->setText(text);
    frmFoil::instance(loadedForm("frmMdi"))->lblTot->setText(text);
}

// ------------------------------------------------------ menu, stamps, tray

bool frmMain::requireAdmin()
{
    if (CurrentUserType == QLatin1String("Admin"))
        return true;
    ShowMessage(QStringLiteral("Access denied  "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    return false;
}

void frmMain::PopupBankMenu(MenuPlace place, const QPoint &globalPos)
{
    switch (place) {
    case MenuPlace::MenuButton:
    case MenuPlace::FreeArea:
    case MenuPlace::BottomBar:
    case MenuPlace::Stamp:
        ext->setEnabled(true);
        break;
    case MenuPlace::Tray:
        ext->setEnabled(false);
        break;
    default:
        break;
    }
    bank->exec(globalPos);
    if (place == MenuPlace::MenuButton || place == MenuPlace::FreeArea) {
        // The state the chosen item left decides; Settings stays an Admin item.
        const bool on = !designMenuOn();
        sssss->menuAction()->setEnabled(on);
        mnuSettings->setEnabled(on && CurrentUserType == QLatin1String("Admin"));
    }
}

void frmMain::newbank_Click()
{
    if (!requireAdmin())
        return;
    if (designSwitcher())
        designSwitcher()(*this);
}

void frmMain::addParty_Click()
{
    OpenForm(QStringLiteral("frmPartyLst"), this, FormShow::Modeless);
}

void frmMain::chpv_Click()
{
    if (QWidget *w = OpenForm(QStringLiteral("frmPVCh"), nullptr, FormShow::Hidden)) {
        if (auto *l = w->findChild<QLabel *>(QStringLiteral("lbldec")))
            l->setText(CurrencyFraction);
        OpenForm(QStringLiteral("frmPVCh"), nullptr, FormShow::Modeless);
    }
}

void frmMain::findV_Click() {}

void frmMain::Receipts_Click()
{
    OpenForm(QStringLiteral("frmBPrint"), loadedForm("frmMdi"), FormShow::Modeless);
}

void frmMain::createacc_Click()
{
    if (QWidget *w = OpenForm(QStringLiteral("frmAccList"), this, FormShow::Hidden)) {
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("Command4")))
            b->setEnabled(false);
        OpenForm(QStringLiteral("frmAccList"), this, FormShow::Modeless);
    }
}

void frmMain::upData_Click()
{
    if (!requireAdmin())
        return;
    OpenForm(QStringLiteral("frmUpgrade"), nullptr, FormShow::Modeless);
}

void frmMain::OpenAccountSettings()
{
    if (!requireAdmin())
        return;
    if (!Label6->text().isEmpty()) {
        if (QWidget *w = OpenForm(QStringLiteral("frmSettings"), this, FormShow::Hidden))
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("lblRef")))
                l->setText(QString::number(MBankauto));
    }
    OpenForm(QStringLiteral("frmSettings"), this, FormShow::Modeless);
}

void frmMain::chDate_Click()
{
    OpenForm(QStringLiteral("frmDate"), this, FormShow::Modal);
}

void frmMain::backup_Click()
{
    OpenForm(QStringLiteral("frmBackup"), this, FormShow::Modal);
}

void frmMain::CompDet_Click()
{
    if (CurrentUserType != QLatin1String("Admin")) {
        ShowMessage(QStringLiteral("Sorry....No permission to access the Company Details"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    OpenForm(QStringLiteral("frmCompLst"), nullptr, FormShow::Modeless);
}

void frmMain::apay_Click()
{
    if (apay->isChecked()) {
        Image3->setPixmap(QPixmap());
        apay->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    } else {
        Image3->setPixmap(Image1->pixmap());
        Image3->resize(Image1->pixmap().size());
        apay->setChecked(true);
        noneg->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("B"));
    }
}

void frmMain::noneg_Click()
{
    Image3->setPixmap(QPixmap());
    if (noneg->isChecked()) {
        noneg->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    } else {
        noneg->setChecked(true);
        Image3->setPixmap(Image2->pixmap());
        Image3->resize(Image2->pixmap().size());
        apay->setChecked(false);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("C"));
    }
}

void frmMain::OpenReports()
{
    OpenForm(QStringLiteral("frmRep"), loadedForm("frmMdi"), FormShow::Modeless);
}

void frmMain::contReport_Click()
{
    OpenForm(QStringLiteral("frmContract"), this, FormShow::Modeless);
}

void frmMain::chgpass_Click()
{
    OpenForm(QStringLiteral("frmPChange"), nullptr, FormShow::Modeless);
}

void frmMain::OpenUserForm()
{
    if (!requireAdmin())
        return;
    OpenForm(QStringLiteral("frmUser"), nullptr, FormShow::Modeless);
}

void frmMain::cbatch_Click()
{
    OpenForm(QStringLiteral("frmBatch"), this, FormShow::Modal);
}

void frmMain::bprint_Click()
{
    OpenForm(QStringLiteral("frmBPrint"), loadedForm("frmMdi"), FormShow::Modeless);
}

void frmMain::impExcel_Click()
{
    OpenForm(QStringLiteral("frmBPrint"), this, FormShow::Modeless);
}

void frmMain::hideTool_Click()
{
    if (hideTool->text() != QLatin1String("Hide Toolbar")) {
        OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Modeless);
        hideTool->setText(QStringLiteral("Hide Toolbar"));
    } else {
        // Hiding, not closing: closing the toolbar would ask whether to end the program.
        if (QWidget *mdi = loadedForm("frmMdi"))
            mdi->hide();
        hideTool->setText(QStringLiteral("Show Toolbar"));
    }
}

void frmMain::max_Click()
{
    Tray_Restore();
}

void frmMain::min_Click()
{
    // Without a notification area a hidden window could not be brought back.
    if (!TrayAvailable())
        return;
    if (frmFoil *foil = frmFoil::existing())
        foil->hide();
    hide();
}

void frmMain::Command4_Click()
{
    if (DesignMode || !TrayAvailable())
        return;
    showMinimized();
    hide();
    if (frmFoil *foil = frmFoil::existing())
        foil->hide();
}

void frmMain::Tray_Restore()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    showFoil();
}

void frmMain::Tray_MouseButton(int button)
{
    if (button == 2)
        PopupBankMenu(MenuPlace::Tray, QCursor::pos());
}

void frmMain::ConfirmAndExit()
{
    if (!AskYesNo(lblExit->text(), QString(), this))
        return;
    if (ImageConnection().isOpen())
        ImageConnection().close();
    if (MainConnection().isOpen())
        MainConnection().close();
    EndProgram(0);
}

void frmMain::Command3_Click()
{
    OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Modeless);
}

void frmMain::chSec_Click()
{
    dt->setDate(chSec->isChecked() ? QDate(2000, 1, 1) : QDate::currentDate());
}
