#pragma once
// The timed print run of a batch grid, shared by the batch screen and the
// manual batch screen. It is pinned to the account and layout it started
// with, knows each grid row by an id that moves with the row, and keeps
// what became of every row itself: a row is tried once in a run, and a
// cheque that printed is never printed again, recorded or not.
//
//   GridPrintRun run(ProgramTimer::BatchPrint);  run.setGrid(grid);
//   run.start(pin);              // after the window's own checks
//   ... finished(stopped): run.lastEnd() says what the window tells the user
//
// The windows keep only their checks and messages.
#include "base/result.h"
#include "batch/batchrun.h"
#include "cheque/storedcheque.h"
#include "printing/printhold.h"
#include "printing/printjob.h"
#include "storage/cheques.h"
#include "storage/layouts.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FlexGrid;
class QColor;
class QWidget;

namespace batch {

enum class RowState {
    Untried,
    Printed,            // printed, and recorded when the run records
    PrintedNotRecorded, // printed; its register row could not be written
    NotPrinted,         // tried, not printed
    AlreadyRecorded,    // not printed: the account's register already holds its number
    InDoubt,            // handed to the printer, whose spooler has not answered: never printed again from here
    PrintedMeanwhile,   // its register row had printed meanwhile (or was answered as printed): not printed again
};

// What becomes of the grid's rows at the end of a run.
struct RunEnd
{
    QList<quint64> remove;             // printed: the rows leave the grid
    QList<quint64> notPrinted;         // tried and not printed: they stay
    QList<quint64> alreadyRecorded;    // their numbers are in the register: they stay, not printed
    QList<quint64> printedNotRecorded; // printed, not in the register: never printed again
    QList<quint64> inDoubt;            // sent, not known whether they printed: they stay, never printed again
    QList<quint64> printedMeanwhile;   // printed elsewhere meanwhile: they stay, not printed again
    QList<quint64> untried;            // not reached (the run stopped): they stay
};

// The end of a run from the rows the grid holds now (ids, top to bottom) and
// what the run did with each row it tried. A printed cheque whose row went
// from the grid meanwhile is still named when it is not recorded.
RunEnd EndOfRun(const QList<quint64> &rowsNow, const QHash<quint64, RowState> &states);

// What a run prints with, taken once when it starts: its rows never read the
// cheque screen, the settings or the session again.
struct RunPin
{
    qint32 accountKey = 0;
    QString accountLabel;
    std::optional<ChequeLayout> layout;
    bool record = false; // "Add to Report": every printed cheque goes into the register
    std::optional<PrintSettings> settings;           // printer, feed, reference, printer dialog
    cheque::CrossingStamp stamp = cheque::CrossingStamp::None; // the A/C Payee menu's choice
    qint32 companyKey = 0;
    qint32 userKey = 0;
};

// One row as a tick reads it.
struct RunRow
{
    quint64 id = 0;
    int gridRow = 0; // fixed row counted
    QStringList cells;
    qint64 registerKey = 0; // the register row the cheque prints as (a row added without printing); 0 = a new row
};

// What printing one row came to.
struct RowPrint
{
    RowState state = RowState::NotPrinted;
    bool busy = false;    // another print was at work: nothing happened, try later
    QString pause;        // the account could not be read (a busy database): nothing happened, try later
    bool stopRun = false; // nothing else would print either (design mode, account or layout gone)
    QString refusal;      // the printer refused the copy: the run stops and names it once
    std::optional<PrintJob> job; // the printed job, kept when it is not recorded
    std::optional<HeldNumber> heldBy; // AlreadyRecorded: the issued cheque that holds the number
    qint64 reservedKey = 0;           // PrintedNotRecorded: its register row, left "Printing"
    std::shared_ptr<PrintHold> unrecorded; // PrintedNotRecorded: its hold, kept for recording it later
};

class GridPrintRun : public QObject
{
    Q_OBJECT
public:
    using PrintRow = std::function<RowPrint(const RunRow &row, const RunPin &pin)>;

    explicit GridPrintRun(ProgramTimer timer, QObject *parent = nullptr);
    // The printed cheques it could not record are from now on recorded at the next print on their account.
    ~GridPrintRun() override = default;
    void setGrid(FlexGrid *grid);

    // Prints rows through the cheque screen unless a test puts another printer in.
    void setPrintRow(PrintRow print) { m_printRow = std::move(print); }

    // Set before a start by the window's own register check (by row id): the
    // register rows some rows print as, and the rows a run leaves out, each
    // with the issued cheque that holds its number.
    void setRowRegisterKeys(QHash<quint64, qint64> keys) { m_registerKeys = std::move(keys); }
    void setRowsLeftOut(QHash<quint64, HeldNumber> rows) { m_leftOut = std::move(rows); }

    // Starts a run over the rows not yet printed; false while one goes on.
    bool start(const RunPin &pin);
    // No further row prints; a row at work finishes first.
    void stop();
    bool isRunning() const { return m_run.isRunning(); }
    const RunPin &pin() const { return m_pin; }

    // Set when the run finishes: the rows it leaves, each named "serial (cheque number)".
    struct Named
    {
        QStringList notPrinted, alreadyRecorded, printedNotRecorded, inDoubt, printedMeanwhile;
        QStringList alreadyRecordedHolders; // per alreadyRecorded entry: the cheque holding it, or empty
    };
    const Named &lastEnd() const { return m_lastEnd; }

