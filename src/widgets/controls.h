#pragma once
// Finding a window's controls by name, the way the windows address them:
// names compare without regard to letter case, and an element of a control
// array is the child named like the array whose property "index" holds the
// element's index (Label1(2) = the child Label1 with index 2).
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

// Every control and menu item of the window, depth first in creation order.
// Menus are walked into; windows owned by this one (dialogs, other forms)
// are not, since their controls belong to them.
QList<QObject *> FormControls(QWidget *form);

// The control of that name that is not an array element, or nullptr.
QObject *FindControl(QWidget *form, const QString &name);
// Element index of the control array name, or nullptr.
QObject *FindControlElement(QWidget *form, const QString &name, int index);

// A caption in the form Qt draws it. "&" marks the next character as the
// access key; before a blank it is a plain ampersand ("Backup & Restore"),
// which Qt wants doubled.
QString QtCaption(const QString &caption);

// Sets the caption of a control that has one (label, button, check box,
// option button, frame, menu or menu item) and returns true; controls
// without a caption (text boxes, lists, grids, pictures) are left alone.
// A menu item captioned "-" is a separator; a separator shows no caption.
bool SetControlCaption(QObject *control, const QString &caption);

// A label never shown: its caption, which the language file may replace, is
// the wording of a message or of a grid's headers.
QLabel *WordingLabel(QWidget *parent, const char *name, const QString &text);

// A button of a window's bottom bar: small bold Tahoma, and Enter in the
// window does not press it.
QPushButton *BarButton(QWidget *bar, const char *name, const QString &caption);

// A combo box that takes free text as well as a choice from its list; a
// typed text is not added to the list.
QComboBox *EditableCombo(QWidget *parent, const char *name);

// Widens every shown one-line caption of a window whose font makes it wider
// than its place (a substituted font, a longer wording from the language
// file): towards the left, as the box it names stands to its right, as far as
// its parent's edge allows, then to the right.
void ShowCaptionsWhole(QWidget *window);
