/*
 * Runs a timed batch print over a grid's rows. Each tick, BatchRun asks nextRow, rowsLeft and
 * printRow; printRow hands a RunRow to the print function (PrintRunRow unless replaced) and keeps
 * the outcome per row id. The outcome goes in m_states for this run, and in m_unrecorded, m_sent,
 * m_leftInDoubt and m_printedLate, which outlast the run. Rows are known by ids kept in their
 * serial cell, so a row keeps its id when it moves; the id list is cached until the grid's model
 * signals a change. When BatchRun finishes, applyEnd sorts the rows through EndOfRun, names them
 * for reportEnd and removes the printed ones. setGrid must come before any start.
 */
#include "batch/gridprintrun.h"

#include "batch/batchgrid.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "printing/jobprint.h"
#include "printing/indoubt.h"
#include "printing/printgate.h"
#include "printing/spooler.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "base/session.h"

#include <QApplication>
#include <QColor>
#include <QLabel>

namespace batch {

namespace {
// The item data role under which a row's id sits in its serial cell; rowId writes it, and
// gridRowOf and applyEnd read it back.
constexpr int RowIdRole = Qt::UserRole + 40;
const QColor UnrecordedColour(255, 200, 200);
const QColor SentColour(255, 235, 160);
const QColor PrintedColour(200, 235, 200);
// Shared by every GridPrintRun in the process and pre-incremented, so the first id handed out is 1
// and 0 can mean "no row".
quint64 s_lastId = 0;

} // namespace

// Puts each current row into exactly one list by its state; a row with no state counts as Untried.
// Example: rows [5, 7] with states {5: Printed, 9: PrintedNotRecorded} give remove [5], untried
// [7] and printedNotRecorded [9], the last one from the second loop.
RunEnd EndOfRun(const QList<quint64> &rowsNow, const QHash<quint64, RowState> &states)
{
    RunEnd end;
    for (quint64 id : rowsNow) {
        switch (states.value(id, RowState::Untried)) {
        case RowState::Untried:
            end.untried << id;
            break;
        case RowState::Printed:
            end.remove << id;
            break;
        case RowState::NotPrinted:
            end.notPrinted << id;
            break;
        case RowState::AlreadyRecorded:
            end.alreadyRecorded << id;
            break;
        case RowState::PrintedNotRecorded:
            end.printedNotRecorded << id;
            break;
        case RowState::InDoubt:
            end.inDoubt << id;
            break;
        case RowState::PrintedMeanwhile:
            end.printedMeanwhile << id;
            break;
        }
    }
    // A printed cheque that is not in the register is named even when its
    // row was deleted meanwhile: the paper exists.
    for (auto it = states.begin(); it != states.end(); ++it)
        if (it.value() == RowState::PrintedNotRecorded && !rowsNow.contains(it.key()))
            end.printedNotRecorded << it.key();
    return end;
}

// m_printRow starts as PrintRunRow. The finished handler runs applyEnd before re-emitting, so
// lastEnd() is already filled when listeners see finished.
GridPrintRun::GridPrintRun(ProgramTimer timer, QObject *parent)
    : QObject(parent), m_run(timer), m_printRow(&PrintRunRow)
{
    m_run.setNextRow([this] { return nextRow(); });
    m_run.setRowsLeft([this] { return rowsLeft(); });
    m_run.setPrintRow([this](int row) { return printRow(row); });
    m_run.setBusy(&PrintAtWork);
    connect(&m_run, &BatchRun::progress, this, &GridPrintRun::progress);
    connect(&m_run, &BatchRun::finished, this, [this](bool stopped) {
        applyEnd(stopped);
        emit finished(stopped);
    });
    // A late ending carries only the reserved register key, so the row is found by searching
    // m_sentKeys by value; the first match is followed, and an ending whose key no row holds is
    // ignored.
    WatchLateEndings(this, [this](const LateEnding &ending) {
        for (auto it = m_sentKeys.cbegin(); it != m_sentKeys.cend(); ++it)
            if (it.value() == ending.key) {
                followLateEnding(it.key(), ending);
                return;
            }
    });
}

// Polls the holds kept for unrecorded cheques. Null holds and holds with any other end stay; erase
// returns the next element, so the iterator advances only in the branch that keeps the entry.
void GridPrintRun::followRecorded()
{
    for (auto it = m_unrecordedHolds.begin(); it != m_unrecordedHolds.end();) {
        if (!it.value() || it.value()->ended() != HoldEnd::Printed) {
            ++it;
            continue;
        }
        // Recorded through its hold by a later print on the account: a
        // printed row, never printed again, gone at the end of the next run.
        const quint64 id = it.key();
        m_unrecorded.remove(id);
        it = m_unrecordedHolds.erase(it);
        // Job 0 means "recorded by another print", which rowsNotPrintedAgain tells apart from a
        // spooler job number above 0.
        m_printedLate.insert(id, 0);
        // Only a row this run tried gets the Printed state, which makes EndOfRun put it in remove
        // at this run's end.
        if (m_states.contains(id))
            m_states.insert(id, RowState::Printed);
        // 0 means the row is no longer in the grid, or no grid is set: only the bookkeeping
        // changes.
        if (const int r = m_grid ? gridRowOf(id) : 0)
            markRow(r, PrintedColour, QStringLiteral("Printed, and recorded in the register since"));
    }
}

// A row handed to a printer in any earlier run (printed unrecorded, sent or in doubt, or printed
// late) is never offered again.
bool GridPrintRun::printable(quint64 id) const
{
    return !m_unrecorded.contains(id) && !m_sent.contains(id) && !m_printedLate.contains(id);
}

// Printed: the row leaves m_sent with its job kept, and applyEnd removes it from the grid.
// NotPrinted: every trace is dropped, including its state, so nextRow may try it again in this
// run. InDoubt: it stays in m_sent and joins m_leftInDoubt, and its key goes because no further
// answer will be matched.
void GridPrintRun::followLateEnding(quint64 id, const LateEnding &ending)
{
    const int r = m_grid ? gridRowOf(id) : 0;
    switch (ending.end) {
    case HoldEnd::Printed:
        // On paper and recorded: a printed row, never printed again, gone at the end of the next run.
        m_sent.remove(id);
        m_sentKeys.remove(id);
        m_printedLate.insert(id, ending.jobId);
        if (m_states.contains(id))
            m_states.insert(id, RowState::Printed);
        if (r)
            markRow(r, PrintedColour,
                    QStringLiteral("Printed: the printer's spooler took it after all (job %1)").arg(ending.jobId));
        break;
    case HoldEnd::NotPrinted:
        // Nothing came out: the row is a cheque to print like any other.
        m_sent.remove(id);
        m_sentKeys.remove(id);
        m_states.remove(id);
        if (r)
            unmarkRow(r);
        break;
    case HoldEnd::InDoubt:
        // m_sent is kept, so printable stays false and isLeftInDoubt becomes true.
        m_leftInDoubt.insert(id);
        m_sentKeys.remove(id);
        if (r)
            markRow(r, SentColour,
                    QStringLiteral("Handed to the printer, whose spooler never answered: in doubt, asked about at the "
                                   "next print on the account"));
        break;
    default:
        break;
    }
}

// Returns 0 outside the data rows. textMatrix and cellData count the fixed rows, while item() is
// indexed without them, hence the subtraction.
quint64 GridPrintRun::rowId(int gridRow)
{
    if (gridRow < m_grid->fixedRows() || gridRow >= m_grid->rows())
        return 0;
    const quint64 id = m_grid->cellData(gridRow, ColSerial, RowIdRole).toULongLong();
    if (id)
        return id;
    // Writing the cell's own text back makes sure it has an item to hold the id. Together with
    // setData, this emits dataChanged and clears m_rowIdsValid.
    m_grid->setTextMatrix(gridRow, ColSerial, m_grid->textMatrix(gridRow, ColSerial)); // the cell carries the id
    QTableWidgetItem *item = m_grid->item(gridRow - m_grid->fixedRows(), ColSerial);
    if (!item)
        return 0;
    item->setData(RowIdRole, ++s_lastId);
    return s_lastId;
}

// Linear scan over the data rows; 0 when no row carries the id.
int GridPrintRun::gridRowOf(quint64 id) const
{
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r)
        if (m_grid->cellData(r, ColSerial, RowIdRole).toULongLong() == id)
            return r;
    return 0;
}

