#include "batch/batchwindow.h"

#include "cheque/entryformats.h"
#include "cheque/frmMain.h"
#include "storage/batches.h"
#include "storage/cheques.h"
#include "storage/storedamount.h"
#include "widgets/escapeguard.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>

using namespace batch;

namespace {

// What makes a row the cheque a register row holds: payee, date, number, amount.
QStringList matchedCells(const QStringList &cells)
{
    return {cells.value(ColPayee), cells.value(ColDate), cells.value(ColNumber), cells.value(ColAmount)};
}

QString rowName(const GridRow &row, int index)
{
    return row.value(ColSerial).isEmpty() ? QString::number(index + 1) : row.value(ColSerial);
}

} // namespace

BatchWindow::BatchWindow(const QString &name, QWidget *owner, const QString &title, ProgramTimer timer)
    : Window(name, owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_run(timer)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    m_run.setPrintRow([this](const RunRow &row, const RunPin &pin) { return printRow(row, pin); });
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
    EscapeGuard::Hooks hooks;
    hooks.ask = [this] { return closeQuestion(); };
    m_guard = new EscapeGuard(this, hooks);
}

void BatchWindow::closeAsked()
{
    if (!m_guard || m_guard->closeConfirmed())
        close();
}

QString BatchWindow::closeQuestion()
{
    // Only rows never handed to a printer can be lost: the others are the
    // register's or the spooler's now, and are compared without them.
    const QList<GridRow> rows = gridRows();
    QList<GridRow> notHanded;
    QList<GridRow> handed;
    QList<int> gridIndex;
    for (int i = 0; i < rows.size(); ++i) {
        if (m_run.wasHandedOver(m_run.rowId(i + 1))) {
            handed << rows[i];
        } else {
            notHanded << rows[i];
            if (batch::RowsEntered({rows[i]}, {}))
                gridIndex << i + 1;
        }
    }
    QList<GridRow> kept;
    for (const GridRow &row : std::as_const(m_keptRows))
        if (!handed.contains(row))
            kept << row;
    if (!batch::RowsEntered(notHanded, kept))
        return QString();
    return m_run.closeQuestion(gridIndex);
}

