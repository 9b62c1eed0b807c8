#pragma once
// The settings dialog's suites: the office "Acme" with the accounts A-1 and
// B-2 (no layouts or options yet), its Admin signed in, and the dialog
// reached from the cheque screen's menu as a user reaches it.
#include "chequescreen.h"

#include "base/session.h"
#include "designer/frmSettings.h"

#include <QApplication>
#include <QtTest>

struct SettingsOffice
{
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    int company = 0, a1 = 0, b2 = 0;

    void openOffice()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Acme"));
        SetSession({company, 7, {}, QStringLiteral("Admin")});
        a1 = fixture::addAccount(company, QStringLiteral("A-1"), QStringLiteral("Able"), QStringLiteral("1"));
        b2 = fixture::addAccount(company, QStringLiteral("B-2"), QStringLiteral("Bravo"), QStringLiteral("2"));
        messages = std::make_unique<MessageRecorder>();
    }

    static frmMain *openScreen()
    {
        frmMain *w = frmMain::instance();
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("cheque screen not exposed");
        return w;
    }

    // A dialog counts as active for QTest while its owner is; this waits for
    // the window itself.
    static bool waitActive(QWidget *w)
    {
        w->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    }

    static frmSettings *openDialog()
    {
        frmMain *w = frmMain::existing() ? frmMain::existing() : openScreen();
        w->menu()->item("mnuSettings")->trigger();
        frmSettings *d = frmSettings::existing();
        if (d && !waitActive(d))
            qWarning("settings dialog not active");
        return d;
    }

    static bool gone()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !frmSettings::existing();
    }
};