    // Printed cheques held because their register rows could not be written.
    int unrecordedCount() const { return int(m_unrecorded.size()); }
    // The row printed and is not in the register yet: it never prints again.
    bool isUnrecorded(quint64 id) const { return m_unrecorded.contains(id); }
    // The row was handed to the printer and its spooler has not answered: it never prints again from here.
    bool isSent(quint64 id) const { return m_sent.contains(id); }
    // The row's hold ended in doubt: the spooler never answered (asked about at the next print on the account).
    bool isLeftInDoubt(quint64 id) const { return m_sent.contains(id) && m_leftInDoubt.contains(id); }
    // The spooler took the row's cheque after all: it is printed and never prints again.
    bool isPrintedLate(quint64 id) const { return m_printedLate.contains(id); }
    // Handed to a printer in a run of this window (sent, printed late, or printed and not recorded).
    bool wasHandedOver(quint64 id) const { return isSent(id) || isPrintedLate(id) || isUnrecorded(id); }

    // The rows a start leaves out because they were handed to a printer
    // already, each "serial (cheque number): why"; empty when none is.
    QStringList rowsNotPrintedAgain();
    // What closing the window would lose and what it would not: the rows
    // never handed to a printer among `lose`, named with the rows handed
    // over (sent, printed late, printed not recorded) as what they are.
    // Empty when nothing else than rows handed over is in the grid.
    QString closeQuestion(const QList<int> &lose);
    // Records them; those recorded leave the grid. Returns the cheque numbers
    // still not recorded, with the last error in *error.
    QStringList recordUnrecorded(QString *error);
    // Asks whether to record them now (when there are any) and does so,
    // saying what is still left; used at the end of a run and before a start.
    void offerRecording(QWidget *parent);

    // After the window's own checks: pins the account the cheque screen
    // shows (else says `noAccountText`), offers to record what an earlier run
    // printed and could not record, asks whether to print and starts on Yes.
    // `setRunControls` readies the window for the run, and back when it does not start.
    void askAndStart(QWidget *parent, bool record, const QString &noAccountText,
                     const std::function<void(bool running)> &setRunControls);

    // Tells the user how the run ended: the rows not printed (after the
    // window's own text), the numbers already in the register, the stop; then
    // offers to record the printed cheques that are not in the register.
    void reportEnd(QWidget *parent, bool stopped, const QString &notPrintedText, const QString &stoppedText);

    // The pin of a run on the account the cheque screen shows, with the
    // printer settings, crossing stamp, company and user as they stand;
    // nothing when it shows none with a layout, an error when the layout
    // could not be read.
    static Result<std::optional<RunPin>> PinAccountShown(bool record);
    // The same, nothing when the read fails too.
    static std::optional<RunPin> PinShownAccount(bool record);

    // The id of a grid row (assigned on first use); 0 for no row.
    quint64 rowId(int gridRow);

signals:
    void progress(int printed, int left);
    void finished(bool stopped);

private:
    QList<RunRow> rowsNow();
    // The ids of the grid's rows in grid order, kept from one tick to the next
    // while the grid does not change, so a tick on row 600 costs what one on row 1 does.
    const QList<quint64> &rowIds();
    int nextRow();
    int rowsLeft();
    BatchRun::RowResult printRow(int gridRow);
    void applyEnd(bool stopped);
    int gridRowOf(quint64 id) const;
    QString rowName(int gridRow) const;
    // Marks a row the run keeps from printing again, saying why.
    void markRow(int gridRow, const QColor &colour, const QString &tip);
    void unmarkRow(int gridRow);
    // The spooler's late answer ended the hold of a row handed to it.
    void followLateEnding(quint64 id, const LateEnding &ending);
    bool printable(quint64 id) const;
    // Printed rows a later print on the account recorded through their kept holds.
    void followRecorded();

    FlexGrid *m_grid = nullptr;
    QList<quint64> m_rowIds;
    bool m_rowIdsValid = false;
    BatchRun m_run;
    PrintRow m_printRow;
    RunPin m_pin;
    QHash<quint64, RowState> m_states;          // this run's rows
    QHash<quint64, PrintJob> m_unrecorded;      // printed, not recorded, across runs
    QHash<quint64, std::shared_ptr<PrintHold>> m_unrecordedHolds; // their holds, this program's while the window is
    QSet<quint64> m_sent;                       // sent and not known to have printed, across runs
    QHash<quint64, qint64> m_sentKeys;          // their register rows, whose holds the spooler's answer ends
    QSet<quint64> m_leftInDoubt;                // sent, and the spooler never answered
    QHash<quint64, int> m_printedLate;          // printed and recorded after the run: the spooler took them after all (its job), or a later print recorded them (0)
    QHash<quint64, qint64> m_registerKeys;
    QHash<quint64, HeldNumber> m_leftOut;
    QHash<quint64, HeldNumber> m_heldBy;        // this run's rows whose numbers another cheque holds
    Named m_lastEnd;
    QString m_pausedOn;       // why the run waits (named once until a row goes through)
    QString m_refusal;        // why the printer refused, named once at the end
    QPointer<QWidget> m_parent; // the window that started the run, for what it says meanwhile
};

// Prints a row through the cheque screen on the pinned account.
RowPrint PrintRunRow(const RunRow &row, const RunPin &pin);

} // namespace batch
