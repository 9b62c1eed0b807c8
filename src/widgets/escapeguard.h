#pragma once
// Esc on a window as a typist expects it: Esc in a cell editor or an open
// drop-down cancels only that; Esc on the window itself asks before closing
// when entries are unsaved (No, the default, keeps the window and what was
// typed) and closes it at once otherwise. The window's close box asks the
// same question: a No keeps the window and its entries.
//
//     new EscapeGuard(this, {[this] { return cancelCellEditor(); },
//                            [this] { return entriesChanged(); }});
//
// The guard watches the window and the controls it has when the guard is
// made (make it last, so it sees Esc ahead of the controls' own filters: a
// closed combo's type-ahead would eat Esc). An open drop-down, calendar or
// editor is a window of its own, or made later, and keeps its own Esc.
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
        // When set, replaces `unsaved` and `question`: the question for what
        // closing now would lose, empty when nothing would be.
        std::function<QString()> ask;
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
