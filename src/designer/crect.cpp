/*
 * Holds a rectangle with whole-number edges and moves it between a control's twips, a line's end
 * points and screen pixels. The designer reads a control into the rectangle, converts it to screen
 * pixels for dragging, and converts it back to twips before putting it on the control. The Flip
 * bits that SetRectToLine sets let LineFromRect give the end points back in their first order
 * after the edges have been put in order.
 */
#include "designer/crect.h"

#include "widgets/pixels.h"

#include <QWidget>
#include <cmath>
#include <utility>

qint32 CRect::whole(double v)
{
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return qint32(std::nearbyint(v));
}

void CRect::SetRectToCtrl(const ControlTwips &c)
{
    m_flip = 0;
    m_left = whole(c.left);
    m_top = whole(c.top);
    // The sums are formed in the control's own values, then made whole.
    m_right = whole(float(c.width) + float(c.left));
    m_bottom = whole(float(c.height) + float(c.top));
}

void CRect::SetRectToLine(const LineTwips &l)
{
    m_flip = 0;
    m_left = whole(l.x1);
    m_top = whole(l.y1);
    m_right = whole(l.x2);
    m_bottom = whole(l.y2);
    // A line from (500, 300) to (100, 300) gets RightToLeft and is stored as left 100, right 500.
    if (m_left > m_right)
        m_flip |= RightToLeft;
    if (m_top > m_bottom)
        m_flip |= BottomToTop;
    if (m_flip)
        NormalizeRect();
}

ControlTwips CRect::CtrlFromRect()
{
    NormalizeRect();
    return ControlTwips{double(m_left), double(m_top), double(Width()), double(Height())};
}

LineTwips CRect::LineFromRect()
{
    // A flipped side runs from its far edge back to its near one.
    const bool rightToLeft = m_flip & RightToLeft;
    const bool bottomToTop = m_flip & BottomToTop;
    LineTwips l;
    l.x1 = rightToLeft ? m_right : m_left;
    l.x2 = rightToLeft ? m_left : m_right;
    l.y1 = bottomToTop ? m_bottom : m_top;
    l.y2 = bottomToTop ? m_top : m_bottom;
    // Normalizing comes after the ends are taken, so it does not change the returned line, only
    // the edges left behind.
    NormalizeRect();
    return l;
}

void CRect::ScreenToTwips(const QPoint &clientOrigin, double tppX, double tppY)
{
    // Each edge is first offset by the client origin, then scaled: at 15 twips per pixel, a left
    // edge 40 pixels right of the origin becomes 600.
    m_left = whole((m_left - clientOrigin.x()) * tppX);
    m_top = whole((m_top - clientOrigin.y()) * tppY);
    m_right = whole((m_right - clientOrigin.x()) * tppX);
    m_bottom = whole((m_bottom - clientOrigin.y()) * tppY);
}

void CRect::TwipsToScreen(const QPoint &clientOrigin, double tppX, double tppY)
{
    // The reverse: 600 twips at 15 twips per pixel is 40 pixels, and then the origin is added
    // back.
    m_left = whole(m_left / tppX) + clientOrigin.x();
    m_top = whole(m_top / tppY) + clientOrigin.y();
    m_right = whole(m_right / tppX) + clientOrigin.x();
    m_bottom = whole(m_bottom / tppY) + clientOrigin.y();
}

namespace {
const QWidget *reference(const QWidget *control)
{
    // A control's place is measured in its parent's client area; a widget with no parent is
    // measured against itself.
    return control->parentWidget() ? control->parentWidget() : control;
}
QPoint clientOrigin(const QWidget *control)
{
    return reference(control)->mapToGlobal(QPoint(0, 0));
}
} // namespace

void CRect::SetRectToCtrl(const QWidget *control)
{
    const QWidget *ref = reference(control);
    const double tx = TwipsPerPixelX(ref), ty = TwipsPerPixelY(ref);
    const QRect g = control->geometry();
    SetRectToCtrl(ControlTwips{g.x() * tx, g.y() * ty, g.width() * tx, g.height() * ty});
}

void CRect::SetCtrlToRect(QWidget *control)
{
    const QWidget *ref = reference(control);
    const ControlTwips c = CtrlFromRect();
    control->setGeometry(TwipsToPixelsX(c.left, ref), TwipsToPixelsY(c.top, ref), TwipsToPixelsX(c.width, ref),
                         TwipsToPixelsY(c.height, ref));
}

void CRect::ScreenToTwips(const QWidget *control)
{
    const QWidget *ref = reference(control);
    ScreenToTwips(clientOrigin(control), TwipsPerPixelX(ref), TwipsPerPixelY(ref));
}

void CRect::TwipsToScreen(const QWidget *control)
{
    const QWidget *ref = reference(control);
    TwipsToScreen(clientOrigin(control), TwipsPerPixelX(ref), TwipsPerPixelY(ref));
}

void CRect::NormalizeRect()
{
    if (m_left > m_right)
        std::swap(m_left, m_right);
    if (m_top > m_bottom)
        std::swap(m_top, m_bottom);
}

bool CRect::PtInRect(double x, double y) const
{
    return double(m_left) <= x && x < double(m_right) && double(m_top) <= y && y < double(m_bottom);
}
