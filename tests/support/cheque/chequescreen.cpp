#include "chequescreen.h"
#include "printing/jobprint.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>

namespace fixture {

void PrintIntoFolder(const QString &folder, QStringList *printed, const QString &stem)
{
    SetPrintTargetHook([folder, printed, stem](QPrinter &printer) {
        const QString file = QDir(folder).filePath(stem + QString::number(printed->size() + 1) + QStringLiteral(".pdf"));
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        *printed << file;
    });
}

void closeScreens()
{
    delete frmMain::existing();
    delete frmFoil::existing();
}

void DesignScreen::open()
{
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->createDatabases());
    company = env->addCompany(QStringLiteral("Acme"));
    SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
    account = addEditedAccount(company, QStringLiteral("Able"), QStringLiteral("778"), true, QStringLiteral("Able"));
    picker = std::make_unique<AccountPicker>();
    messages = std::make_unique<MessageRecorder>();
    showScreen();
}

void DesignScreen::showScreen()
{
    w = frmMain::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void DesignScreen::close()
{
    // The rulers belong to the designer, a level above: found by name.
    if (QWidget *rulers = LoadedForm("frmR1"))
        rulers->close();
    flushDeletes();
    closeScreens();
    // The toolbar the rulers were given as owner lasts, in the program, to its end.
    delete LoadedForm("frmMdi");
    w = nullptr;
    picker.reset();
    messages.reset();
    ChequeMenu::SetDesignModeSwitcher({});
    env.reset();
}

} // namespace fixture
