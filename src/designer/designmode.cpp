/*
 * Switches the cheque screen into and out of layout design for one account. SwitchChequeDesignMode
 * is installed as the New Cheque Design handler: it clears PickedAccountKey, checks admin rights,
 * then chooses a direction by the menu item's caption. Entering lets the account list set
 * PickedAccountKey, loads that account's layout, and shows the design boxes and rulers in place of
 * the date, payee and stamp fields. Leaving copies the boxes' places back to the fields and stores
 * the layout, and only then restores the screen. DesignModeFlag and the drag engine's state follow
 * each switch.
 */
#include "designer/designmode.h"

#include "base/session.h"
#include "base/state.h"
#include "cheque/chequemenu.h"
#include "cheque/designsurface.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "designer/dragengine.h"
#include "designer/rulers.h"
#include "storage/accounts.h"
#include "storage/layouts.h"
#include "widgets/forms.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Added to the account list's title while the list serves as a picker.
const QString PickerSuffix = QStringLiteral("- Select a Bank");

void setText(QWidget *w, const QString &text)
{
    // Only these three kinds of widget take text; any other widget is left as it is.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(text);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
}

void PickAccount(frmMain &screen)
{
    // The list is loaded hidden first, so its title and buttons can be changed before it is shown
    // modally.
    QWidget *list = OpenForm(QStringLiteral("frmAccList"), &screen, FormShow::Hidden);
    if (!list)
        return;
    // The list may stay loaded between pickings: the suffix is added once.
    if (!list->windowTitle().endsWith(PickerSuffix))
        list->setWindowTitle(list->windowTitle() + PickerSuffix);
    for (const char *name : {"Command2", "Command3"})
        if (auto *b = list->findChild<QPushButton *>(QLatin1String(name)))
            b->setEnabled(false);
    // Modal: this returns when the list closes. The choice is read afterwards from
    // PickedAccountKey, which stays 0 when nothing was picked.
    OpenForm(QStringLiteral("frmAccList"), &screen, FormShow::Modal);
}

// The cheque screen's size, pixels to twips at its own resolution.
QSizeF twipsSize(const QWidget *w)
{
    return QSizeF(PixelsToTwipsX(w->width(), w), PixelsToTwipsY(w->height(), w));
}

void placeRulers(frmMain &screen)
{
    frmR1 *r1 = frmR1::showFor(&screen);
    frmR2 *r2 = r1->partner();
    // The rulers sit 400 twips above and to the left of the screen (27 pixels at 96 dpi), and are
    // stretched 400 twips longer so they still reach the screen's far edge.
    const QPoint corner(screen.x() - TwipsToPixelsX(400, &screen), screen.y() - TwipsToPixelsY(400, &screen));
    r1->move(corner);
    if (r2)
        r2->move(corner);
    r1->resize(screen.width() + TwipsToPixelsX(400, &screen), r1->height());
    if (r2)
        r2->resize(r2->width(), screen.height() + TwipsToPixelsY(400, &screen));
}

