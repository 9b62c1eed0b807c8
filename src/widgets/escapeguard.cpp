#include "widgets/escapeguard.h"

#include "widgets/messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

EscapeGuard::EscapeGuard(QWidget *window, Hooks hooks) : QObject(window), m_window(window), m_hooks(std::move(hooks))
{
    window->installEventFilter(this);
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window) // a drop-down made already is a window of its own
            w->installEventFilter(this);
}

bool EscapeGuard::closeConfirmed() const
{
    if (m_hooks.ask) {
        const QString question = m_hooks.ask();
        return question.isEmpty() || AskYesNoDefaultNo(question, QString(), m_window);
    }
    return !(m_hooks.unsaved && m_hooks.unsaved()) || AskYesNoDefaultNo(m_hooks.question, QString(), m_window);
}

bool EscapeGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The close box (the window system's close) loses entries as Close does.
    // A close the program asks for itself is its own: Close and Esc asked already.
    if (event->type() == QEvent::Close && watched == m_window && event->spontaneous()) {
        if (!closeConfirmed()) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (auto *w = qobject_cast<QWidget *>(watched); !w || w->window() != m_window)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A drop-down still open is its own to close.
    if (QApplication::activePopupWidget())
        return false;
    if (m_hooks.cancelEditor && m_hooks.cancelEditor())
        return true;
    if (closeConfirmed())
        m_window->close();
    return true;
}
