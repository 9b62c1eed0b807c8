#pragma once
// What the batch screens keep to themselves, read by their tests.
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"

#include <QApplication>
#include <QWindow>
#include <QtTest>

struct BatchScreenProbe
{
    template <class Screen>
    static bool isPrinting(const Screen *w) { return w->isPrinting(); }
    template <class Screen>
    static QList<batch::GridRow> gridRows(const Screen *w) { return w->gridRows(); }
    template <class Screen>
    static bool checkValid(Screen *w) { return w->checkValid(); }
    template <class Screen>
    static batch::GridPrintRun &run(Screen *w) { return w->m_run; }
};

// Esc as the keyboard delivers it, through the window system (shortcuts
// included): to an open drop-down, else to the window with the focus.
inline void PressEscape()
{
    QWidget *to = QApplication::activePopupWidget();
    if (!to)
        to = QApplication::focusWidget();
    QVERIFY(to && to->window()->windowHandle());
    QTest::keyClick(to->window()->windowHandle(), Qt::Key_Escape);
}

// The offscreen platform leaves the closed drop-down's window as the focus
// window (and counts the window it belongs to as active all the same); a
// desktop gives the keyboard back to the window the drop-down was in.
inline void ActivateAgain(QWidget *window)
{
    if (QApplication::activeWindow() == window)
        return;
    {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(QApplication::activeWindow(), window);
}
