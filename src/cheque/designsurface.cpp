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
int dpiOf(int logical)
{
    return logical > 0 ? logical : 96;
}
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
    return {{QStringLiteral("Text3"), s.m_referenceBox}, {QStringLiteral("dt"), s.m_dateBox},
            {QStringLiteral("Combo1"), s.m_payeeBox},    {QStringLiteral("Text2"), s.m_wordsLine1},
            {QStringLiteral("Text6"), s.m_wordsLine2},   {QStringLiteral("Text1"), s.m_amountBox},
            {QStringLiteral("Image3"), s.m_stamp},       {QStringLiteral("Logo"), s.m_logo}};
}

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

QRectF ChequeDesignSurface::geometryTwips(const QWidget *w) const
{
    const QRect g = w->geometry();
    const QVariant exact = w->property(ExactTwips);
    if (exact.isValid() && w->property(ExactPixels).toRect() == g)
        return exact.toRectF();
    const int dx = dpiOf(m_screen.logicalDpiX());
    const int dy = dpiOf(m_screen.logicalDpiY());
    return QRectF(PixelsToTwips(g.x(), dx), PixelsToTwips(g.y(), dy), PixelsToTwips(g.width(), dx),
                  PixelsToTwips(g.height(), dy));
}

void ChequeDesignSurface::setGeometryTwips(QWidget *w, const QRectF &twips) const
{
    const int dx = dpiOf(m_screen.logicalDpiX());
    const int dy = dpiOf(m_screen.logicalDpiY());
    w->setGeometry(TwipsToPixels(twips.left(), dx), TwipsToPixels(twips.top(), dy), TwipsToPixels(twips.width(), dx),
                   TwipsToPixels(twips.height(), dy));
    w->setProperty(ExactTwips, twips);
    w->setProperty(ExactPixels, w->geometry());
}

bool ChequeDesignSurface::designMode() const { return m_screen.DesignMode != 0; }
void ChequeDesignSurface::setDesignMode(bool on) const { m_screen.DesignMode = on ? -1 : 0; }
bool ChequeDesignSurface::designMenuOn() const { return m_screen.m_menu->designMenuOn(); }
void ChequeDesignSurface::createSizingHandles() const { m_screen.CreateSizingHandles(); }
void ChequeDesignSurface::makeReadOnly() const { m_screen.makereadOnly(); }
void ChequeDesignSurface::makeEdit() const { m_screen.makeEdit(); }