void enter(frmMain &screen)
{
    const ChequeDesignSurface s = screen.designSurface();
    PickAccount(screen);
    // With no account picked, nothing on the screen has changed yet and it stays as it was.
    if (PickedAccountKey == 0)
        return;
    screen.MBankauto = PickedAccountKey;
    // With a stored layout the screen takes the account's details; without one, the number box
    // starts at 000000 for the user to replace.
    if (ReadChequeLayout(PickedAccountKey))
        screen.getBankDet(PickedAccountKey);
    else
        s.chequeNumberBox()->setText(QStringLiteral("000000"));
    if (frmFoil *foil = frmFoil::existing())
        foil->hide();
    placeRulers(screen);

    s.chequeNumberBox()->show();
    // The surface goes read-only and its action buttons are disabled while designing; leave
    // restores both.
    s.makeReadOnly();
    for (QPushButton *b : s.actionButtons())
        b->setEnabled(false);
    s.accountLabel()->setText(GetAccountName(PickedAccountKey));
    s.accountLabel()->adjustSize();

    // The date, payee and stamp controls are hidden and their design boxes are shown in the same
    // places. The payee box takes the surface's payee height rather than the combo's, and the
    // stamp box keeps its own size at the stamp's corner.
    QWidget *dt = s.field(QStringLiteral("dt"));
    QWidget *payee = s.field(QStringLiteral("Combo1"));
    QWidget *stamp = s.field(QStringLiteral("Image3"));
    dt->hide();
    payee->hide();
    s.payeeBox()->show();
    s.dateBox()->show();
    stamp->hide();
    s.stampBox()->show();
    QRectF payeeBox = s.geometryTwips(payee);
    payeeBox.setHeight(s.payeeHeightTwips());
    s.setGeometryTwips(s.payeeBox(), payeeBox);
    s.setGeometryTwips(s.dateBox(), s.geometryTwips(dt));
    const QRectF stampBox = s.geometryTwips(s.stampBox());
    s.setGeometryTwips(s.stampBox(), QRectF(s.geometryTwips(stamp).topLeft(), stampBox.size()));

    // The captions say what each box holds while designing; leave clears them again.
    setText(s.field(QStringLiteral("Text1")), QStringLiteral("Amount in Digit"));
    setText(s.field(QStringLiteral("Text2")), QStringLiteral("Line1"));
    setText(s.field(QStringLiteral("Text6")), QStringLiteral("Line2"));
    setText(s.dateBox(), QStringLiteral("Date"));
    setText(s.field(QStringLiteral("Text3")), QStringLiteral("Ref"));
    setText(s.payeeBox(), QStringLiteral("Pay Against"));
    s.logoBox()->show();
    s.enterDesignLook();

    DragEngine *engine = DragEngine::of(screen);
    // This flips design mode rather than setting it. DesignModeFlag follows as -1 for on and 0 for
    // off, and the selection is dropped when the flip turns design mode off.
    s.setDesignMode(!s.designMode());
    DesignModeFlag = s.designMode() ? -1 : 0;
    if (!s.designMode())
        engine->ClearSelection();
    s.decimalBar()->hide();
    s.setDesignMenuCaption(s.designOnCaption());
    // The rulers follow the mouse whether a button is held or not.
    screen.setMouseTracking(true);
    engine->showSizeGrip(true);
    // The account list has gone and the rulers only show: the keys (nudging
    // a box) go to the cheque screen.
    screen.raise();
    screen.activateWindow();
}

DesignedLayout layoutOf(const ChequeDesignSurface &s)
{
    // TwipsRect is filled in the order width, height, left, top.
    const auto rect = [&s](const QString &name) {
        const QRectF r = s.geometryTwips(s.field(name));
        return TwipsRect{r.width(), r.height(), r.left(), r.top()};
    };
    DesignedLayout l;
    // The cheque's size is the screen's size, converted at the screen's own resolution.
    const QSizeF cheque = twipsSize(&s.screen());
    l.chequeWidth = cheque.width();
    l.chequeHeight = cheque.height();
    l.ref = rect(QStringLiteral("Text3"));
    // The date is read from the real dt control, which leave has moved to the date box before
    // calling this; the stamp keeps only its corner.
    l.date = rect(QStringLiteral("dt"));
    // The payee as designed: its box, whose height the real combo does not take.
    const QRectF pay = s.geometryTwips(s.payeeBox());
    l.payWidth = pay.width();
    l.payHeight = pay.height();
    l.payLeft = pay.left();
    l.payTop = pay.top();
    l.words = rect(QStringLiteral("Text2"));
    l.amount = rect(QStringLiteral("Text1"));
    l.words2 = rect(QStringLiteral("Text6"));
    l.cno = s.chequeNumberBox()->text();
    const QRectF stamp = s.geometryTwips(s.stampBox());
    l.stampLeft = stamp.left();
    l.stampTop = stamp.top();
    const QRectF logo = s.geometryTwips(s.logoBox());
    l.logo = TwipsRect{logo.width(), logo.height(), logo.left(), logo.top()};
    return l;
}

