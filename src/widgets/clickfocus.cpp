/*
 * An application-wide event filter that remembers the text box a mouse press landed on. If the
 * window activation that follows hands the focus to another control in the same window within two
 * seconds, the filter gives the focus back to that box. A key press, or the focus reaching the box
 * itself, clears what it remembers. InstallClickFocus installs the filter once.
 */
#include "widgets/clickfocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

// The boxes a caret goes into.
QWidget *textBoxOf(QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    // Walks up from the pressed widget and stops at its window, returning the first box found; a
    // combo box counts only when it is editable.
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w)
            || qobject_cast<QPlainTextEdit *>(w))
            return w;
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->isEditable())
            return combo;
    }
    return nullptr;
}

class ClickFocus : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            QWidget *box = textBoxOf(watched);
            // Only boxes that a click could focus are remembered.
            if (box && box->isEnabled() && (box->focusPolicy() & Qt::ClickFocus)) {
                m_clicked = box;
                m_since.start();
            }
        } else if (e->type() == QEvent::FocusIn && m_clicked) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w)
                return false;
            const auto reason = static_cast<QFocusEvent *>(e)->reason();
            const bool onBox = w == m_clicked || m_clicked->isAncestorOf(w);
            if (onBox || reason != Qt::ActiveWindowFocusReason || m_since.elapsed() > 2000) {
                // The click took (or the user has moved on): nothing to guard.
                m_clicked = nullptr;
            } else if (w->window() == m_clicked->window() && m_clicked->isVisible() && m_clicked->isEnabled()) {
                // The activation that follows the click hands the focus to the
                // control that had it before: the clicked box takes it back.
                QPointer<QWidget> box = m_clicked;
                // Cleared first because setFocus sends a FocusIn back through this filter, which
                // then finds nothing to guard.
                m_clicked = nullptr;
                box->setFocus(Qt::MouseFocusReason);
            }
        } else if (e->type() == QEvent::KeyPress) {
            m_clicked = nullptr;
        }
        // No event is ever swallowed.
        return false;
    }

private:
    QPointer<QWidget> m_clicked;
    QElapsedTimer m_since;
};

} // namespace

void InstallClickFocus(QApplication &app)
{
    // A second call would add a second filter that reacts to the same events.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    app.installEventFilter(new ClickFocus(&app));
}
