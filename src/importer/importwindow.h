#pragma once
// What the import windows share: the Admin check of their own handlers, a
// long copy run with its progress shown and a Cancel, and a clickable label.
#include "storage/importrows.h"

#include <QLabel>
#include <QString>

class QWidget;

// True for an Admin; otherwise says "Access denied" and gives false.
bool RequireImportAdmin(QWidget *parent);

// A label that reports a click.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class QProgressDialog;
// The progress window of a copy; its callback answers false once Cancel was pressed.
class CopyProgress
{
public:
    CopyProgress(QWidget *parent, const QString &caption);
    ~CopyProgress();
    ImportProgress callback();

private:
    QProgressDialog *m_dialog;
};
