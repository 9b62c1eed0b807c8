#pragma once
// What the layout designer works on: the cheque screen's design fields in
// their order, their geometry in twips, the design boxes that stand in for
// the date, payee, stamp and logo while designing, the sizing handles, the
// buttons and boxes design mode switches, and the design-mode switch. The
// designer reaches the screen only through this.
#include <QList>
#include <QRectF>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class frmMain;

class ChequeDesignSurface
{
public:
    explicit ChequeDesignSurface(frmMain &screen) : m_screen(screen) {}

    frmMain &screen() const { return m_screen; }

    struct Field
    {
        QString name;          // the control's name: "Text3", "dt", "Combo1", ...
        QWidget *widget = nullptr;
    };
    // Reference, date, payee, words (two lines), amount, stamp, logo.
    QList<Field> fields() const;
    QWidget *field(const QString &name) const;
    // The boxes a layout is designed with (Text1, Text2, Text6, Text3, Text4,
    // Text5, aptxt, txtLogo), in the screen's order of creation.
    QList<QWidget *> designBoxes() const;
    // The design boxes: Text4 (date), Text5 (payee), aptxt (stamp), txtLogo (logo).
    QLineEdit *dateBox() const;
    QLineEdit *payeeBox() const;
    QLabel *stampBox() const;
    QLabel *logoBox() const;
    // The eight sizing handles, element 0 to 7.
    QList<QLabel *> sizingHandles() const;
    // Words, Add Party, Print and Save.
    QList<QPushButton *> actionButtons() const;
    QLineEdit *chequeNumberBox() const;
    QLabel *accountLabel() const;
    QWidget *decimalBar() const;
    // The captions of `newbank` outside and inside design mode (cap, cap1).
    QString designOffCaption() const;
    QString designOnCaption() const;
    void setDesignMenuCaption(const QString &caption) const;

    // A control's rectangle on the screen in twips, and placing it so. A
    // place given in twips is remembered while the control stays on the
    // pixels it was put on, so a 20-twip nudge is stored as 20 twips.
    QRectF geometryTwips(const QWidget *w) const;
    void setGeometryTwips(QWidget *w, const QRectF &twips) const;
    // The payee's height as the layout stores it (the payee box itself keeps
    // the height its font gives it).
    double payeeHeightTwips() const;

    // While designing, the field captions stay hidden (the boxes name
    // themselves and move away from them), and the design boxes lie above
    // every other control, the Menu button included, so each can be grabbed.
    void enterDesignLook() const;
    void leaveDesignLook() const;

    bool designMode() const;
    void setDesignMode(bool on) const;
    // True while the menu's `newbank` carries the design-mode caption.
    bool designMenuOn() const;

    void createSizingHandles() const;
    void makeReadOnly() const; // the fields lose their context menus while designing
    void makeEdit() const;     // and get them back

private:
    frmMain &m_screen;
};

// Remembers that w was placed at these twips (the pixels it is on now), so
// reading its place back gives the same twips, not a rounded pixel.
void RememberPlaceInTwips(QWidget *w, const QRectF &twips);
