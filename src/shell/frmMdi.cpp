#include "shell/frmMdi.h"
#include "shell/launcherplaces.h"
#include "widgets/forms.h"
#include "widgets/stacking.h"
#include "widgets/window.h"

#include "widgets/controls.h"
#include "storage/database.h"
#include "storage/liveholds.h"
#include "widgets/language.h"
#include "widgets/messages.h"
#include "widgets/pictures.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "widgets/pixels.h"

#include <QAction>
#include <QChildEvent>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {

struct Launcher
{
    int image;         // ImageN
    int row, column;   // design grid
    const char *tooltip;
    const char *caption; // Label1(index)
    int captionIndex;
    LauncherIcon icon;
};

// In the design's reading order: two columns, five rows.
constexpr Launcher kLaunchers[] = {
    {1, 0, 0, "Select Cheque", "Select Bank", 0, LauncherIcon::SelectBank},
    {3, 0, 1, "Party Name", "Add Payee", 1, LauncherIcon::AddPayee},
    {2, 1, 0, "Settings", "Settings", 2, LauncherIcon::Settings},
    {9, 1, 1, "Design Cheque", "Design Chq", 3, LauncherIcon::DesignCheque},
    {6, 2, 0, "Account List", "Add Bank", 4, LauncherIcon::AddBank},
    {0, 2, 1, "Batch Printing", "Batch Print", 5, LauncherIcon::BatchPrint},
    {8, 3, 0, "Date Settings", "Date Format", 6, LauncherIcon::DateFormat},
    {4, 3, 1, "Reports", "Reports", 7, LauncherIcon::Reports},
    {7, 4, 0, "Manage User", "Users", 8, LauncherIcon::Users},
    {5, 4, 1, "Exit", "Exit", 9, LauncherIcon::Exit},
};

// Left to right in the horizontal bar.
constexpr int kBarOrder[] = {1, 9, 2, 3, 6, 0, 8, 4, 7, 5};

// The designed block of launchers: two columns of five cells, each a picture
// with its caption below, the caption 60 twips wider on either side.
constexpr int kBlockLeft = 180, kBlockTop = 840;
constexpr int kCellWidth = 1200, kCellHeight = 1320;
constexpr int kCaptionMargin = 60;
constexpr int kLauncherSize = 1080;
constexpr int kPanelOffset = 2875; // the right-hand panel starts here
constexpr int kPicturePixels = 128; // launcher pictures are drawn this large and scaled

const Launcher &launcherSpec(int image)
{
    for (const Launcher &l : kLaunchers)
        if (l.image == image)
            return l;
    return kLaunchers[0];
}

QString highlightName(int image) { return QStringLiteral("Image%1%1").arg(image); }
QString normalName(int image) { return QStringLiteral("Image%1%1%1").arg(image); }

// Leading number of a text, as the old Val() read it ("1x" is 1, "x" is 0).
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

// Runs a menu item's action even when it is disabled, as a direct call of
// its Click handler did; its own handler still checks the user's rights.
void runAction(QAction *action)
{
    QPointer<QAction> guard(action);
    const bool wasEnabled = action->isEnabled();
    if (!wasEnabled)
        action->setEnabled(true);
    action->trigger();
    if (guard && !wasEnabled && guard->isEnabled())
        guard->setEnabled(false);
}

} // namespace

