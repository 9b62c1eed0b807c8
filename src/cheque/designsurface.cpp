/*
 * Lets the layout designer reach the cheque screen's widgets and flags through accessors that hand
 * them out directly, and reads and sets geometry in twips converted at the screen's logical DPI.
 * Placing a widget in twips also stores, as widget properties, the exact twips and the pixel
 * rectangle they landed on. Reading a place back takes the stored twips for each side whose pixels
 * are unchanged and converts the rest from pixels, so repeated reads and writes do not drift by
 * pixel rounding. Entering and leaving the design look only switches caption visibility and
 * stacking order.
 */
#include "cheque/designsurface.h"

#include "cheque/frmMain.h"
#include "base/twips.h"
#include "widgets/pictures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QLabel>
#include <QLineEdit>

namespace {
// A screen that reports no logical DPI (zero or negative) is measured at 96, so each conversion
// gets a positive DPI.
int dpiOf(int logical)
{
    return logical > 0 ? logical : 96;
}
// Property names for the exact twips and the pixel rectangle they were set on; setGeometryTwips
// and RememberPlaceInTwips write both, geometryTwips reads both.
const char *const ExactTwips = "designTwips";
const char *const ExactPixels = "designPixels";
} // namespace

ChequeDesignSurface frmMain::designSurface()
{
    return ChequeDesignSurface(*this);
}

QList<ChequeDesignSurface::Field> ChequeDesignSurface::fields() const
{
    const frmMain &s = m_screen;
    // The list is rebuilt on each call and pairs each control name with its widget; field()
    // searches it, so a name not listed here has no field.
    return {{QStringLiteral("Text3"), s.m_referenceBox}, {QStringLiteral("dt"), s.m_dateBox},
            {QStringLiteral("Combo1"), s.m_payeeBox},    {QStringLiteral("Text2"), s.m_wordsLine1},
            {QStringLiteral("Text6"), s.m_wordsLine2},   {QStringLiteral("Text1"), s.m_amountBox},
            {QStringLiteral("Image3"), s.m_stamp},       {QStringLiteral("Logo"), s.m_logo}};
}

// Returns the first widget whose name matches exactly, or nullptr when none does.
QWidget *ChequeDesignSurface::field(const QString &name) const
{
    for (const Field &f : fields())
        if (f.name == name)
            return f.widget;
    return nullptr;
}

QList<QWidget *> ChequeDesignSurface::designBoxes() const
{
    const frmMain &s = m_screen;
    const QList<QWidget *> boxes{s.m_amountBox,     s.m_wordsLine1,     s.m_wordsLine2,     s.m_referenceBox,
                                 s.m_designDateBox, s.m_designPayeeBox, s.m_designStampBox, s.m_designLogoBox};
    QList<QWidget *> ordered;
    // Walking the screen's children gives the boxes in creation order rather than the order above;
    // a box that is not a direct child of the screen is left out.
    for (QObject *o : s.children())
        if (auto *w = qobject_cast<QWidget *>(o); w && boxes.contains(w))
            ordered.append(w);
    return ordered;
}

QLineEdit *ChequeDesignSurface::dateBox() const { return m_screen.m_designDateBox; }
QLineEdit *ChequeDesignSurface::payeeBox() const { return m_screen.m_designPayeeBox; }
QLabel *ChequeDesignSurface::stampBox() const { return m_screen.m_designStampBox; }
QLabel *ChequeDesignSurface::logoBox() const { return m_screen.m_designLogoBox; }
QList<QLabel *> ChequeDesignSurface::sizingHandles() const { return m_screen.m_sizingHandles; }
QList<QPushButton *> ChequeDesignSurface::actionButtons() const
{
    return {m_screen.m_wordsButton, m_screen.m_addPartyButton, m_screen.m_printButton, m_screen.m_saveButton};
}
QLineEdit *ChequeDesignSurface::chequeNumberBox() const { return m_screen.m_chequeNumberBox; }
QLabel *ChequeDesignSurface::accountLabel() const { return m_screen.m_accountLabel; }
QWidget *ChequeDesignSurface::decimalBar() const { return m_screen.m_decimalBar; }
QString ChequeDesignSurface::designOffCaption() const { return m_screen.m_designOffCaption->text(); }
QString ChequeDesignSurface::designOnCaption() const { return m_screen.m_designOnCaption->text(); }
void ChequeDesignSurface::setDesignMenuCaption(const QString &caption) const { m_screen.m_menu->newbank->setText(caption); }

