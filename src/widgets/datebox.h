#pragma once
// A date picker that Tab and Shift+Tab leave, as every other field: a
// plain QDateEdit spends Tab on stepping through day, month and year, so
// keyboard entry lands in the wrong field. Typing and the arrow keys still
// move through the sections.
#include <QDateEdit>

class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr) : QDateEdit(parent) {}
    DateBox(const QDate &date, QWidget *parent) : QDateEdit(date, parent) {}

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
