/*
 * Handles the mouse and keyboard for the cheque screen's design mode, as an event filter on the
 * screen, on each design box (and a text area's viewport) and on the sizing handles. A left press
 * on a box starts Moving and a left press on a handle starts Sizing. Moves then change m_rect in
 * global screen pixels and redraw a rubber-band outline. The release converts m_rect back to
 * twips, places the selected box, shows the handles again and returns to Idle. The screen grabs
 * the mouse from press to release. A corner QSizeGrip resizes the cheque, and while it shows the
 * screen's minimum size is kept around the fields.
 */
#include "designer/dragengine.h"

#include "cheque/designsurface.h"
#include "cheque/frmMain.h"
#include "designer/fontsize.h"
#include "designer/rulers.h"
#include "widgets/pixels.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSizeGrip>

namespace {
// An arrow key moves a box 20 twips, about 1.3 pixels at 96 dpi.
constexpr double NudgeTwips = 20;
// The least a field may be sized to: still a target for the pointer, and
// still room for the handles round it.
constexpr double MinFieldTwips = 120;

qint32 bounded(qint32 v, qint32 low, qint32 high)
{
    // Clamps v into low..high; when low is above high, the result is low.
    return qMax(low, qMin(v, high));
}
} // namespace

DragEngine *DragEngine::of(frmMain &screen)
{
    // One engine per screen: it is found by object name among the screen's direct children and
    // created on first use, with the screen as its owner.
    if (auto *e = screen.findChild<DragEngine *>(QStringLiteral("dragEngine"), Qt::FindDirectChildrenOnly))
        return e;
    return new DragEngine(screen);
}

DragEngine::DragEngine(frmMain &screen) : QObject(&screen), m_screen(screen)
{
    setObjectName(QStringLiteral("dragEngine"));
    m_outline = new QRubberBand(QRubberBand::Rectangle, &screen);
    m_outline->setObjectName(QStringLiteral("dragOutline"));
    m_outline->hide();
    // The screen has no border of its own: the corner grip stands for it.
    m_sizeGrip = new QSizeGrip(&screen);
    m_sizeGrip->setObjectName(QStringLiteral("designSizeGrip"));
    m_sizeGrip->hide();
    // Boxes and handles are hooked once, here; any the surface gains later get no filter.
    screen.installEventFilter(this);
    for (QWidget *box : surface().designBoxes()) {
        box->installEventFilter(this);
        // A text area hears the mouse through its viewport.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
            area->viewport()->installEventFilter(this);
    }
    for (QLabel *h : surface().sizingHandles())
        h->installEventFilter(this);
}

ChequeDesignSurface DragEngine::surface() const
{
    return m_screen.designSurface();
}

QWidget *DragEngine::boxOf(QObject *watched) const
{
    const QList<QWidget *> boxes = surface().designBoxes();
    for (QWidget *box : boxes) {
        if (box == watched)
            return box;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(box); area && area->viewport() == watched)
            return box;
    }
    return nullptr;
}

int DragEngine::handleIndexOf(QObject *watched) const
{
    const QList<QLabel *> handles = surface().sizingHandles();
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i] == watched)
            return i;
    return -1;
}

bool DragEngine::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        // A press on the screen itself goes to formMouseDown, which hit-tests the boxes by
        // position.
        if (watched == &m_screen)
            return formMouseDown(me);
        if (const int h = handleIndexOf(watched); h >= 0) {
            if (me->button() == Qt::LeftButton)
                handleMouseDown(h, me);
            // Every press on a handle is consumed; only the left button starts sizing.
            return true;
        }
        if (QWidget *box = boxOf(watched))
            return boxMouseDown(box, me);
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (watched == &m_screen) {
            formMouseMove(me);
            // The screen's moves always feed the rulers, but they are consumed only during a drag.
            return m_state != Idle;
        }
        // A move that reaches a box during a drag belongs to the drag.
        if (m_state != Idle && (boxOf(watched) || handleIndexOf(watched) >= 0)) {
            formMouseMove(me);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_state != Idle)
            return formMouseUp(static_cast<QMouseEvent *>(e));
        // A release is taken only while dragging; otherwise it passes on to the widget.
        break;
    case QEvent::Resize:
        if (watched == &m_screen)
            showSizeGrip(!m_sizeGrip->isHidden());
        break;
    case QEvent::KeyPress:
        // Only keys sent to the box itself, not to its viewport, nudge it.
        if (QWidget *box = boxOf(watched); box && box == watched)
            boxKeyDown(box, static_cast<QKeyEvent *>(e));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}

// ---------------------------------------------------------------- the form

