#pragma once
// Combo, grid and field routines shared by the windows.
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QWidget;
class FlexGrid;

// Type-ahead completion in an editable combo box. Takes the character code
// of a key press (8 Backspace, 13 Enter, 32 and above printable) and returns
// the code the box should go on with: 0 = consumed, 13 = Enter for the caller.
int ComboTypeAhead(QComboBox *combo, int keyCode);

// Routes a combo box's key presses through ComboTypeAhead; onEnter runs when
// it hands Enter back.
class ComboTypeAheadFilter : public QObject
{
    Q_OBJECT
public:
    ComboTypeAheadFilter(QComboBox *combo, std::function<void()> onEnter = {});
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_combo;
    std::function<void()> m_onEnter;
};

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