// Drops every connection from the previous grid's model to this object before taking the new one,
// so an old grid can no longer clear the cache.
void GridPrintRun::setGrid(FlexGrid *grid)
{
    if (m_grid)
        disconnect(m_grid->model(), nullptr, this, nullptr);
    m_grid = grid;
    m_rowIdsValid = false;
    if (!grid)
        return;
    // Any change to the grid's rows or cells (a row added, moved or deleted
    // during the run, an edit, a mark) makes the next look read the ids afresh.
    const auto changed = [this] { m_rowIdsValid = false; };
    QAbstractItemModel *model = grid->model();
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
}

// Rebuilt when a model signal cleared the flag or the row count differs from the cached list. The
// returned reference stays valid only until the next rebuild.
const QList<quint64> &GridPrintRun::rowIds()
{
    if (!m_rowIdsValid || m_rowIds.size() != m_grid->rows() - m_grid->fixedRows()) {
        QList<quint64> ids;
        ids.reserve(m_grid->rows() - m_grid->fixedRows());
        for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r)
            ids << rowId(r);
        m_rowIds = ids;
        m_rowIdsValid = true; // after the ids are given: giving one changes the grid
    }
    return m_rowIds;
}

// Not cached: reads every row afresh and may hand out ids to rows that have none yet.
QList<RunRow> GridPrintRun::rowsNow()
{
    QList<RunRow> rows;
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r) {
        RunRow row;
        row.id = rowId(r);
        row.gridRow = r;
        rows << row;
    }
    return rows;
}

