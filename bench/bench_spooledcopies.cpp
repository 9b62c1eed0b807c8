// A long run of copies handed to the private spooler's queue (its daemon's
// environment set, the queue held still) the way a batch run hands them
// over: one after another, each off the window's thread, the connection
// kept from one copy to the next. Counted beside the time per copy: copies
// called refused (or left unknown) although the spooler holds them whole.
// Goal: none, over 10,000 copies (the argument).
#include "benchdata.h"
#include "spoolerfloor.h"

#include "printing/spooler.h"

#include <cups/cups.h>

#include <algorithm>

namespace {

void BM_SpooledCopiesNeverRefusedWhenTaken(benchmark::State &state)
{
    const int copies = int(state.range(0));
    bench::HeldQueue held;
    if (!held.ready()) {
        state.SkipWithError("no private spooler (scripts/private-cups.sh start DIR, then its env)");
        return;
    }
    // The queue is held still: it keeps the bytes and never reads them.
    const QByteArray pdf("%PDF-1.4\n%%EOF\n");
    const SpoolOptions options = PageSpoolOptions(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                                              QMarginsF()));
    int refusedButHeld = 0, notTaken = 0;
    bool counted = true;
    QStringList said;
    // Handed over in rounds the spooler keeps whole (it holds at most 5,000
    // unfinished jobs), each round's copies purged after it.
    constexpr int Round = 2000;
    double total = 0;
    for (auto _ : state) {
        held.purge();
        double seconds = 0;
        for (int first = 0; first < copies; first += Round) {
            const int inRound = std::min(Round, copies - first);
            int refusedNow = 0;
            seconds += bench::SecondsOf([&] {
                for (int i = first; i < first + inRound; ++i) {
                    const SpoolAnswer answer = SpoolPdfWaiting(pdf, held.queue(), QStringLiteral("Cheque %1").arg(i),
                                                               options, QStringLiteral("the cheque"));
                    if (answer.taken())
                        continue;
                    ++refusedNow;
                    if (said.size() < 5)
                        said << answer.error;
                    // What the spooler holds of the copy the program did not call taken.
                    if (answer.job.known() && AskSpoolJob(answer.job).now == SpoolJobNow::Queued)
                        ++refusedButHeld;
                }
            });
            notTaken += refusedNow;
            counted = counted && held.purge() == inRound - refusedNow;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        if (!counted)
            state.SkipWithError("the spooler holds another number of copies than were called taken");
    }
    state.counters["ms_per_copy"] = total * 1000.0 / std::max(1.0, double(copies) * double(state.iterations()));
    state.counters["not_taken"] = notTaken;
    state.counters["refused_but_held"] = refusedButHeld;
    if (refusedButHeld > 0 || notTaken > 0)
        std::fprintf(stderr, "%d copies not taken (%d of them held whole by the spooler): %s\n", notTaken,
                     refusedButHeld, qPrintable(said.join(QLatin1Char('|'))));
}

} // namespace

BENCHMARK(BM_SpooledCopiesNeverRefusedWhenTaken)->Arg(10000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
