#pragma once
// Work of a backup or restore done off the window's thread while that
// thread waits and is told every 50 ms (storage only).
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace pairfiles {
// Runs `work` off this thread while this thread, the window's, waits for
// it and calls `tick` every 50 ms (the window is served there). A tick
// that answers false sets the flag `work` is given and calls `stopping`
// (which may cut the work short); no tick is asked after that. The work is
// one of the program's pieces off the window's thread: should the program
// end from a tick, its flag is set and the work waited for before anything
// it uses goes. Returns once `work` has ended: false when a tick stopped it.
bool runServed(const std::function<void(const std::atomic<bool> &stop)> &work, const std::function<bool()> &tick,
               const std::function<void()> &stopping = {});
} // namespace pairfiles