// The first row in grid order that is printable and untried in this run, as a grid row counting
// fixed rows; 0 when none is left.
int GridPrintRun::nextRow()
{
    const QList<quint64> &ids = rowIds();
    for (int i = 0; i < ids.size(); ++i) {
        const quint64 id = ids[i];
        if (printable(id) && m_states.value(id, RowState::Untried) == RowState::Untried)
            return m_grid->fixedRows() + i;
    }
    return 0;
}

int GridPrintRun::rowsLeft()
{
    int n = 0;
    for (const quint64 id : rowIds())
        n += printable(id) && m_states.value(id, RowState::Untried) == RowState::Untried;
    return n;
}

// Refuses while a run goes on or without a grid. Rows the register check left out are marked
// AlreadyRecorded before the run starts, so nextRow skips them and EndOfRun names them; m_heldBy
// starts with their holders for the end report.
bool GridPrintRun::start(const RunPin &pin)
{
    if (m_run.isRunning() || !m_grid)
        return false;
    m_pin = pin;
    // A new run the user asked for: cheques left in doubt are asked about again, once.
    AskAgainAboutLeftInDoubt();
    m_pausedOn.clear();
    m_refusal.clear();
    m_states.clear();
    m_lastEnd = Named();
    // Rows the register check left out count as tried: they stay in the grid and are named at the end.
    m_heldBy = m_leftOut;
    for (auto it = m_leftOut.cbegin(); it != m_leftOut.cend(); ++it)
        m_states.insert(it.key(), RowState::AlreadyRecorded);
    return m_run.start();
}

void GridPrintRun::stop()
{
    m_run.stop();
}

