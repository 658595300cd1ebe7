// Benchmarks over the built-in positions: the timed generator loops and
// one-second searches of "bench", and the fixed-depth search whose node
// count is the search's signature ("bench <plies>" and kelvo-bench).
#pragma once

#include <cstdint>

// Table sizes of the fixed-depth search, in bytes, so that its node count
// does not depend on the configuration.
inline constexpr std::int64_t FIXED_BENCH_MAIN_BYTES = 32 << 20;
inline constexpr std::int64_t FIXED_BENCH_CACHE_BYTES = 8 << 20;

struct FixedDepthPosition {
    int index;
    std::uint64_t nodes;  // moves made by the main and the quiescence search
    std::uint64_t micros; // from the end of the table preparation to the answer
};

struct FixedDepthTotals {
    std::uint64_t nodes = 0;
    std::uint64_t micros = 0;
};

// Searches every built-in position to `plies` with freshly allocated
// tables of the fixed sizes, without book, permanent table, thinking output
// or expected move, and calls report (when given) after each position.
// The tables keep the fixed sizes afterwards; everything else is restored.
FixedDepthTotals runFixedDepthBench(int plies, void (*report)(const FixedDepthPosition &));

// The "bench <plies>" command: one line per position, then
// "bench: N nodes R nps"; ends the engine with status 0.
[[noreturn]] void fixedDepthBenchCommand(int plies);

// The "bench" command: generator and make/unmake rates, 34 one-second
// searches, the geometric-mean rate; ends the engine with status 0.
[[noreturn]] void benchCommand();