bool DragEngine::formMouseDown(QMouseEvent *e)
{
    m_screen.menu()->submenu("sssss")->menuAction()->setVisible(true);
    if (e->button() != Qt::LeftButton || !surface().designMode())
        return false; // the screen pops its menu up on the right button
    const QPointF p = e->position();
    // The press is compared in the screen's twips. SetRectToCtrl gives a box's rectangle in twips
    // of its parent's client area, so the two agree when the box's parent is the screen.
    const double x = p.x() * TwipsPerPixelX(&m_screen), y = p.y() * TwipsPerPixelY(&m_screen);
    // Only the designed boxes take part: the buttons and the number box are no part of the layout.
    for (QWidget *box : surface().designBoxes()) {
        if (!box->isVisible())
            continue;
        // Boxes are tried in surface order, and the first visible one that contains the point
        // wins, so where boxes overlap the earlier one is picked.
        m_rect.SetRectToCtrl(box);
        if (m_rect.PtInRect(x, y)) {
            box->setFocus(Qt::MouseFocusReason);
            BeginDragControl(box, e->globalPosition().toPoint());
            return true;
        }
    }
    // A press on empty cheque drops the selection and its handles, and is consumed.
    m_selected = nullptr;
    ShowSizingHandles(false);
    return true;
}

void DragEngine::feedRulers(const QPoint &formPos)
{
    // The rulers follow the pointer only while the design menu is on; positions are passed in the
    // screen's twips.
    if (!surface().designMenuOn())
        return;
    if (frmR1 *r1 = frmR1::existing())
        r1->HRuler()->ShowMousePosition(formPos.x() * TwipsPerPixelX(&m_screen));
    if (frmR2 *r2 = frmR2::existing())
        r2->Vruler()->ShowMousePosition(formPos.y() * TwipsPerPixelY(&m_screen));
}

void DragEngine::formMouseMove(QMouseEvent *e)
{
    const QPoint cursor = e->globalPosition().toPoint();
    feedRulers(m_screen.mapFromGlobal(cursor));
    if (m_state == Moving) {
        // A move keeps the size: the rectangle's corner follows the cursor at the offset taken
        // when the button was pressed.
        const qint32 w = m_rect.Width(), h = m_rect.Height();
        m_rect.setLeft(cursor.x() - m_offset.x());
        m_rect.setTop(cursor.y() - m_offset.y());
        m_rect.setRight(m_rect.Left() + w);
        m_rect.setBottom(m_rect.Top() + h);
        // Clamped on every move, so while moving the outline never leaves the cheque.
        keepOnCheque(m_rect);
        DrawDragRectangle(true);
    } else if (m_state == Sizing) {
        // The edges the handle moves jump to the cursor; they may pass the
        // opposite edge, never the cheque's.
        const QRect area = chequeArea();
        const QPoint at(bounded(cursor.x(), area.left(), area.left() + area.width()),
                        bounded(cursor.y(), area.top(), area.top() + area.height()));
        // Handles are numbered clockwise from the top-left: 0 top-left, 1 top, 2 top-right, 3
        // right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left. ShowSizingHandles places them in
        // the same order.
        switch (m_handle) {
        case 0: m_rect.setLeft(at.x()); m_rect.setTop(at.y()); break;
        case 1: m_rect.setTop(at.y()); break;
        case 2: m_rect.setRight(at.x()); m_rect.setTop(at.y()); break;
        case 3: m_rect.setRight(at.x()); break;
        case 4: m_rect.setRight(at.x()); m_rect.setBottom(at.y()); break;
        case 5: m_rect.setBottom(at.y()); break;
        case 6: m_rect.setLeft(at.x()); m_rect.setBottom(at.y()); break;
        case 7: m_rect.setLeft(at.x()); break;
        default: break;
        }
        DrawDragRectangle(true);
    }
}

bool DragEngine::formMouseUp(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || m_state == Idle)
        return false;
    // The outline is hidden first. keepOnCheque then puts crossed edges back in order, lifts the
    // size to at least MinFieldTwips and moves the rectangle inside the cheque.
    DrawDragRectangle(false);
    keepOnCheque(m_rect);
    if (m_selected) {
        // Screen pixels become twips of the box's parent before the box is placed.
        m_rect.ScreenToTwips(m_selected);
        m_rect.SetCtrlToRect(m_selected); // edges in order, one move
        ShowSizingHandles(true);
        // While the grip shows, the cheque's minimum grows to reach the moved box's far edges.
        keepChequeAroundFields();
    }
    // The grab taken at the press ends here; a grab held by another widget is left alone.
    if (QWidget::mouseGrabber() == &m_screen)
        m_screen.releaseMouse();
    m_state = Idle;
    return true;
}

// ------------------------------------------------------------ drag and size

