#pragma once
// Windows of one subsystem open windows of another by name, through openers
// that each window registers at start (RegisterForms). This keeps the start-up,
// the toolbar and the menus free of compile-time ties to every window, and
// lets tests put a recorder in a window's place.
#include <QString>
#include <functional>

class QWidget;

enum class FormShow { Hidden, Modeless, Modal };

// Creates (on first use) or finds the window, shows it as asked with the
// given owner, and returns it; nullptr when the window is unknown (shown or
// modal, an unknown window tells the user so).
using FormOpener = std::function<QWidget *(QWidget *owner, FormShow how)>;

void RegisterFormOpener(const QString &formName, FormOpener opener);
bool HasFormOpener(const QString &formName);
QWidget *OpenForm(const QString &formName, QWidget *owner = nullptr, FormShow how = FormShow::Modeless);

class QDialog;
// Shows a newly made dialog as asked: Modal runs it and deletes it later,
// Modeless shows it, Hidden only loads it; both of the latter delete it on close.
QWidget *PresentNewDialog(QDialog *dialog, FormShow how);

// Registers every window the program has; called once by the entry (and by tests that need real windows).
void RegisterForms();