// Returns Busy when nothing happened and Printed only for the Printed state. Every other outcome,
// InDoubt and PrintedNotRecorded included, returns Failed.
BatchRun::RowResult GridPrintRun::printRow(int gridRow)
{
    RunRow row;
    row.id = rowId(gridRow);
    row.gridRow = gridRow;
    // 0 when the window gave no key for the row: the cheque prints as a new register row.
    row.registerKey = m_registerKeys.value(row.id);
    for (int c = 0; c < m_grid->cols(); ++c)
        row.cells << m_grid->textMatrix(gridRow, c);
    // Tried before it prints: whatever happens inside the print (a message
    // box, the user's own edits), the row is not tried again in this run.
    m_states.insert(row.id, RowState::NotPrinted);
    // A tick comes whichever window is active: the run's window holds its prints.
    const PrintStartedFrom from(m_parent);
    // With no print function set, the default RowPrint leaves the row NotPrinted.
    const RowPrint result = m_printRow ? m_printRow(row, m_pin) : RowPrint();
    // The print may have recorded earlier unrecorded cheques through their holds, so those are
    // settled right after it.
    followRecorded();
    if (result.busy || !result.pause.isEmpty()) {
        m_states.remove(row.id); // nothing happened: the row is tried at a later tick
        // A read that failed is not "no account": the run waits, and says why once.
        if (!result.pause.isEmpty() && result.pause != m_pausedOn) {
            m_pausedOn = result.pause;
            ShowMessage(result.pause, QMessageBox::Ok, QString(), QMessageBox::Warning, m_parent);
        }
        return BatchRun::RowResult::Busy;
    }
    m_pausedOn.clear();
    m_states.insert(row.id, result.state);
    if (result.heldBy)
        m_heldBy.insert(row.id, *result.heldBy);
    // A job is kept only when the print returned one. The row is looked up again because the grid
    // may have changed during the print.
    if (result.state == RowState::PrintedNotRecorded && result.job) {
        m_unrecorded.insert(row.id, *result.job);
        if (result.unrecorded)
            m_unrecordedHolds.insert(row.id, result.unrecorded);
        if (const int now = gridRowOf(row.id))
            markRow(now, UnrecordedColour, QStringLiteral("Printed, not recorded"));
    }
    if (result.state == RowState::InDoubt) {
        m_sent.insert(row.id);
        // A fresh send clears any earlier doubt about the same row.
        m_leftInDoubt.remove(row.id);
        if (const int now = gridRowOf(row.id))
            markRow(now, SentColour, QStringLiteral("Handed to the printer; whether it printed is not known yet"));
        // Only a positive reserved key can be matched by a late ending.
        if (result.reservedKey > 0) {
            m_sentKeys.insert(row.id, result.reservedKey);
            // The answer may have come while the print was still saying what became of it.
            if (const std::optional<LateEnding> ended = LateEndingOfRow(result.reservedKey))
                followLateEnding(row.id, *ended);
        }
    }
    if (!result.refusal.isEmpty())
        m_refusal = result.refusal;
    if (result.stopRun)
        m_run.stop();
    return result.state == RowState::Printed ? BatchRun::RowResult::Printed : BatchRun::RowResult::Failed;
}

QString GridPrintRun::rowName(int gridRow) const
{
    // The name of a row in every message, "serial (cheque number)".
    return QStringLiteral("%1 (%2)").arg(m_grid->textMatrix(gridRow, ColSerial), m_grid->textMatrix(gridRow, ColNumber));
}

// Colours the serial and number cells and puts the reason on the number cell. The change emits
// dataChanged, which invalidates the cached ids.
void GridPrintRun::markRow(int gridRow, const QColor &colour, const QString &tip)
{
    m_grid->setCellBackColor(gridRow, ColSerial, colour);
    m_grid->setCellBackColor(gridRow, ColNumber, colour);
    if (QTableWidgetItem *item = m_grid->item(gridRow - m_grid->fixedRows(), ColNumber))
        item->setToolTip(tip);
}

void GridPrintRun::unmarkRow(int gridRow)
{
    // Clearing the background role removes the colour markRow set.
    for (int col : {int(ColSerial), int(ColNumber)})
        if (QTableWidgetItem *item = m_grid->item(gridRow - m_grid->fixedRows(), col))
            item->setData(Qt::BackgroundRole, QVariant());
    if (QTableWidgetItem *item = m_grid->item(gridRow - m_grid->fixedRows(), ColNumber))
        item->setToolTip(QString());
}