void DragEngine::BeginDragControl(QWidget *control, const QPoint &globalCursor)
{
    // Handles hide while a box is dragged; the release shows them again around its new place.
    ShowSizingHandles(false);
    m_selected = control;
    m_rect.SetRectToCtrl(control);
    // m_rect is turned into screen pixels, so the offset and later moves work in the cursor's
    // global coordinates.
    m_rect.TwipsToScreen(control);
    // The cursor's offset from the box's top-left: a press 10 pixels into the box keeps the box's
    // left edge 10 pixels left of the pointer while it moves.
    m_offset = globalCursor - QPoint(m_rect.Left(), m_rect.Top());
    // Painted at once, so the hidden handles are gone before the outline appears.
    m_screen.repaint();
    DrawDragRectangle(true);
    m_state = Moving;
    // Every later move and the release reach the screen, wherever the pointer goes.
    m_screen.grabMouse();
}

void DragEngine::handleMouseDown(int index, QMouseEvent *)
{
    // Handles do nothing without a selected box.
    if (!m_selected)
        return;
    m_rect.SetRectToCtrl(m_selected);
    m_rect.TwipsToScreen(m_selected);
    m_handle = index;
    ShowSizingHandles(false);
    m_screen.repaint();
    // The state is set to Sizing before the outline is drawn, so DrawDragRectangle clamps what it
    // shows.
    m_state = Sizing;
    DrawDragRectangle(true);
    m_screen.grabMouse();
}

void DragEngine::DrawDragRectangle(bool visible)
{
    if (!visible) {
        m_outline->hide();
        return;
    }
    // The rectangle is in screen pixels; the outline stands on the screen's
    // window, where the box will land.
    CRect shown = m_rect;
    // While sizing, edges may cross or go below the minimum. Only the copy that is drawn is
    // clamped, so m_rect keeps following the cursor freely.
    if (m_state == Sizing)
        keepOnCheque(shown);
    // Right and Bottom are exclusive, so the last pixel is one less; normalized() covers edges
    // crossed while sizing.
    const QRect r = QRect(QPoint(shown.Left(), shown.Top()), QPoint(shown.Right() - 1, shown.Bottom() - 1)).normalized();
    m_outline->setGeometry(QRect(m_screen.mapFromGlobal(r.topLeft()), r.size()));
    m_outline->show();
    m_outline->raise();
}

void DragEngine::ShowSizingHandles(bool show)
{
    const QList<QLabel *> handles = surface().sizingHandles();
    if (show && m_selected && !handles.isEmpty()) {
        const double tx = TwipsPerPixelX(&m_screen), ty = TwipsPerPixelY(&m_screen);
        // Half a handle's size in twips, so that each handle is centred on its point: at 96 dpi a
        // 6-pixel handle gives whole(90) / 2 = 45 twips.
        const qint32 hw = CRect::whole(handles[0]->width() * tx) / 2;
        const qint32 hh = CRect::whole(handles[0]->height() * ty) / 2;
        // Half a pixel in twips pulls the corner and side handles inward: at 96 dpi, whole(7.5)
        // gives 8, since ties go to even.
        const qint32 px = CRect::whole(tx / 2), py = CRect::whole(ty / 2);
        // Show is true only after a release, when m_rect holds the box in twips.
        const double L = m_rect.Left(), T = m_rect.Top(), W = m_rect.Width(), H = m_rect.Height();
        const QPointF places[8] = {{L - hw + px, T - hh + py},         {L + W / 2 - hw, T - hh + py},
                                   {L + W - hw - px, T - hh + py},     {L + W - hw - px, T + H / 2 - hh},
                                   {L + W - hw - px, T + H - hh - py}, {L + W / 2 - hw, T + H - hh - py},
                                   {L - hw + px, T + H - hh - py},     {L - hw + px, T + H / 2 - hh}};
        for (int i = 0; i < handles.size() && i < 8; ++i)
            handles[i]->move(TwipsToPixelsX(places[i].x(), &m_screen), TwipsToPixelsY(places[i].y(), &m_screen));
    }
    // All handles show or hide together; they are raised so they stay above the boxes.
    for (QLabel *h : handles) {
        h->setVisible(show);
        if (show)
            h->raise();
    }
}

void DragEngine::ClearSelection()
{
    // Also sets Idle, ending any drag state.
    m_selected = nullptr;
    ShowSizingHandles(false);
    m_state = Idle;
}

QRect DragEngine::chequeArea() const
{
    // The cheque area is the screen's client area in global pixels, the same space m_rect uses
    // while dragging.
    return QRect(m_screen.mapToGlobal(QPoint(0, 0)), m_screen.size());
}

