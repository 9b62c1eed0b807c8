// The windows a user must see come up above the launcher toolbar, which
// fills the screen, and take the focus: the settings dialog at the first
// start (no printer chosen yet), the cheque screen with its header bar, and
// the cheque screen again when the toolbar is shown once more. The window
// manager keeps a window above the one it is transient for.
#include "storage/database.h"
#include "widgets/forms.h"
#include "widgets/stacking.h"
#include "base/settings.h"
#include "base/timers.h"
#include "cheque/chequemenu.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "designer/frmSettings.h"
#include "wholeprogram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWindow>
#include <QtTest>

namespace {
// The window w's native window is kept above.
QWindow *heldAbove(QWidget *w)
{
    return w && w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
}
} // namespace

class tst_Stacking : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    void firstStartAndToolbarShownAgain()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw")) > 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("LNG"))));
        QVERIFY(QFile::copy(SourceFolder() + QStringLiteral("/LNG/English_lng.ini"),
                            env.path(QStringLiteral("LNG/English_lng.ini"))));
        SetTimerInterval(ProgramTimer::SplashHandOver, 50);
        MessageRecorder msgs;
        InstallThrowingEndHandler();
        RegisterForms();

        frmMain *screen = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("Admin"), QStringLiteral("pw"));
        QVERIFY(screen);
        QWidget *toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(toolbar && toolbar->isVisible());
        QCOMPARE(StackingBase(), toolbar);

        // No printer yet: the settings dialog opened while the cheque screen
        // was still loading comes up above it (and so above the toolbar) and
        // has the focus.
        QPointer<frmSettings> settings = frmSettings::existing();
        QVERIFY(settings && settings->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), settings.data());
        QCOMPARE(heldAbove(settings), screen->windowHandle());
        QCOMPARE(heldAbove(screen), toolbar->windowHandle());
        // The header bar goes with the cheque screen, above the toolbar.
        QVERIFY(frmFoil::existing() && frmFoil::existing()->isVisible());
        QCOMPARE(heldAbove(frmFoil::existing()), toolbar->windowHandle());

        settings->close();
        QTRY_VERIFY(!settings);
        screen->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), screen);

        // Hide Toolbar, then Show Toolbar: the cheque screen is not buried.
        screen->menu()->item("hideTool")->trigger();
        QVERIFY(!toolbar->isVisible());
        screen->menu()->item("hideTool")->trigger();
        QVERIFY(toolbar->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), screen);
        QCOMPARE(heldAbove(screen), toolbar->windowHandle());
        QVERIFY2(msgs.seen.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    }

    // The cheque screen is centred, and kept clear of the toolbar's
    // launchers where the screen has room beside or below them.
    void placeClearOfTheLaunchers_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("launchers");
        QTest::addColumn<QPoint>("placed");
        const QRect screen(0, 0, 1920, 1080);
        QTest::newRow("clear when centred") << QRect(0, 0, 1000, 450) << screen << QRect(0, 20, 290, 740) << QPoint(460, 315);
        QTest::newRow("1.5 scale: moved right of the column")
            << QRect(0, 0, 1560, 690) << screen << QRect(0, 20, 290, 740) << QPoint(297, 195);
        QTest::newRow("bar across the top: moved below")
            << QRect(0, 0, 1800, 690) << screen << QRect(0, 0, 1920, 154) << QPoint(60, 195);
        QTest::newRow("no room: centred") << QRect(0, 0, 1800, 1000) << screen << QRect(0, 0, 290, 1080) << QPoint(60, 40);
        QTest::newRow("no toolbar") << QRect(0, 0, 1560, 690) << screen << QRect() << QPoint(180, 195);
    }
    void placeClearOfTheLaunchers()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, screen);
        QFETCH(QRect, launchers);
        QFETCH(QPoint, placed);
        QCOMPARE(PlaceClearOf(window, screen, launchers), placed);
    }

    // A window without an owner stays above the toolbar too.
    void unownedWindowAboveTheToolbar()
    {
        QWidget toolbar;
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        SetStackingBase(&toolbar);
        QWidget dialog;
        BringToFront(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(heldAbove(&dialog), toolbar.windowHandle());
        QCOMPARE(StackingOwner(&toolbar), nullptr);
        SetStackingBase(nullptr);
    }
};

QTEST_MAIN(tst_Stacking)
#include "tst_stacking.moc"