// Each row gets at most one reason, taken in this order: printed late with a job, printed late and
// recorded since, left in doubt, sent, unrecorded. Example: a row in both m_sent and m_leftInDoubt
// gets the doubt text, not "has not answered yet".
QStringList GridPrintRun::rowsNotPrintedAgain()
{
    QStringList out;
    if (!m_grid)
        return out;
    followRecorded();
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r) {
        const quint64 id = rowId(r);
        QString why;
        // value() gives 0 for an absent id, so a job number above 0 is tested first and contains()
        // then catches the 0 entries.
        if (m_printedLate.value(id) > 0)
            why = QStringLiteral("printed: the printer's spooler took it after all (job %1)").arg(m_printedLate.value(id));
        else if (m_printedLate.contains(id))
            why = QStringLiteral("printed, and recorded in the register since");
        else if (isLeftInDoubt(id))
            why = QStringLiteral("handed to the printer, whose spooler never answered: it may have printed, and is "
                                 "asked about at the next print on the account");
        else if (m_sent.contains(id))
            why = QStringLiteral("handed to the printer, whose spooler has not answered yet: it may still print");
        else if (m_unrecorded.contains(id))
            why = QStringLiteral("printed, and not recorded in the register yet");
        if (!why.isEmpty())
            out << QStringLiteral("%1: %2").arg(rowName(r), why);
    }
    return out;
}

// `lose` holds grid rows counting fixed rows. Rows handed over are sorted into their groups first,
// so such a row in `lose` never counts as lost. The result is empty when nothing is lost, and
// UnsavedRowsQuestion when rows are lost but none was handed over.
QString GridPrintRun::closeQuestion(const QList<int> &lose)
{
    followRecorded();
    QStringList waiting, doubt, printed, unrecorded, lost;
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r) {
        const quint64 id = rowId(r);
        if (m_printedLate.contains(id))
            printed << rowName(r);
        else if (isLeftInDoubt(id))
            doubt << rowName(r);
        else if (m_sent.contains(id))
            waiting << rowName(r);
        else if (m_unrecorded.contains(id))
            unrecorded << rowName(r);
        else if (lose.contains(r))
            lost << rowName(r);
    }
    if (lost.isEmpty())
        return QString(); // nothing is lost: the rows handed over are the register's or the spooler's now
    if (waiting.isEmpty() && doubt.isEmpty() && printed.isEmpty() && unrecorded.isEmpty())
        return UnsavedRowsQuestion;
    QStringList lines;
    lines << QStringLiteral("These cheques in the grid have not been printed or recorded: %1. Close the window and "
                            "lose them?")
                 .arg(lost.join(QStringLiteral(", ")));
    if (!waiting.isEmpty())
        lines << QStringLiteral("Handed to the printer, whose spooler has not answered yet (this program records what "
                                "became of it when the spooler answers): %1")
                     .arg(waiting.join(QStringLiteral(", ")));
    if (!doubt.isEmpty())
        lines << QStringLiteral("Handed to the printer, whose spooler never answered (it may have printed; asked about "
                                "at the next print on the account): %1")
                     .arg(doubt.join(QStringLiteral(", ")));
    if (!unrecorded.isEmpty())
        lines << QStringLiteral("Printed, not recorded in the register yet (recorded at the next print on the "
                                "account): %1")
                     .arg(unrecorded.join(QStringLiteral(", ")));
    if (!printed.isEmpty())
        lines << QStringLiteral("Printed and recorded: %1").arg(printed.join(QStringLiteral(", ")));
    return lines.join(QStringLiteral("\n\n"));
}

