// Evaluation and table speed: the dynamic evaluation through its caches,
// the static evaluation of a root, the main-table probe, and a perft walk
// that evaluates every leaf as the search does.
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "eval/dyn_eval.h"
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

constexpr std::int64_t CACHE_BYTES = 4 << 20;
constexpr std::int64_t MAIN_BYTES = 32 << 20;

const char *const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -",
    "2r3k1/1p3ppp/p7/3p4/3P4/P7/1P3PPP/2R3K1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
};

void initOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    initEval();
    initHash();
    allocHash(&mainHash, MAIN_BYTES);
    allocHash(&pawnHash, CACHE_BYTES);
    allocHash(&whiteHash, CACHE_BYTES);
    allocHash(&blackHash, CACHE_BYTES);
}

// Several set-up positions, each with its square tables, to cycle through.
struct PositionSet {
    Board boards[std::size(POSITIONS)];
    PositionSet() {
        initOnce();
        for (std::size_t k = 0; k < std::size(POSITIONS); ++k) {
            importEPD(POSITIONS[k]);
            boards[k] = board;
            boards[k].undoTop = boards[k].undoStack + (board.undoTop - board.undoStack);
        }
    }
};

PositionSet &positions() {
    static PositionSet *set = new PositionSet();
    return *set;
}

void BM_DynEvalCacheHits(benchmark::State &state) {
    PositionSet &set = positions();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dynEval(&set.boards[k]));
        k = k + 1 == std::size(set.boards) ? 0 : k + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// Every call misses: the caches are emptied before each one, so the pawn
// summary, the shelters and the attack sums are computed every time.
void BM_DynEvalCacheMisses(benchmark::State &state) {
    PositionSet &set = positions();
    std::size_t k = 0;
    for (auto _ : state) {
        Board *b = &set.boards[k];
        static_cast<PawnHashEntry *>(pawnHash.table)[cacheIndex(pawnHash, pawnCacheKeyOf(b))].lock = 0;
        static_cast<PieceHashEntry *>(whiteHash.table)[cacheIndex(whiteHash, b->whitePieceKey)].lock = 0;
        static_cast<PieceHashEntry *>(blackHash.table)[cacheIndex(blackHash, b->blackPieceKey)].lock = 0;
        benchmark::DoNotOptimize(dynEval(b));
        k = k + 1 == std::size(set.boards) ? 0 : k + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// The static evaluation of a root position, the "eval.csv" dump included.
void BM_StaticEval(benchmark::State &state) {
    PositionSet &set = positions();
    std::size_t k = 0;
    for (auto _ : state) {
        eval(&set.boards[k]);
        benchmark::ClobberMemory();
        k = k + 1 == std::size(set.boards) ? 0 : k + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MainTableProbe(benchmark::State &state) {
    PositionSet &set = positions();
    Board probe = set.boards[1];
    std::uint64_t key = probe.mainKey;
    for (auto _ : state) {
        key = key * 6364136223846793005ull + 1442695040888963407ull; // spread over the table
        probe.mainKey = key;
        benchmark::DoNotOptimize(probeHash(&probe));
    }
    state.SetItemsProcessed(state.iterations());
}

// Emptying the main table, which every search does before its first move.
void BM_PurgeMainTable(benchmark::State &state) {
    initOnce();
    for (auto _ : state) {
        purgeHash();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mainHash.size));
}

// Ageing a full main table, which a search that keeps the last one's
// results does instead of emptying it.
void BM_AgeMainTable(benchmark::State &state) {
    initOnce();
    Move m{};
    m.from = SQ_E1;
    m.to = SQ_E1 + 64;
    Board filler{};
    for (std::uint64_t k = 1; k <= mainHash.entries; ++k) {
        filler.mainKey = k * 0x9E3779B97F4A7C15ull;
        writeHash(&filler, 256, 0.5f, -1.0f, 1.0f, &m, 0);
    }
    for (auto _ : state) {
        ageHash(ROOT_BOUND);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mainHash.size));
}

// Perft walk with dynEval at every legal leaf, as the search adds it to
// the running score of each node.
float leafWalk(Board *b, int depth, std::uint64_t *leaves) {
    b->sideToMove = -b->sideToMove;
    inCheckSig(b);
    b->sideToMove = -b->sideToMove;
    Move moves[MAX_MOVES];
    Move *const end = movegen(b, moves);
    const int mover = b->sideToMove;
    float sum = 0;
    for (const Move *m = moves; m < end; ++m) {
        doMove(b, m);
        if (!inCheck(b, mover)) {
            b->sideToMove = -mover;
            if (depth == 1) {
                sum += b->undoTop->move.score + dynEval(b);
                ++*leaves;
            } else {
                sum += leafWalk(b, depth - 1, leaves);
            }
            b->sideToMove = mover;
        }
        undoMove(b);
    }
    return sum;
}

void BM_PerftDynEvalAtLeaves(benchmark::State &state) {
    initOnce();
    importEPD(POSITIONS[1]);
    const int depth = static_cast<int>(state.range(0));
    std::uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(leafWalk(&board, depth, &leaves));
    state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_DynEvalCacheHits);
BENCHMARK(BM_DynEvalCacheMisses);
BENCHMARK(BM_StaticEval)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainTableProbe);
BENCHMARK(BM_PurgeMainTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgeMainTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftDynEvalAtLeaves)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
