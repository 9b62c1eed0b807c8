#pragma once
// What the designer's tests share: a fresh database with an Admin logged in,
// accounts made through storage, the cheque screen, the real account list
// answered as a user picks in it, and mouse drags as a user makes them.
#include "../cheque/chequefixture.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "cheque/designsurface.h"
#include "designer/designmode.h"
#include "designer/dragengine.h"
#include "designer/rulers.h"
#include "storage/accounts.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace design {

// Drives the real account list whenever the designer shows it as a picker:
// once the list is up modally, it notes what the user sees and picks the
// account `pick` with a click on its row and Select (or a double-click), or
// closes the list with Close when `pick` is 0.
struct AccountPicker : QObject
{
    qint32 pick = 0;
    bool byDoubleClick = false;
    int modalShows = 0;
    bool rowFound = true; // the account to pick was in the list's grid
    QString titleWhenShown;
    bool editEnabledWhenShown = true, addEnabledWhenShown = true;

    AccountPicker() { QCoreApplication::instance()->installEventFilter(this); }
    ~AccountPicker() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched->objectName() == QLatin1String("frmAccList")
            && static_cast<QWidget *>(watched)->isModal())
            waitUntilActive(static_cast<QWidget *>(watched), 200);
        return false;
    }

private:
    // The list acts on activation (it refills and restores its row): the
    // user's pick comes after that.
    void waitUntilActive(QWidget *list, int triesLeft)
    {
        QPointer<QWidget> guard(list);
        QTimer::singleShot(5, this, [this, guard, triesLeft] {
            if (!guard || !guard->isVisible())
                return;
            if (QApplication::activeWindow() != guard && triesLeft > 0)
                return waitUntilActive(guard, triesLeft - 1);
            act(guard);
        });
    }

    void act(QWidget *list)
    {
        ++modalShows;
        titleWhenShown = list->windowTitle();
        editEnabledWhenShown = list->findChild<QPushButton *>(QStringLiteral("Command2"))->isEnabled();
        addEnabledWhenShown = list->findChild<QPushButton *>(QStringLiteral("Command3"))->isEnabled();
        auto *grid = list->findChild<FlexGrid *>(QStringLiteral("FG"));
        int row = 0;
        for (int r = grid->fixedRows(); pick && r < grid->rows(); ++r)
            if (grid->textMatrix(r, 0) == QString::number(pick))
                row = r;
        rowFound = pick == 0 || row > 0;
        if (row == 0) {
            QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
            return;
        }
        const QModelIndex cell = grid->model()->index(row - grid->fixedRows(), 2);
        grid->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        if (byDoubleClick) {
            // As the window system delivers one: the second press comes as a double-click.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("Command4")), Qt::LeftButton);
        }
    }
};

// An account as the account editor stores one.
inline int createAccount(int company, const QString &bank, const QString &number)
{
    return InsertAccount(AccountEntry{company, bank, bank, number, true}, 1).valueOr(0); // 0: none was stored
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
// the program's windows registered (the designer and the account list
// among them), the picker answered, and the cheque screen shown.
struct DesignScreen
{
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<AccountPicker> picker;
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
        RegisterForms();
        picker = std::make_unique<AccountPicker>();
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