frmMdi::frmMdi(QWidget *parent) : FormBase(QStringLiteral("frmMdi"), parent, Qt::Window)
{
    setWindowTitle(ProgramName());
    setWindowIcon(ApplicationIcon());
    // It fills the screen: every other window is kept above it.
    SetStackingBase(this);
    // No maximise button; the window opens maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setMouseTracking(true);
    resize(px(11340), py(9960));

    auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(px(left), py(top), px(width),
                       py(height));
    };

    auto filled = [this](const char *name, const QColor &colour) {
        auto *w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
        return w;
    };

    // The right-hand panel first, so the launchers stay above it in the vertical layout.
    m_panel = filled("Picture2", QColor(0xee, 0xf3, 0xf8));
    m_panel->installEventFilter(this);

    m_panelPicture = new QLabel(m_panel);
    m_panelPicture->setObjectName(QStringLiteral("Image12"));
    m_panelPicture->setPixmap(PanelPicture());
    m_panelPicture->setScaledContents(true);

    m_receipts = new QPushButton(QStringLiteral("Receipt Entry"), m_panel);
    m_receipts->setObjectName(QStringLiteral("Command1"));
    QFont bold = m_receipts->font();
    bold.setBold(true);
    m_receipts->setFont(bold);
    m_receipts->setGeometry(px(240), py(240), px(1800),
                            py(450));
    m_receipts->raise();
    connect(m_receipts, &QPushButton::clicked, this,
            [this] { OpenForm(QStringLiteral("frmBPrint"), this, FormShow::Modeless); });

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("Image10"));
    place(m_banner, 300, 0, 2160, 660);
    m_banner->setScaledContents(true);
    m_banner->setPixmap(BannerPicture(m_banner->size() * 2));

    m_slogan = new QLabel(QStringLiteral("   cheque printing solution"), this);
    m_slogan->setObjectName(QStringLiteral("Label2"));
    place(m_slogan, 300, 660, 2160, 180);
    QPalette sloganPalette = m_slogan->palette();
    sloganPalette.setColor(QPalette::Window, Qt::black);
    sloganPalette.setColor(QPalette::WindowText, Qt::white);
    m_slogan->setPalette(sloganPalette);
    m_slogan->setAutoFillBackground(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    tahoma.setBold(true);
    m_slogan->setFont(tahoma);

    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPointSizeF(6.75);
    captionFont.setBold(true);
    for (const Launcher &l : kLaunchers) {
        const QPixmap highlighted = LauncherPicture(l.icon, true, kPicturePixels);
        const QPixmap normal = LauncherPicture(l.icon, false, kPicturePixels);
        for (const auto &[name, pixmap] : {std::pair{highlightName(l.image), highlighted},
                                           std::pair{normalName(l.image), normal}}) {
            auto *source = new QLabel(this);
            source->setObjectName(name);
            source->setPixmap(pixmap);
            source->hide();
        }

        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Image%1").arg(l.image));
        picture->setPixmap(normal);
        picture->setScaledContents(true);
        picture->setToolTip(QString::fromLatin1(l.tooltip));
        picture->setCursor(Qt::PointingHandCursor);
        picture->setMouseTracking(true);
        picture->installEventFilter(this);
        m_launchers[l.image] = picture;

        auto *caption = new QLabel(QString::fromLatin1(l.caption), this);
        caption->setObjectName(QStringLiteral("Label1"));
        caption->setProperty("index", l.captionIndex);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->setFont(captionFont);
        caption->setMouseTracking(true);
        caption->installEventFilter(this);
        m_captions[l.image] = caption;
    }
    m_strip = filled("Picture1", QColor(0x1d, 0x5c, 0x7e));
    place(m_strip, 0, 7440, 2895, 135);
    placeLaunchers();

    // The web panel: a link that opens the default browser.
    m_web = new QLabel(this);
    m_web->setObjectName(QStringLiteral("ads"));
    m_web->setTextFormat(Qt::RichText);
    m_web->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_web->setWordWrap(true);
    m_web->setContentsMargins(px(480), py(120), 0, 0);
    m_web->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_web, &QLabel::linkActivated, this, [](const QString &link) {
        QDesktopServices::openUrl(QUrl::fromUserInput(link));
    });
    place(m_web, -360, 7560, 3500, 2400);
    m_web->hide();

    m_exitQuestion = new QLabel(QStringLiteral("Do you want to close Vellumo?"), this);
    m_exitQuestion->setObjectName(QStringLiteral("lblExit"));
    m_exitQuestion->hide();

    load();
}

void frmMdi::load()
{
    prepare(LoadStep::Database | LoadStep::Language);

    // The slogan keeps to the banner's width whatever font stands in for Tahoma.
    QFont sloganFont = m_slogan->font();
    while (sloganFont.pointSizeF() > 5.0
           && QFontMetrics(sloganFont).horizontalAdvance(m_slogan->text()) > m_slogan->width() - 2)
        sloganFont.setPointSizeF(sloganFont.pointSizeF() - 0.25);
    m_slogan->setFont(sloganFont);

    m_address = ReadfileGoogle();
    if (m_address.isEmpty()) {
        showWebPanelError();
    } else {
        const QString shown = QFontMetrics(m_web->font())
                                  .elidedText(m_address, Qt::ElideMiddle, px(2900));
        m_web->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(m_address.toHtmlEscaped(), shown.toHtmlEscaped()));
        m_web->setToolTip(m_address);
    }
    m_web->setGeometry(px(-350), m_web->y(), px(3500),
                       qMax(0, height() - py(5000)));

    // The normal (restored) placement: the right of the screen, full height
    // less a margin, the title bar on the screen (a window placed by its
    // inside at the top had its title bar above the screen once restored).
    // The window itself opens maximised.
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // Placed by its frame: before the window is shown, a move places
        // the frame's corner, wherever the window manager's title bar ends.
        const QRect frame = FitWithin(QRect(area.right() + 1 - width(), area.top(), width(),
                                            qMax(0, area.height() - py(700))),
                                      area);
        resize(frame.size());
        move(frame.topLeft());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

