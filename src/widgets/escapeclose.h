#pragma once
// Esc on a window where typing is kept. An open drop-down, calendar or cell
// editor takes its own Esc and cancels only itself; an Esc that reaches the
// window closes it, after asking first while `unsaved` says entries would be
// lost (Enter answers No and keeps the window).
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class EscapeClosesWindow : public QObject
{
    Q_OBJECT
public:
    // Watches the window and the controls it has now; editors and drop-downs
    // opened later keep their own Esc.
    EscapeClosesWindow(QWidget *window, std::function<bool()> unsaved, QString question);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<bool()> m_unsaved;
    QString m_question;
};