void DragEngine::keepOnCheque(CRect &r) const
{
    const QRect area = chequeArea();
    const qint32 areaRight = area.left() + area.width(), areaBottom = area.top() + area.height();
    // Normalized first, so a size made with crossed edges counts as positive.
    r.NormalizeRect();
    // Never smaller than a pointer can take hold of, never larger than the cheque.
    const qint32 w = bounded(r.Width(), qMin(TwipsToPixelsX(MinFieldTwips, &m_screen), area.width()), area.width());
    // The minimum is capped at the cheque's size, so on a very small screen the bounds never
    // cross.
    const qint32 h = bounded(r.Height(), qMin(TwipsToPixelsY(MinFieldTwips, &m_screen), area.height()), area.height());
    // The left edge is clamped so the right edge stays inside: on an area from 100 to 900, a
    // 200-pixel rectangle at 800 moves to 700.
    r.setLeft(bounded(r.Left(), area.left(), areaRight - w));
    r.setTop(bounded(r.Top(), area.top(), areaBottom - h));
    r.setWidth(w);
    r.setHeight(h);
}

void DragEngine::keepChequeAroundFields()
{
    // Only while the grip shows; otherwise the minimum is left as it is.
    if (m_sizeGrip->isHidden())
        return;
    // The grip may shrink the cheque only down to the fields' far edges. A
    // stored layout whose field already overhangs the cheque keeps its size:
    // opening the designer alone changes nothing.
    QSize extent(0, 0);
    for (QWidget *box : surface().designBoxes())
        if (box->isVisible())
            extent = extent.expandedTo(QSize(box->geometry().right() + 1, box->geometry().bottom() + 1));
    // A box reaching 700 on a screen 650 wide gives a minimum width of 650, not 700.
    m_screen.setMinimumSize(extent.boundedTo(m_screen.size()));
}

void DragEngine::showSizeGrip(bool show)
{
    // The earlier minimum is saved only when the grip first appears and given back only when it
    // goes, so repeated calls with the same value leave both alone.
    if (show && m_sizeGrip->isHidden())
        m_minimumBeforeDesign = m_screen.minimumSize();
    else if (!show && !m_sizeGrip->isHidden())
        m_screen.setMinimumSize(m_minimumBeforeDesign);
    const QSize hint = m_sizeGrip->sizeHint();
    // Kept at the bottom-right corner at the grip's own size on every call, resizes included.
    m_sizeGrip->setGeometry(m_screen.width() - hint.width(), m_screen.height() - hint.height(), hint.width(), hint.height());
    const bool shown = !m_sizeGrip->isHidden();
    m_sizeGrip->setVisible(show);
    if (show)
        m_sizeGrip->raise();
    // The fields' minimum is set when the grip first shows.
    if (show && !shown)
        keepChequeAroundFields();
}

// ------------------------------------------------------------- field boxes

bool DragEngine::boxMouseDown(QWidget *box, QMouseEvent *e)
{
    const bool design = surface().designMode();
    if (e->button() == Qt::LeftButton && design) {
        // A left press in design mode starts a drag at once, just as a press on the screen over
        // the box does.
        box->setCursor(Qt::ArrowCursor);
        box->setFocus(Qt::MouseFocusReason);
        BeginDragControl(box, e->globalPosition().toPoint());
        return true;
    }
    // For any other press, the box's cursor goes back to its default.
    box->unsetCursor();
    if (e->button() == Qt::RightButton && design) {
        // A right click in design mode asks for a new font size for the box's column when the box
        // has one; the press is consumed either way.
        if (const std::optional<QString> column = FontSizeColumnOf(box->objectName()))
            AskAndStoreFontSize(m_screen, *column);
        return true;
    }
    // Outside design mode, the box handles the press itself.
    return false;
}

void DragEngine::boxKeyDown(QWidget *box, QKeyEvent *e)
{
    if (!surface().designMode())
        return;
    QPointF by;
    switch (e->key()) {
    case Qt::Key_Left: by = {-NudgeTwips, 0}; break;
    case Qt::Key_Up: by = {0, -NudgeTwips}; break;
    case Qt::Key_Right: by = {NudgeTwips, 0}; break;
    case Qt::Key_Down: by = {0, NudgeTwips}; break;
    // Other keys reach the box unchanged.
    default: return;
    }
    // The box moves alone: the handles and the drag rectangle stay. It
    // stops at the cheque's edges.
    const ChequeDesignSurface s = surface();
    const QRectF from = s.geometryTwips(box);
    // The largest left position, in twips, that keeps the whole box on the cheque.
    const double right = PixelsToTwipsX(m_screen.width(), &m_screen) - from.width();
    const double bottom = PixelsToTwipsY(m_screen.height(), &m_screen) - from.height();
    QPointF to = from.topLeft() + by;
    // A box 10 twips from the left edge, nudged left, stops at 0 rather than -10.
    to.setX(qMax(0.0, qMin(to.x(), right)));
    to.setY(qMax(0.0, qMin(to.y(), bottom)));
    // Nothing is set when the clamp leaves the box where it was, as when it is already at an edge.
    if (to != from.topLeft())
        s.setGeometryTwips(box, QRectF(to, from.size()));
    // The minimum is renewed even when nothing moved.
    keepChequeAroundFields();
}