void BatchWindow::GetNewNos()
{
    const frmMain *screen = frmMain::existing();
    const qint32 key = screen ? screen->MBankauto : 0;
    const QSignalBlocker quiet(m_startNumberBox);
    // The cheque screen's rule: a new account starts at its cheque book's
    // first number. A number that cannot be read, or an account past its
    // last number, is said once and proposes the first.
    const Result<qint64> next = NextChequeNumber(key);
    if (!next.ok() && next.error() != m_lastProposalError)
        ShowMessage(next.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    m_lastProposalError = next.error();
    m_startNumberBox->setText(batch::ChequeNumberText(next.valueOr(1)));
    m_proposedNumber = m_startNumberBox->text();
}

void BatchWindow::refreshProposedNumber()
{
    if (m_startNumberBox->text() == m_proposedNumber && !m_run.isRunning())
        GetNewNos();
}

std::optional<qint64> BatchWindow::startNumber()
{
    const QString field = QStringLiteral("Starting CNo.");
    const Result<std::optional<qint64>> read = entry::ReadChequeNumber(m_startNumberBox->text(), field);
    if (read.ok() && read.value())
        return read.value();
    ShowMessage(read.ok() ? QStringLiteral("The %1 box is empty: give the number of the first cheque.").arg(field)
                          : read.error(),
                QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    m_startNumberBox->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

bool BatchWindow::rowsPrintable(const QList<GridRow> &rows, int places, const QString &rowText, bool emptyNumberPrints)
{
    // A cheque number that is no whole number ("12A" from a worksheet or the
    // clipboard) would be printed and recorded as 0.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,19}$"));
    for (int i = 0; i < rows.size(); ++i) {
        QString why;
        const std::optional<words::DecimalText> amount = entry::ReadNumber(rows[i].value(ColAmount));
        const AmountRefusal refusal = amount ? RefuseStoredAmount(*amount, places) : AmountRefusal::None;
        if (refusal != AmountRefusal::None)
            why = AmountRefusalMessage(refusal, places);
        else if (!(digits.match(rows[i].value(ColNumber).trimmed()).hasMatch() && ChequeNumberIn(rows[i].value(ColNumber)))
                 && !(emptyNumberPrints && rows[i].value(ColNumber).trimmed().isEmpty()))
            why = QStringLiteral("the cheque number \"%1\" is not a number.").arg(rows[i].value(ColNumber));
        if (!why.isEmpty()) {
            ShowMessage(rowText.arg(rowName(rows[i], i), why), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
            return false;
        }
    }
    return true;
}

bool BatchWindow::settleRegisteredNumbers(bool record, int places)
{
    m_printAs.clear();
    m_run.setRowRegisterKeys({});
    m_run.setRowsLeftOut({});
    const std::optional<RunPin> pin = GridPrintRun::PinShownAccount(record);
    if (!pin)
        return true; // the start says the cheque screen shows no account
    const QList<GridRow> rows = gridRows();
    QHash<quint64, HeldNumber> leftOut;
    QHash<quint64, HeldNumber> added; // rows Add to PDC recorded, with their register rows
    QStringList heldLines, addedNames;
    QSet<qint64> given; // a register row prints once, for the first row that is its cheque
    const auto readFailed = [this](const QString &error) {
        ShowMessage(QStringLiteral("The register could not be read; nothing was printed.\n%1").arg(error), QMessageBox::Ok,
                    QString(), QMessageBox::Warning, this);
        return false;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow &row = rows[i];
        const qint64 number = row.value(ColNumber).trimmed().toLongLong();
        if (number <= 0)
            continue;
        Result<std::optional<HeldNumber>> holding = ChequeNumberTaken(pin->accountKey, number);
        if (!holding.ok())
            return readFailed(holding.error());
        if (!holding.value())
            continue;
        const quint64 id = m_run.rowId(i + 1);
        if (m_run.wasHandedOver(id))
            continue; // its own print has the number (waiting, printed, or offered for recording): the start names it
        const QString name = QStringLiteral("%1 (%2)").arg(rowName(row, i), row.value(ColNumber));
        if (record) {
            HeldNumber self; // the row as Add to PDC would have recorded it
            self.party = row.value(ColPayee);
            self.amount = Amount::fromDecimalOrZero(entry::ReadNumber(row.value(ColAmount)), places);
            self.chequeDate = ParseGridDate(row.value(ColDate)).value_or(QDate());
            const Result<std::optional<qint64>> unprinted =
                UnprintedBatchRow(pin->accountKey, number, self.party, self.amount, self.chequeDate);
            if (!unprinted.ok())
                return readFailed(unprinted.error());
            if (unprinted.value() && !given.contains(*unprinted.value())) {
                // Printed as that row only while no other issued cheque holds the number too.
                holding = ChequeNumberTaken(pin->accountKey, number, *unprinted.value());
                if (!holding.ok())
                    return readFailed(holding.error());
                if (!holding.value()) {
                    given.insert(*unprinted.value());
                    m_printAs.insert(id, {*unprinted.value(), matchedCells(row)});
                    self.key = *unprinted.value();
                    added.insert(id, self);
                    addedNames << name;
                    continue;
                }
            }
        }
        leftOut.insert(id, *holding.value());
        heldLines << QStringLiteral("%1: %2").arg(name, DescribeHeldNumber(*holding.value(), number));
    }
    if (!added.isEmpty()) {
        if (AskYesNo(QStringLiteral("%1 cheques of this list were added to the register without printing. Print them as "
                                    "those register rows?\n%2")
                         .arg(added.size())
                         .arg(addedNames.join(QStringLiteral(", "))),
                     QString(), this)) {
            QHash<quint64, qint64> keys;
            for (auto it = m_printAs.cbegin(); it != m_printAs.cend(); ++it)
                keys.insert(it.key(), it->key);
            m_run.setRowRegisterKeys(keys);
        } else {
            m_printAs.clear();
            leftOut.insert(added);
        }
    }
    if (!heldLines.isEmpty())
        ShowMessage(QStringLiteral("These rows will not be printed: their cheque numbers are already issued on %1:\n%2")
                        .arg(pin->accountLabel, heldLines.join(QLatin1Char('\n'))),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    if (!rows.isEmpty() && leftOut.size() >= rows.size()) {
        m_printAs.clear();
        m_run.setRowRegisterKeys({});
        ShowMessage(QStringLiteral("No cheque of this list is left to print."), QMessageBox::Ok, QString(),
                    QMessageBox::Information, this);
        return false;
    }
    m_run.setRowsLeftOut(leftOut);
    return true;
}

RowPrint BatchWindow::printRow(const RunRow &row, const RunPin &pin)
{
    RunRow toPrint = row;
    // A row edited since the start is another cheque now: it prints as a new
    // one, and the register refuses its number if the account issued it.
    const auto as = m_printAs.constFind(row.id);
    if (toPrint.registerKey && (as == m_printAs.cend() || as->cells != matchedCells(row.cells)))
        toPrint.registerKey = 0;
    // The register row takes its print date as its hold ends printed.
    return PrintRunRow(toPrint, pin);
}

void BatchWindow::holdForRun(bool running, const QList<QWidget *> &controls)
{
    if (running) {
        if (!m_heldControls.isEmpty())
            return; // held already: the states taken first are the controls' own
        for (QWidget *w : controls) {
            // Its own state, not its parent's: a control in a disabled frame keeps its own.
            m_heldControls.append({w, !w->testAttribute(Qt::WA_ForceDisabled)});
            w->setEnabled(false);
        }
        return;
    }
    for (const auto &held : std::as_const(m_heldControls))
        if (held.first)
            held.first->setEnabled(held.second);
    m_heldControls.clear();
}
