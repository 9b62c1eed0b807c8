#pragma once
// What the import windows share: the Admin check of their own handlers, a
// long copy run with its progress shown and a Cancel, and a clickable label.
#include "storage/importrows.h"
#include "widgets/forms.h"

#include <functional>

#include <QLabel>
#include <QString>

class QWidget;

// True for an Admin; otherwise says "Access denied" and gives false.
bool RequireImportAdmin(QWidget *parent);

// Shows an import window for an Admin as asked and returns it; anyone else
// is told "Access denied" (unless it was only to be loaded) and gets nothing.
QWidget *PresentImportWindow(const std::function<QWidget *()> &make, FormShow how);

// The closing message of a copy: what it copied and left out, that it was
// stopped, or why nothing was written. `what` names the rows ("cheques").
void ShowCopyOutcome(QWidget *parent, bool cancelled, const QString &error, const QString &summary, const QString &what);

// The line naming the values a copy left unwritten; empty when none.
QString RefusedValuesLine(const QStringList &refused);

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
    // Closes the window once the work is done, before its result is shown.
    void finish();

private:
    QProgressDialog *m_dialog;
};
