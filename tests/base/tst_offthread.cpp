// Work off the window's thread has one owner: the program's end stops each
// piece through its flag and waits for it, a bounded time.
#include "base/offthread.h"

#include <QtTest>

#include <chrono>
#include <thread>

class tst_OffThread : public QObject
{
    Q_OBJECT
private slots:
    void theEndStopsAndWaitsForWhatRuns()
    {
        std::atomic_bool sawStop{false};
        std::atomic_bool slowDone{false};
        // One piece waits on something until told to stop; one takes its time.
        RunOffThread([&sawStop](const std::atomic_bool *stop) {
            while (!stop->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sawStop = true;
        });
        RunOffThread([&slowDone](const std::atomic_bool *) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            slowDone = true;
        });
        QCOMPARE(OffThreadRunning(), 2);
        QVERIFY(!ProgramEnding());

        // A short wait is not enough for the slow one: said, never hidden.
        QVERIFY(!StopOffThreadWork(20));
        QVERIFY(ProgramEnding());
        QTRY_VERIFY(sawStop.load());
        QVERIFY(StopOffThreadWork(5000));
        QVERIFY(slowDone.load());
        QCOMPARE(OffThreadRunning(), 0);

        // Work started once the program ends is stopped from its start.
        std::atomic_bool stoppedAtOnce{false};
        RunOffThread([&stoppedAtOnce](const std::atomic_bool *stop) { stoppedAtOnce = stop->load(); });
        QVERIFY(StopOffThreadWork(5000));
        QVERIFY(stoppedAtOnce.load());
    }
};

QTEST_GUILESS_MAIN(tst_OffThread)
#include "tst_offthread.moc"