QString frmMdi::ReadfileGoogle() const
{
    bool failed = false;
    const QStringList items = ReadDatFileItems(ProgramFolder() + QStringLiteral("/search.dat"), &failed);
    return failed || items.isEmpty() ? QString() : items.last();
}

void frmMdi::showWebPanelError()
{
    // Stands for the browser's navigation error: nothing to show, so the panel hides.
    m_web->clear();
    m_web->hide();
}

QLabel *frmMdi::launcher(int number) const
{
    return number >= 0 && number < 10 ? m_launchers[number] : nullptr;
}

QRect frmMdi::keptClearArea() const
{
    // The cheque screen and its header bar stay on the screen the whole
    // session; the other windows come and go.
    QRect area;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName();
        if ((name == QLatin1String("frmMain") || name == QLatin1String("frmFoil")) && w->isVisible()) {
            const QRect frame = w->frameGeometry();
            area |= QRect(mapFromGlobal(frame.topLeft()), frame.size());
        }
    }
    return area;
}

void frmMdi::placeLaunchers()
{
    m_placePending = false;
    if (m_barLayout)
        return;
    const QRect designed(px(kBlockLeft), py(kBlockTop), px(2 * kCellWidth), py(5 * kCellHeight));
    const LauncherBlock block = PlaceLaunchers(rect(), designed, keptClearArea());
    // The strip underlines the designed block; launchers moved elsewhere
    // would have it run through them.
    m_strip->setVisible(block.rect == designed);
    const double scale = block.rect.width() / double(block.columns * px(kCellWidth));
    const int side = int(px(kLauncherSize) * scale);
    const int margin = int(px(kCaptionMargin) * scale);
    int index = 0;
    for (const Launcher &l : kLaunchers) {
        const QRect cell = LauncherCell(block, index++);
        m_launchers[l.image]->setGeometry(cell.left() + margin, cell.top(), side, side);
        m_captions[l.image]->setGeometry(cell.left(), cell.top() + side, cell.width(), cell.height() - side);
        m_launchers[l.image]->raise();
        m_captions[l.image]->raise();
    }
}

void frmMdi::childEvent(QChildEvent *event)
{
    // The cheque screen and its header bar are owned by the toolbar: the
    // launchers follow where they are.
    if (event->added())
        if (auto *w = qobject_cast<QWidget *>(event->child()); w && w->isWindow())
            w->installEventFilter(this);
    FormBase::childEvent(event);
}

void frmMdi::Form_Activate()
{
    if (ReadSetting(ProgramName(), QStringLiteral("settings"), QStringLiteral("bar"),
                    QStringLiteral("Vertical"))
        != QLatin1String("Vertical"))
        reOrder();
    const bool wanted = leadingNumber(ReadSetting(ProgramName(), QStringLiteral("settings"),
                                                  QStringLiteral("google"), 1))
                        == 1.0;
    m_web->setVisible(wanted && !m_address.isEmpty());
}

int frmMdi::BarLauncherSize(double screenHeightTwips)
{
    // Rounded to the nearest whole number, a half to the even one.
    const double size = std::nearbyint(screenHeightTwips / 7.0 - 700.0);
    return int(qBound(-32768.0, size, 32767.0));
}

void frmMdi::reOrder()
{
    // A maximised window cannot be moved or sized: the bar waits until the
    // user restores the window.
    if (isMaximized() || isFullScreen())
        return;
    const QScreen *s = screen();
    if (!s)
        return;
    m_barLayout = true;
    const double screenHeight = twY(s->geometry().height());
    // Across the top of the screen, title bar and borders on it too.
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry(), inside = geometry();
    placeFrame(QRect(area.left(), area.top(), area.width(),
                     py(screenHeight / 7.0) + frame.height() - inside.height()));

    const int a = BarLauncherSize(screenHeight);
    int left = 200;
    for (int image : kBarOrder) {
        QLabel *l = m_launchers[image];
        l->setScaledContents(true);
        const int side = image == 9 ? a + 30 : a;
        l->setGeometry(px(left), py(100), px(side),
                       py(side));
        l->raise();
        left += a + 100;
    }
    // "Receipt Entry" follows the row of launchers (its place on the panel is ours to choose).
    const int receiptsLeft = px(left + 100 - kPanelOffset);
    if (receiptsLeft >= 0)
        m_receipts->move(receiptsLeft, py(100 + a / 2.0) - m_receipts->height() / 2);
    const double windowWidth = twX(width());
    for (QWidget *w : {static_cast<QWidget *>(m_banner), static_cast<QWidget *>(m_slogan)})
        w->move(px(windowWidth - twX(w->width()) - 500), w->y());
}

