#include "base/offthread.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

struct Roll
{
    std::mutex lock;
    std::condition_variable ended;
    std::list<std::shared_ptr<std::atomic_bool>> stops; // of the pieces still running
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

} // namespace

std::shared_ptr<std::atomic_bool> RunOffThread(std::function<void(const std::atomic_bool *stop)> work)
{
    Roll &r = roll();
    auto stop = std::make_shared<std::atomic_bool>(r.ending.load());
    std::list<std::shared_ptr<std::atomic_bool>>::iterator entry;
    {
        const std::lock_guard<std::mutex> guard(r.lock);
        entry = r.stops.insert(r.stops.end(), stop);
    }
    // The application object going ends the work too.
    static const bool routine = [] {
        qAddPostRoutine(stopAtExit);
        return true;
    }();
    Q_UNUSED(routine);
    std::thread([work = std::move(work), stop, entry]() mutable {
        work(stop.get());
        work = nullptr; // what the work kept goes before it counts as ended
        Roll &r = roll();
        const std::lock_guard<std::mutex> guard(r.lock);
        r.stops.erase(entry);
        r.ended.notify_all();
    }).detach();
    return stop;
}

int OffThreadRunning()
{
    Roll &r = roll();
    const std::lock_guard<std::mutex> guard(r.lock);
    return int(r.stops.size());
}

bool StopOffThreadWork(int milliseconds)
{
    Roll &r = roll();
    r.ending = true;
    std::unique_lock<std::mutex> guard(r.lock);
    for (const auto &stop : r.stops)
        stop->store(true);
    return r.ended.wait_for(guard, std::chrono::milliseconds(milliseconds), [&r] { return r.stops.empty(); });
}

bool ProgramEnding()
{
    return roll().ending.load();
}
