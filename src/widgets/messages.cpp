#include "widgets/messages.h"
#include "base/paths.h"

#include <QApplication>
#include <QInputDialog>
#include <cstdlib>

namespace {
MessageAnswerer g_answerer;
EndProgramHandler g_endHandler;
}

QString ApplicationTitle()
{
    return ProgramName();
}

void SetMessageAnswerer(MessageAnswerer answerer)
{
    g_answerer = std::move(answerer);
}

QMessageBox::StandardButton ShowMessage(const QString &text, QMessageBox::StandardButtons buttons,
                                        const QString &title, QMessageBox::Icon icon, QWidget *parent)
{
    const QString caption = title.isEmpty() ? ApplicationTitle() : title;
    if (g_answerer) {
        MessageRequest req;
        req.kind = MessageRequest::Box;
        req.text = text;
        req.title = caption;
        req.buttons = buttons;
        req.icon = icon;
        return g_answerer(req).button;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool AskYesNo(const QString &text, const QString &title, QWidget *parent)
{
    return ShowMessage(text, QMessageBox::Yes | QMessageBox::No, title, QMessageBox::Question, parent)
           == QMessageBox::Yes;
}

QString AskText(const QString &prompt, const QString &title, const QString &defaultText, bool *ok,
                QWidget *parent)
{
    const QString caption = title.isEmpty() ? ApplicationTitle() : title;
    if (g_answerer) {
        MessageRequest req;
        req.kind = MessageRequest::TextInput;
        req.text = prompt;
        req.title = caption;
        req.defaultText = defaultText;
        const MessageAnswer a = g_answerer(req);
        if (ok)
            *ok = a.accepted;
        return a.accepted ? a.text : QString();
    }
    bool accepted = false;
    const QString value = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? value : QString();
}

void SetEndProgramHandler(EndProgramHandler handler)
{
    g_endHandler = std::move(handler);
}

void EndProgram(int code)
{
    if (g_endHandler)
        g_endHandler(code);
    // Without a handler (or when it returns) the process ends here and now.
    std::exit(code);
}
