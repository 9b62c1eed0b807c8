/*
 * Runs a print job one grid row per timer tick. start() clears the counts and the failed rows,
 * then arms a single-shot timer. tick() asks the owner's callbacks for the next row, prints it,
 * and re-arms the timer only after that returns, so two ticks never overlap. stop() during a tick
 * only sets m_stopAfterRow; the tick records that row and then ends the run as stopped.
 */
#include "batch/batchrun.h"

BatchRun::BatchRun(ProgramTimer timer, QObject *parent) : QObject(parent), m_timerKind(timer)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BatchRun::tick);
}

bool BatchRun::start()
{
    if (m_running)
        return false;
    m_running = true;
    m_printed = 0;
    m_failed.clear();
    arm();
    return true;
}

void BatchRun::arm()
{
    // qMax keeps a negative interval from TimerInterval at 0, so the timer fires on the next pass
    // of the event loop.
    m_timer.start(qMax(0, TimerInterval(m_timerKind)));
}

void BatchRun::stop()
{
    if (!m_running)
        return;
    if (m_inTick) {
        // The row at work finishes first, so the run ends knowing what became of it.
        m_stopAfterRow = true;
        m_timer.stop();
        return;
    }
    finish(true);
}

void BatchRun::finish(bool stopped)
{
    m_running = false;
    m_stopAfterRow = false;
    m_timer.stop();
    emit finished(stopped);
}

void BatchRun::tick()
{
    if (!m_running || m_inTick)
        return;
    if (m_busy && m_busy()) {
        arm(); // another print is at work: this tick prints nothing
        return;
    }
    const int row = m_nextRow ? m_nextRow() : 0;
    if (row <= 0) {
        finish(false);
        return;
    }
    m_inTick = true;
    const RowResult result = m_printRow ? m_printRow(row) : RowResult::Failed;
    m_inTick = false;
    if (result == RowResult::Busy) {
        if (m_stopAfterRow)
            finish(true);
        else if (m_running)
            arm();
        return;
    }
    const bool printed = result == RowResult::Printed;
    if (printed)
        ++m_printed;
    else
        m_failed << row;
    emit rowDone(row, printed);
    if (m_stopAfterRow) {
        finish(true); // stopped while the row printed
        return;
    }
    if (!m_running)
        return;
    emit progress(m_printed, m_rowsLeft ? m_rowsLeft() : 0);
    arm();
}
