/*
 * Shows the frameless start-up splash and hands control to the toolbar and the cheque screen.
 * Construction builds the pictures and the bottom bar and starts the progress timer, which widens
 * a green strip until the hand-over. Once the splash is shown or activated, startUp runs once from
 * the event loop: it loads the toolbar hidden, reads the date setting, registers the data source,
 * starts the hand-over timer and runs the schema probes. handOver waits until the probes are done,
 * shows the day's reminders, hides the splash, opens the two main windows and then deletes the
 * splash; if neither window opens, a placeholder window stands in.
 */
#include "shell/frmSplash.h"
#include "widgets/databasecheck.h"

#include "storage/companies.h"
#include "storage/database.h"
#include "widgets/forms.h"
#include "widgets/messages.h"
#include "storage/odbc.h"
#include "shell/reminders.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "storage/upgrades.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPixmap newPixmap(int w, int h)
{
    // The pixmap is allocated in device pixels and tagged with the ratio, so it stays sharp on
    // scaled screens: a 100 by 76 request at ratio 2 becomes 200 by 152 device pixels that still
    // paint as 100 by 76.
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(QSize(w, h) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

// A small cheque: the program's picture.
QPixmap chequePicture(int w, int h)
{
    QPixmap pm = newPixmap(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The card takes 92% of the width and 60% of the height, centred: at w = 100 and h = 76 it
    // spans x 4 to 96 and y 15.2 to 60.8.
    const QRectF card(w * 0.04, h * 0.2, w * 0.92, h * 0.6);
    QLinearGradient paper(card.topLeft(), card.bottomRight());
    paper.setColorAt(0, QColor(232, 246, 232));
    paper.setColorAt(1, QColor(196, 228, 200));
    // Pen widths scale with the width but never drop below one pixel, so small pictures keep
    // visible lines.
    p.setPen(QPen(QColor(0, 110, 0), qMax(1.0, w * 0.02)));
    p.setBrush(paper);
    p.drawRoundedRect(card, w * 0.05, w * 0.05);
    p.setPen(QPen(QColor(70, 120, 70), qMax(1.0, w * 0.015)));
    const qreal left = card.left() + card.width() * 0.08;
    p.drawLine(QPointF(left, card.top() + card.height() * 0.35), QPointF(card.right() - card.width() * 0.35, card.top() + card.height() * 0.35));
    p.drawLine(QPointF(left, card.top() + card.height() * 0.55), QPointF(card.right() - card.width() * 0.08, card.top() + card.height() * 0.55));
    p.setPen(QPen(QColor(0, 110, 0), qMax(1.0, w * 0.015)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(card.right() - card.width() * 0.3, card.top() + card.height() * 0.2, card.width() * 0.22, card.height() * 0.2));
    QPainterPath sign;
    // The signature curve sits at 80% of the card's height, under the two writing lines drawn at
    // 35% and 55%.
    const qreal y = card.top() + card.height() * 0.8;
    sign.moveTo(card.right() - card.width() * 0.42, y);
    sign.cubicTo(card.right() - card.width() * 0.35, y - card.height() * 0.2, card.right() - card.width() * 0.3,
                 y + card.height() * 0.1, card.right() - card.width() * 0.22, y - card.height() * 0.08);
    sign.cubicTo(card.right() - card.width() * 0.18, y - card.height() * 0.15, card.right() - card.width() * 0.14,
                 y + card.height() * 0.05, card.right() - card.width() * 0.08, y - card.height() * 0.04);
    p.setPen(QPen(QColor(20, 40, 120), qMax(1.0, w * 0.018)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sign);
    return pm;
}

// The program's name and what it is for.
QPixmap namePicture(int w, int h)
{
    QPixmap pm = newPixmap(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title(QStringLiteral("Liberation Serif"));
    // The name's glyphs take about half the height (at least 8 pixels) and sit on the bottom of
    // the upper 64%; the subtitle takes the band from 68% down.
    title.setPixelSize(qMax(8, int(h * 0.52)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 100, 0));
    p.drawText(QRectF(0, 0, w, h * 0.64), Qt::AlignLeft | Qt::AlignBottom, ProgramName());
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(qMax(6, int(h * 0.2)));
    p.setFont(sub);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(0, h * 0.68, w, h * 0.32), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Cheque writing and cheque register"));
    return pm;
}

// Stands in for the main windows when neither could be opened: it names the company and the user,
// and closing it closes the databases and ends the program.
class StartupPlaceholder : public QMainWindow
{
public:
    StartupPlaceholder()
    {
        setObjectName(QStringLiteral("frmStartPlaceholder"));
        setWindowTitle(ProgramName());
        auto *central = new QWidget(this);
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(16);
        const Session &session = CurrentSession();
        // Both names are HTML-escaped, so characters such as < or & in them cannot be read as
        // markup by the label.
        auto *who = new QLabel(QStringLiteral("Logged in to %1 as %2.")
                                   .arg(CompanyDisplayName(session.companyKey).toHtmlEscaped(),
                                        session.userName.toHtmlEscaped()),
                               central);
        who->setObjectName(QStringLiteral("lblWho"));
        QFont big = who->font();
        big.setPointSizeF(big.pointSizeF() * 1.3);
        big.setBold(true);
        who->setFont(big);
        auto *note = new QLabel(QStringLiteral("The cheque screen is not available in this build yet."), central);
        note->setObjectName(QStringLiteral("lblNote"));
        note->setWordWrap(true);
        auto *exit = new QPushButton(QStringLiteral("E&xit"), central);
        exit->setObjectName(QStringLiteral("cmdExit"));
        layout->addWidget(who);
        layout->addWidget(note);
        layout->addStretch();
        layout->addWidget(exit, 0, Qt::AlignRight);
        setCentralWidget(central);
        resize(480, 200);
        QObject::connect(exit, &QPushButton::clicked, this, &QWidget::close);
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->accept();
        CloseDatabases();
        EndProgram(0);
    }
};

} // namespace

QWidget *ShowStartupPlaceholder()
{
    auto *w = new StartupPlaceholder;
    // The window frees itself when closed; closing it also ends the program through its
    // closeEvent.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

frmSplash::frmSplash(QWidget *parent) : FormBase(QStringLiteral("frmSplash"), parent)
{
    buildControls();
    m_progressTimer->start(); // the strip grows from the moment the window exists
}

frmSplash::~frmSplash() = default;

frmSplash *frmSplash::instance()
{
    if (!existing())
        setInstance(new frmSplash);
    return existing();
}

void frmSplash::buildControls()
{
    setWindowTitle(ProgramName());
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Closing or hiding the splash does not count toward quitting the application, so the program
    // keeps running after the hand-over hides it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The size is given in twips and converted to pixels, like every other placement on this
    // window.
    setFixedSize(px(7140), py(2310));

    // Lies under the bottom bar where the two meet, as it always has.
    m_progressStrip = new QLabel(this);
    // The strip spans 1440 to 1575 twips from the top while the bar, created later and so stacked
    // above it, starts at 2310 - 810 = 1500; its lowest 75 twips stay covered.
    m_progressStrip->setObjectName(QStringLiteral("Label6"));
    m_progressStrip->setAutoFillBackground(true);
    QPalette strip = m_progressStrip->palette();
    strip.setColor(QPalette::Window, QColor(0, 192, 0));
    m_progressStrip->setPalette(strip);
    m_progressStrip->setGeometry(0, py(1440), px(m_progressTwips), py(135));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setGeometry(px(300), py(180), px(1500), py(1140));
    m_picture->setPixmap(chequePicture(m_picture->width(), m_picture->height()));
    m_namePicture = new QLabel(this);
    m_namePicture->setObjectName(QStringLiteral("Image2"));
    m_namePicture->setGeometry(px(2040), py(270), px(4800), py(1020));
    m_namePicture->setPixmap(namePicture(m_namePicture->width(), m_namePicture->height()));

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    QPalette bar = m_bottomBar->palette();
    bar.setColor(QPalette::Window, QColor(0, 128, 0));
    m_bottomBar->setPalette(bar);
    m_bottomBar->setGeometry(0, height() - py(810), width(), py(810));

    m_version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral("1.0")), m_bottomBar);
    m_version->setObjectName(QStringLiteral("Label5"));
    QPalette caption = m_version->palette();
    caption.setColor(QPalette::WindowText, Qt::white);
    m_version->setPalette(caption);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_version->setGeometry(px(240), 0, m_bottomBar->width() - px(480), m_bottomBar->height());
    QFont f = m_version->font();
    f.setBold(true);
    m_version->setFont(f);

    m_handOverTimer = new QTimer(this);
    m_handOverTimer->setObjectName(QStringLiteral("Timer1"));
    m_handOverTimer->setSingleShot(true);
    // A precise timer keeps the hand-over from firing earlier than the configured interval.
    m_handOverTimer->setTimerType(Qt::PreciseTimer); // never before its interval
    m_handOverTimer->setInterval(TimerInterval(ProgramTimer::SplashHandOver));
    connect(m_handOverTimer, &QTimer::timeout, this, [this] { handOver(); });
    m_progressTimer = new QTimer(this);
    m_progressTimer->setObjectName(QStringLiteral("Timer2"));
    m_progressTimer->setInterval(TimerInterval(ProgramTimer::SplashProgress));
    connect(m_progressTimer, &QTimer::timeout, this, [this] { growProgressStrip(); });

    // The splash is centred on the primary screen's available area; without a primary screen it
    // stays where it was created.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmSplash::Form_Activate()
{
    // Both this and showEvent may queue a start-up; the m_started check in startUp makes the
    // second call do nothing.
    if (!m_started)
        QTimer::singleShot(0, this, [this] { startUp(); });
}

void frmSplash::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A frameless splash is not always made the active window; the start-up
    // runs once it is on the screen either way.
    QTimer::singleShot(0, this, [this] { startUp(); });
}

void frmSplash::startUp()
{
    if (m_started)
        return;
    m_started = true;

    DateDisplayFormat = QStringLiteral("dd-MM-yyyy");
    m_toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
    // Events queued so far are handled before the synchronous steps below run.
    QCoreApplication::processEvents();
    ChequeDateFormat = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("dFormat"),
                                   QStringLiteral("dd-MM-yyyy"));
    // Every window reads the settings store afresh, so there is nobody to
    // tell that the settings changed.
    RegisterAccessDsn(4, QStringLiteral("checkODBC"), GetDatabasePath(), QStringLiteral("admin"), QString());

    // The hand-over waits for the probes and for any message they show, and
    // for the timer.
    m_handOverTimer->start();
    // A probe that shows a message runs a nested event loop in which the hand-over timer can fire;
    // while this flag is set, handOver only records that it is due, and it is queued again once
    // the probes have finished.
    m_probing = true;
    runSchemaProbes();
    m_probing = false;
    emit startedUp();
    if (m_handOverDue)
        QTimer::singleShot(0, this, [this] { handOver(); });
}

void frmSplash::runSchemaProbes()
{
    // The four probes whose outcome is reported run first, in this order; the quiet probes follow
    // with reporting turned off.
    RunSchemaProbeAndReport(SchemaProbe::SecurityCheque);
    RunSchemaProbeAndReport(SchemaProbe::AmountBlock);
    RunSchemaProbeAndReport(SchemaProbe::VoucherDetailTables);
    RunSchemaProbeAndReport(SchemaProbe::CurrencyNames);
    // The indexes a large register needs, for files made before they were,
    // and where prints keep their number reservations: made without a
    // word, and a failure said (once) as any upgrade's.
    for (const SchemaProbe quiet : QuietSchemaProbes())
        RunSchemaProbeAndReport(quiet, false);
}

void frmSplash::growProgressStrip()
{
    // No upper bound: the strip runs on past the edge while a reminder is open.
    m_progressTwips += 40;
    m_progressStrip->resize(px(m_progressTwips), m_progressStrip->height());
}

void frmSplash::handOver()
{
    if (m_probing) {
        m_handOverDue = true;
        return;
    }
    // The timer and the call queued after the probes can both arrive; only the first one hands
    // over.
    if (m_handOverStarted)
        return;
    m_handOverStarted = true;

    // The reminder callback holds a guarded pointer, so it passes null as owner if the toolbar has
    // been deleted by the time a reminder opens the cheque screen.
    const QPointer<QWidget> toolbar = m_toolbar;
    // The reminders belong to the cheque screen, which is loaded (unseen) only
    // when one of them opens.
    ShowStartupReminders(QDate::currentDate(),
                         [toolbar] { return OpenForm(QStringLiteral("frmMain"), toolbar, FormShow::Hidden); });

    // Both timers stop before the splash hides, so no late tick touches it while it waits for
    // deletion.
    m_handOverTimer->stop();
    m_progressTimer->stop();
    hide();
    QWidget *mdi = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Modeless);
    QWidget *main = OpenForm(QStringLiteral("frmMain"), mdi, FormShow::Modeless);
    // The placeholder appears only when both openings returned null; if just one window opened,
    // the program goes on with that one.
    if (!mdi && !main)
        ShowStartupPlaceholder();
    emit handedOver();
    // Deletion is left to the event loop, so the code still running in this call and any receivers
    // of handedOver finish before the splash is destroyed.
    deleteLater();
}
