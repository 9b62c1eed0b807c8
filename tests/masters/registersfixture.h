#pragma once
// A fresh database with one company whose Admin is logged in, the program's
// windows registered, message boxes answered; helpers to reach the account,
// company and user windows' controls and to drive them as a user would.
#include "base/session.h"
#include "base/state.h"
#include "storage/accounts.h"
#include "storage/companies.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace registers {

// Deletes every window, as if the program had started again.
inline void closeAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Office
{
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    qint32 company = 0;
    qint32 admin = 0; // key of the company's ADMIN user

    // Logs ADMIN of company "Alpha" in.
    bool open()
    {
        env = std::make_unique<TestEnvironment>();
        if (!env->createDatabases())
            return false;
        company = env->addCompany(QStringLiteral("Alpha"));
        admin = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {company}).scalar().toInt();
        SetSession({company, qint32(admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        messages = std::make_unique<MessageRecorder>();
        InstallThrowingEndHandler();
        RegisterForms();
        return company > 0 && admin > 0;
    }

    void close()
    {
        closeAllWindows();
        messages.reset();
        env.reset();
    }

    void logInAs(const QString &userType, qint32 userKey = 0)
    {
        SetSession({company, qint32(userKey ? userKey : admin), QStringLiteral("X"), userType});
    }
};

inline qint32 addAccount(qint32 company, const QString &code, const QString &number, bool active = true,
                         const QString &bank = QStringLiteral("Bank"))
{
    return InsertAccount(AccountEntry{company, code, bank, number, active}, 1).valueOr(0); // 0: none was stored
}

// The stand-in for a layout stored by the designer: the Bank menu lists
// only accounts that have one.
inline void addLayout(qint32 account)
{
    QVERIFY(InsertRow(QStringLiteral("tblBankDetails"),
                      {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("chequeWidth"), 9000},
                       {QStringLiteral("chequeHeight"), 4000}})
                .ok);
}

// One column of the grid's rows below the header.
inline QStringList column(const FlexGrid *grid, int col)
{
    QStringList cells;
    for (int r = 1; r < grid->rows(); ++r)
        cells << grid->textMatrix(r, col);
    return cells;
}

// The grid row (header counted) whose column 0 holds the key; 0 when none.
inline int rowOfKey(const FlexGrid *grid, qint32 key)
{
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, 0) == QString::number(key))
            return r;
    return 0;
}

inline QPoint cellCentre(FlexGrid *grid, int row, int col = 2)
{
    return grid->visualRect(grid->model()->index(row - grid->fixedRows(), col)).center();
}

inline void clickRow(FlexGrid *grid, int row)
{
    grid->scrollTo(grid->model()->index(row - grid->fixedRows(), 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row));
}

inline void doubleClickRow(FlexGrid *grid, int row)
{
    grid->scrollTo(grid->model()->index(row - grid->fixedRows(), 2));
    // As the window system delivers one: a click, then the second press as a double-click.
    const QPoint at = cellCentre(grid, row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

// Chooses the item of that text from a drop-down list with the mouse.
inline bool chooseItem(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->scrollTo(view->model()->index(index, 0));
    const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    return combo->currentIndex() == index;
}

// Shows a window and waits until it is the active one.
inline bool activate(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Opens the window by name, modeless, and waits until it is the active one.
inline QWidget *openActive(const char *form)
{
    QWidget *w = OpenForm(QLatin1String(form), nullptr, FormShow::Modeless);
    if (w && !activate(w))
        qWarning("%s not active", form);
    return w;
}

// Runs `whileOpen` once the modal window of that name is up; `whileOpen`
// must close it, so that `open` (which shows it modally) returns.
inline void whileModal(const char *name, const std::function<void(QWidget *)> &whileOpen,
                       const std::function<void()> &open)
{
    auto ran = std::make_shared<bool>(false);
    auto over = std::make_shared<bool>(false);
    auto leftOpen = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    const QString wanted = QLatin1String(name);
    *poll = [=] {
        if (*over)
            return;
        // Once it is up and active, so its activation steps have run.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == wanted && modal->isVisible() && QApplication::activeWindow() == modal) {
            *ran = true;
            QPointer<QWidget> guard(modal);
            whileOpen(modal);
            // A window the steps left open would hold the test up for ever.
            if (guard && guard->isVisible()) {
                *leftOpen = true;
                guard->close();
            }
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
    open();
    *over = true;
    QVERIFY2(*ran, name);
    QVERIFY2(!*leftOpen, name);
}

} // namespace registers
