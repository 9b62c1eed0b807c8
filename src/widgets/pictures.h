#pragma once
// The program's own pictures, drawn in code so they scale cleanly and need
// no image files: the launcher toolbar's pictures, the two cheque stamps and
// the program's icon.
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSize>

enum class LauncherIcon {
    SelectBank,   // a bank building
    AddPayee,     // a person with a plus
    Settings,     // a gear
    DesignCheque, // a cheque with a pencil
    AddBank,      // an account ledger with a plus
    BatchPrint,   // a printer with a stack of cheques
    DateFormat,   // a calendar
    Reports,      // a bar chart on a sheet
    Users,        // two people
    Exit          // a power sign
};

// A launcher picture, square, sizePx on a side; the highlighted form is the
// one shown while the mouse is over the launcher.
QPixmap LauncherPicture(LauncherIcon icon, bool highlighted, int sizePx = 128);

// The crossing stamps printed on a cheque, red on transparent, at their
// natural sizes: Account Payee 130 x 34, Non Negotiable 130 x 46 pixels.
QPixmap AccountPayeeStamp();
QPixmap NonNegotiableStamp();

// The toolbar's banner (the program's name) and the picture of its
// right-hand panel.
QPixmap BannerPicture(QSize size);
QPixmap PanelPicture();

// The program's icon (window and notification area).
QIcon ApplicationIcon();

// A picture control (a stamp, a logo) that may lie over other controls. It
// takes mouse clicks only while it shows a picture: an empty one lets them
// through to what lies under it, as a hidden one does.
class PictureLabel : public QLabel
{
public:
    explicit PictureLabel(QWidget *parent = nullptr);
    // These hide QLabel's own, so the click rule follows at once; a change
    // made through a plain QLabel pointer is caught when the label paints.
    void setPixmap(const QPixmap &pixmap);
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followPicture();
};
