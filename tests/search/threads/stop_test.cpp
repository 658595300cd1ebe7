// A search running on its own thread while another thread stops it, gives
// it a budget, and reads its statistics, as game control and the display do.
#include <chrono>
#include <thread>

#include "search/bench_positions.h"
#include "search_fixture.h"

namespace {

using namespace std::chrono_literals;

class SearchThread : public SearchTest {
  protected:
    std::atomic<bool> done{false};
    std::thread searcher;

    void start() {
        done = false;
        searcher = std::thread([this] {
            searchm(16384);
            done = true;
        });
    }
    // Reads what the statistics window shows, for at least `time` and
    // until the search has made moves.
    void watch(std::chrono::milliseconds time) {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t moves = 0;
        double shown = 0;
        while (std::chrono::steady_clock::now() < start + time ||
               (moves == 0 && std::chrono::steady_clock::now() < start + 20s)) {
            moves = stats.searchMoves + stats.quiesceMoves;
            shown += stats.iterationDepth + stats.rootMoveIndex + stats.bestRootScore;
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_GT(moves, 0u);
        EXPECT_NE(shown, 1.0); // keeps the reads
    }
    // Waits for the search to end by itself; stops it after `limit`.
    bool endsWithin(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        const bool ended = done;
        stopSearch = true;
        searcher.join();
        return ended;
    }
};

TEST_F(SearchThread, AStopEndsTheSearchWithTheLastFinishedBestMove) {
    load(benchPos[1]);
    start();
    watch(50ms);
    stopSearch = true;
    searcher.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(isLegalHere(returnMove));
    EXPECT_EQ(returnMove.from, stats.bestRootMove.from);
    EXPECT_EQ(returnMove.to, stats.bestRootMove.to);
    EXPECT_GT(stats.bestRootScore, -ROOT_BOUND);
}

TEST_F(SearchThread, ABudgetGivenWhileSearchingEndsIt) {
    // A ponder hit: the search starts without limits and gets its budgets
    // while it runs, measured from its start.
    load(benchPos[3]);
    start();
    watch(30ms);
    t1 = 60000;
    t0 = 20000;
    EXPECT_TRUE(endsWithin(std::chrono::seconds(20)));
    EXPECT_TRUE(isLegalHere(returnMove));
}

} // namespace
