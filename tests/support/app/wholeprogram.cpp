/*
 * Helpers that drive the whole program from a test: they set process-wide hooks, build a new
 * office on disk, log in by typing into the login window's own controls, and delete the windows
 * that otherwise live as long as the process. A suite calls PrepareProgramRoads before the others,
 * and CloseProgramWindows after each test.
 */
#include "wholeprogram.h"

#include "base/keyring.h"
#include "base/settings.h"
#include "base/timers.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "shell/frmLogin.h"
#include "shell/frmMdi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

void PrepareProgramRoads()
{
    // A 50 ms hand-over keeps the splash from holding up every test.
    SetTimerInterval(ProgramTimer::SplashHandOver, 50);
    SetPasswordStore(PasswordStore{});
    InstallThrowingEndHandler();
    RegisterForms();
}

int MakeFreshOffice(TestEnvironment &env)
{
    if (!env.createDatabases())
        return 0;
    const int company = env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw"));
    const QString app = QStringLiteral("Vellumo");
    WriteSetting(app, QStringLiteral("settings"), QStringLiteral("days"), 0);
    WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
    // The company key is returned only when the language file was copied too; any failed step
    // gives 0.
    return env.copyShipped(QStringLiteral("LNG/English_lng.ini")) ? company : 0;
}

frmMain *LogInThroughWindow(const QString &company, const QString &user, const QString &password)
{
    frmLogin *login = frmLogin::instance();
    login->show();
    if (!QTest::qWaitForWindowExposed(login))
        return nullptr;
    auto *companyBox = control<QComboBox>(login, "cmbLst");
    // Clears what the box held so the typed name is not appended to it.
    companyBox->setEditText(QString());
    QTest::keyClicks(companyBox->lineEdit(), company);
    for (const auto &[name, text] : {std::pair{"Text1", user}, std::pair{"Text2", password}}) {
        auto *box = control<QLineEdit>(login, name);
        // Cleared first for the same reason as the company box.
        box->clear();
        QTest::keyClicks(box, text);
    }
    QTest::mouseClick(control<QPushButton>(login, "Command1"), Qt::LeftButton);
    // Polls for up to 10000 ms; a cheque screen that exists but is not yet visible does not count
    // as logged in.
    if (!QTest::qWaitFor([] { return frmMain::existing() && frmMain::existing()->isVisible(); }, 10000))
        return nullptr;
    return frmMain::existing();
}

void CloseProgramWindows()
{
    delete frmMdi::existing();
    delete frmMain::existing();
    delete frmFoil::existing();
    delete frmLogin::existing();
    // Flushes pending deleteLater requests now, so objects queued for deletion do not outlive the
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
