#include "base/offthread.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

// A worker thread between pieces, waiting a short while for the next one.
struct Parked
{
    std::condition_variable wake;
    std::function<void()> next;
};

// How long a worker waits for a next piece, and how many wait at once: the
// copies of one print run follow each other within milliseconds.
constexpr auto KeptFor = std::chrono::seconds(2);
constexpr size_t MostParked = 4;

struct Roll
{
    std::mutex lock;
    std::condition_variable ended;
    std::list<std::shared_ptr<std::atomic_bool>> stops; // of the pieces still running
    std::list<std::shared_ptr<Parked>> parked;         // workers waiting for a piece
    int whole = 0; // pieces still running that the end waits for whole
    std::atomic_bool ending{false};
};

Roll &roll()
{
    static Roll *r = new Roll; // outlives every worker, whatever ends first
    return *r;
}

void stopAtExit()
{
    StopOffThreadWork();
}

// Runs `piece`, then waits a short while for another; gone when none comes
// or the program ends.
void worker(std::function<void()> piece)
{
    Roll &r = roll();
    for (;;) {
        piece();
        piece = nullptr;
        std::unique_lock<std::mutex> guard(r.lock);
        if (r.ending.load() || r.parked.size() >= MostParked)
            return;
        auto me = std::make_shared<Parked>();
        const auto at = r.parked.insert(r.parked.end(), me);
        me->wake.wait_for(guard, KeptFor, [&] { return me->next || r.ending.load(); });
        if (!me->next) {
            r.parked.erase(at); // still listed: nobody took it
            return;
        }
        piece = std::move(me->next); // taken off the list by whoever handed it over
    }
}

} // namespace

std::shared_ptr<std::atomic_bool> RunOffThread(std::function<void(const std::atomic_bool *stop)> work, OffThreadEnd end)
{
    const bool whole = end == OffThreadEnd::Whole;
    Roll &r = roll();
    auto stop = std::make_shared<std::atomic_bool>(r.ending.load());
    // The application object going ends the work too.
    static const bool routine = [] {
        qAddPostRoutine(stopAtExit);
        return true;
    }();
    Q_UNUSED(routine);
    std::unique_lock<std::mutex> guard(r.lock);
    const auto entry = r.stops.insert(r.stops.end(), stop);
    r.whole += whole ? 1 : 0;
    std::function<void()> piece = [work = std::move(work), stop, entry, whole]() mutable {
        work(stop.get());
        work = nullptr; // what the work kept goes before it counts as ended
        Roll &r = roll();
        const std::lock_guard<std::mutex> guard(r.lock);
        r.stops.erase(entry);
        r.whole -= whole ? 1 : 0;
        r.ended.notify_all();
    };
    // A worker waiting between pieces takes it (no thread to start); a piece
    // still at work never delays this one.
    if (!r.ending.load() && !r.parked.empty()) {
        const std::shared_ptr<Parked> idle = r.parked.back();
        r.parked.pop_back();
        idle->next = std::move(piece);
        idle->wake.notify_one();
        return stop;
    }
    guard.unlock();
    std::thread(worker, std::move(piece)).detach();
    return stop;
}

int OffThreadRunning()
{
    Roll &r = roll();
    const std::lock_guard<std::mutex> guard(r.lock);
    return int(r.stops.size());
}

int OffThreadWaiting()
{
    Roll &r = roll();
    const std::lock_guard<std::mutex> guard(r.lock);
    return int(r.parked.size());
}

bool StopOffThreadWork(int milliseconds)
{
    Roll &r = roll();
    r.ending = true;
    std::unique_lock<std::mutex> guard(r.lock);
    for (const auto &stop : r.stops)
        stop->store(true);
    for (const auto &idle : r.parked)
        idle->wake.notify_one();
    const bool none = r.ended.wait_for(guard, std::chrono::milliseconds(milliseconds), [&r] { return r.stops.empty(); });
    // Told to stop, these answer between their steps, however slow a step is.
    r.ended.wait(guard, [&r] { return r.whole == 0; });
    return none || r.stops.empty();
}

bool ProgramEnding()
{
    return roll().ending.load();
}
