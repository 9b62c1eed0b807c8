#include "widgets/controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace {
void collect(QObject *parent, QList<QObject *> &out)
{
    for (QObject *child : parent->children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow() && !qobject_cast<QMenu *>(w))
            continue;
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
        const int i = o->property("index").toInt(&ok);
        if (ok && i == index)
            return o;
    }
    return nullptr;
}

bool SetControlCaption(QObject *control, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A picture has no caption; setting text would drop its image.
        if (!label->pixmap().isNull())
            return false;
        label->setText(caption);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(caption);
        return true;
    }
    if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        frame->setTitle(caption);
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(control)) {
        menu->setTitle(caption);
        return true;
    }
    if (auto *action = qobject_cast<QAction *>(control)) {
        action->setText(caption);
        return true;
    }
    return false;
}
