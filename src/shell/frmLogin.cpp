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

    auto frame = [this](const char *name, const QString &title, const QRect &geo) {
        auto *f = new QGroupBox(title, this);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(geo);
        return f;
    };

    m_companyFrame = frame("Frame1", QStringLiteral("Enter Company Code"), twipsRect(120, 45, 6555, 780));
    m_companyCaption = label(m_companyFrame, "Label1", QStringLiteral("Company Code"), twipsRect(240, 300, 1400, 330));
    m_companyBox = new QComboBox(m_companyFrame);
    m_companyBox->setObjectName(QStringLiteral("cmbLst"));
    m_companyBox->setEditable(true);
    m_companyBox->setInsertPolicy(QComboBox::NoInsert);
    m_companyBox->setCompleter(nullptr); // typed names are taken as typed
    m_companyBox->setGeometry(twipsRect(1680, 285, 4680, 345));

    m_loginFrame = frame("Frame2", QStringLiteral("Username && Password"), twipsRect(120, 870, 6555, 1170));
    m_userCaption = label(m_loginFrame, "Label1", QStringLiteral("Username"), twipsRect(240, 300, 1400, 330));
    m_userBox = new QLineEdit(m_loginFrame);
    m_userBox->setObjectName(QStringLiteral("Text1"));
    m_userBox->setGeometry(twipsRect(1680, 285, 2640, 345));
    m_passwordCaption = label(m_loginFrame, "Label2", QStringLiteral("Password"), twipsRect(240, 720, 1400, 330));
    m_passwordBox = new QLineEdit(m_loginFrame);
    m_passwordBox->setObjectName(QStringLiteral("Text2"));
    m_passwordBox->setEchoMode(QLineEdit::Password);
    // One "*" for each character typed, whatever mask the desktop style prefers.
    m_passwordBox->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_passwordBox->setGeometry(twipsRect(1680, 705, 2640, 345));
    QFont bold = m_userBox->font();
    bold.setBold(true);
    m_userBox->setFont(bold);
    m_passwordBox->setFont(bold);
    m_userBox->setEnabled(false);
    m_passwordBox->setEnabled(false);
    m_rememberBox = new QCheckBox(QStringLiteral("Remember Login"), m_loginFrame);
    m_rememberBox->setObjectName(QStringLiteral("Check1"));
    m_rememberBox->setLayoutDirection(Qt::RightToLeft); // the box on the right of its text
    m_rememberBox->setGeometry(twipsRect(4500, 300, 1900, 330));

    m_languageCaption = label(this, "Label1", QStringLiteral("Select Language"), twipsRect(360, 2085, 1440, 330));
    m_languageBox = new QComboBox(this);
    m_languageBox->setObjectName(QStringLiteral("cboLanguage"));
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPointSizeF(8.25);
    m_languageBox->setFont(narrow);
    m_languageBox->setGeometry(twipsRect(1800, 2070, 2640, 345));
    for (int i = 0; QLabel *caption : {m_companyCaption, m_userCaption, m_languageCaption})
        caption->setProperty("index", i++);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setGeometry(0, py(2535), width(), height() - py(2535));
    m_bottomBar->setAutoFillBackground(true);
    QPalette bar = m_bottomBar->palette();
    bar.setColor(QPalette::Window, QColor(154, 154, 154));
    m_bottomBar->setPalette(bar);
    m_bottomBar->setMouseTracking(true);
    m_bottomBar->installEventFilter(this);

    m_strip = new QLabel(m_bottomBar);
    m_strip->setObjectName(QStringLiteral("Image1"));
    m_strip->setGeometry(0, 0, m_bottomBar->width(), py(30));
    m_strip->setPixmap(stripPicture(m_strip->width(), m_strip->height()));
    m_padlock = new QLabel(m_bottomBar);
    m_padlock->setObjectName(QStringLiteral("Image2"));
    const int lock = px(390);
    m_padlock->setGeometry(px(150), (m_bottomBar->height() - lock) / 2, lock, lock);
    m_padlock->setPixmap(padlockPicture(lock));

    m_webLink = new QLabel(QStringLiteral("www.vellumo.com"), m_bottomBar);
    m_webLink->setObjectName(QStringLiteral("Label3"));
    m_webLink->setGeometry(px(660), 0, px(2700), m_bottomBar->height());
    m_webLink->setCursor(Qt::PointingHandCursor);
    m_webLink->setMouseTracking(true);
    m_webLink->installEventFilter(this);
    QPalette link = m_webLink->palette();
    link.setColor(QPalette::WindowText, Qt::white);
    m_webLink->setPalette(link);
    setLinkBold(false);

    const int buttonTop = (m_bottomBar->height() - py(375)) / 2;
    m_loginButton = new QPushButton(QStringLiteral("&Login"), m_bottomBar);
    m_loginButton->setObjectName(QStringLiteral("Command1"));
    m_loginButton->setGeometry(px(4020), buttonTop, px(1215), py(375));
    m_exitButton = new QPushButton(QStringLiteral("&Exit"), m_bottomBar);
    m_exitButton->setObjectName(QStringLiteral("Command2"));
    m_exitButton->setGeometry(px(5400), buttonTop, px(1215), py(375));

    // Message wording; the language file replaces it.
    m_loginFailedText = new QLabel(QStringLiteral("Login failed. Check the company, the user name and the password, and try again."), this);
    m_loginFailedText->setObjectName(QStringLiteral("lbl1"));
    m_loginFailedText->hide();
    m_exitQuestion = new QLabel(QStringLiteral("Do you want to exit Vellumo?"), this);
    m_exitQuestion->setObjectName(QStringLiteral("lbl2"));
    m_exitQuestion->hide();

    setTabOrder(m_companyBox, m_userBox);
    setTabOrder(m_userBox, m_passwordBox);
    setTabOrder(m_passwordBox, m_rememberBox);
    setTabOrder(m_rememberBox, m_languageBox);
    setTabOrder(m_languageBox, m_loginButton);
    setTabOrder(m_loginButton, m_exitButton);

    connect(m_languageBox, &QComboBox::activated, this, [this] { chooseLanguage(); });
    connect(m_companyBox, &QComboBox::editTextChanged, this, [this] { companyTyped(); });
    connect(m_companyBox, &QComboBox::activated, this, [this] { companyPicked(); });
    connect(m_loginButton, &QPushButton::clicked, this, [this] { logIn(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { askToExit(); });
    m_userBox->installEventFilter(this);
    m_passwordBox->installEventFilter(this);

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

    if (!FillLanguageList(this, m_languageBox)) {
        ShowMessage(QStringLiteral("Couldn't find any language file. Using English."), QMessageBox::Ok, windowTitle(),
                    QMessageBox::Information, this);
        m_languageBox->hide();
    }
    QCoreApplication::processEvents();

    bool isNumber = false;
    const int index = ReadSetting(kApp, QStringLiteral("Lng"), QStringLiteral("index"), 1).toShort(&isNumber);
    if (isNumber && index >= 0 && index < m_languageBox->count()) {
        m_languageBox->setCurrentIndex(index);
        chooseLanguage();
    }

    EnsureDatabaseOpen();

    m_rememberBox->setChecked(ReadSetting(kApp, QStringLiteral("Login"), QStringLiteral("rem"), 1) == QStringLiteral("1"));
    if (m_rememberBox->isChecked()) {
        m_userBox->setText(ReadSetting(kApp, QStringLiteral("Login"), QStringLiteral("user"), QStringLiteral("admin")));
        m_passwordBox->setText(ReadRememberedPassword().value_or(QString()));
    }

    fillCompanyList();
    m_companyBox->setEditText(ReadSetting(kApp, QStringLiteral("Settings"), QStringLiteral("loginBank"), QStringLiteral("Default Company")));

    ThemeName = ReadSetting(kApp, QStringLiteral("Settings"), QStringLiteral("theme"), QStringLiteral("Olive"));
    prepare(LoadStep::Theme, m_bottomBar);
}

void frmLogin::fillCompanyList()
{
    QStringList names = ActiveCompanyNames().valueOr({}); // none offered when unread
    // The list keeps itself sorted, without regard to case.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Filling the list leaves the typed text alone (and chooses nothing).
    const QString text = m_companyBox->currentText();
    const QSignalBlocker block(m_companyBox);
    m_companyBox->addItems(names);
    m_companyBox->setCurrentIndex(-1);
    m_companyBox->setEditText(text);
}

void frmLogin::chooseLanguage()
{
    LanguageIndex = qint16(m_languageBox->currentIndex());
    LanguageName = m_languageBox->currentText();
    WriteSetting(kApp, QStringLiteral("Lng"), QStringLiteral("index"), QString::number(LanguageIndex));
    WriteSetting(kApp, QStringLiteral("Lng"), QStringLiteral("langName"), LanguageName);
    ApplyLanguageCaptions(LanguageIndex, this);
}

void frmLogin::companyChoice(bool click)
{
    const QString name = m_companyBox->currentText();
    if (name.isEmpty())
        return;
    m_userBox->setEnabled(true);
    m_passwordBox->setEnabled(true);
    // Compared as the database compares text, without regard to case; an
    // inactive company typed by name is accepted.
    const std::optional<qint32> key = CompanyKeyByName(name);
    if (!key) {
        m_userBox->setEnabled(false);
        m_passwordBox->setEnabled(false);
        return;
    }
    WriteSetting(kApp, QStringLiteral("Settings"), QStringLiteral("loginBank"), name);
    // A name picked moves the user on to the user name. The box also reports
    // a pick when it is left with a listed name typed in it: a click into
    // the password box must then keep the caret there.
    if (click && !focusLeftCompanyBox())
        m_userBox->setFocus();
    SetSession(CurrentSession().withCompany(*key));
}

bool frmLogin::focusLeftCompanyBox() const
{
    const QWidget *f = QApplication::focusWidget();
    return f && f != m_companyBox && !m_companyBox->isAncestorOf(f) && f->window() == this;
}

void frmLogin::companyTyped()
{
    companyChoice(false);
}

void frmLogin::companyPicked()
{
    companyChoice(true);
}

void frmLogin::rememberLogin()
{
    // The password goes to the desktop keyring only; the settings file never
    // holds it, and a value left there by an older version is cleared.
    WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("pass"), QString());
    if (m_rememberBox->isChecked()) {
        WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("user"), m_userBox->text());
        WriteRememberedPassword(m_passwordBox->text());
    } else {
        WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("user"), QString());
        ForgetRememberedPassword();
    }
    WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("rem"), m_rememberBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmLogin::logIn()
{
    rememberLogin();

    // The login runs against the company the box names now, never against
    // one that matched earlier.
    const std::optional<qint32> company = CompanyKeyByName(m_companyBox->currentText());
    std::optional<LoginUser> user;
    if (company)
        user = FindLoginUser(*company, m_userBox->text(), m_passwordBox->text());
    if (!user) {
        ShowMessage(m_loginFailedText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    hide();
    SetSession(Session{*company, user->key, user->name, user->userType});
    frmSplash *splash = frmSplash::instance();
    splash->show();
    splash->raise();
    splash->activateWindow();
    emit loggedIn();
}

void frmLogin::askToExit()
{
    if (ShowMessage(m_exitQuestion->text(), QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::NoIcon, this)
        == QMessageBox::Yes) {
        CloseDatabases();
        EndProgram(0);
    }
}

void frmLogin::openWebAddress()
{
    // Failures are ignored: the link is a courtesy.
    QDesktopServices::openUrl(QUrl::fromUserInput(webAddress()));
}

void frmLogin::setLinkBold(bool bold)
{
    QFont f = m_webLink->font();
    f.setUnderline(true);
    f.setBold(bold);
    m_webLink->setFont(f);
}

void frmLogin::Form_Activate()
{
    if (m_inActivate)
        return;
    m_inActivate = true;
    ApplyLanguageCaptions(m_languageBox->currentIndex(), this);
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
        askToExit();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmLogin::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == m_userBox) {
            m_passwordBox->setFocus();
            return true;
        }
        if (enter && watched == m_passwordBox) {
            logIn();
            return true;
        }
    } else if (e->type() == QEvent::MouseMove) {
        // The link's own moves stop here: passed on to the bar they would undo it.
        if (watched == m_webLink) {
            setLinkBold(true);
            return true;
        }
        if (watched == m_bottomBar)
            setLinkBold(false);
    } else if (e->type() == QEvent::MouseButtonRelease && watched == m_webLink) {
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            openWebAddress();
    }
    return QWidget::eventFilter(watched, e);
}
