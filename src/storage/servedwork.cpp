/*
 * Runs work on another thread while the caller waits in 50 ms turns on a condition variable,
 * calling the tick between turns with the lock released. The worker marks done under the lock and
 * wakes the waiter; a false tick sets the work's stop flag and calls the stopping hook.
 */
#include "storage/servedwork.h"
#include "base/offthread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace pairfiles {
bool runServed(const std::function<void(const std::atomic<bool> &stop)> &work, const std::function<bool()> &tick,
               const std::function<void()> &stopping)
{
    struct Ending
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    const auto ending = std::make_shared<Ending>();
    // The program's end waits for it whole: it works on this program's own
    // connections and files, which the end closes.
    const std::shared_ptr<std::atomic_bool> stop = RunOffThread(
        [ending, &work](const std::atomic_bool *stopped) {
            work(*stopped);
            const std::lock_guard guard(ending->lock);
            ending->done = true;
            ending->ended.notify_all();
        },
        OffThreadEnd::Whole);
    bool stoppedHere = false;
    std::unique_lock wait(ending->lock);
    while (!ending->ended.wait_for(wait, std::chrono::milliseconds(50), [&ending] { return ending->done; })) {
        if (!tick || stoppedHere)
            continue;
        // Released so the worker can mark done while the tick runs.
        wait.unlock();
        const bool more = tick();
        if (!more) {
            // No tick is asked again; the loop only waits for the work to end.
            stoppedHere = true;
            *stop = true;
            if (stopping)
                stopping();
        }
        wait.lock();
    }
    return !stoppedHere;
}
} // namespace pairfiles
