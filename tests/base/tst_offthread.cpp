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
    // A piece after one that ended takes its thread; one started while
    // another is at work never waits for it.
    void workersAreKeptButNeverShared()
    {
        // Each piece marks its thread and says whether it found it marked.
        struct Piece
        {
            std::atomic_bool done{false};
            std::atomic_bool foundMarked{false};
        };
        auto start = [](std::function<void()> during = {}) {
            auto piece = std::make_shared<Piece>();
            RunOffThread([piece, during](const std::atomic_bool *) {
                thread_local bool marked = false;
                piece->foundMarked = marked;
                marked = true;
                if (during)
                    during();
                piece->done = true;
            });
            return piece;
        };
        const auto first = start();
        QTRY_VERIFY(first->done.load() && OffThreadRunning() == 0);
        QTRY_COMPARE(OffThreadWaiting(), 1); // its worker waiting for the next piece
        const auto second = start();
        QTRY_VERIFY(second->done.load());
        QVERIFY(second->foundMarked.load());
        // Waiting again: the busy piece below takes that marked thread, so
        // the one beside it can only run on a thread of its own.
        QTRY_COMPARE(OffThreadWaiting(), 1);

        std::atomic_bool release{false};
        const auto busy = start([&release] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        const auto beside = start();
        QTRY_VERIFY(beside->done.load());
        QVERIFY(!busy->done.load());
        QVERIFY(!beside->foundMarked.load()); // a thread of its own, not the busy one's
        release = true;
        QTRY_VERIFY(busy->done.load() && OffThreadRunning() == 0);
    }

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