void leave(frmMain &screen)
{
    const ChequeDesignSurface s = screen.designSurface();
    // The starting number is checked before anything moves, so a refused number leaves design mode
    // exactly as it was.
    if (!IsStartingChequeNumber(s.chequeNumberBox()->text())) {
        ShowMessage(QStringLiteral("Enter the starting cheque no\r\nThe number should be 6 digits"), QMessageBox::Ok,
                    QString(), QMessageBox::NoIcon, &screen);
        return;
    }
    // The real controls take the designed places; the combo keeps the height its font gives it.
    QWidget *dt = s.field(QStringLiteral("dt"));
    QWidget *payee = s.field(QStringLiteral("Combo1"));
    QWidget *stamp = s.field(QStringLiteral("Image3"));
    QWidget *logo = s.field(QStringLiteral("Logo"));
    s.setGeometryTwips(dt, s.geometryTwips(s.dateBox()));
    const QRectF payeeBox = s.geometryTwips(s.payeeBox());
    // The payee combo takes the box's position and width but keeps its own height; the stamp takes
    // only the box's top-left corner.
    s.setGeometryTwips(payee, QRectF(payeeBox.topLeft(), QSizeF(payeeBox.width(), s.geometryTwips(payee).height())));
    s.setGeometryTwips(stamp, QRectF(s.geometryTwips(s.stampBox()).topLeft(), s.geometryTwips(stamp).size()));
    s.setGeometryTwips(logo, s.geometryTwips(s.logoBox()));

    // Stored before anything is taken down: a refused write leaves the design as it stands.
    if (const Result<LayoutSaved> saved = SaveDesignedLayout(screen.MBankauto, layoutOf(s)); !saved.ok()) {
        ShowMessage(QStringLiteral("The cheque design could not be saved; the screen stays in design mode.\n")
                        + saved.error(),
                    QMessageBox::Ok, QString(), QMessageBox::Critical, &screen);
        return;
    }

    if (frmR1 *r1 = frmR1::existing())
        r1->close();
    for (QPushButton *b : s.actionButtons())
        b->setEnabled(true);
    s.makeEdit();
    s.setDesignMode(false);
    DesignModeFlag = 0;
    screen.setMouseTracking(false);
    DragEngine::of(screen)->showSizeGrip(false);

    s.payeeBox()->hide();
    s.stampBox()->hide();
    s.dateBox()->hide();
    payee->show();
    s.logoBox()->hide();
    dt->show();
    stamp->show();
    // The captions set on entry are cleared from the real fields and the boxes.
    for (const char *name : {"Text1", "Text2", "Text6", "Text3"})
        setText(s.field(QLatin1String(name)), QString());
    setText(s.dateBox(), QString());
    setText(s.payeeBox(), QString());

    screen.admenu();
    // The stored layout's fonts and options, as choosing the account gives
    // them: a first design stores sizes the screen has not shown yet.
    screen.getFontData();
    screen.setFormFont();
    screen.setpos();
    s.leaveDesignLook();
    DragEngine::of(screen)->ClearSelection();
    s.setDesignMenuCaption(s.designOffCaption());
    // The foil, hidden on entry, is shown again as the last step.
    screen.showFoil();
}

} // namespace

bool IsStartingChequeNumber(const QString &text)
{
    // A size other than six UTF-16 units fails, as does any character outside '0' to '9': "012345"
    // passes, while "12345" and "12345a" do not.
    if (text.size() != 6)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void SwitchChequeDesignMode(frmMain &screen)
{
    // Reset before any branch, so a key from an earlier picking never carries into this one.
    PickedAccountKey = 0;
    // Checked here as well as by the menu: the switch has more than one road to it.
    if (!CurrentSession().isAdmin()) {
        ShowMessage(QStringLiteral("Access denied  "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, &screen);
        return;
    }
    const ChequeDesignSurface s = screen.designSurface();
    // The menu item's caption decides the direction: the off caption means design mode is off now,
    // so it is entered.
    if (screen.menu()->item("newbank")->text() == s.designOffCaption())
        enter(screen);
    else
        leave(screen);
}

void InstallLayoutDesigner()
{
    ChequeMenu::SetDesignModeSwitcher(&SwitchChequeDesignMode);
}
