/*
 * Builds the starting office for window tests and the input steps those tests take. Office::open
 * makes a TestEnvironment with both databases and one company, logs its admin in, and installs a
 * MessageRecorder and the throwing end handler. Office::close closes the shown windows, then
 * releases the recorder and the environment. The grid helpers take row numbers that count the
 * header rows and subtract fixedRows to get model rows. whileModal, catchPopup and AccountPicker
 * act from timers or an event filter, because a modal window or popup blocks the call that opened
 * it.
 */
#include "officewindows.h"

#include <QAbstractScrollArea>
#include <QPushButton>

#include <algorithm>

namespace fixture {

bool Office::open(const QString &companyName)
{
    // The environment must exist first, because the databases are created in its program folder.
    env = std::make_unique<TestEnvironment>();
    if (!env->createDatabases())
        return false;
    company = env->addCompany(companyName);
    admin = adminOf(company);
    SetSession({company, qint32(admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
    messages = std::make_unique<MessageRecorder>();
    InstallThrowingEndHandler();
    // Returns false when the company or its admin key came back as 0 or less, even though the
    // session and recorder are already set up.
    return company > 0 && admin > 0;
}

void Office::close()
{
    // As the user leaves them: each window still shown is closed, one that a
    // window owns before its owner.
    QList<QPointer<QWidget>> shown;
    // Guarded pointers are used because closing one window may delete others in the list.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    const auto depth = [](const QWidget *w) {
        int d = 0;
        for (; w->parentWidget(); w = w->parentWidget())
            ++d;
        return d;
    };
    // Deepest first. A window two parents down closes before one with a single parent, and a
    // window with no parent closes last. stable_sort keeps windows of equal depth in
    // topLevelWidgets order.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const QPointer<QWidget> &a, const QPointer<QWidget> &b) { return depth(a) > depth(b); });
    // Each window is checked again, since an earlier close may have deleted or hidden it.
    for (const QPointer<QWidget> &w : shown)
        if (w && w->isVisible())
            w->close();
    // The closed windows' deferred deletes run while the recorder and databases still exist.
    flushDeletes();
    messages.reset();
    env.reset();
}

void Office::logInAs(const QString &userType, qint32 userKey)
{
    // A key of 0 falls back to the company's admin; the user name is always "X".
    SetSession({company, qint32(userKey ? userKey : admin), QStringLiteral("X"), userType});
}

QByteArray pngOf(const QColor &colour, const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void flushDeletes()
{
    // Only DeferredDelete events are sent, for every receiver; other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void closeAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows << w;
    // A QPointer is null when deleting an earlier window already deleted this one, and deleting
    // null does nothing.
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    flushDeletes();
}

QStringList column(const FlexGrid *grid, int col)
{
    QStringList cells;
    // Starts at grid row 1, which skips exactly one header row whatever fixedRows is.
    for (int r = 1; r < grid->rows(); ++r)
        cells << grid->textMatrix(r, col);
    return cells;
}

int rowOfKey(const FlexGrid *grid, qint32 key)
{
    // Keys are compared as decimal text, so a cell holding "0042" does not match 42.
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, 0) == QString::number(key))
            return r;
    return 0;
}

QPoint cellCentre(FlexGrid *grid, int row, int col)
{
    // Grid rows count the fixed rows and model rows do not: with one fixed row, grid row 3 is
    // model row 2.
    return grid->visualRect(grid->model()->index(row - grid->fixedRows(), col)).center();
}

void clickRow(FlexGrid *grid, int row)
{
    // Scrolls column 2 into view so that the click lands on a visible cell; cellCentre defaults to
    // the same column.
    grid->scrollTo(grid->model()->index(row - grid->fixedRows(), 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row));
}

void doubleClickRow(FlexGrid *grid, int row)
{
    grid->scrollTo(grid->model()->index(row - grid->fixedRows(), 2));
    // As the window system delivers one: a click, then the second press as a double-click.
    const QPoint at = cellCentre(grid, row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

bool chooseItem(QComboBox *combo, const QString &text)
{
    // MatchFixedString compares the whole text, ignoring case.
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->scrollTo(view->model()->index(index, 0));
    const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // Lets the click's selection reach the combo before currentIndex is checked; false means the
    // click did not choose the item.
    QCoreApplication::processEvents();
    return combo->currentIndex() == index;
}

bool activate(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

QWidget *openActive(const char *form)
{
    QWidget *w = OpenForm(QLatin1String(form), nullptr, FormShow::Modeless);
    // A window that fails to become active is still returned, with only a warning.
    if (w && !activate(w))
        qWarning("%s not active", form);
    return w;
}

void whileModal(const char *name, const std::function<void(QWidget *)> &whileOpen, const std::function<void()> &open)
{
    // The state is held in shared_ptrs because the polling lambda is copied into timers that can
    // fire after whileModal returns.
    auto ran = std::make_shared<bool>(false);
    auto over = std::make_shared<bool>(false);
    auto leftOpen = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    const QString wanted = QLatin1String(name);
    *poll = [=] {
        // over is set once open() returns, so a timer still queued after that does nothing.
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
        // When the window is not up yet, it checks again in 10 ms.
        QTimer::singleShot(10, *poll);
    };
    // The first check is queued before open(), so it runs inside the modal window's own event
    // loop.
    QTimer::singleShot(0, *poll);
    open();
    *over = true;
    // Fails when the window never came up active, or when whileOpen left it open and it had to be
    // closed here.
    QVERIFY2(*ran, name);
    QVERIFY2(!*leftOpen, name);
}

QMenu *catchPopup(const std::function<void()> &open, const std::function<void(QMenu *)> &whileOpen)
{
    QPointer<QMenu> seen;
    // Runs inside the popup's event loop if open() starts one, otherwise during the processEvents
    // call below.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (seen) {
            if (whileOpen)
                whileOpen(seen);
            seen->close();
        }
    });
    open();
    QCoreApplication::processEvents();
    // Null when no QMenu was the active popup when the timer fired, and also when the menu was
    // deleted on closing.
    return seen;
}

AccountPicker::AccountPicker()
{
    // The filter sees events for every object in the application, so any show of the list is
    // caught.
    QCoreApplication::instance()->installEventFilter(this);
}

AccountPicker::~AccountPicker()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool AccountPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Only a modal widget named frmAccList is driven. Up to 200 checks, 5 ms apart (about one
    // second), wait for it to become active.
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched->objectName() == QLatin1String("frmAccList")
        && static_cast<QWidget *>(watched)->isModal())
        waitUntilActive(static_cast<QWidget *>(watched), 200);
    // The event is never consumed, so the list still shows normally.
    return false;
}

// The list acts on activation (it refills and restores its row): the
// user's pick comes after that.
void AccountPicker::waitUntilActive(QWidget *list, int triesLeft)
{
    QPointer<QWidget> guard(list);
    QTimer::singleShot(5, this, [this, guard, triesLeft] {
        if (!guard || !guard->isVisible())
            return;
        // Once the tries run out, it acts even if the list never became the active window.
        if (QApplication::activeWindow() != guard && triesLeft > 0)
            return waitUntilActive(guard, triesLeft - 1);
        act(guard);
    });
}

void AccountPicker::act(QWidget *list)
{
    ++modalShows;
    titleWhenShown = list->windowTitle();
    editEnabledWhenShown = list->findChild<QPushButton *>(QStringLiteral("Command2"))->isEnabled();
    addEnabledWhenShown = list->findChild<QPushButton *>(QStringLiteral("Command3"))->isEnabled();
    auto *grid = list->findChild<FlexGrid *>(QStringLiteral("FG"));
    int row = 0;
    // Scans from the first data row. When several rows match, the last one wins; a pick of 0 skips
    // the scan.
    for (int r = grid->fixedRows(); pick && r < grid->rows(); ++r)
        if (grid->textMatrix(r, 0) == QString::number(pick))
            row = r;
    // rowFound is false only when a nonzero pick has no row. Either way, a list without the row is
    // closed with Command1.
    rowFound = pick == 0 || row > 0;
    if (row == 0) {
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        return;
    }
    // Uses column 2 of the model row, the same cell that clickRow uses.
    const QModelIndex cell = grid->model()->index(row - grid->fixedRows(), 2);
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    if (byDoubleClick) {
        // As the window system delivers one: the second press comes as a double-click.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    } else {
        // Otherwise the single click selects the row and Command4 confirms it.
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("Command4")), Qt::LeftButton);
    }
}

void drag(QWidget *screen, QWidget *widget, const QPoint &from, const QPoint &to)
{
    // A text area hears the mouse through its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        widget = area->viewport();
    // The press goes to the widget and the moves and release go to the screen, so `from` is in
    // widget coordinates and `to` in screen coordinates.
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(screen, to - QPoint(3, 2)); // an outline follows on the way
    QTest::mouseMove(screen, to);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, to);
}

void dragBoxTo(QWidget *screen, QWidget *box, const QPoint &topLeft)
{
    // The press lands 4 pixels inside the box's corner and the release the same distance past
    // topLeft, so the corner ends at topLeft: for topLeft (100,50) the release is at (104,54).
    const QPoint grip(4, 4);
    drag(screen, box, grip, topLeft + grip);
}

} // namespace fixture
