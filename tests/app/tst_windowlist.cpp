// The program's window list: a window opened by name comes up as the program
// shows it.
#include "reports/frmReport.h"
#include "wholeprogram.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QtTest>

class tst_WindowList : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterForms();
    }

    void reportWindowOpensActive()
    {
        QWidget *w = OpenForm(QStringLiteral("frmReport"), nullptr, FormShow::Modeless);
        QVERIFY(w);
        QCOMPARE(w, frmReport::existing());
        QVERIFY(w->isVisible());
        // It comes up active, and Esc closes it, wherever the focus is inside it.
        QVERIFY(QTest::qWaitForWindowActive(w));
        static_cast<frmReport *>(w)->viewer()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!frmReport::existing());
        w = OpenForm(QStringLiteral("frmReport"), nullptr, FormShow::Modeless);
        QVERIFY(w && w->isVisible());
        // The viewer fills the window's inside, whatever its size.
        w->showNormal();
        w->resize(640, 480);
        QApplication::processEvents();
        QWidget *viewer = static_cast<frmReport *>(w)->viewer();
        QCOMPARE(viewer->geometry().bottomRight(), w->rect().bottomRight());
        QCOMPARE(viewer->x(), 0);
        delete w;
        QCOMPARE(frmReport::existing(), nullptr);
    }
};

QTEST_MAIN(tst_WindowList)
#include "tst_windowlist.moc"
