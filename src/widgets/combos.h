#pragma once
// Combo, grid and field routines shared by the windows.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;
class FlexGrid;

// How a box's items are ordered. A list sorted case-blind (by QString::compare
// with Qt::CaseInsensitive) is searched by halving; any other is read in turn.
enum class ComboOrder { AsListed, SortedCaseBlind };

// Type-ahead completion in an editable combo box. Takes the character code
// of a key press (8 Backspace, 13 Enter, 32 and above printable) and returns
// the code the box should go on with: 0 = consumed, 13 = Enter for the caller.
// A printable key completes to the first item starting with the typed text.
int ComboTypeAhead(QComboBox *combo, int keyCode, ComboOrder order = ComboOrder::AsListed);

// Index of the first item starting with `typed` (letter case ignored); -1 when none.
int FirstComboItemStartingWith(const QComboBox *combo, const QString &typed, ComboOrder order);

// Routes a combo box's key presses through ComboTypeAhead; onEnter runs when
// it hands Enter back.
class ComboTypeAheadFilter : public QObject
{
    Q_OBJECT
public:
    ComboTypeAheadFilter(QComboBox *combo, std::function<void()> onEnter = {}, ComboOrder order = ComboOrder::AsListed);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_combo;
    std::function<void()> m_onEnter;
    ComboOrder m_order;
};

// Fits a combo box for a list of hundreds of thousands of names (all the
// payees): its items are one string model, filled and emptied in one step,
// its rows share one height, and its size does not follow its items, so no
// fill measures every name. Without icon room its height stays the font's.
void UseLongList(QComboBox *combo);
// The box's items, taken in one step (shared, not copied) from a long list.
QStringList ComboItems(const QComboBox *combo);
// Appends `items` to the box's list; on a long list in one step, an empty
// list taking `items` shared. As addItems, the first item of a list that was
// empty becomes the current one.
void AppendComboItems(QComboBox *combo, const QStringList &items);

// Drops the list down.
void ShowComboDropDown(QComboBox *combo);
// Number of items the drop-down shows, and its width in twips (0 = leave it).
void SetComboDropDownHeight(QComboBox *combo, int visibleItems, bool positionInTwips = false, int dropDownWidthTwips = 0);

// Column widths per window, application "SaveFlexWidths", keys Col0, Col1, ...
void SaveGridColumnWidths(FlexGrid *grid, const QString &section);
void LoadGridColumnWidths(FlexGrid *grid, const QString &section);

// Suppresses the context menu of field boxes while the layout designer is
// active, and gives it back afterwards (the boxes share one saved policy).
void BlockFieldContextMenus(const QList<QWidget *> &boxes);
void RestoreFieldContextMenus(const QList<QWidget *> &boxes);
