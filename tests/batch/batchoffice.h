#pragma once
// The office both batch screens print from: "Default Company" (password
// "pw") with its ADMIN signed in, the one account "NB-100" with a layout and
// options, the settings a batch run reads, and the cheque screen up on it.
#include "chequescreen.h"

#include "base/session.h"
#include "base/settings.h"
#include "printing/frmPrevew.h"
#include "printing/printgate.h"
#include "printing/jobprint.h"
#include "storage/cheques.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <QtTest>

struct BatchOffice
{
    static inline const QString Label = QStringLiteral("NB-100");

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<QTemporaryDir> out;
    QStringList copies;
    int company = 0;
    int account = 0;

    // `options` override the account's options (fixture::addOptions).
    void openOffice(const SqlValues &options = {})
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Default Company"), QStringLiteral("pw"));
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        account = fixture::addAccount(company, Label);
        fixture::addLayout(account);
        fixture::addOptions(account, options);
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("bankname"), Label);
        messages = std::make_unique<MessageRecorder>();
        out = std::make_unique<QTemporaryDir>();
        copies.clear();
    }

    // An issued cheque of the account, printed and recorded earlier.
    qint64 issueCheque(qint64 number, const QString &party, const QString &amount, const QDate &chequeDate) const
    {
        ChequeRecord c;
        c.accountKey = account;
        c.companyKey = company;
        c.party = party;
        c.entered = QDate::currentDate();
        c.chequeDate = chequeDate;
        c.amount = *Amount::fromText(amount, 2);
        c.accountLabel = Label;
        c.chequeNumber = number;
        c.userKey = 1;
        c.status = QStringLiteral("Printed");
        return AppendCheque(c).valueOr(0);
    }

    static void showChequeScreen()
    {
        frmMain *screen = frmMain::instance();
        screen->show();
        QCOMPARE(screen->Label6()->text(), Label);
    }

    // Closes the suite's screen, a preview left open and `more`, as a user
    // would; then the cheque screen goes.
    template <class Screen>
    static void closeWindows(QWidget *more = nullptr)
    {
        if (Screen *w = Screen::existing())
            w->close();
        if (frmPrevew *p = frmPrevew::existing())
            p->close();
        if (more)
            more->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Screen::existing());
        fixture::closeScreens();
    }

    // The printer dialog before every copy, open as a modal window is (other
    // work gets its turn meanwhile); `whileOpen` runs inside each. Returns the
    // count of dialogs shown.
    std::shared_ptr<int> modalPrinterDialog(std::function<void()> whileOpen = {})
    {
        WriteSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), 1);
        auto shown = std::make_shared<int>(0);
        SetPrinterDialogHook([shown, whileOpen](QPrinter &, QWidget *) {
            ++*shown;
            QEventLoop loop;
            QTimer::singleShot(15, &loop, &QEventLoop::quit);
            if (whileOpen)
                QTimer::singleShot(0, &loop, whileOpen);
            loop.exec();
            return true;
        });
        return shown;
    }

    // After the suite's own windows are closed: no print left running.
    void closeOffice()
    {
        SetPrinterDialogHook({});
        SetPrintTargetHook({});
        QVERIFY(!PrintAtWork());
        messages.reset();
        env.reset();
    }
};
