#include "shell/bench.h"

#include <cstdio>

#include "board/fen.h"
#include "board/make_move.h"
#include "hash/tables.h"
#include "movegen/movegen.h"
#include "search/bench_positions.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/output.h"
#include "shell/suite_support.h"

namespace {

constexpr int MAKE_UNMAKE_ROUNDS = 10000;
constexpr int GENERATE_ROUNDS = 100000;
constexpr int CAPTURE_MAKE_UNMAKE_ROUNDS = 30000;
constexpr int CAPTURE_GENERATE_ROUNDS = 300000;
constexpr std::uint64_t TIMED_SEARCH_MICROS = 1000000;
constexpr int TIMED_SEARCH_DEPTH = 16384;

using Generator = Move *(*)(Board *, Move *);

// Moves generated per position, summed over the positions, with each
// position's list made `rounds` times (and, with makeEach, every move of it
// made and taken back); returns the rate in millions a second.
template <bool makeEach> double moveRate(Generator generate, int rounds) {
    Move list[MAX_MOVES];
    std::uint64_t moves = 0;
    const std::uint64_t begin = searchTime();
    for (const char *fen : benchPos) {
        importEPD(fen);
        Move *end = list;
        for (int r = 0; r < rounds; ++r) {
            end = generate(&board, list);
            if constexpr (makeEach)
                for (const Move *m = list; m < end; ++m) {
                    doMove(&board, m);
                    undoMove(&board);
                }
        }
        moves += static_cast<std::uint64_t>(end - list);
    }
    const std::uint64_t used = searchTime() - begin;
    return static_cast<double>(moves) * rounds / static_cast<double>(used ? used : 1);
}

double makeUnmakeRate(Generator generate, int rounds) { return moveRate<true>(generate, rounds); }
double generateRate(Generator generate, int rounds) { return moveRate<false>(generate, rounds); }

void printFixedDepthPosition(const FixedDepthPosition &p) {
    output("position %2d: nodes: %10llu, time: %3.3f\n", p.index,
           static_cast<unsigned long long>(p.nodes), static_cast<double>(p.micros) / 1e6);
}

[[noreturn]] void endBenchmark() { endSuiteRun(0); }

} // namespace

FixedDepthTotals runFixedDepthBench(int plies, void (*report)(const FixedDepthPosition &)) {
    allocHash(&mainHash, FIXED_BENCH_MAIN_BYTES);
    allocHash(&pawnHash, FIXED_BENCH_CACHE_BYTES);
    allocHash(&whiteHash, FIXED_BENCH_CACHE_BYTES);
    allocHash(&blackHash, FIXED_BENCH_CACHE_BYTES);

    // Nothing outside the search may take part: no book, no permanent
    // table, no thinking output or log, no expected move, no budgets. The
    // set-up hook stays out as well: it makes and takes back every move to
    // list the legal ones, and taking back a capture or promotion leaves
    // the piece lists in another order, which changes the move order.
    const RootSearchHooks savedHooks = rootHooks;
    const auto savedSetUpHook = afterSetUpHook;
    const auto savedDeepStore = deepStoreHook;
    const bool savedNoBook = flags.noBook;
    const std::uint64_t savedT0 = t0, savedT1 = t1;
    const Move savedBreakMove = breakMove;
    rootHooks = RootSearchHooks{};
    afterSetUpHook = nullptr;
    deepStoreHook = nullptr;
    flags.noBook = true;
    breakMove = Move{};
    t0 = 0;
    t1 = 0;

    FixedDepthTotals totals;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        importEPD(benchPos[i]);
        searchm(plies * ONE_PLY);
        const FixedDepthPosition p{i, stats.searchMoves + stats.quiesceMoves,
                                   searchTime() - stats.preloadDone};
        totals.nodes += p.nodes;
        totals.micros += p.micros;
        if (report)
            report(p);
    }

    rootHooks = savedHooks;
    afterSetUpHook = savedSetUpHook;
    deepStoreHook = savedDeepStore;
    flags.noBook = savedNoBook;
    t0 = savedT0;
    t1 = savedT1;
    breakMove = savedBreakMove;
    if (afterSetUpHook)
        afterSetUpHook();
    return totals;
}

void fixedDepthBenchCommand(int plies) {
    prepareSuiteRun(false);
    const FixedDepthTotals totals = runFixedDepthBench(plies, printFixedDepthPosition);
    const double micros = static_cast<double>(totals.micros ? totals.micros : 1);
    output("bench: %llu nodes %.0f nps\n", static_cast<unsigned long long>(totals.nodes),
           static_cast<double>(totals.nodes) * 1e6 / micros);
    endBenchmark();
}

void benchCommand() {
    prepareSuiteRun(false);
    output("doing/undoing %6.2f M moves per sec\n", makeUnmakeRate(movegen, MAKE_UNMAKE_ROUNDS));
    output("generating %6.2f M moves per sec\n", generateRate(movegen, GENERATE_ROUNDS));
    output("doing/undoing %6.2f M cap moves per sec\n",
           makeUnmakeRate(movegenq, CAPTURE_MAKE_UNMAKE_ROUNDS));
    output("generating %6.2f M cap moves per sec\n",
           generateRate(movegenq, CAPTURE_GENERATE_ROUNDS));

    breakMove = Move{};
    GeometricMean positions, seconds;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        importEPD(benchPos[i]);
        t0 = TIMED_SEARCH_MICROS;
        t1 = TIMED_SEARCH_MICROS;
        searchm(TIMED_SEARCH_DEPTH);
        const double generated =
            static_cast<double>(stats.searchGenerated + stats.quiesceGenerated);
        const double used = static_cast<double>(searchTime() - stats.preloadDone) / 1e6;
        output("position %2d: pos: %10.0f, time: %3.3f\n", i, generated / 1000, used);
        // A search that generated nothing or took no measurable time must
        // not turn the mean into 0 or NaN.
        positions.add(generated, 1);
        seconds.add(used, 1e-6);
    }
    output("%10.0f nps\n", positions.value() / seconds.value());
    endBenchmark();
}
