// The windows a user must see come up above the launcher toolbar, which
// fills the screen, and take the focus: the settings dialog at the first
// start (no printer chosen yet), the cheque screen with its header bar, and
// the cheque screen again when the toolbar is shown once more. The window
// manager keeps a window above the one it is transient for.
#include "storage/database.h"
#include "storage/dataaccess.h"
#include "widgets/controls.h"
#include "widgets/forms.h"
#include "widgets/stacking.h"
#include "base/settings.h"
#include "base/timers.h"
#include "cheque/chequemenu.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "designer/frmSettings.h"
#include "shell/launcherplaces.h"
#include "wholeprogram.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QWindow>
#include <QtTest>

namespace {
// A new office's databases, its company and language file, no reminders at
// login; the windows registered. The company's key, 0 when it failed.
int newOffice(TestEnvironment &env)
{
    if (!env.createDatabases())
        return 0;
    const int company = env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw"));
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), 0);
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
    if (!QDir().mkpath(env.path(QStringLiteral("LNG")))
        || !QFile::copy(SourceFolder() + QStringLiteral("/LNG/English_lng.ini"), env.path(QStringLiteral("LNG/English_lng.ini"))))
        return 0;
    SetTimerInterval(ProgramTimer::SplashHandOver, 50);
    InstallThrowingEndHandler();
    RegisterForms();
    return company;
}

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
        QVERIFY(newOffice(env) > 0);
        MessageRecorder msgs;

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

    // On the 800x600 screen of the tests the centred cheque screen covers
    // the designed launcher column, as at 1.5 on 1280x1024: the launchers
    // move clear of it and its header bar. Choosing the account again, Hide
    // and Show Toolbar and a launcher never move the cheque screen.
    void launchersStayClearAndScreenKeepsItsPlace()
    {
        TestEnvironment env;
        const int company = newOffice(env);
        QVERIFY(company > 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        const QVariant account = InsertRow(QStringLiteral("tblAccount"),
                                           {{QStringLiteral("compAutokey"), company},
                                            {QStringLiteral("bankCode"), QStringLiteral("NBK")},
                                            {QStringLiteral("Bank"), QStringLiteral("National Bank")},
                                            {QStringLiteral("AccNo"), QStringLiteral("1234567")},
                                            {QStringLiteral("AccBank"), QStringLiteral("NBK-1234567")},
                                            {QStringLiteral("active"), QStringLiteral("1")}})
                                     .lastInsertId;
        QVERIFY(InsertRow(QStringLiteral("tblBankDetails"), {{QStringLiteral("AccAutokey"), account},
                                                             {QStringLiteral("chequeWidth"), 10305},
                                                             {QStringLiteral("chequeHeight"), 4530}})
                    .ok);
        MessageRecorder msgs;
        frmMain *screen = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("Admin"), QStringLiteral("pw"));
        QVERIFY(screen);
        QWidget *toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(toolbar && toolbar->isVisible());
        QCOMPARE(screen->Label6()->text(), QStringLiteral("NBK-1234567"));
        QWidget *foil = frmFoil::existing();
        QVERIFY(foil && foil->isVisible());

        const QWidget *strip = toolbar->findChild<QWidget *>(QStringLiteral("Picture1"));
        QVERIFY(strip);
        auto launchersClear = [&]() -> QString {
            for (int i = 0; i < 10; ++i)
                for (QWidget *w : {toolbar->findChild<QWidget *>(QStringLiteral("Image%1").arg(i)),
                                   qobject_cast<QWidget *>(FindControlElement(toolbar, QStringLiteral("Label1"), i))}) {
                    const QRect onScreen(w->mapToGlobal(QPoint()), w->size());
                    if (!w->isVisible() || !toolbar->rect().contains(w->geometry()) || onScreen.width() < 20
                        || onScreen.intersects(screen->frameGeometry()) || onScreen.intersects(foil->frameGeometry())
                        || (strip->isVisible() && strip->geometry().intersects(w->geometry())))
                        return w->objectName() + QString::number(i);
                }
            return {};
        };
        QTRY_COMPARE(launchersClear(), QString());
        const QRect place = screen->geometry();
        const QPoint screenCentre = screen->screen()->geometry().center();
        QVERIFY(qAbs(place.center().x() - screenCentre.x()) <= 1 && qAbs(place.center().y() - screenCentre.y()) <= 1);

        screen->menu()->bankname(2)->trigger();
        QCOMPARE(screen->geometry(), place);
        screen->menu()->item("hideTool")->trigger();
        screen->menu()->item("hideTool")->trigger();
        QVERIFY(toolbar->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), screen);
        QCOMPARE(screen->geometry(), place);
        QTRY_COMPARE(launchersClear(), QString());
        auto *reports = toolbar->findChild<QWidget *>(QStringLiteral("Image4"));
        QTest::mouseClick(reports, Qt::LeftButton);
        QWidget *registerWindow = QApplication::activeWindow();
        QTRY_VERIFY((registerWindow = QApplication::activeWindow()) && registerWindow->objectName() == QLatin1String("frmRep"));
        QCOMPARE(heldAbove(registerWindow), toolbar->windowHandle());
        QCOMPARE(screen->geometry(), place);
        registerWindow->close();
        QVERIFY2(msgs.seen.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    }

    // The launchers keep their designed block while the cheque screen
    // leaves it clear; otherwise they move, re-arranged and shrunk no more
    // than needed, to where nothing covers them.
    void launchersKeepClear_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("keepClear");
        QTest::addColumn<QRect>("block");
        QTest::addColumn<int>("columns");
        const QRect designed(12, 56, 160, 440);
        // 1280x1024 at 1.0: the centred cheque screen and its bar.
        QTest::newRow("clear: as designed") << QRect(0, 0, 1280, 986) << QRect(296, 243, 687, 382) << designed << 2;
        QTest::newRow("nothing to keep clear") << QRect(0, 0, 853, 670) << QRect() << designed << 2;
        // 1280x1024 at 1.5: two rows of five below the screen, full size.
        QTest::newRow("1.5: below") << QRect(0, 0, 853, 670) << QRect(83, 98, 687, 382) << QRect(12, 487, 400, 176) << 5;
        // A narrow free column: one column, shrunk to the height.
        QTest::newRow("tall screen left") << QRect(0, 0, 400, 900) << QRect(90, 0, 310, 900) << QRect(3, 20, 80, 880) << 1;
        // Nothing free at all: left where designed.
        QTest::newRow("covered whole") << QRect(0, 0, 600, 500) << QRect(0, 0, 600, 500) << designed << 2;
    }
    void launchersKeepClear()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, keepClear);
        QFETCH(QRect, block);
        QFETCH(int, columns);
        const LauncherBlock placed = PlaceLaunchers(area, QRect(12, 56, 160, 440), keepClear);
        QCOMPARE(placed.rect, block);
        QCOMPARE(placed.columns, columns);
        if (placed.rect != QRect(12, 56, 160, 440)) {
            QVERIFY(!placed.rect.intersects(keepClear));
            QVERIFY(area.contains(placed.rect));
        }
        // Ten cells side by side filling the block.
        QRect cells;
        for (int i = 0; i < 10; ++i)
            cells |= LauncherCell(placed, i);
        QCOMPARE(cells, placed.rect);
        QVERIFY(!LauncherCell(placed, 0).intersects(LauncherCell(placed, 1)));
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
