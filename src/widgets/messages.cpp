#include "widgets/messages.h"
#include "base/offthread.h"
#include "base/paths.h"

#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QInputDialog>
#include <QPointer>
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

namespace {
// Remembers the window that asked and the control that had the focus, and
// gives both back once the box is answered: a box without an owner would
// otherwise leave the focus wherever the window manager puts it (the toolbar).
class FocusReturn
{
public:
    explicit FocusReturn(QWidget *parent)
        : m_window(parent ? parent->window() : QApplication::activeWindow()),
          m_focus(m_window ? m_window->focusWidget() : nullptr),
          m_wasActive(m_window && QApplication::activeWindow() == m_window)
    {
    }
    QWidget *window() const { return m_window.data(); }
    ~FocusReturn()
    {
        // Only what the box took is given back: a window that was not active
        // when it asked is left where it is.
        if (!m_wasActive || !m_window || !m_window->isVisible() || QApplication::activeWindow() == m_window)
            return;
        m_window->raise();
        m_window->activateWindow();
        if (m_focus && m_focus->isVisible() && m_focus->window() == m_window)
            m_focus->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    bool m_wasActive = false;
};
} // namespace

namespace {
int g_messagesShowing = 0;

// Counts a message or question while it is shown (or asked of the answerer).
struct Showing
{
    Showing() { ++g_messagesShowing; }
    ~Showing() { --g_messagesShowing; }
    Showing(const Showing &) = delete;
    Showing &operator=(const Showing &) = delete;
};

QMessageBox::StandardButton showBox(const QString &text, QMessageBox::StandardButtons buttons, const QString &title,
                                    QMessageBox::Icon icon, QWidget *parent, QMessageBox::StandardButton defaultButton)
{
    const QString caption = title.isEmpty() ? ApplicationTitle() : title;
    const FocusReturn focusReturn(parent);
    const Showing showing;
    if (g_answerer)
        return g_answerer({.kind = MessageRequest::Box, .text = text, .title = caption, .buttons = buttons, .icon = icon,
                           .defaultButton = defaultButton})
            .button;
    // Owned by the window that asked, so it opens above that window.
    QMessageBox box(icon, caption, text, buttons, focusReturn.window());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    KeepTitleWhole(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

bool MessageShowing()
{
    return g_messagesShowing > 0;
}

QMessageBox::StandardButton ShowMessage(const QString &text, QMessageBox::StandardButtons buttons,
                                        const QString &title, QMessageBox::Icon icon, QWidget *parent)
{
    return showBox(text, buttons, title, icon, parent, QMessageBox::NoButton);
}

void KeepTitleWhole(QMessageBox &box)
{
    // The window manager cuts a title wider than the bar it draws over a short
    // message ("V…o"): the box is made as wide as its title (drawn bold) and
    // the bar's icon and buttons, about two lines' height each.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

bool AskYesNo(const QString &text, const QString &title, QWidget *parent)
{
    return ShowMessage(text, QMessageBox::Yes | QMessageBox::No, title, QMessageBox::Question, parent)
           == QMessageBox::Yes;
}

bool AskYesNoDefaultNo(const QString &text, const QString &title, QWidget *parent)
{
    return showBox(text, QMessageBox::Yes | QMessageBox::No, title, QMessageBox::Question, parent, QMessageBox::No)
           == QMessageBox::Yes;
}

namespace {
QString askLine(const QString &prompt, const QString &title, const QString &defaultText, bool secret, bool *ok,
                QWidget *parent)
{
    const QString caption = title.isEmpty() ? ApplicationTitle() : title;
    const FocusReturn focusReturn(parent);
    const Showing showing;
    if (g_answerer) {
        const MessageAnswer a = g_answerer({.kind = MessageRequest::TextInput, .text = prompt, .title = caption,
                                            .defaultText = defaultText, .secret = secret});
        if (ok)
            *ok = a.accepted;
        return a.accepted ? a.text : QString();
    }
    bool accepted = false;
    const QString value = QInputDialog::getText(focusReturn.window(), caption, prompt,
                                                secret ? QLineEdit::Password : QLineEdit::Normal, defaultText, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? value : QString();
}
} // namespace

QString AskText(const QString &prompt, const QString &title, const QString &defaultText, bool *ok, QWidget *parent)
{
    return askLine(prompt, title, defaultText, false, ok, parent);
}

QString AskSecret(const QString &prompt, const QString &title, bool *ok, QWidget *parent)
{
    return askLine(prompt, title, QString(), true, ok, parent);
}

void SetEndProgramHandler(EndProgramHandler handler)
{
    g_endHandler = std::move(handler);
}

void EndProgram(int code)
{
    if (g_endHandler)
        g_endHandler(code);
    // Without a handler (or when it returns) the process ends here and now:
    // work off the window's thread is stopped and waited for first.
    StopOffThreadWork();
    std::exit(code);
}
