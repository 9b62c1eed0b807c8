#pragma once
// A timed print run over the rows of a batch grid, without the window: one
// row per tick, on the interval of its program timer. The screen that owns
// it names the next row still to print (so rows added or removed during the
// run are neither skipped nor printed twice) and prints one row; the run
// keeps the counts, the failed rows and the timer.
//
// A tick never starts while the previous one is still at work (a message
// box or printer dialog inside it runs its own event loop): the next tick is
// armed only when the last one has returned. A tick that finds another print
// at work (the busy test) prints nothing and comes again. start() during a
// run is ignored.
#include "base/timers.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class BatchRun : public QObject
{
    Q_OBJECT
public:
    // The next data row (1-based) not yet tried in this run; 0 when none is left.
    using NextRow = std::function<int()>;
    // Rows not yet tried, for the progress figures.
    using RowsLeft = std::function<int()>;
    // Prints data row `row`: Printed, Failed, or Busy when another print
    // turned out to be at work (the row is tried again at the next tick).
    enum class RowResult { Printed, Failed, Busy };
    using PrintRow = std::function<RowResult(int row)>;

    explicit BatchRun(ProgramTimer timer, QObject *parent = nullptr);

    void setNextRow(NextRow next) { m_nextRow = std::move(next); }
    void setRowsLeft(RowsLeft left) { m_rowsLeft = std::move(left); }
    void setPrintRow(PrintRow print) { m_printRow = std::move(print); }
    // True while a print elsewhere is at work; the tick then waits for the next.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

    // Arms the first tick; false (and nothing changes) while a run goes on.
    bool start();
    // No further row prints; a tick at work finishes its row first. Emits
    // finished (after that row, when one is at work).
    void stop();

    bool isRunning() const { return m_running; }
    bool isTicking() const { return m_inTick; }
    int printedCount() const { return m_printed; }
    const QList<int> &failedRows() const { return m_failed; }

signals:
    // After each row: rows printed so far and rows still to come.
    void progress(int printed, int left);
    // One row done: printed, or not (it was not recorded either).
    void rowDone(int row, bool printed);
    // The run is over: no row left, or stopped.
    void finished(bool stopped);

private:
    void tick();
    void arm();
    void finish(bool stopped);

    ProgramTimer m_timerKind;
    QTimer m_timer;
    NextRow m_nextRow;
    RowsLeft m_rowsLeft;
    PrintRow m_printRow;
    std::function<bool()> m_busy;
    bool m_running = false;
    bool m_inTick = false;
    bool m_stopAfterRow = false;
    int m_printed = 0;
    QList<int> m_failed;
};
