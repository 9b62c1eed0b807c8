#include "widgets/escapeclose.h"

#include "widgets/messages.h"

#include <QKeyEvent>
#include <QWidget>

EscapeClosesWindow::EscapeClosesWindow(QWidget *window, std::function<bool()> unsaved, QString question)
    : QObject(window), m_window(window), m_unsaved(std::move(unsaved)), m_question(std::move(question))
{
    // Ahead of the controls' own filters (a combo's type-ahead eats Esc).
    window->installEventFilter(this);
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window) // a drop-down made already is a window of its own
            w->installEventFilter(this);
}

bool EscapeClosesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    if (auto *w = qobject_cast<QWidget *>(watched); w && w->window() != m_window)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (m_unsaved && m_unsaved() && !AskYesNoDefaultNo(m_question, QString(), m_window))
        return true;
    m_window->close();
    return true;
}