// The stopped flag is not used: the end is read from the rows and states as they are.
void GridPrintRun::applyEnd(bool)
{
    QList<quint64> ids;
    for (const RunRow &r : rowsNow())
        ids << r.id;
    const RunEnd end = EndOfRun(ids, m_states);
    m_lastEnd = Named();
    // A row gone from the grid is named only when it is an unrecorded cheque, by its cheque
    // number; other rows gone from the grid are left out.
    auto names = [this](const QList<quint64> &list) {
        QStringList out;
        for (quint64 id : list) {
            if (const int r = gridRowOf(id))
                out << rowName(r);
            else if (m_unrecorded.contains(id))
                out << m_unrecorded.value(id).cheque.chequeNumber;
        }
        return out;
    };
    m_lastEnd.notPrinted = names(end.notPrinted);
    m_lastEnd.alreadyRecorded = names(end.alreadyRecorded);
    // One holder entry per id, empty when the row or its holder is missing. The series count is
    // read from the row's number cell, 0 when it cannot be read.
    for (quint64 id : end.alreadyRecorded) {
        const int r = gridRowOf(id);
        const auto held = m_heldBy.constFind(id);
        m_lastEnd.alreadyRecordedHolders
            << (r && held != m_heldBy.cend() ? DescribeHeldNumber(*held, SeriesCount(m_grid->textMatrix(r, ColNumber)).value_or(0))
                                             : QString());
    }
    m_lastEnd.printedNotRecorded = names(end.printedNotRecorded);
    m_lastEnd.inDoubt = names(end.inDoubt);
    m_lastEnd.printedMeanwhile = names(end.printedMeanwhile);
    // Rows the spooler took after all leave with the printed ones.
    for (int r = m_grid->rows() - 1; r >= m_grid->fixedRows(); --r)
        if (const quint64 id = m_grid->cellData(r, ColSerial, RowIdRole).toULongLong();
            end.remove.contains(id) || m_printedLate.contains(id)) {
            // The row is gone, so its late-print entry goes with it.
            m_printedLate.remove(id);
            m_grid->removeRow(r - m_grid->fixedRows());
        }
}

// Each kept job is recorded through its hold. On success, a note about a row settled meanwhile is
// shown, the row leaves the grid and both entries are dropped. On failure, the job stays and
// *error keeps the reason of the last failure.
QStringList GridPrintRun::recordUnrecorded(QString *error)
{
    QStringList left;
    for (auto it = m_unrecorded.begin(); it != m_unrecorded.end();) {
        QString why, note;
        if (RecordJob(it.value(), &why, m_unrecordedHolds.value(it.key()), &note).isValid()) {
            // Its row had been settled meanwhile: what its ending did is said.
            if (!note.isEmpty())
                ShowMessage(note, QMessageBox::Ok, QString(), QMessageBox::Warning, QApplication::activeWindow());
            if (const int r = gridRowOf(it.key()))
                m_grid->removeRow(r - m_grid->fixedRows());
            m_unrecordedHolds.remove(it.key());
            it = m_unrecorded.erase(it);
        } else {
            left << it.value().cheque.chequeNumber;
            if (error)
                *error = why;
            ++it;
        }
    }
    return left;
}

// Settles cheques a later print already recorded first, so they are not offered. The numbers are
// sorted for display; nothing happens when none is left or the user says No.
void GridPrintRun::offerRecording(QWidget *parent)
{
    followRecorded();
    if (m_unrecorded.isEmpty())
        return;
    QStringList numbers;
    for (const PrintJob &job : std::as_const(m_unrecorded))
        numbers << job.cheque.chequeNumber;
    numbers.sort();
    if (!AskYesNo(QStringLiteral("These cheques were printed but are not in the register: %1\n"
                                 "They will not be printed again. Record them now?")
                      .arg(numbers.join(QStringLiteral(", "))),
                  QString(), parent))
        return;
    QString error;
    const QStringList left = recordUnrecorded(&error);
    if (!left.isEmpty())
        ShowMessage(QStringLiteral("These printed cheques are still not in the register: %1\n%2")
                        .arg(left.join(QStringLiteral(", ")), error),
                    QMessageBox::Ok, QString(), QMessageBox::Critical, parent);
}

