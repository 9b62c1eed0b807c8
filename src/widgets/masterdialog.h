#pragma once
// What the windows of the accounts, companies and users share: a fixed
// dialog that Esc answers with its cancel button, that knows when it has
// been unloaded (closed, it is deleted), a grey bottom bar with its strip and
// bold small buttons, hidden labels that carry message wording, and the grid
// headers given as a format string.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

class FlexGrid;
class QAbstractButton;
class QLabel;
class QPushButton;

class MasterDialog : public FormBase<QDialog>
{
    Q_OBJECT
public:
    // True once the window has been closed; it is deleted soon after, and
    // the next use of the window makes a new one.
    bool unloaded() const { return m_unloaded; }

    void done(int result) override;
    // Gives the window another owner, keeping its kind of window.
    void setOwner(QWidget *owner);

protected:
    // With an owner the window stays above it; without one it is a tool
    // window (never in the taskbar). Either way deleted when closed.
    MasterDialog(const QString &name, QWidget *owner);

    // The button Esc presses.
    void setCancelButton(QAbstractButton *button) { m_cancel = button; }
    void centreOnScreen();
    // Makes the window active again (the platform does not always do it
    // when a window above it closes), so it runs its activation steps.
    static void reactivate(QWidget *window);

    // The grey bar along the bottom, the given height in twips, with its strip.
    QWidget *makeBottomBar(double heightTwips);
    QPushButton *barButton(QWidget *bar, const char *name, const QString &caption, double left, double top,
                           double width = 1455, double height = 375);
    // A label never shown: its caption is the wording of a message or a grid's headers.
    QLabel *hiddenLabel(const char *name, const QString &text);

    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QPointer<QAbstractButton> m_cancel;
    bool m_unloaded = false;
};

// Shows a single-instance window as asked: Modal runs it until it closes,
// Modeless shows and activates it, Hidden leaves it loaded only.
QWidget *PresentMasterWindow(MasterDialog *window, FormShow how);

// The grid row (fixed row counted) where the selection ends; 0 when no row is chosen.
int ChosenGridRow(const FlexGrid *grid);
// Makes row the current one, selects it whole and scrolls it to the top;
// false when the grid has no such row.
bool ChooseGridRow(FlexGrid *grid, int row);
