/*
 * Gives the import windows their shared helpers: an Admin gate used both before a window is made
 * and inside its own handlers, the closing message of a copy, and a progress dialog whose callback
 * the copy code calls as rows are written. CopyProgress owns its dialog until finish or its
 * destructor deletes it. The callback captures the CopyProgress itself, so it must not be called
 * after that object is gone.
 */
#include "importer/importwindow.h"

#include "base/session.h"
#include "widgets/messages.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QProgressDialog>

bool RequireImportAdmin(QWidget *parent)
{
    if (CurrentSession().isAdmin())
        return true;
    ShowMessage(QStringLiteral("Access denied  "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, parent);
    return false;
}

QWidget *PresentImportWindow(const std::function<QWidget *()> &make, FormShow how)
{
    if (!CurrentSession().isAdmin()) {
        if (how != FormShow::Hidden)
            ShowMessage(QStringLiteral("Access denied  "));
        return nullptr;
    }
    QWidget *w = make();
    if (how != FormShow::Hidden) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}

void ShowCopyOutcome(QWidget *parent, bool cancelled, const QString &error, const QString &summary, const QString &what)
{
    // A stopped copy is reported as stopped even when an error was also set; an error in turn
    // outranks the summary.
    if (cancelled)
        ShowMessage(QStringLiteral("The copy was stopped; no %1 were copied.").arg(what), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, parent);
    else if (!error.isEmpty())
        ShowMessage(QStringLiteral("No %1 were copied.\n").arg(what) + error, QMessageBox::Ok, QString(),
                    QMessageBox::Warning, parent);
    else
        ShowMessage(summary, QMessageBox::Ok, QString(), QMessageBox::NoIcon, parent);
}

QString RefusedValuesLine(const QStringList &refused)
{
    if (refused.isEmpty())
        return QString();
    return QStringLiteral("\nLeft unwritten, not a value of their kind: ") + refused.join(QStringLiteral(", "));
}

void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(e);
}

CopyProgress::CopyProgress(QWidget *parent, const QString &caption)
    : m_dialog(new QProgressDialog(caption, QStringLiteral("Cancel"), 0, 1, parent))
{
    m_dialog->setObjectName(QStringLiteral("copyProgress"));
    m_dialog->setWindowModality(Qt::WindowModal);
    // The dialog only appears if the work lasts past 300 ms; with autoClose and autoReset off,
    // reaching the maximum neither hides nor rewinds it, so only finish closes it.
    m_dialog->setMinimumDuration(300);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

CopyProgress::~CopyProgress()
{
    finish();
}

void CopyProgress::finish()
{
    delete m_dialog;
    m_dialog = nullptr;
}

ImportProgress CopyProgress::callback()
{
    return [this](int done, int total) {
        // Once finish has deleted the dialog, the callback answers true, so a late call lets the
        // work go on rather than stopping it.
        if (!m_dialog)
            return true;
        // A total of 0 still gives a range of 0..1, so an empty copy shows a plain bar rather than
        // the busy indicator that a 0..0 range gives.
        m_dialog->setMaximum(std::max(total, 1));
        m_dialog->setValue(done);
        m_dialog->setLabelText(QStringLiteral("%1 of %2 rows").arg(done).arg(total));
        // Without this, the Cancel press would not be handled during the copy and wasCanceled
        // would never turn true.
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    };
}
