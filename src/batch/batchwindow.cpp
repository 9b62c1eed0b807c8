#include "batch/batchwindow.h"

#include "cheque/frmMain.h"
#include "storage/cheques.h"
#include "widgets/escapeguard.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QSignalBlocker>

BatchWindow::BatchWindow(const QString &name, QWidget *owner, const QString &title, ProgramTimer timer)
    : Window(name, owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_run(timer)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
}

void BatchWindow::closeEvent(QCloseEvent *e)
{
    // Closing ends the run: nothing more prints.
    m_closing = true;
    m_run.stop();
    Window::closeEvent(e);
}

void BatchWindow::guardEscape()
{
    new EscapeGuard(this, {{}, [this] { return batch::RowsEntered(gridRows(), m_keptRows); }, batch::UnsavedRowsQuestion});
}

void BatchWindow::GetNewNos()
{
    const frmMain *screen = frmMain::existing();
    const qint32 key = screen ? screen->MBankauto : 0;
    const QSignalBlocker quiet(m_startNumberBox);
    // The cheque screen's rule: a new account starts at its cheque book's
    // first number; a number that cannot be read proposes the first.
    m_startNumberBox->setText(batch::ChequeNumberText(NextChequeNumber(key).valueOr(1)));
}
