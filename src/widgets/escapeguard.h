#pragma once
// Esc on a window as a typist expects it: Esc in a cell editor or an open
// drop-down cancels only that; Esc on the window itself asks before closing
// when entries are unsaved (No, the default, keeps the window and what was
// typed) and closes it at once otherwise.
//
//     new EscapeGuard(this, {[this] { return cancelCellEditor(); },
//                            [this] { return entriesChanged(); }});
//
// The guard sees Esc only after the focused control passed it on, so a
// control that uses Esc itself (a drop-down list, a calendar pop-up, an
// editor that cancels its cell) keeps doing so.
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class EscapeGuard : public QObject
{
public:
    struct Hooks
    {
        // Cancels an open cell editor of the window; true when there was one.
        std::function<bool()> cancelEditor;
        // True when closing now would lose entries.
        std::function<bool()> unsaved;
        // Asked before closing with unsaved entries.
        QString question = QStringLiteral("The entries on this window are not saved. Close it and lose them?");
    };

    EscapeGuard(QWidget *window, Hooks hooks);

    // True when the window may close now: nothing unsaved, or the user said Yes.
    bool closeConfirmed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Hooks m_hooks;
};
