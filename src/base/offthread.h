#pragma once
// Work off the window's thread with one owner. Each piece runs on a thread
// of its own: one that ended its last piece a short while ago takes the
// next, so a print run's copies start no thread each, and a piece still at
// work never delays another. Each is counted from its start to its end; the
// program's end (EndProgram, or the application object going) stops what
// still runs (each piece's stop flag, which its waits on other processes
// heed) and waits a bounded time for it, so no worker runs on past the
// program with something it has not written down. After that, workers hand
// nothing more to the window's thread.
#include <atomic>
#include <functional>
#include <memory>

// How the program's end waits for a piece: a bounded time, or until it has
// ended, for a piece that answers its stop between steps and works on
// something the end closes (a database connection of its caller's).
enum class OffThreadEnd { Bounded, Whole };

// Starts `work` on a thread of its own. The flag it is given is also
// returned: the caller may set it to stop the work early.
std::shared_ptr<std::atomic_bool> RunOffThread(std::function<void(const std::atomic_bool *stop)> work,
                                               OffThreadEnd end = OffThreadEnd::Bounded);

// Pieces started and not yet ended.
int OffThreadRunning();
// Workers waiting a short while for a next piece, their last one ended.
int OffThreadWaiting();

// The program ends: every piece is told to stop, and waited for up to
// `milliseconds`, a piece started with OffThreadEnd::Whole until it has
// ended; true when none still runs. From then on ProgramEnding() is true.
bool StopOffThreadWork(int milliseconds = 3000);
bool ProgramEnding();
