#pragma once
// The two rulers of design mode: frmR1 along the cheque screen's top edge
// with the horizontal ruler HRuler, frmR2 along its left edge with the
// vertical ruler Vruler. Both are thin borderless windows owned by the
// launcher toolbar; both stick out 400 twips beyond the screen's top-left
// corner. Design mode shows frmR1 (which brings frmR2) and closes it.
#include "widgets/window.h"

#include <QColor>
#include <QPointer>

// A ruler in twips: tick marks, inch numbers and a mark at the mouse.
class Ruler : public QWidget
{
    Q_OBJECT

public:
    explicit Ruler(Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    void setColours(const QColor &background, const QColor &foreground);
    // Where the ruler starts, in twips of the measured window.
    void setOriginTwips(double origin);
    // Marks the mouse at this position along the ruler's axis (twips of the
    // cheque screen's client area).
    void ShowMousePosition(double twips);
    double mousePosition() const { return m_mouse; }
    int marksShown() const { return m_marks; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Qt::Orientation m_orientation;
    QColor m_background = Qt::white, m_foreground;
    double m_origin = 0;
    double m_mouse = -1;
    int m_marks = 0;
};

class frmR2;

class frmR1 : public Window
{
    Q_OBJECT

public:
    explicit frmR1(QWidget *owner);
    ~frmR1() override;
    // Shows the rulers, owned by the toolbar, for the cheque screen.
    static frmR1 *showFor(QWidget *chequeScreen);
    static frmR1 *existing();

    Ruler *HRuler() const { return m_ruler; }
    frmR2 *partner() const;

protected:
    void Form_Resize() override;
    void closeEvent(QCloseEvent *e) override;

private:
    Ruler *m_ruler = nullptr;
    // Both close together but go one after the other: a move of this one
    // still pending when the partner is gone must not reach it.
    QPointer<frmR2> m_partner;
};

class frmR2 : public Window
{
    Q_OBJECT

public:
    frmR2(QWidget *owner, QWidget *chequeScreen);
    static frmR2 *existing();
    Ruler *Vruler() const { return m_ruler; }

protected:
    void Form_Resize() override;
    void closeEvent(QCloseEvent *e) override;

private:
    friend class frmR1;
    void Form_Load();
    Ruler *m_ruler = nullptr;
    QPointer<QWidget> m_chequeScreen; // may close while the rulers stand
};

inline frmR2 *frmR1::partner() const { return m_partner.data(); }
