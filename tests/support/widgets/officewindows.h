#pragma once
// The office a window test starts from: fresh databases, one company whose
// ADMIN is logged in, message boxes answered and the program's end caught;
// pictures for its accounts, and the steps a user takes in its windows
// (grids, lists, drop-downs, modal windows, menus that pop up, drags).
#include "base/session.h"
#include "base/state.h"
#include "storage/accounts.h"
#include "storage/companies.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "office.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace fixture {

struct Office
{
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    qint32 company = 0;
    qint32 admin = 0; // key of the company's ADMIN user

    // Logs ADMIN of the new company in. The suite registers the windows it
    // opens by name.
    bool open(const QString &companyName = QStringLiteral("Alpha"));
    // Closes each window still shown, as the user would, then the databases.
    // What the suite loaded hidden, or keeps to the program's end (the cheque
    // screen), is the suite's to close.
    void close();
    void logInAs(const QString &userType, qint32 userKey = 0);
};

// A picture file's bytes: a PNG of one colour.
QByteArray pngOf(const QColor &colour, const QSize &size = QSize(160, 80));

// Runs the deletes that closed windows asked for.
void flushDeletes();

// Deletes every window, as if the program had started again.
void closeAllWindows();

// One column of the grid's rows below the header.
QStringList column(const FlexGrid *grid, int col);
// The grid row (header counted) whose column 0 holds the key; 0 when none.
int rowOfKey(const FlexGrid *grid, qint32 key);
QPoint cellCentre(FlexGrid *grid, int row, int col = 2);
void clickRow(FlexGrid *grid, int row);
void doubleClickRow(FlexGrid *grid, int row);
// Chooses the item of that text from a drop-down list with the mouse.
bool chooseItem(QComboBox *combo, const QString &text);

// Shows a window and waits until it is the active one.
bool activate(QWidget *w);
// Opens the window by name, modeless, and waits until it is the active one.
QWidget *openActive(const char *form);
// Runs `whileOpen` once the modal window of that name is up; `whileOpen`
// must close it, so that `open` (which shows it modally) returns.
void whileModal(const char *name, const std::function<void(QWidget *)> &whileOpen, const std::function<void()> &open);

// Runs `open`, which may pop up a menu; returns the menu that popped up (closed
// again at once, after `whileOpen` ran on it), or nullptr when none did.
QMenu *catchPopup(const std::function<void()> &open, const std::function<void(QMenu *)> &whileOpen = {});

// Drives the real account list whenever it is shown as a picker: once the
// list is up modally, it notes what the user sees and picks the account
// `pick` with a click on its row and Select (or a double-click), or closes
// the list with Close when `pick` is 0.
struct AccountPicker : QObject
{
    qint32 pick = 0;
    bool byDoubleClick = false;
    int modalShows = 0;
    bool rowFound = true; // the account to pick was in the list's grid
    QString titleWhenShown;
    bool editEnabledWhenShown = true, addEnabledWhenShown = true;

    AccountPicker();
    ~AccountPicker() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void waitUntilActive(QWidget *list, int triesLeft);
    void act(QWidget *list);
};

// Presses the left button at `from` (in `widget`), moves to `to` and releases
// there (both in the screen's client area when `to` is given in it).
void drag(QWidget *screen, QWidget *widget, const QPoint &from, const QPoint &to);
// Drags a box so that its top-left corner lands at `topLeft` (screen client pixels).
void dragBoxTo(QWidget *screen, QWidget *box, const QPoint &topLeft);

} // namespace fixture
