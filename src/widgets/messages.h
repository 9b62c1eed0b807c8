#pragma once
// Every message box, question and typed answer of the program goes through
// these functions, so tests can answer them instead of a user; the program's
// end goes through EndProgram for the same reason.
#include <QMessageBox>
#include <QString>
#include <functional>

struct MessageRequest {
    enum Kind { Box, TextInput };
    Kind kind = Box;
    QString text;
    QString title;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultText; // TextInput only
    bool secret = false;  // TextInput only: typed into a masked box
    // Box only: the button Enter presses; NoButton leaves it to the box.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

struct MessageAnswer {
    QMessageBox::StandardButton button = QMessageBox::Ok;
    QString text;     // TextInput only
    bool accepted = true; // TextInput only: false = Cancel
};

using MessageAnswerer = std::function<MessageAnswer(const MessageRequest &)>;

// The application's title, used when a message gives none of its own.
QString ApplicationTitle();

// Shows a message box (or asks the installed answerer) and returns the button.
QMessageBox::StandardButton ShowMessage(const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &title = QString(),
                                        QMessageBox::Icon icon = QMessageBox::NoIcon,
                                        QWidget *parent = nullptr);

// True while one of the program's message boxes or questions is shown (or
// asked of the installed answerer): a window that loses the activation to
// it has not been left by the user.
bool MessageShowing();

// Widens a message box so that a window manager shows its title whole.
void KeepTitleWhole(QMessageBox &box);

// Yes/No question; true on Yes.
bool AskYesNo(const QString &text, const QString &title = QString(), QWidget *parent = nullptr);
// Yes/No question whose default (Enter) is No: for a step that loses what
// was typed, so a hurried Enter keeps it.
bool AskYesNoDefaultNo(const QString &text, const QString &title = QString(), QWidget *parent = nullptr);

// A line of typed text (the old input box); ok is false on Cancel.
QString AskText(const QString &prompt, const QString &title, const QString &defaultText,
                bool *ok, QWidget *parent = nullptr);

// A secret typed into a masked box (an access code); ok is false on Cancel.
QString AskSecret(const QString &prompt, const QString &title, bool *ok, QWidget *parent = nullptr);

// Installs (or with an empty function removes) the answerer used instead of real dialogs.
void SetMessageAnswerer(MessageAnswerer answerer);

// Ends the program at once with the given code: no window's closing steps run.
// Tests install a handler that throws, so the code after the call never runs.
using EndProgramHandler = std::function<void(int)>;
void SetEndProgramHandler(EndProgramHandler handler);
[[noreturn]] void EndProgram(int code = 0);