void frmMdi::Form_Resize()
{
    if (!m_restoreSettling.hasExpired())
        keepOnScreenSoon();
    const int panelWidth = width() - px(kPanelOffset);
    if (panelWidth > 0)
        m_panel->setGeometry(width() - panelWidth, 0, panelWidth, height());
    placeLaunchersSoon();
}

void frmMdi::placePanelPicture()
{
    const QSize inner = m_panel->contentsRect().size();
    const QSize natural = m_panelPicture->pixmap().size();
    if (inner.width() >= natural.width() && inner.height() >= natural.height())
        m_panelPicture->setGeometry((inner.width() - natural.width()) / 2, (inner.height() - natural.height()) / 2,
                                    natural.width(), natural.height());
    else
        m_panelPicture->setGeometry(0, 0, inner.width(), inner.height());
}

void frmMdi::placeLaunchersSoon()
{
    if (m_placePending)
        return;
    m_placePending = true;
    QTimer::singleShot(0, this, &frmMdi::placeLaunchers);
}

void frmMdi::moveEvent(QMoveEvent *event)
{
    // Where the cheque screen lies over the toolbar changes too (the window
    // manager maximises the toolbar after it first showed it).
    placeLaunchersSoon();
    if (!m_restoreSettling.hasExpired())
        keepOnScreenSoon();
    FormBase::moveEvent(event);
}

void frmMdi::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if ((change->oldState() & Qt::WindowMaximized)
            && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
            m_restoreSettling.setRemainingTime(1000);
            keepOnScreenSoon();
        }
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // What a launcher opened has the mouse now.
        restoreLauncherPictures();
    }
    FormBase::changeEvent(event);
}

void frmMdi::leaveEvent(QEvent *event)
{
    restoreLauncherPictures();
    FormBase::leaveEvent(event);
}

void frmMdi::placeFrame(const QRect &frame)
{
    const QScreen *s = screen();
    if (!s)
        return;
    // Unknown before the window manager framed the window: then none.
    const QRect outside = frameGeometry(), inside = geometry();
    const QMargins margins(inside.left() - outside.left(), inside.top() - outside.top(),
                           outside.right() - inside.right(), outside.bottom() - inside.bottom());
    const QRect fitted = FitWithin(frame, s->availableGeometry()).marginsRemoved(margins);
    if (fitted != inside)
        setGeometry(fitted);
}

void frmMdi::keepOnScreen()
{
    m_fitPending = false;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    placeFrame(frameGeometry());
}

void frmMdi::keepOnScreenSoon()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, &frmMdi::keepOnScreen);
}

bool frmMdi::eventFilter(QObject *watched, QEvent *event)
{
    if (const auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && w != this) {
        const QEvent::Type t = event->type();
        if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)
            placeLaunchersSoon();
        return false;
    }
    if (watched == m_panel && event->type() == QEvent::Resize) {
        placePanelPicture();
        return false;
    }
    for (int n = 0; n < 10; ++n) {
        if (watched != m_launchers[n])
            continue;
        if (event->type() == QEvent::MouseMove) {
            highlightLauncher(n);
            return true; // the window underneath must not see it and undo the highlight
        } else if (event->type() == QEvent::Leave) {
            restoreLauncherPictures();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && m_launchers[n]->rect().contains(mouse->position().toPoint())) {
                // What the click opens takes the mouse; the ring comes back
                // when the mouse moves over the launcher again.
                restoreLauncherPictures();
                launcherClicked(n);
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseMove && watched->objectName() == QLatin1String("Label1")) {
        restoreLauncherPictures();
        if (auto *caption = qobject_cast<QLabel *>(watched))
            caption->setToolTip(caption->text());
        return true;
    }
    return false;
}

void frmMdi::mouseMoveEvent(QMouseEvent *event)
{
    restoreLauncherPictures();
    QWidget::mouseMoveEvent(event);
}

void frmMdi::highlightLauncher(int number)
{
    // Only the launcher under the mouse is ringed: one left for another
    // without crossing the window in between loses its ring.
    for (int n = 0; n < 10; ++n)
        if (n != number)
            restoreLauncherPicture(n);
    if (auto *source = qobject_cast<QLabel *>(FindControl(this, highlightName(number))))
        m_launchers[number]->setPixmap(source->pixmap());
    if (auto *caption = qobject_cast<QLabel *>(
            FindControlElement(this, QStringLiteral("Label1"), launcherSpec(number).captionIndex)))
        m_launchers[number]->setToolTip(caption->text());
}

