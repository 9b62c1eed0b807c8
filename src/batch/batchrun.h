#pragma once
// A timed print run over the rows of a batch grid, without the window: one
// row per tick, in grid order, on the interval of its program timer. The
// screen that owns it says how many rows there are and prints one row; the
// run keeps the row counter, the printed and failed rows and the timer.
//
// A tick never starts while the previous one is still at work (a message
// box or printer dialog inside it runs its own event loop): the next tick is
// armed only when the last one has returned. start() during a run is ignored.
#include "base/timers.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class BatchRun : public QObject
{
    Q_OBJECT
public:
    // Data rows of the grid now (the heading row not counted).
    using RowCount = std::function<int()>;
    // Prints data row `row` (1-based); true when it printed (and was recorded).
    using PrintRow = std::function<bool(int row)>;

    explicit BatchRun(ProgramTimer timer, QObject *parent = nullptr);

    void setRowCount(RowCount count) { m_rowCount = std::move(count); }
    void setPrintRow(PrintRow print) { m_printRow = std::move(print); }

    // Arms the first tick; false (and nothing changes) while a run goes on.
    bool start();
    // No further row prints; a tick at work finishes its row. Emits finished.
    void stop();

    bool isRunning() const { return m_running; }
    bool isTicking() const { return m_inTick; }
    int nextRow() const { return m_next; }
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
    RowCount m_rowCount;
    PrintRow m_printRow;
    bool m_running = false;
    bool m_inTick = false;
    int m_next = 1;
    int m_printed = 0;
    QList<int> m_failed;
};
