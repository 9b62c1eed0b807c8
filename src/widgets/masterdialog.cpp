/*
 * Provides the shared base of the fixed dialogs and a few free helpers around it. Construction
 * picks a Dialog window when there is an owner and a Tool window when there is none. Closing marks
 * the window unloaded, either through done or through an accepted close event. Esc is routed to
 * the registered cancel button, while Enter is ignored. PresentMasterWindow shows a window modal,
 * modeless or hidden. ChosenGridRow and ChooseGridRow convert between grid rows counted with the
 * fixed rows and the rows of the table itself.
 */
#include "widgets/masterdialog.h"
#include "widgets/stacking.h"

#include "widgets/controls.h"
#include "widgets/flexgrid.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr Qt::WindowFlags kFixedDialog = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

Qt::WindowFlags windowKind(QWidget *owner)
{
    // CustomizeWindowHint drops the default decorations, so only a title and a close button
    // remain, and there are no minimise or maximise buttons.
    return (owner ? Qt::Dialog : Qt::Tool) | kFixedDialog;
}

QPixmap stripPicture(int width, int height)
{
    // qMax keeps the pixmap at least 1 x 1, so a zero or negative size still gives the painter a
    // device to paint on.
    QPixmap pm(qMax(1, width), qMax(1, height));
    QPainter p(&pm);
    // The gradient runs across the width: white at both ends and mid grey at the centre.
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(0.5, QColor(128, 128, 128));
    g.setColorAt(1, QColor(255, 255, 255));
    p.fillRect(pm.rect(), g);
    return pm;
}
} // namespace

MasterDialog::MasterDialog(const QString &name, QWidget *owner) : FormBase(name, owner, windowKind(owner))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window never counts toward quitting the application, even when it is the last
    // window left.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont base(QStringLiteral("Tahoma"));
    base.setPointSizeF(8.25);
    setFont(base);
}

void MasterDialog::done(int result)
{
    // Covers endings through accept, reject or done; closeEvent covers the window's own close
    // button.
    m_unloaded = true;
    FormBase::done(result);
}

void MasterDialog::setOwner(QWidget *owner)
{
    if (owner == parentWidget())
        return;
    // setParent hides the widget, so its visibility and position are captured first and restored
    // afterwards.
    const bool visible = isVisible();
    const QPoint at = pos();
    setParent(owner, windowKind(owner));
    move(at);
    if (visible)
        show();
}

void MasterDialog::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MasterDialog::reactivate(QWidget *window)
{
    // A null or hidden window is left alone, so a closed window is never shown again by this call.
    if (window && window->isVisible())
        BringToFront(window);
}

QWidget *MasterDialog::makeBottomBar(double heightTwips)
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Picture1"));
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    bar->setPalette(p);
    // Placed flush with the window's bottom and full width, using the size the window has at this
    // moment; a later resize does not move the bar.
    bar->setGeometry(0, height() - py(heightTwips), width(), py(heightTwips));
    auto *strip = new QLabel(bar);
    strip->setObjectName(QStringLiteral("Image1"));
    strip->setGeometry(0, 0, bar->width(), py(105));
    // The gradient is built at the label's own final size, so it is not scaled.
    strip->setPixmap(stripPicture(strip->width(), strip->height()));
    return bar;
}

QPushButton *MasterDialog::barButton(QWidget *bar, const char *name, const QString &caption, double left, double top,
                                     double width, double height)
{
    QPushButton *b = BarButton(bar, name, caption);
    b->setGeometry(px(left), py(top), px(width), py(height));
    return b;
}

QLabel *MasterDialog::hiddenLabel(const char *name, const QString &text)
{
    return WordingLabel(this, name, text);
}

void MasterDialog::keyPressEvent(QKeyEvent *e)
{
    // Esc with any modifier other than the keypad flag falls through to the base handler.
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_cancel)
            m_cancel->click();
        // Returns even without a cancel button, so Esc never reaches the dialog's default reject.
        return;
    }
    // Enter presses nothing unless a window says so.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Ignoring the key passes it to the parent and skips the dialog's default-button handling.
        e->ignore();
        return;
    }
    FormBase::keyPressEvent(e);
}

void MasterDialog::closeEvent(QCloseEvent *e)
{
    FormBase::closeEvent(e);
    // A refused close leaves the window loaded.
    if (e->isAccepted())
        m_unloaded = true;
}

QWidget *PresentMasterWindow(MasterDialog *window, FormShow how)
{
    switch (how) {
    case FormShow::Hidden:
        break;
    case FormShow::Modeless:
        BringToFront(window);
        break;
    case FormShow::Modal: {
        // The window deletes itself when it closes; exec watches for that.
        QPointer<MasterDialog> guard(window);
        window->exec();
        // Null when exec deleted the window as it closed, so callers must check the result before
        // using it.
        return guard.data();
    }
    }
    return window;
}

int ChosenGridRow(const FlexGrid *grid)
{
    const QModelIndex current = grid->currentIndex();
    // A current cell that is not selected counts as no choice.
    if (!current.isValid() || !grid->selectionModel()->isSelected(current))
        return 0;
    // E.g. one fixed row and table row 0 → grid row 1.
    return current.row() + grid->fixedRows();
}

bool ChooseGridRow(FlexGrid *grid, int row)
{
    const int tableRow = row - grid->fixedRows();
    // E.g. with one fixed row, row 0 is refused and row 1 selects table row 0.
    if (row < grid->fixedRows() || tableRow >= grid->rowCount())
        return false;
    grid->selectRow(tableRow);
    grid->scrollTo(grid->model()->index(tableRow, 0), QAbstractItemView::PositionAtTop);
    return true;
}
