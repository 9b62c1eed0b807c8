#pragma once
// The drag and size engine of design mode. While a layout is designed the
// user presses a field box and drags it, or drags one of eight handles round
// the selected box to size it. During a drag only an outline follows the
// pointer (whole screen pixels); on release the box is moved and sized once
// and the handles stand round it. The engine also feeds the rulers on every
// mouse move of the cheque screen, nudges boxes with the arrow keys and asks
// a text field's font size on a right press.
#include "designer/crect.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QPointer>

class QKeyEvent;
class QMouseEvent;
class QRubberBand;
class QSizeGrip;
class QWidget;
class frmMain;
class ChequeDesignSurface;

class DragEngine : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Moving = 1, Sizing = 2 };

    // The screen's engine, made on first use; it lives as long as the screen.
    static DragEngine *of(frmMain &screen);

    // Selects the control and starts moving it; the cursor is at globalCursor.
    void BeginDragControl(QWidget *control, const QPoint &globalCursor);
    // Forgets the selection, hides the handles, ends any drag state.
    void ClearSelection();
    // Places the handles round DragRect (twips) when show and a control is selected; shows or hides all eight.
    void ShowSizingHandles(bool show);

    int dragState() const { return m_state; }
    QWidget *selectedControl() const { return m_selected; }
    const CRect &dragRect() const { return m_rect; }
    QRubberBand *outline() const { return m_outline; }
    // The cheque's own size is set by dragging the screen's corner while designing.
    void showSizeGrip(bool show);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit DragEngine(frmMain &screen);
    ChequeDesignSurface surface() const;
    QWidget *boxOf(QObject *watched) const;
    int handleIndexOf(QObject *watched) const;

    bool formMouseDown(QMouseEvent *e);
    void formMouseMove(QMouseEvent *e);
    bool formMouseUp(QMouseEvent *e);
    void handleMouseDown(int index, QMouseEvent *e);
    bool boxMouseDown(QWidget *box, QMouseEvent *e);
    void boxKeyDown(QWidget *box, QKeyEvent *e);
    void DrawDragRectangle(bool visible);
    void feedRulers(const QPoint &formPos);
    // The cheque's area on the screen, in screen pixels.
    QRect chequeArea() const;
    // Puts a rectangle in screen pixels inside the cheque, with edges in
    // order and a size the pointer can still take hold of.
    void keepOnCheque(CRect &r) const;
    // While the size grip shows, the cheque cannot be made smaller than its fields.
    void keepChequeAroundFields();

    frmMain &m_screen;
    int m_state = Idle;
    QPointer<QWidget> m_selected;
    CRect m_rect;
    QPoint m_offset;
    int m_handle = 0;
    QRubberBand *m_outline = nullptr;
    QSizeGrip *m_sizeGrip = nullptr;
    QSize m_minimumBeforeDesign;
};
