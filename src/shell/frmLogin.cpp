#include "shell/frmLogin.h"
#include "widgets/databasecheck.h"

#include "storage/companies.h"
#include "storage/database.h"
#include "shell/frmSplash.h"
#include "base/keyring.h"
#include "widgets/language.h"
#include "widgets/messages.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "storage/upgrades.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

const QString kApp = ProgramName();

// A small padlock for the bottom bar.
QPixmap padlockPicture(int size)
{
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPen shackle(QColor(250, 250, 250), s * 0.11);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.5), 0, 180 * 16);
    p.drawLine(QPointF(s * 0.28, s * 0.33), QPointF(s * 0.28, s * 0.46));
    p.drawLine(QPointF(s * 0.72, s * 0.33), QPointF(s * 0.72, s * 0.46));
    QLinearGradient body(0, s * 0.44, 0, s * 0.95);
    body.setColorAt(0, QColor(255, 214, 92));
    body.setColorAt(1, QColor(214, 150, 20));
    p.setPen(QPen(QColor(120, 80, 0), s * 0.03));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(s * 0.16, s * 0.44, s * 0.68, s * 0.5), s * 0.08, s * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 0));
    p.drawEllipse(QPointF(s * 0.5, s * 0.63), s * 0.07, s * 0.07);
    p.drawRect(QRectF(s * 0.47, s * 0.65, s * 0.06, s * 0.16));
    return pm;
}

// The thin strip along the top of the bottom bar.
QPixmap stripPicture(int width, int height)
{
    QPixmap pm(qMax(1, width), qMax(1, height));
    QPainter p(&pm);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(255, 255, 255, 230));
    g.setColorAt(0.5, QColor(120, 120, 120));
    g.setColorAt(1, QColor(255, 255, 255, 230));
    p.fillRect(pm.rect(), g);
    return pm;
}

} // namespace

frmLogin::frmLogin(QWidget *parent) : FormBase(QStringLiteral("frmLogin"), parent)
{
    // Creation: open the database and probe the register's status column
    // before anything else reads it.
    EnsureDatabaseOpen();
    RunSchemaProbeAndReport(SchemaProbe::ChequeStatus);

    buildControls();
    load();
}

frmLogin::~frmLogin() = default;

frmLogin *frmLogin::instance()
{
    if (!existing())
        setInstance(new frmLogin);
    return existing();
}

QString frmLogin::webAddress()
{
    return QStringLiteral("https://www.vellumo.com");
}

