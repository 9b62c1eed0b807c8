#pragma once
// Pieces the payee windows build the same way: named buttons, the bold name font, and
// the cheque screen's payee box refreshed after the payees changed.
#include "widgets/controls.h"
#include "widgets/forms.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace masters {

inline QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Payee names are shown bold in the names' font, which carries Arabic too.
inline QFont PayeeNameFont(const QFont &base)
{
    QFont f = base;
    f.setFamily(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

// Shows a single-instance window as asked (never modally: these windows are
// modeless) and brings it to the front.
inline QWidget *PresentWindow(QWidget *w, FormShow how)
{
    if (how != FormShow::Hidden) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}

// Esc presses the window's cancel button wherever the focus is, before the
// focused control sees the key (a find box would take it for itself).
class CancelOnEscape : public QObject
{
public:
    CancelOnEscape(QWidget *window, QPushButton *cancel);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *m_cancel;
};

// Refills the cheque screen's payee box when the screen is loaded; loads nothing.
void RefreshChequeScreenPayees();

} // namespace masters
