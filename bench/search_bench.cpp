// Search speed on the built-in benchmark positions, and how far a search
// runs past its hard budget.
//
//   kelvo-bench --benchmark_filter=Search
//
// SearchBenchPositions searches the 34 positions to a fixed depth with the
// routine of the engine's "bench 5"; its node count (moves made by both
// searches, exact in the label) is the search's signature and must not
// change with changes meant to keep the search as it is. Its nps leaves
// out the emptying of the main table that starts every search.
// HardBudgetOverrun gives each position a hard budget and reports the
// worst and the mean time by which the search ended after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "board/fen.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "search/bench_positions.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/bench.h"

namespace {

// Five plies: about a second in all on a current core; the same search as
// the engine's "bench 5".
constexpr int BENCH_PLIES = 5;

void prepareEngine() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    initEval();
    initHash();
    allocHash(&mainHash, 32 << 20);
    allocHash(&pawnHash, 8 << 20);
    allocHash(&whiteHash, 8 << 20);
    allocHash(&blackHash, 8 << 20);
    flags.noBook = true;
    rootHooks = RootSearchHooks{};
}

void SearchBenchPositions(benchmark::State &state) {
    prepareEngine();
    FixedDepthTotals totals;
    for (auto _ : state)
        totals = runFixedDepthBench(BENCH_PLIES, nullptr);
    // The label carries the exact figure that "bench 5" prints.
    state.SetLabel("nodes " + std::to_string(totals.nodes));
    state.counters["nodes"] = static_cast<double>(totals.nodes);
    state.counters["nps"] = static_cast<double>(totals.nodes) * 1e6 /
                            static_cast<double>(totals.micros ? totals.micros : 1);
}
BENCHMARK(SearchBenchPositions)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Argument 0: the hard budget in microseconds; argument 1: the processor
// clock figure, which must not matter.
void HardBudgetOverrun(benchmark::State &state) {
    prepareEngine();
    const std::uint64_t budget = static_cast<std::uint64_t>(state.range(0));
    const std::int32_t savedClock = cpuclock;
    cpuclock = static_cast<std::int32_t>(state.range(1));
    double worst = 0, sum = 0;
    int searches = 0;
    for (auto _ : state) {
        for (const char *fen : benchPos) {
            importEPD(fen);
            t0 = 0;
            t1 = budget;
            searchm(16384);
            const double used = static_cast<double>(searchTime() - stats.searchStart);
            const double over = used - static_cast<double>(budget);
            worst = std::max(worst, over);
            sum += over;
            searches++;
        }
    }
    cpuclock = savedClock;
    t1 = 0;
    state.counters["worst_overrun_us"] = worst;
    state.counters["mean_overrun_us"] = sum / searches;
}
BENCHMARK(HardBudgetOverrun)
    ->Args({20000, 1000})
    ->Args({20000, 100000})
    ->Args({200000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
