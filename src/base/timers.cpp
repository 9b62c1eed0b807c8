#include "base/timers.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
// Read by worker threads (the spooler's limits) while the window's thread,
// or a test, may set them.
struct Overrides
{
    QMutex lock;
    QHash<int, int> map;
};

Overrides &overrides()
{
    static Overrides o;
    return o;
}

int builtIn(ProgramTimer timer)
{
    switch (timer) {
    case ProgramTimer::SplashHandOver:
        return 2000;
    case ProgramTimer::SplashProgress:
        // The strip was designed against a 1 ms timer on a platform whose
        // timers tick about every 15 ms; 15 ms keeps its pace the same.
        return 15;
    case ProgramTimer::PreviewBlink:
        return 300;
    case ProgramTimer::BatchPrint:
        return 2000;
    case ProgramTimer::ManualBatchPrint:
        return 1000;
    case ProgramTimer::TypingPause:
        return 350;
    case ProgramTimer::WorksheetProgress:
        return 500;
    case ProgramTimer::SpoolerWatch:
        return 5000;
    case ProgramTimer::SpoolerAnswerLimit:
        return 10 * 60 * 1000;
    case ProgramTimer::SpoolerWaitShown:
        return 1000;
    case ProgramTimer::PrintOwnerWatch:
        return 2000;
    case ProgramTimer::PrintOwnerGone:
    case ProgramTimer::PrintOwnerUnlocked:
        // Several of the owner's looks, so a window thread held up a while
        // does not make its prints look stopped: a file taken away or
        // swapped under a live owner is its own again at its next look.
        return 20000;
    }
    return 1000;
}
} // namespace

int TimerInterval(ProgramTimer timer)
{
    Overrides &o = overrides();
    const QMutexLocker guard(&o.lock);
    const auto it = o.map.constFind(int(timer));
    return it == o.map.constEnd() ? builtIn(timer) : *it;
}

void SetTimerInterval(ProgramTimer timer, int milliseconds)
{
    Overrides &o = overrides();
    const QMutexLocker guard(&o.lock);
    if (milliseconds < 0)
        o.map.remove(int(timer));
    else
        o.map.insert(int(timer), milliseconds);
}