void frmLogin::buildControls()
{
    auto twipsRect = [this](double left, double top, double width, double height) {
        return QRect(px(left), py(top), px(width), py(height));
    };
    setWindowTitle(QStringLiteral(" Login Here."));
    // A fixed tool window: no minimise or maximise, not in the taskbar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPointSizeF(8.25);
    setFont(base);
    // The window's outer size is 6795 x 3420 twips; this is its client area.
    setFixedSize(px(6795), py(3045));

    auto label = [](QWidget *parent, const char *name, const QString &text, const QRect &geo) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geo);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };

    Frame1 = new QGroupBox(QStringLiteral("Enter Company Code"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 45, 6555, 780));
    Label1[0] = label(Frame1, "Label1", QStringLiteral("Company Code"), twipsRect(240, 300, 1400, 330));
    cmbLst = new QComboBox(Frame1);
    cmbLst->setObjectName(QStringLiteral("cmbLst"));
    cmbLst->setEditable(true);
    cmbLst->setInsertPolicy(QComboBox::NoInsert);
    cmbLst->setCompleter(nullptr); // typed names are taken as typed
    cmbLst->setGeometry(twipsRect(1680, 285, 4680, 345));

    Frame2 = new QGroupBox(QStringLiteral("Username && Password"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 870, 6555, 1170));
    Label1[1] = label(Frame2, "Label1", QStringLiteral("Username"), twipsRect(240, 300, 1400, 330));
    Text1 = new QLineEdit(Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(1680, 285, 2640, 345));
    Label2 = label(Frame2, "Label2", QStringLiteral("Password"), twipsRect(240, 720, 1400, 330));
    Text2 = new QLineEdit(Frame2);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEchoMode(QLineEdit::Password);
    // One "*" for each character typed, whatever mask the desktop style prefers.
    Text2->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Text2->setGeometry(twipsRect(1680, 705, 2640, 345));
    QFont bold = Text1->font();
    bold.setBold(true);
    Text1->setFont(bold);
    Text2->setFont(bold);
    Text1->setEnabled(false);
    Text2->setEnabled(false);
    Check1 = new QCheckBox(QStringLiteral("Remember Login"), Frame2);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setLayoutDirection(Qt::RightToLeft); // the box on the right of its text
    Check1->setGeometry(twipsRect(4500, 300, 1900, 330));

    Label1[2] = label(this, "Label1", QStringLiteral("Select Language"), twipsRect(360, 2085, 1440, 330));
    cboLanguage = new QComboBox(this);
    cboLanguage->setObjectName(QStringLiteral("cboLanguage"));
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPointSizeF(8.25);
    cboLanguage->setFont(narrow);
    cboLanguage->setGeometry(twipsRect(1800, 2070, 2640, 345));
    for (int i = 0; i < 3; ++i)
        Label1[i]->setProperty("index", i);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, py(2535), width(), height() - py(2535));
    Picture1->setAutoFillBackground(true);
    QPalette bar = Picture1->palette();
    bar.setColor(QPalette::Window, QColor(154, 154, 154));
    Picture1->setPalette(bar);
    Picture1->setMouseTracking(true);
    Picture1->installEventFilter(this);

    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, Picture1->width(), py(30));
    Image1->setPixmap(stripPicture(Image1->width(), Image1->height()));
    Image2 = new QLabel(Picture1);
    Image2->setObjectName(QStringLiteral("Image2"));
    const int lock = px(390);
    Image2->setGeometry(px(150), (Picture1->height() - lock) / 2, lock, lock);
    Image2->setPixmap(padlockPicture(lock));

    Label3 = new QLabel(QStringLiteral("www.vellumo.com"), Picture1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(px(660), 0, px(2700), Picture1->height());
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setMouseTracking(true);
    Label3->installEventFilter(this);
    QPalette link = Label3->palette();
    link.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(link);
    setLinkBold(false);

    const int buttonTop = (Picture1->height() - py(375)) / 2;
    Command1 = new QPushButton(QStringLiteral("&Login"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(4020), buttonTop, px(1215), py(375));
    Command2 = new QPushButton(QStringLiteral("&Exit"), Picture1);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(5400), buttonTop, px(1215), py(375));

    // Message wording; the language file replaces it.
    lbl1 = new QLabel(QStringLiteral("Login failed. Check the company, the user name and the password, and try again."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->hide();
    lbl2 = new QLabel(QStringLiteral("Do you want to exit Vellumo?"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->hide();

    setTabOrder(cmbLst, Text1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Check1);
    setTabOrder(Check1, cboLanguage);
    setTabOrder(cboLanguage, Command1);
    setTabOrder(Command1, Command2);

    connect(cboLanguage, &QComboBox::activated, this, [this] { cboLanguage_Click(); });
    connect(cmbLst, &QComboBox::editTextChanged, this, [this] { cmbLst_Change(); });
    connect(cmbLst, &QComboBox::activated, this, [this] { cmbLst_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmLogin::load()
{
    // Every step carries on whatever the one before did.
    LanguageName = ReadSetting(kApp, QStringLiteral("Lng"), QStringLiteral("langName"), QStringLiteral("English"));

    if (!FillLanguageList(this, cboLanguage)) {
        ShowMessage(QStringLiteral("Couldn't find any language file. Using English."), QMessageBox::Ok, windowTitle(),
                    QMessageBox::Information, this);
        cboLanguage->hide();
    }
    QCoreApplication::processEvents();

    bool isNumber = false;
    const int index = ReadSetting(kApp, QStringLiteral("Lng"), QStringLiteral("index"), 1).toShort(&isNumber);
    if (isNumber && index >= 0 && index < cboLanguage->count()) {
        cboLanguage->setCurrentIndex(index);
        cboLanguage_Click();
    }

    EnsureDatabaseOpen();

    Check1->setChecked(ReadSetting(kApp, QStringLiteral("Login"), QStringLiteral("rem"), 1) == QStringLiteral("1"));
    if (Check1->isChecked()) {
        Text1->setText(ReadSetting(kApp, QStringLiteral("Login"), QStringLiteral("user"), QStringLiteral("admin")));
        Text2->setText(ReadRememberedPassword().value_or(QString()));
    }

    addcomp();
    cmbLst->setEditText(ReadSetting(kApp, QStringLiteral("Settings"), QStringLiteral("loginBank"), QStringLiteral("Default Company")));

    ThemeName = ReadSetting(kApp, QStringLiteral("Settings"), QStringLiteral("theme"), QStringLiteral("Olive"));
    prepare(LoadStep::Theme, Picture1);
}

void frmLogin::addcomp()
{
    QStringList names = ActiveCompanyNames();
    // The list keeps itself sorted, without regard to case.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Filling the list leaves the typed text alone (and chooses nothing).
    const QString text = cmbLst->currentText();
    const QSignalBlocker block(cmbLst);
    cmbLst->addItems(names);
    cmbLst->setCurrentIndex(-1);
    cmbLst->setEditText(text);
}

void frmLogin::cboLanguage_Click()
{
    LanguageIndex = qint16(cboLanguage->currentIndex());
    LanguageName = cboLanguage->currentText();
    WriteSetting(kApp, QStringLiteral("Lng"), QStringLiteral("index"), QString::number(LanguageIndex));
    WriteSetting(kApp, QStringLiteral("Lng"), QStringLiteral("langName"), LanguageName);
    ApplyLanguageCaptions(LanguageIndex, this);
}

void frmLogin::companyChoice(bool click)
{
    const QString name = cmbLst->currentText();
    if (name.isEmpty())
        return;
    Text1->setEnabled(true);
    Text2->setEnabled(true);
    // Compared as the database compares text, without regard to case; an
    // inactive company typed by name is accepted.
    const std::optional<qint32> key = CompanyKeyByName(name);
    if (!key) {
        Text1->setEnabled(false);
        Text2->setEnabled(false);
        return;
    }
    WriteSetting(kApp, QStringLiteral("Settings"), QStringLiteral("loginBank"), name);
    if (click)
        Text1->setFocus();
    SetSession(CurrentSession().withCompany(*key));
}

void frmLogin::cmbLst_Change()
{
    companyChoice(false);
}

void frmLogin::cmbLst_Click()
{
    companyChoice(true);
}

void frmLogin::rememberLogin()
{
    // The password goes to the desktop keyring only; the settings file never
    // holds it, and a value left there by an older version is cleared.
    WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("pass"), QString());
    if (Check1->isChecked()) {
        WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("user"), Text1->text());
        WriteRememberedPassword(Text2->text());
    } else {
        WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("user"), QString());
        ForgetRememberedPassword();
    }
    WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("rem"), Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmLogin::Command1_Click()
{
    rememberLogin();

    // The login runs against the company the box names now, never against
    // one that matched earlier.
    const std::optional<qint32> company = CompanyKeyByName(cmbLst->currentText());
    std::optional<LoginUser> user;
    if (company)
        user = FindLoginUser(*company, Text1->text(), Text2->text());
    if (!user) {
        ShowMessage(lbl1->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (user->key > 32767) {
        // The register stores the user's key in a small integer; such a user
        // could not be recorded with any cheque.
        ShowMessage(QStringLiteral("This user account cannot be used: its number is too large. "
                                   "Ask an administrator to create the user again."),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }

    hide();
    SetSession(Session{*company, qint16(user->key), user->name, user->userType});
    frmSplash *splash = frmSplash::instance();
    splash->show();
    splash->raise();
    splash->activateWindow();
}

void frmLogin::Command2_Click()
{
    if (ShowMessage(lbl2->text(), QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::NoIcon, this)
        == QMessageBox::Yes) {
        CloseDatabases();
        EndProgram(0);
    }
}

void frmLogin::Label3_Click()
{
    getURL(webAddress(), this);
}

void frmLogin::getURL(const QString &address, QWidget *)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void frmLogin::setLinkBold(bool bold)
{
    QFont f = Label3->font();
    f.setUnderline(true);
    f.setBold(bold);
    Label3->setFont(f);
}

void frmLogin::Form_Activate()
{
    if (m_inActivate)
        return;
    m_inActivate = true;
    ApplyLanguageCaptions(cboLanguage->currentIndex(), this);
    // The image database opens here, once per start; a failure is reported
    // once and the program carries on without it.
    if (!m_imageDatabaseTried) {
        m_imageDatabaseTried = true;
        OpenImageDatabase();
    }
    m_inActivate = false;
}

void frmLogin::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Where no window manager activates the window, its activation steps
    // still run once it is on the screen.
    QTimer::singleShot(0, this, [this] {
        if (!m_imageDatabaseTried && isVisible())
            Form_Activate();
    });
}

void frmLogin::closeEvent(QCloseEvent *e)
{
    // Closing the login window ends the program at once, without a question.
    e->accept();
    CloseDatabases();
    EndProgram(0);
}

void frmLogin::keyPressEvent(QKeyEvent *e)
{
    // Exit is the window's cancel button. Esc comes here only when no control
    // took it: an open list closes on it and the window never sees that key.
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Command2_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmLogin::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == Text1) {
            Text2->setFocus();
            return true;
        }
        if (enter && watched == Text2) {
            Command1_Click();
            return true;
        }
    } else if (e->type() == QEvent::MouseMove) {
        // The link's own moves stop here: passed on to the bar they would undo it.
        if (watched == Label3) {
            setLinkBold(true);
            return true;
        }
        if (watched == Picture1)
            setLinkBold(false);
    } else if (e->type() == QEvent::MouseButtonRelease && watched == Label3) {
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            Label3_Click();
    }
    return QWidget::eventFilter(watched, e);
}
