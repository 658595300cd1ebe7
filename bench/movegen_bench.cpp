// Move generation speed: perft leaves per second (each leaf made, tested
// for legality and taken back) and raw generator throughput.
#include <benchmark/benchmark.h>

#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

namespace {

constexpr const char *KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

void setUpPosition(benchmark::State &state, const char *fen) {
    if (importEPD(fen) != 0)
        state.SkipWithError("position refused");
}

void perftLeaves(benchmark::State &state, const char *fen) {
    setUpPosition(state, fen);
    const int depth = static_cast<int>(state.range(0));
    std::uint64_t leaves = 0;
    for (auto _ : state)
        leaves += perft(&board, depth);
    state.counters["leaves/s"] =
        benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
    // doMove prefetches the table entries of every new position: with
    // tables allocated (by another benchmark's set-up) those prefetches go
    // to memory and cost a large share of the time.
    state.SetLabel("main table " + std::to_string(mainHash.size / 1024) + " KiB");
}

void BM_PerftInitial(benchmark::State &state) { perftLeaves(state, INITIAL_POSITION); }
void BM_PerftKiwipete(benchmark::State &state) { perftLeaves(state, KIWIPETE); }

template <Move *(*GENERATE)(Board *, Move *)> void generation(benchmark::State &state) {
    setUpPosition(state, KIWIPETE);
    board.sideToMove = -board.sideToMove;
    inCheckSig(&board);
    board.sideToMove = -board.sideToMove;
    Move moves[MAX_MOVES];
    std::int64_t generated = 0;
    for (auto _ : state) {
        Move *end = GENERATE(&board, moves);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
        generated += end - moves;
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(generated), benchmark::Counter::kIsRate);
}

void BM_MovegenKiwipete(benchmark::State &state) { generation<movegen>(state); }
void BM_MovegenqKiwipete(benchmark::State &state) { generation<movegenq>(state); }

void BM_InCheckSigKiwipete(benchmark::State &state) {
    setUpPosition(state, KIWIPETE);
    for (auto _ : state)
        benchmark::DoNotOptimize(inCheckSig(&board));
}

} // namespace

BENCHMARK(BM_PerftInitial)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftKiwipete)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovegenKiwipete);
BENCHMARK(BM_MovegenqKiwipete);
BENCHMARK(BM_InCheckSigKiwipete);
