#pragma once
// The layout designer's rectangle: whole-number edges that move between
// twips of a window's client area (where controls are placed) and screen
// pixels (where the pointer is reported and the drag outline drawn).
// Right and Bottom are exclusive. Fractions are made whole by rounding half
// to even, as every conversion here does.
#include <QPoint>
#include <QtGlobal>

class QWidget;

// A control's place in twips as its properties give it.
struct ControlTwips
{
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ControlTwips &) const = default;
};

// A line control's two end points in twips.
struct LineTwips
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const LineTwips &) const = default;
};

class CRect
{
public:
    enum Flip : quint16 { RightToLeft = 1, BottomToTop = 2 };

    qint32 Left() const { return m_left; }
    qint32 Top() const { return m_top; }
    qint32 Right() const { return m_right; }
    qint32 Bottom() const { return m_bottom; }
    void setLeft(qint32 v) { m_left = v; }
    void setTop(qint32 v) { m_top = v; }
    void setRight(qint32 v) { m_right = v; }
    void setBottom(qint32 v) { m_bottom = v; }
    qint32 Width() const { return m_right - m_left; }
    qint32 Height() const { return m_bottom - m_top; }
    void setWidth(qint32 w) { m_right = m_left + w; }   // Left stays
    void setHeight(qint32 h) { m_bottom = m_top + h; }  // Top stays
    quint16 flipFlags() const { return m_flip; }

    // Reading a control: its rectangle in twips; a line reads as the
    // rectangle between its end points and remembers its direction.
    void SetRectToCtrl(const ControlTwips &c);
    void SetRectToLine(const LineTwips &l);
    // Putting the rectangle back: edges in order, one move.
    ControlTwips CtrlFromRect();
    // A line keeps the direction it was read with.
    LineTwips LineFromRect();

    // Between screen pixels and twips of a client area whose top-left
    // corner lies at clientOrigin on the screen.
    void ScreenToTwips(const QPoint &clientOrigin, double twipsPerPixelX, double twipsPerPixelY);
    void TwipsToScreen(const QPoint &clientOrigin, double twipsPerPixelX, double twipsPerPixelY);

    // The same for a widget of the program, in twips of its parent's client area.
    void SetRectToCtrl(const QWidget *control);
    void SetCtrlToRect(QWidget *control);
    void ScreenToTwips(const QWidget *control);
    void TwipsToScreen(const QWidget *control);

    void NormalizeRect();
    // Left <= x < Right and Top <= y < Bottom.
    bool PtInRect(double x, double y) const;

    // Half to even, the rounding of every conversion.
    static qint32 whole(double v);

private:
    qint32 m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    quint16 m_flip = 0;
};
