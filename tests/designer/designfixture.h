#pragma once
// What the designer's tests share: a fresh database with an Admin logged in,
// accounts made through storage, the cheque screen, a stand-in for the
// account picker, and mouse drags as a user makes them.
#include "../cheque/chequefixture.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "cheque/designsurface.h"
#include "designer/designmode.h"
#include "designer/dragengine.h"
#include "designer/rulers.h"
#include "widgets/forms.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPushButton>

namespace design {

// The account list in picker mode as the designer relies on it: opened hidden
// to be prepared, then shown modally; the user's pick sets PickedAccountKey
// (0 when cancelled) and the list closes.
struct PickerStandIn
{
    QPointer<QDialog> list;
    qint32 pick = 0;
    int modalShows = 0;
    QString titleWhenShown;
    bool editEnabledWhenShown = true, addEnabledWhenShown = true;

    void install()
    {
        RegisterFormOpener(QStringLiteral("frmAccList"), [this](QWidget *owner, FormShow how) -> QWidget * {
            if (!list) {
                list = new QDialog(owner);
                list->setObjectName(QStringLiteral("frmAccList"));
                list->setWindowTitle(QStringLiteral("Bank Accounts"));
                for (const char *name : {"Command2", "Command3", "Command4"})
                    (new QPushButton(list))->setObjectName(QLatin1String(name));
            }
            if (how == FormShow::Modal) {
                ++modalShows;
                titleWhenShown = list->windowTitle();
                editEnabledWhenShown = list->findChild<QPushButton *>(QStringLiteral("Command2"))->isEnabled();
                addEnabledWhenShown = list->findChild<QPushButton *>(QStringLiteral("Command3"))->isEnabled();
                PickedAccountKey = pick;
                list->close();
            }
            return list;
        });
    }
    ~PickerStandIn()
    {
        RegisterFormOpener(QStringLiteral("frmAccList"), {});
        delete list;
    }
};

// An account made the way the account editor stores one.
inline int createAccount(int company, const QString &bank, const QString &number)
{
    const SqlResult r = InsertRow(QStringLiteral("tblAccount"),
                                  {{QStringLiteral("compAutokey"), company},
                                   {QStringLiteral("bankCode"), bank.toUpper()},
                                   {QStringLiteral("Bank"), bank},
                                   {QStringLiteral("AccNo"), number},
                                   {QStringLiteral("AccBank"), bank.toUpper() + QLatin1Char('-') + number},
                                   {QStringLiteral("active"), QStringLiteral("1")}});
    return r.lastInsertId.toInt();
}

inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Presses the left button at `from` (in `widget`), moves to `to` and releases
// there (both in the screen's client area when `to` is given in it).
inline void drag(frmMain *screen, QWidget *widget, const QPoint &from, const QPoint &to)
{
    // A text area hears the mouse through its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        widget = area->viewport();
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(screen, to - QPoint(3, 2)); // an outline follows on the way
    QTest::mouseMove(screen, to);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, to);
}

// Drags a box so that its top-left corner lands at `topLeft` (screen client pixels).
inline void dragBoxTo(frmMain *screen, QWidget *box, const QPoint &topLeft)
{
    const QPoint grip(4, 4);
    drag(screen, box, grip, topLeft + grip);
}

// A fresh database with Admin logged in to "Acme", one account "ABLE-778",
// the designer installed, the picker stood in, and the cheque screen shown.
struct DesignScreen
{
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<PickerStandIn> picker;
    int company = 0, account = 0;
    frmMain *w = nullptr;

    void open()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Acme"));
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        account = createAccount(company, QStringLiteral("Able"), QStringLiteral("778"));
        InstallLayoutDesigner();
        picker = std::make_unique<PickerStandIn>();
        picker->install();
        messages = std::make_unique<MessageRecorder>();
        showScreen();
    }
    void showScreen()
    {
        w = frmMain::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void close()
    {
        if (frmR1 *r = frmR1::existing())
            r->close();
        flushDeletes();
        fixture::closeScreens();
        w = nullptr;
        picker.reset();
        messages.reset();
        ChequeMenu::SetDesignModeSwitcher({});
        env.reset();
    }
};

} // namespace design