// Each of x, y, width and height is converted on its own axis's DPI.
QRectF ChequeDesignSurface::geometryTwips(const QWidget *w) const
{
    const QRect g = w->geometry();
    const int dx = dpiOf(m_screen.logicalDpiX());
    const int dy = dpiOf(m_screen.logicalDpiY());
    QRectF twips(PixelsToTwips(g.x(), dx), PixelsToTwips(g.y(), dy), PixelsToTwips(g.width(), dx),
                 PixelsToTwips(g.height(), dy));
    const QVariant exact = w->property(ExactTwips);
    // A widget never placed in twips has no stored place and is reported from its pixels alone.
    if (!exact.isValid())
        return twips;
    // Each side keeps its remembered twips while it stays on its pixels: a
    // combo that took its font's height keeps its remembered place.
    const QRectF e = exact.toRectF();
    // For example, a box set at left 1000 twips whose height is later changed keeps left 1000
    // exactly, while its height is converted from its new pixels.
    const QRect was = w->property(ExactPixels).toRect();
    return QRectF(was.x() == g.x() ? e.left() : twips.left(), was.y() == g.y() ? e.top() : twips.top(),
                  was.width() == g.width() ? e.width() : twips.width(),
                  was.height() == g.height() ? e.height() : twips.height());
}

// Must run after the widget has been placed, because the geometry stored here is what later tells
// geometryTwips the twips still apply.
void RememberPlaceInTwips(QWidget *w, const QRectF &twips)
{
    w->setProperty(ExactTwips, twips);
    w->setProperty(ExactPixels, w->geometry());
}

double ChequeDesignSurface::payeeHeightTwips() const
{
    // A stored positive height wins; a missing, zero or negative one falls back to the payee box's
    // pixel height converted to twips.
    if (m_screen.m_payHeightTwips && *m_screen.m_payHeightTwips > 0)
        return *m_screen.m_payHeightTwips;
    return geometryTwips(m_screen.m_payeeBox).height();
}

void ChequeDesignSurface::enterDesignLook() const
{
    frmMain &s = m_screen;
    s.disbCap(true);
    s.m_referenceCaption->hide();
    // The boxes are raised first and the handles last, so the handles end up above the boxes and
    // stay grabbable.
    for (QWidget *box : designBoxes())
        box->raise();
    for (QLabel *handle : s.m_sizingHandles)
        handle->raise();
}

void ChequeDesignSurface::leaveDesignLook() const
{
    frmMain &s = m_screen;
    // Back as the account's options have them: hidden over a cheque image.
    s.disbCap(s.m_options.showImage);
    // The reference caption follows whether the reference box itself is shown.
    s.m_referenceCaption->setVisible(s.m_referenceBox->isVisible());
    // The real buttons lie over the fields again.
    for (QWidget *w : std::initializer_list<QWidget *>{s.m_menuButton, s.m_wordsButton, s.m_printButton,
                                                       s.m_addPartyButton, s.m_saveButton, s.m_chequeNumberBox})
        w->raise();
}

void ChequeDesignSurface::setGeometryTwips(QWidget *w, const QRectF &twips) const
{
    const int dx = dpiOf(m_screen.logicalDpiX());
    const int dy = dpiOf(m_screen.logicalDpiY());
    w->setGeometry(TwipsToPixels(twips.left(), dx), TwipsToPixels(twips.top(), dy), TwipsToPixels(twips.width(), dx),
                   TwipsToPixels(twips.height(), dy));
    w->setProperty(ExactTwips, twips);
    // The pixels stored are those the widget actually took after setGeometry, so the twips keep
    // applying only while it stays there.
    w->setProperty(ExactPixels, w->geometry());
}

// DesignMode is stored as -1 for on and 0 for off; any nonzero value reads as on.
bool ChequeDesignSurface::designMode() const { return m_screen.DesignMode != 0; }
void ChequeDesignSurface::setDesignMode(bool on) const { m_screen.DesignMode = on ? -1 : 0; }
bool ChequeDesignSurface::designMenuOn() const { return m_screen.m_menu->designMenuOn(); }
void ChequeDesignSurface::createSizingHandles() const { m_screen.CreateSizingHandles(); }
void ChequeDesignSurface::makeReadOnly() const { m_screen.makereadOnly(); }
void ChequeDesignSurface::makeEdit() const { m_screen.makeEdit(); }
