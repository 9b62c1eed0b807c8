/*
 * Draws the design-mode rulers and manages the two borderless windows that carry them around the
 * cheque screen. Ruler paints tick marks and inch numbers in twips from an origin, plus a dashed
 * red line at the last position passed to ShowMousePosition. frmR1 and frmR2 each store themselves
 * in a file-level QPointer slot when built and clear it on close, so existing() returns the live
 * window or null. frmR1::showFor builds both windows under the frmMdi toolbar, and closing frmR1
 * closes its partner too.
 */
#include "designer/rulers.h"

#include "cheque/chequemenu.h"
#include "widgets/forms.h"
#include "widgets/theme.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QFrame>
#include <cmath>

namespace {
// One slot per ruler window. A QPointer also reads as null once its window is deleted, even if
// closeEvent never cleared it.
QPointer<frmR1> &horizontal()
{
    static QPointer<frmR1> w;
    return w;
}
QPointer<frmR2> &vertical()
{
    static QPointer<frmR2> w;
    return w;
}
// Shared by both ruler windows: a tool window with no frame.
constexpr Qt::WindowFlags RulerWindow = Qt::Tool | Qt::FramelessWindowHint;
} // namespace

// Mouse events pass through the ruler to whatever lies below it. The foreground starts at the same
// value that both windows later pass to setColours.
Ruler::Ruler(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    m_foreground = BgrColor(9358725);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Ruler::setColours(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

// paintEvent subtracts the origin from every tick position, so a larger origin shifts the whole
// scale left or up.
void Ruler::setOriginTwips(double origin)
{
    m_origin = origin;
    update();
}

// Each call adds one to the count returned by marksShown() and repaints. paintEvent draws the mark
// only for values of zero or more, and m_mouse starts at -1.
void Ruler::ShowMousePosition(double twips)
{
    m_mouse = twips;
    ++m_marks;
    update();
}

// Fills the background, then draws ticks from the first one at or past the origin until one would
// fall beyond the far end. The mouse line goes on top of them.
void Ruler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.setPen(m_foreground);
    const bool across = m_orientation == Qt::Horizontal;
    // Twips per pixel along the ruler's own axis, so one loop serves both orientations.
    const double tpp = across ? TwipsPerPixelX(this) : TwipsPerPixelY(this);
    const int length = across ? width() : height();
    const int depth = across ? height() : width();
    QFont f = font();
    f.setPointSizeF(6);
    p.setFont(f);
    // A tick every tenth of an inch, longer every half inch, numbered every inch.
    const int first = int(std::ceil(m_origin / 144.0));
    for (int i = first;; ++i) {
        // Pixel offset of tick i. With origin 20 and 15 twips per pixel, tick 1 lands at (144 -
        // 20) / 15 = 8.27 and is drawn at pixel 8.
        const double at = (i * 144.0 - m_origin) / tpp;
        if (at > length)
            break;
        // Ticks grow inward from the edge at depth - 1: half the depth on each inch, a third on
        // each half inch, and a fifth otherwise.
        const int tick = i % 10 == 0 ? depth / 2 : (i % 5 == 0 ? depth / 3 : depth / 5);
        const int a = int(at);
        if (across)
            p.drawLine(a, depth - tick, a, depth - 1);
        else
            p.drawLine(depth - tick, a, depth - 1, a);
        // Only whole inches are numbered, and i > 0 leaves tick 0 bare. Tick 10 prints "1", tick
        // 20 prints "2".
        if (i % 10 == 0 && i > 0) {
            const QString n = QString::number(i / 10);
            if (across)
                p.drawText(a + 2, depth / 2, n);
            else
                p.drawText(2, a + f.pointSize() + 2, n);
        }
    }
    // The mouse line uses the same origin and scale as the ticks, so it lines up with them.
    if (m_mouse >= 0) {
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        const int at = int((m_mouse - m_origin) / tpp);
        if (across)
            p.drawLine(at, 0, at, depth);
        else
            p.drawLine(0, at, depth, at);
    }
}

// ------------------------------------------------------------------ frmR1

frmR1::frmR1(QWidget *owner) : Window(QStringLiteral("frmR1"), owner, RulerWindow)
{
    // Deletes itself on close and appears without taking focus. It registers in the horizontal()
    // slot, which showFor and existing() read.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating); // a ruler only shows; the screen keeps the keys
    horizontal() = this;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // Sizes are given in twips and turned into pixels by px and py.
    resize(px(8280), py(390));
    m_ruler = new Ruler(Qt::Horizontal, this);
    m_ruler->setObjectName(QStringLiteral("HRuler"));
    m_ruler->setColours(BgrColor(16777215), BgrColor(9358725));
    // The ruler begins 420 twips into a window that begins 400 before the screen.
    m_ruler->setOriginTwips(20);
    // The ruler starts 420 twips in. Form_Resize keeps that x and sets its width to the window
    // width less 420 twips.
    placeTwips(m_ruler, 420, 0, 8280, 375);
    auto *image = new QWidget(this);
    image->setObjectName(QStringLiteral("Image1"));
    placeTwips(image, 120, 120, 300, 300);
}

frmR1::~frmR1() = default;

frmR1 *frmR1::existing() { return horizontal().data(); }
frmR2 *frmR2::existing() { return vertical().data(); }

// An existing window is returned as it is, so a second call makes no second pair. Otherwise the
// frmMdi toolbar, opened hidden if it is not loaded, becomes owner of both windows.
frmR1 *frmR1::showFor(QWidget *chequeScreen)
{
    if (frmR1 *r = existing())
        return r;
    QWidget *toolbar = LoadedForm("frmMdi");
    if (!toolbar)
        toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
    auto *r1 = new frmR1(toolbar);
    // Load: the vertical ruler comes with it, at the horizontal one's first place.
    r1->m_partner = new frmR2(toolbar, chequeScreen);
    // Form_Load sizes the vertical ruler and places the partner relative to the cheque screen. The
    // move after show then puts the partner at the horizontal window's position, so that move
    // wins.
    r1->m_partner->Form_Load();
    r1->m_partner->show();
    r1->m_partner->move(r1->pos());
    r1->show();
    return r1;
}

// The QPointer check skips a partner that has already closed, and the move keeps the partner on
// this window's position.
void frmR1::Form_Resize()
{
    m_ruler->setGeometry(m_ruler->x(), 0, width() - px(420), height());
    if (m_partner)
        m_partner->move(pos());
}

// The partner is closed first. The slot is cleared only if it still points here, so a newer window
// already registered is left alone.
void frmR1::closeEvent(QCloseEvent *e)
{
    if (m_partner)
        m_partner->close();
    // Unloaded: the next design mode makes new rulers, whenever this one goes.
    if (horizontal() == this)
        horizontal() = nullptr;
    e->accept();
}

// ------------------------------------------------------------------ frmR2

frmR2::frmR2(QWidget *owner, QWidget *chequeScreen)
    : Window(QStringLiteral("frmR2"), owner, RulerWindow), m_chequeScreen(chequeScreen)
{
    // Set up as frmR1 is: deletes on close, shows without activating, and registers in the
    // vertical() slot.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    vertical() = this;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(px(420), py(5340));
    m_ruler = new Ruler(Qt::Vertical, this);
    m_ruler->setObjectName(QStringLiteral("Vruler"));
    m_ruler->setColours(BgrColor(16777215), BgrColor(9358725));
    m_ruler->setOriginTwips(10);
    // The ruler starts 410 twips down, below the 375-twip corner box. Form_Load and Form_Resize
    // set its height to the window height less 410 twips.
    placeTwips(m_ruler, 0, 410, 375, 5295);
    auto *corner = new QFrame(this);
    corner->setObjectName(QStringLiteral("Shape1"));
    corner->setFrameShape(QFrame::Box);
    placeTwips(corner, 0, 0, 375, 375);
}

void frmR2::closeEvent(QCloseEvent *e)
{
    if (vertical() == this)
        vertical() = nullptr;
    e->accept();
}

// Called by frmR1::showFor before show. The move to 400 twips left of and above the cheque screen
// is skipped once that screen has closed.
void frmR2::Form_Load()
{
    m_ruler->setGeometry(0, m_ruler->y(), width(), height() - py(410));
    if (m_chequeScreen)
        move(m_chequeScreen->x() - px(400), m_chequeScreen->y() - py(400));
}

// Keeps the window on the same offset from the cheque screen, then refits the ruler's height to
// the new window height.
void frmR2::Form_Resize()
{
    if (m_chequeScreen)
        move(m_chequeScreen->x() - px(400), m_chequeScreen->y() - py(400));
    m_ruler->setGeometry(m_ruler->x(), m_ruler->y(), m_ruler->width(), height() - py(410));
}
