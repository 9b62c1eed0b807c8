#pragma once
// Helpers for the window tests: a recorder that answers message boxes, an
// end-of-program handler that throws instead of exiting, captions as drawn,
// controls found by name and typed into. The private folders and databases
// come from the storage level (teststorage.h).
#include "teststorage.h"
#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QIdentityProxyModel>
#include <QWidget>
#include <QList>
#include <QString>
#include <memory>

// A control of a window by its object name; with an index, that element of
// a control array (Label1 with index 2).
template <class T>
T *control(const QWidget *window, const char *name)
{
    T *c = window->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}
template <class T>
T *control(QWidget *window, const char *name, int index)
{
    T *c = qobject_cast<T *>(FindControlElement(window, QLatin1String(name), index));
    if (!c)
        qWarning("no control %s(%d)", name, index);
    return c;
}

// Thrown by the test end handler in place of ending the process.
struct ProgramEnded
{
    int code;
};

// Records every message shown and answers from a queue (then the default).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    QList<MessageRequest> seen;
    QList<MessageAnswer> answers;
    MessageAnswer defaultAnswer;

    void answerButton(QMessageBox::StandardButton b);
    void answerText(const QString &text, bool accepted = true);
    QStringList texts() const;
    void clear() { seen.clear(); }
};

// Clicks the window's button of that name with the mouse, as a user does;
// fails the test when the window has none.
void ClickButton(QWidget *window, const char *name);
// Puts a text into the window's one-line box of that name.
void SetLineText(QWidget *window, const char *name, const QString &text);
// The text of the window's label of that name (a wording the window keeps hidden).
QString LabelText(QWidget *window, const char *name);

// Types into a box (a line, a combo's line or a text area) after clearing it
// and leaves it with Tab, as a user does.
void TypeAndLeave(QWidget *box, const QString &text);

// The check every window suite's cleanup() ends with, as Qt's own widget
// tests check QApplication::topLevelWidgets() after each test: once the
// deletes that closed windows asked for have run, it fails the test naming
// each top-level window still there, then deletes those so that the next
// test starts without them.
void VerifyNoWindowLeftOpen();

// Makes EndProgram throw ProgramEnded for the rest of the test process.
void InstallThrowingEndHandler();

// A caption as a button or menu draws it: each "&" marks the next
// character as the access key and is not drawn, "&&" draws one "&".
QString ShownCaption(const QString &caption);

// A user at the program's own file dialog (widgets/filedialogs.h) as it
// really shows, with no answerer installed: the next dialog that opens is
// taken to `folder`, its reading of that folder is waited for, and then
// `pick` (a file's name there) is chosen, or Cancel pressed when it is empty.
class FileDialogUser
{
public:
    explicit FileDialogUser(const QString &folder, const QString &pick = QString());
    ~FileDialogUser();
    FileDialogUser(const FileDialogUser &) = delete;
    FileDialogUser &operator=(const FileDialogUser &) = delete;

    // Whether a dialog showed and was answered; its title.
    bool answered = false;
    QString title;

private:
    void answer();
    QString m_folder;
    QString m_pick;
    std::unique_ptr<QObject> m_timer;
};

// Passes a model on and counts how many item texts are read through it.
class TextReadCounter : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    mutable int reads = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            ++reads;
        return QIdentityProxyModel::data(index, role);
    }
};
