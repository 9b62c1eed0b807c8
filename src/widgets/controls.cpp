/*
 * Finds a window's controls by walking its object tree and sets captions according to control
 * type. collect gathers descendants depth first, skipping other windows but walking into menus;
 * FindControl and FindControlElement filter that list by case-blind name and the "index" property.
 * The remaining functions build preset widgets, and ShowCaptionsWhole widens labels that are too
 * narrow for their text.
 */
#include "widgets/controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QFont>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace {
void collect(QObject *parent, QList<QObject *> &out)
{
    for (QObject *child : parent->children()) {
        // Menus are popup windows but belong to this form, so only non-menu windows are skipped,
        // along with their whole subtree.
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow() && !qobject_cast<QMenu *>(w))
            continue;
        // Each child comes before its own children, which gives depth-first order in creation
        // order.
        out.append(child);
        collect(child, out);
    }
}

bool sameName(const QObject *o, const QString &name)
{
    return o->objectName().compare(name, Qt::CaseInsensitive) == 0;
}
} // namespace

QList<QObject *> FormControls(QWidget *form)
{
    QList<QObject *> out;
    if (form)
        collect(form, out);
    return out;
}

QObject *FindControl(QWidget *form, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // The whole list is rebuilt on each lookup, and the first match in tree order wins.
    for (QObject *o : FormControls(form))
        if (sameName(o, name) && !o->property("index").isValid())
            return o;
    return nullptr;
}

QObject *FindControlElement(QWidget *form, const QString &name, int index)
{
    if (name.isEmpty())
        return nullptr;
    for (QObject *o : FormControls(form)) {
        if (!sameName(o, name))
            continue;
        bool ok = false;
        // The property must convert to an int, so an index stored as the text "2" matches 2.
        const int i = o->property("index").toInt(&ok);
        if (ok && i == index)
            return o;
    }
    return nullptr;
}

QString QtCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size() + 2);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        out += c;
        // A trailing "&" has no next character and stays single.
        if (c != QLatin1Char('&') || i + 1 == caption.size())
            continue;
        const QChar next = caption.at(i + 1);
        // "&File" stays unchanged, "&&" is copied as is, and "Backup & Restore" becomes "Backup &&
        // Restore".
        if (next == QLatin1Char('&')) {
            out += next; // already a plain ampersand
            ++i;
        } else if (next == QLatin1Char(' ')) {
            out += QLatin1Char('&');
        }
    }
    return out;
}

bool SetControlCaption(QObject *control, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A picture has no caption; setting text would drop its image.
        if (!label->pixmap().isNull())
            return false;
        // A label gets the caption unconverted.
        label->setText(caption);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(QtCaption(caption));
        return true;
    }
    if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        frame->setTitle(QtCaption(caption));
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(control)) {
        menu->setTitle(QtCaption(caption));
        return true;
    }
    if (auto *action = qobject_cast<QAction *>(control)) {
        // A separator's text would be drawn beside its line.
        if (caption == QLatin1String("-"))
            action->setSeparator(true);
        // A separator never turns back into an item, so every later caption it is given is
        // dropped.
        action->setText(action->isSeparator() ? QString() : QtCaption(caption));
        return true;
    }
    return false;
}

QLabel *WordingLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->hide();
    return l;
}

QPushButton *BarButton(QWidget *bar, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, bar);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, Enter in the window does not press the button.
    b->setAutoDefault(false);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(6.75);
    f.setBold(true);
    b->setFont(f);
    return b;
}

QComboBox *EditableCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // NoInsert keeps typed text out of the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void ShowCaptionsWhole(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // Labels of other windows are skipped, as are hidden, wrapped, empty, picture, rich-text
        // and multi-line labels.
        if (label->window() != window || !label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty()
            || !label->pixmap().isNull() || label->textFormat() == Qt::RichText || label->text().contains(u'\n'))
            continue;
        const QMargins m = label->contentsMargins();
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + m.left() + m.right() + 2;
        const int extra = needed - label->width();
        if (extra <= 0)
            continue;
        // The label grows left as far as x = 0 allows, and the rest goes right. Text 80 px wide in
        // a 70 px label at x = 5 needs 82, so extra is 12, left becomes 0 and the width becomes
        // 82.
        const int left = std::max(0, label->x() - extra);
        label->setGeometry(left, label->y(), needed, label->height());
    }
}
