/*
 * Helpers for combo boxes, grid column widths and field context menus. UseLongList gives a box a
 * QStringListModel, which ComboItems and AppendComboItems then recognise so they can read or
 * extend the whole list in one step; any other model falls back to per-item calls.
 * ComboTypeAheadFilter turns key presses into character codes and passes them to ComboTypeAhead,
 * which uses FirstComboItemStartingWith to complete the text. BlockFieldContextMenus and
 * RestoreFieldContextMenus share the global SavedFieldWndProc, so a restore only has something to
 * give back after a block.
 */
#include "widgets/combos.h"

#include "widgets/flexgrid.h"
#include "base/settings.h"
#include "base/state.h"
#include "widgets/pixels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

void UseLongList(QComboBox *combo)
{
    // The model is parented to the box, so it is destroyed with it.
    combo->setModel(new QStringListModel(combo));
    if (auto *list = qobject_cast<QListView *>(combo->view()))
        list->setUniformItemSizes(true);
    // The box's size comes from its minimum contents length rather than its items, so a fill does
    // not measure every string.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setIconSize(QSize(0, 0));
}

QStringList ComboItems(const QComboBox *combo)
{
    // Only a string model shown from column 0 at the root has a string list equal to the visible
    // items; any other setup is read item by item.
    if (const auto *list = qobject_cast<const QStringListModel *>(combo->model()); list && combo->modelColumn() == 0
                                                                                   && !combo->rootModelIndex().isValid())
        return list->stringList();
    QStringList items;
    items.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void AppendComboItems(QComboBox *combo, const QStringList &items)
{
    auto *list = qobject_cast<QStringListModel *>(combo->model());
    // Any other model, or an empty `items`, goes through addItems.
    if (!list || items.isEmpty()) {
        combo->addItems(items);
        return;
    }
    if (list->rowCount() == 0) {
        // One reset instead of a row inserted per name; the reset chooses the
        // first item, as an insert into an empty list does.
        list->setStringList(items);
        return;
    }
    // Into a list that had items: the current item and the typed text stay.
    const int current = combo->currentIndex();
    const QString typed = combo->currentText();
    // setStringList resets the model and loses the current index, so the saved index is put back
    // (3 stays 3, because the new items go after the old ones).
    list->setStringList(list->stringList() + items);
    combo->setCurrentIndex(current);
    // setCurrentIndex replaces the edit text with the item's text, so the typed text is written
    // back.
    if (combo->isEditable())
        combo->setEditText(typed);
}

int FirstComboItemStartingWith(const QComboBox *combo, const QString &typed, ComboOrder order)
{
    const int count = combo->count();
    if (order == ComboOrder::AsListed) {
        for (int i = 0; i < count; ++i)
            if (combo->itemText(i).startsWith(typed, Qt::CaseInsensitive))
                return i;
        return -1;
    }
    // In a case-blind order the items starting with the typed text follow one
    // another, from the first item not below it.
    int low = 0, high = count;
    // Lower-bound search for the first item not below `typed`. Items "Ann", "bob", "Bobby", "Carl"
    // with typed "bo" end at 1 ("bob"). Typed "bz" ends at 3 ("Carl"), which fails the prefix test
    // and gives -1.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (QString::compare(combo->itemText(mid), typed, Qt::CaseInsensitive) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low < count && combo->itemText(low).startsWith(typed, Qt::CaseInsensitive) ? low : -1;
}

int ComboTypeAhead(QComboBox *combo, int keyCode, ComboOrder order)
{
    QLineEdit *edit = combo ? combo->lineEdit() : nullptr;
    if (!edit)
        return keyCode;
    const QString text = edit->text();
    const bool hadSelection = edit->hasSelectedText();
    // With no selection, the caret position is kept only to place the caret afterwards; the prefix
    // is still the whole text.
    const int selStart = hadSelection ? edit->selectionStart() : edit->cursorPosition();

    if (keyCode >= 32) {
        // A selection is the completed tail, so the typed prefix is the text before it. "Bobby"
        // with "by" selected plus "c" gives "Bobc".
        const QString typed = (hadSelection ? text.left(selStart) : text) + QChar(keyCode);
        const int found = FirstComboItemStartingWith(combo, typed, order);
        if (found < 0) {
            edit->setText(typed);
            edit->deselect();
            edit->setCursorPosition(typed.size());
        } else {
            const QString shown = combo->itemText(found);
            combo->setCurrentIndex(found);
            edit->setText(shown);
            // A negative length selects backwards from the end. For typed "bo" and shown "Bobby",
            // setSelection(5, -3) selects "bby" and leaves the caret at 2, and the item's letter
            // case replaces the typed case.
            edit->setSelection(shown.size(), typed.size() - shown.size()); // caret after the typed part
        }
        return 0;
    }

    // Backspace, Enter and Esc first drop the selection and put the caret where it started.
    edit->deselect();
    edit->setCursorPosition(selStart);
    // Backspace removes the completed tail if there is one ("Bobby" with "by" selected becomes
    // "Bob"); otherwise it removes the last character, wherever the caret is.
    if (keyCode == 8) {
        if (hadSelection)
            edit->setText(text.left(selStart));
        else if (!text.isEmpty())
            edit->setText(text.left(text.size() - 1));
        edit->setCursorPosition(edit->text().size());
        return 0;
    }
    if (keyCode == 13) {
        edit->setCursorPosition(edit->text().size());
        return 13;
    }
    // Any other code, such as 27 for Esc, is consumed.
    return 0;
}

ComboTypeAheadFilter::ComboTypeAheadFilter(QComboBox *combo, std::function<void()> onEnter, ComboOrder order)
    : QObject(combo), m_combo(combo), m_onEnter(std::move(onEnter)), m_order(order)
{
    // In an editable box the keys go to the line edit, so both the box and the line edit are
    // watched. A box made editable later has no line edit here; ComboTypeAhead then hands every
    // code back unchanged.
    combo->installEventFilter(this);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
}

bool ComboTypeAheadFilter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    int code = -1;
    switch (ke->key()) {
    case Qt::Key_Backspace:
        code = 8;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Escape:
        code = 27;
        break;
    default:
        // Only the first character of the key's text is used. Ctrl and Alt combinations pass
        // through as shortcuts.
        if (!ke->text().isEmpty() && ke->text().at(0).unicode() >= 32
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            code = ke->text().at(0).unicode();
        break;
    }
    if (code < 0)
        return false; // arrows, Delete, Home, shortcuts: the box handles them
    const int result = ComboTypeAhead(m_combo, code, m_order);
    if (result == 13 && m_onEnter)
        m_onEnter();
    // Consumed keys are swallowed. Enter is swallowed only when onEnter handled it; otherwise it
    // reaches the box and its window.
    return result == 0 || (result == 13 && m_onEnter);
}

void ShowComboDropDown(QComboBox *combo)
{
    if (combo)
        combo->showPopup();
}

void SetComboDropDownHeight(QComboBox *combo, int visibleItems, bool, int dropDownWidthTwips)
{
    if (!combo)
        return;
    // At least one row is shown. A width of 0 or less leaves the drop-down's width unchanged.
    combo->setMaxVisibleItems(qMax(1, visibleItems));
    if (dropDownWidthTwips > 0 && combo->view())
        combo->view()->setMinimumWidth(TwipsToPixelsX(dropDownWidthTwips, combo));
}

void SaveGridColumnWidths(FlexGrid *grid, const QString &section)
{
    QList<QPair<QString, QVariant>> widths;
    for (int c = 0; c < grid->cols(); ++c)
        widths.append({QStringLiteral("Col%1").arg(c), grid->colWidthTwips(c)});
    // All columns are written in one call, one key per column.
    WriteSettings(QStringLiteral("SaveFlexWidths"), section, widths);
}

void LoadGridColumnWidths(FlexGrid *grid, const QString &section)
{
    for (int c = 0; c < grid->cols(); ++c) {
        bool ok = false;
        // The current width is the default, so a missing key keeps the column unchanged.
        const int w = ReadSetting(QStringLiteral("SaveFlexWidths"), section, QStringLiteral("Col%1").arg(c),
                                  grid->colWidthTwips(c))
                          .toInt(&ok);
        // A width edited into something that is no number leaves the column as it is.
        if (ok && w >= 0)
            grid->setColWidthTwips(c, w);
    }
}

void BlockFieldContextMenus(const QList<QWidget *> &boxes)
{
    for (QWidget *w : boxes) {
        if (!w)
            continue;
        // Kept one above the policy's value so 0 still means "nothing saved".
        SavedFieldWndProc = qint32(w->contextMenuPolicy()) + 1;
        w->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

void RestoreFieldContextMenus(const QList<QWidget *> &boxes)
{
    if (SavedFieldWndProc == 0)
        return; // never blocked: nothing to give back
    // Every box gets the same saved policy, and the saved value is not cleared, so a second
    // restore repeats it.
    for (QWidget *w : boxes)
        if (w)
            w->setContextMenuPolicy(Qt::ContextMenuPolicy(SavedFieldWndProc - 1));
}