// Steps in order: pin the account, offer to record earlier unrecorded cheques, list the rows
// skipped, ask, start. A failed read or no account stops it with a warning before anything else is
// asked.
void GridPrintRun::askAndStart(QWidget *parent, bool record, const QString &noAccountText,
                               const std::function<void(bool running)> &setRunControls)
{
    // The run prints on this account and layout to its end, whatever the
    // cheque screen shows meanwhile.
    const Result<std::optional<RunPin>> pinned = PinAccountShown(record);
    if (!pinned.ok()) {
        ShowMessage(pinned.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
        return;
    }
    const std::optional<RunPin> &pin = pinned.value();
    if (!pin) {
        ShowMessage(noAccountText, QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
        return;
    }
    // Kept before recording and starting, so printRow's messages have this window as parent.
    m_parent = parent;
    offerRecording(parent);
    // Rows handed to a printer before are left out, and said so.
    const QStringList skipped = rowsNotPrintedAgain();
    if (!skipped.isEmpty()) {
        // Counted only when some row is skipped: rows still printable and not left out by the
        // register check. With none, the information box says so and no run starts.
        int toPrint = 0;
        for (const quint64 id : rowIds())
            toPrint += printable(id) && !m_leftOut.contains(id);
        ShowMessage(QStringLiteral("These rows are not printed again:\n%1").arg(skipped.join(QLatin1Char('\n')))
                        + (toPrint ? QString() : QStringLiteral("\n\nNo cheque of this list is left to print.")),
                    QMessageBox::Ok, QString(), QMessageBox::Information, parent);
        if (!toPrint)
            return;
    }
    if (ShowMessage(QStringLiteral("Do you want to Print these cheques"), QMessageBox::Yes | QMessageBox::No, QString(),
                    QMessageBox::Question, parent)
        != QMessageBox::Yes)
        return;
    // The controls are readied before start and put back when start refuses, either because a run
    // is going or because there is no grid.
    setRunControls(true);
    if (!start(*pin))
        setRunControls(false);
}

void GridPrintRun::reportEnd(QWidget *parent, bool stopped, const QString &notPrintedText, const QString &stoppedText)
{
    const Named &end = m_lastEnd;
    // The printer's refusal, named once per run, is added under the rows not printed.
    if (!end.notPrinted.isEmpty())
        ShowMessage(notPrintedText + QLatin1Char('\n') + end.notPrinted.join(QStringLiteral(", "))
                        + (m_refusal.isEmpty() ? QString() : QLatin1Char('\n') + m_refusal),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
    if (!end.alreadyRecorded.isEmpty()) {
        // Each row with the cheque that holds its number, so the user sees which cheque it would duplicate.
        QStringList lines;
        for (int i = 0; i < end.alreadyRecorded.size(); ++i) {
            // value(i) gives an empty string when the holders list is shorter, so only the row
            // name is shown.
            const QString holder = end.alreadyRecordedHolders.value(i);
            lines << (holder.isEmpty() ? end.alreadyRecorded[i] : QStringLiteral("%1: %2").arg(end.alreadyRecorded[i], holder));
        }
        ShowMessage(QStringLiteral("These cheques were not printed: their numbers are already in the register of %1:\n%2")
                        .arg(m_pin.accountLabel, lines.join(QLatin1Char('\n'))),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
    }
    if (!end.inDoubt.isEmpty())
        ShowMessage(QStringLiteral("These cheques were handed to the printer, whose spooler has not answered: whether "
                                   "they printed is not known yet. They stay in the grid and are not printed again; "
                                   "each is recorded when the spooler answers, or asked about at the next print on "
                                   "the account should this program end first:\n%1")
                        .arg(end.inDoubt.join(QStringLiteral(", "))),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
    if (!end.printedMeanwhile.isEmpty())
        ShowMessage(QStringLiteral("These cheques had printed meanwhile and were not printed again:\n%1")
                        .arg(end.printedMeanwhile.join(QStringLiteral(", "))),
                    QMessageBox::Ok, QString(), QMessageBox::Information, parent);
    // The stop is reported only when no warning about rows came before it and rows remain in the
    // grid.
    if (end.notPrinted.isEmpty() && end.alreadyRecorded.isEmpty() && end.inDoubt.isEmpty() && stopped
        && m_grid->rows() > m_grid->fixedRows())
        ShowMessage(stoppedText, QMessageBox::Ok, QString(), QMessageBox::Information, parent);
    offerRecording(parent);
}

// Reads the cheque screen only when it exists and shows an account label. A layout read that fails
// is an error; no screen or label, or an account without a layout, gives an empty pin. Settings,
// stamp, company and user are read here once.
Result<std::optional<RunPin>> GridPrintRun::PinAccountShown(bool record)
{
    RunPin pin;
    pin.record = record;
    if (const frmMain *screen = frmMain::existing(); screen && !screen->Label6()->text().isEmpty()) {
        pin.accountKey = screen->MBankauto;
        pin.accountLabel = screen->Label6()->text();
        const Result<std::optional<ChequeLayout>> layout = ReadAccountLayout(pin.accountKey);
        if (!layout.ok())
            return Failure{layout.error()};
        pin.layout = layout.value();
    }
    if (!pin.layout)
        return std::optional<RunPin>();
    pin.settings = ReadPrintSettings();
    pin.stamp = cheque::ReadCrossingStamp();
    pin.companyKey = CurrentSession().companyKey;
    pin.userKey = CurrentSession().userKey;
    return std::optional<RunPin>(pin);
}

std::optional<RunPin> GridPrintRun::PinShownAccount(bool record)
{
    // A read failure is folded into "no pin", so callers cannot tell it from no account shown.
    return PinAccountShown(record).valueOr(std::nullopt);
}

// Builds the cheque from the pin and the row's cells by column; a missing cell reads as an empty
// string and an unparsable date gives an invalid QDate.
RowPrint PrintRunRow(const RunRow &row, const RunPin &pin)
{
    ChequeToPrint cheque;
    cheque.accountKey = pin.accountKey;
    cheque.accountLabel = pin.accountLabel;
    cheque.record = pin.record;
    cheque.pins.pinnedLayout = pin.layout;
    cheque.payee = row.cells.value(ColPayee);
    cheque.date = ParseGridDate(row.cells.value(ColDate)).value_or(QDate());
    cheque.amount = row.cells.value(ColAmount);
    cheque.reference = row.cells.value(ColReference);
    // A row printed unrecorded without a number takes the account's next
    // one, as the cheque screen's Words puts it.
    const QString number = row.cells.value(ColNumber);
    // When not recording, an empty number is left unset so the account's next number is used.
    if (pin.record || !number.trimmed().isEmpty())
        cheque.chequeNumber = number;
    cheque.registerKey = row.registerKey;
    // A row added without printing prints only while it still is one.
    cheque.pins.onlyAddedUnprinted = row.registerKey != 0;
    cheque.pins.settings = pin.settings;
    cheque.pins.stamp = pin.stamp;
    cheque.pins.companyKey = pin.companyKey;
    cheque.pins.userKey = pin.userKey;
    const StoredPrint printed = PrintStoredCheque(StoredPrintKind::Batch, cheque);
    SayStoredPrint(printed);
    RowPrint result;
    result.job = printed.job;
    result.heldBy = printed.heldBy;
    result.reservedKey = printed.reservedKey;
    result.unrecorded = printed.unrecorded;
    // Busy and ReadFailed leave the default NotPrinted state, which printRow discards. DesignMode,
    // NoAccount and LayoutChanged stop the run with the row NotPrinted. NotPrinted without an
    // error lets the run go on.
    switch (printed.result) {
    case StoredPrintResult::Printed:
        result.state = RowState::Printed;
        break;
    case StoredPrintResult::PrintedNotRecorded:
        result.state = RowState::PrintedNotRecorded;
        break;
    case StoredPrintResult::AlreadyRecorded:
        result.state = RowState::AlreadyRecorded;
        break;
    case StoredPrintResult::Busy:
        result.busy = true;
        break;
    case StoredPrintResult::ReadFailed:
        result.pause = printed.error;
        break;
    case StoredPrintResult::InDoubt:
        // The spooler fell silent: the next rows would wait on it too. The
        // cheque may print: it is named as such and never printed again here.
        result.state = RowState::InDoubt;
        result.stopRun = true;
        break;
    case StoredPrintResult::AnsweredPrinted:
    case StoredPrintResult::PrintedMeanwhile:
        result.state = RowState::PrintedMeanwhile;
        break;
    case StoredPrintResult::DesignMode:
    case StoredPrintResult::NoAccount:
    case StoredPrintResult::LayoutChanged:
        result.stopRun = true;
        break;
    case StoredPrintResult::NotPrinted:
        // A printer that refused this copy refuses the next: the run stops
        // and names the reason once, the rows left in the grid.
        if (!printed.error.isEmpty()) {
            result.stopRun = true;
            result.refusal = printed.error;
        }
        break;
    default:
        break;
    }
    return result;
}

} // namespace batch
