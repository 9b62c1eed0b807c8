#pragma once
// What the layout designer works on: the cheque screen's design fields in
// their order, their geometry in twips, the design boxes that stand in for
// the date, payee, stamp and logo while designing, the sizing handles and
// the design-mode switch. The designer reaches the screen only through this.
#include <QList>
#include <QRectF>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;
class frmMain;

class ChequeDesignSurface
{
public:
    explicit ChequeDesignSurface(frmMain &screen) : m_screen(screen) {}

    struct Field
    {
        QString name;          // the control's name: "Text3", "dt", "Combo1", ...
        QWidget *widget = nullptr;
    };
    // Reference, date, payee, words (two lines), amount, stamp, logo.
    QList<Field> fields() const;
    // The design boxes: Text4 (date), Text5 (payee), aptxt (stamp), txtLogo (logo).
    QLineEdit *dateBox() const;
    QLineEdit *payeeBox() const;
    QLabel *stampBox() const;
    QLabel *logoBox() const;
    // The sizing handles: element 0 from the start, 1..8 after createSizingHandles().
    QList<QLabel *> sizingHandles() const;

    // A control's rectangle on the screen in twips, and placing it so.
    QRectF geometryTwips(const QWidget *w) const;
    void setGeometryTwips(QWidget *w, const QRectF &twips) const;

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