void frmMdi::restoreLauncherPicture(int number)
{
    if (auto *source = qobject_cast<QLabel *>(FindControl(this, normalName(number))))
        if (m_launchers[number]->pixmap().cacheKey() != source->pixmap().cacheKey())
            m_launchers[number]->setPixmap(source->pixmap());
}

void frmMdi::restoreLauncherPictures()
{
    for (int n = 0; n < 10; ++n)
        restoreLauncherPicture(n);
}

bool frmMdi::adminOnly() const
{
    if (CurrentSession().isAdmin())
        return true;
    ShowMessage(QStringLiteral("Access denied  "));
    return false;
}

namespace {
bool named(const QObject *o, const QString &name)
{
    return o->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// The cheque screen's menus may be owned by the window or kept apart from
// it (a pop-up menu needs no parent): look in the window first, then in
// every menu of the program.
QList<QObject *> chequeScreenMenuObjects(QWidget *chequeScreen)
{
    QList<QObject *> objects = FormControls(chequeScreen);
    for (QWidget *w : QApplication::allWidgets())
        if (auto *menu = qobject_cast<QMenu *>(w); menu && !objects.contains(menu)) {
            objects << menu;
            for (QAction *a : menu->actions())
                objects << a;
        }
    return objects;
}
} // namespace

void frmMdi::runChequeScreenItem(const QString &name)
{
    QWidget *chequeScreen = OpenForm(QStringLiteral("frmMain"), nullptr, FormShow::Hidden);
    if (!chequeScreen)
        return;
    for (QObject *control : chequeScreenMenuObjects(chequeScreen)) {
        auto *action = qobject_cast<QAction *>(control);
        if (action && named(action, name)) {
            runAction(action);
            return;
        }
    }
}

void frmMdi::popUpChequeScreenMenu(const QString &name)
{
    QWidget *chequeScreen = OpenForm(QStringLiteral("frmMain"), nullptr, FormShow::Hidden);
    if (!chequeScreen)
        return;
    QMenu *menu = nullptr;
    for (QObject *control : chequeScreenMenuObjects(chequeScreen)) {
        if (!named(control, name))
            continue;
        if ((menu = qobject_cast<QMenu *>(control)))
            break;
        if (auto *action = qobject_cast<QAction *>(control); action && action->menu()) {
            menu = action->menu();
            break;
        }
    }
    if (menu)
        menu->popup(QCursor::pos());
}

void frmMdi::launcherClicked(int number)
{
    switch (number) {
    case 1: // Select Bank
        if (!DesignModeFlag)
            popUpChequeScreenMenu(QStringLiteral("sssss"));
        break;
    case 3: // Add Payee: the payee list, without owner
        OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Modeless);
        break;
    case 2: // Settings
        if (!DesignModeFlag)
            runChequeScreenItem(QStringLiteral("mnuSettings"));
        break;
    case 9: // Design Chq
        if (adminOnly())
            runChequeScreenItem(QStringLiteral("newbank"));
        break;
    case 6: // Add Bank
        if (adminOnly())
            runChequeScreenItem(QStringLiteral("createacc"));
        break;
    case 0: // Batch Print
        popUpChequeScreenMenu(QStringLiteral("bpr"));
        break;
    case 8: // Date Format
        runChequeScreenItem(QStringLiteral("chDate"));
        break;
    case 4: // Reports
        runChequeScreenItem(QStringLiteral("rpt"));
        break;
    case 7: // Users
        if (adminOnly())
            runChequeScreenItem(QStringLiteral("addUser"));
        break;
    case 5: // Exit
        runChequeScreenItem(QStringLiteral("ext"));
        break;
    default:
        break;
    }
}

void frmMdi::closeEvent(QCloseEvent *event)
{
    if (ShowMessage(ExitQuestionNamingWaiting(m_exitQuestion->text()), QMessageBox::Yes | QMessageBox::No, QString(),
                    QMessageBox::NoIcon, this)
        != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // The cheque screen's own unloading only closes these same connections,
    // and the program ends at once.
    CloseDatabases();
    EndProgram(0);
}

frmMdi *frmMdi::instance()
{
    if (!existing())
        setInstance(new frmMdi);
    return existing();
}

QWidget *OpenToolbarWindow(QWidget *, FormShow how)
{
    frmMdi *toolbar = frmMdi::instance();
    if (how != FormShow::Hidden) {
        BringToFront(toolbar);
    }
    return toolbar;
}
