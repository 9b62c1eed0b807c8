#pragma once
// The launcher toolbar: the window behind the cheque screen from which the
// user starts the cheque screen's operations through large pictures, with a
// right-hand panel ("Receipt Entry"), an optional web link panel and the
// program's exit question.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDeadlineTimer>
#include <QWidget>

class QLabel;
class QPushButton;

class frmMdi : public FormBase<QWidget>, public SingleInstance<frmMdi>
{
    Q_OBJECT
public:
    explicit frmMdi(QWidget *parent = nullptr);

    // The one instance, created on first use.
    static frmMdi *instance();

    // Arranges the window as a bar across the top of the screen, the
    // launchers in one row. Does nothing while the window is maximised.
    void reOrder();
    // The address named by search.dat (its last item), empty when unreadable.
    QString ReadfileGoogle() const;

    // Side of a launcher in the horizontal bar, in twips, for a screen of
    // the given height in twips.
    static int BarLauncherSize(double screenHeightTwips);

    // The launchers as laid out: Image0 ... Image9.
    QLabel *launcher(int number) const;

protected:
    void Form_Activate() override;
    void Form_Resize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    // Lays the launchers out clear of the cheque screen and its header bar.
    void placeLaunchers();
    void placeLaunchersSoon();
    QRect keptClearArea() const;
    void launcherClicked(int number);
    void highlightLauncher(int number);
    void restoreLauncherPicture(int number);
    void restoreLauncherPictures();
    void placePanelPicture();
    // The frame (title bar and borders included) put on the screen's
    // available area, shrunk where it must be.
    void placeFrame(const QRect &frame);
    void keepOnScreen();
    void keepOnScreenSoon();
    bool adminOnly() const;
    void runChequeScreenItem(const QString &name);
    void popUpChequeScreenMenu(const QString &name);
    void showWebPanelError();

    QLabel *m_launchers[10] = {};
    QLabel *m_captions[10] = {};   // Label1(index)
    bool m_barLayout = false;      // the launchers lie in one row (reOrder)
    bool m_placePending = false;
    bool m_fitPending = false;
    // After the user restores the window the window manager moves and sizes
    // it in steps; until this runs out each step is put back on the screen.
    QDeadlineTimer m_restoreSettling{0};
    QLabel *m_banner = nullptr;   // Image10
    QLabel *m_slogan = nullptr;   // Label2
    QWidget *m_strip = nullptr;   // Picture1
    QLabel *m_web = nullptr;      // ads
    QWidget *m_panel = nullptr;   // Picture2
    QPushButton *m_receipts = nullptr; // Command1
    QLabel *m_panelPicture = nullptr;  // Image12
    QLabel *m_exitQuestion = nullptr;  // lblExit
    QString m_address;
};

// Opener of the toolbar: one instance, created on first use; Hidden loads it
// without showing it.
QWidget *OpenToolbarWindow(QWidget *owner, FormShow how);
