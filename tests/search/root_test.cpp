// Root search: the move it chooses, when it stops deepening, what it
// leaves behind.
#include <vector>

#include "search/bench_positions.h"
#include "search/settings.h"
#include "search_fixture.h"

namespace {

// Runs whole root searches through searchm and checks what they leave in returnMove, ponderMove
// and stats. Each test loads a position, sets hooks, budgets or flags if it needs them, calls
// searchm with a depth limit, and then reads those globals. Depth counts 256 to the ply, and
// deepening starts at 512, two plies. Hook functions such as watchPost and watchFirstMove run
// inside the search and pass what they see to the test through globals, so a test that uses these
// records has to reset them before it searches.
class RootSearch : public SearchTest {};

// The limit of 16384 is 64 plies, so a final depth of 512 shows that the mate itself ended the
// deepening in the first iteration.
TEST_F(RootSearch, MateInOneScores512AndEndsTheDeepening) {
    load("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    searchm(16384);
    EXPECT_EQ(moveName(returnMove), "a1a8");
    EXPECT_EQ(stats.bestRootScore, MATE_SCORE);
    EXPECT_EQ(stats.iterationDepth, 512);
}

// Records of the hooks, for the tests that watch the root at work.
struct Watch {
    int postsAfterMate = 0;
    int flushesAfterMate = 0;
    int mateDepth = 0;
    bool mated = false;
    std::vector<Move> bestOfIteration; // last best move of every iteration
    int frontViolations = 0;
    int firstMoveChecks = 0;
} watch;

// The first post that carries a mate score sets the flag and returns before the counter, so
// postsAfterMate holds only the posts that follow it.
void watchPost() {
    if (stats.bestRootScore >= ROOT_BOUND && !watch.mated) {
        watch.mated = true;
        watch.mateDepth = stats.iterationDepth;
        return;
    }
    if (watch.mated) watch.postsAfterMate++;
}
void watchFlush() {
    if (watch.mated) watch.flushesAfterMate++;
}

TEST_F(RootSearch, MateInTwoScores511) {
    load("kbK5/pp6/1P6/8/8/8/8/R7 w - -");
    searchm(16384);
    EXPECT_EQ(moveName(returnMove), "a1a6");
    EXPECT_EQ(stats.bestRootScore, MATE_SCORE - 1);
}

// The flushHash hook runs after a root move, so no flush after the mate report means that no
// further root move was finished. The depth must also stay where the mate was seen.
TEST_F(RootSearch, AMateFoundBeyondTwoPliesEndsTheIterationAtOnce) {
    watch = Watch{};
    rootHooks.postLines = watchPost;
    rootHooks.flushHash = watchFlush;
    load("6k1/5p1p/6p1/8/8/8/5PPP/2Q1R1K1 w - -");
    searchm(16384);
    EXPECT_GT(stats.bestRootScore, ROOT_BOUND);
    ASSERT_TRUE(watch.mated);
    // Guards the choice of position: a mate already found at 512 would end the deepening by the
    // two-ply rule and prove nothing here.
    EXPECT_GT(watch.mateDepth, 512);
    EXPECT_EQ(stats.iterationDepth, watch.mateDepth);
    EXPECT_EQ(watch.flushesAfterMate, 0);
    EXPECT_EQ(watch.postsAfterMate, 1); // only the final report
}

TEST_F(RootSearch, AMateFromAKeptTableEndsTheDeepeningOnlyAtItsOwnDepth) {
    // The check extension shows the mate in two at two plies, which ends a
    // search from an emptied table. From a kept table it may be a score of
    // an earlier search: the search goes on to the three plies the mate takes.
    struct Case {
        const char *keep;
        int depth;
    };
    std::string message;
    for (const Case &c : {Case{"0", 2 * ONE_PLY}, Case{"1", 3 * ONE_PLY}}) {
        ASSERT_TRUE(setSearchSetting("TableKeep", c.keep, &message)) << message;
        activateSettings();
        for (int search = 0; search < 2; search++) {
            load("kbK5/pp6/1P6/8/8/8/8/R7 w - -");
            searchm(16384);
            EXPECT_EQ(moveName(returnMove), "a1a6") << c.keep;
            EXPECT_EQ(stats.bestRootScore, MATE_SCORE - 1) << c.keep;
        }
        EXPECT_EQ(stats.iterationDepth, c.depth) << "TableKeep " << c.keep;
    }
    // Being mated in two takes four plies (the table is still kept).
    load("6k1/8/6K1/8/8/8/8/R7 b - -");
    searchm(16384);
    EXPECT_EQ(stats.bestRootScore, -(MATE_SCORE - 2));
    EXPECT_EQ(stats.iterationDepth, 4 * ONE_PLY);
    ASSERT_TRUE(applySearchPreset(PRESET_SPECIFIED, &message)) << message;
    activateSettings();
}

TEST_F(RootSearch, AKeptMateIsNotTakenForTheSamePlacementWithAnEnPassantEscape) {
    // After b3-b4 Black is mated. After b2-b4 the placement is the same, but
    // c4xb3 takes en passant, and the table still holds the first search's
    // mate of that placement.
    std::string message;
    ASSERT_TRUE(setSearchSetting("TableKeep", "1", &message)) << message;
    activateSettings();
    load("8/1Q6/8/k7/2p5/PP6/8/3B3K w - -");
    searchm(2 * ONE_PLY);
    EXPECT_EQ(moveName(returnMove), "b3b4");
    EXPECT_EQ(stats.bestRootScore, MATE_SCORE); // mate in one
    load("8/1Q6/8/k7/2p5/P7/1P6/3B3K w - -");
    searchm(2 * ONE_PLY);
    EXPECT_NE(moveName(returnMove), "b2b4");
    EXPECT_LT(stats.bestRootScore, MATE_SCORE); // a mate in two at best
    ASSERT_TRUE(applySearchPreset(PRESET_SPECIFIED, &message)) << message;
    activateSettings();
}

TEST_F(RootSearch, CheckmatedOrStalematedRootLeavesNoMove) {
    // Both positions have no legal move and differ only in check: the mated side gets -MATE_SCORE,
    // the stalemated side the draw value, which SetUp left at 0.
    struct Case {
        const char *fen;
        float score;
    } cases[] = {{"k7/1Q6/1K6/8/8/8/8/8 b - -", -MATE_SCORE}, {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0.0f}};
    for (const Case &c : cases) {
        load(c.fen);
        searchm(16384);
        EXPECT_EQ(moveName(returnMove), "none") << c.fen;
        EXPECT_EQ(moveName(ponderMove), "none") << c.fen;
        EXPECT_EQ(stats.rootMoves, 0) << c.fen;
        EXPECT_EQ(stats.bestRootScore, c.score) << c.fen;
    }
}

// The rook on b8 covers b1 and b2, so a2 is the king's only square. With nothing to choose, the
// search stops at 512 despite its limit of 64 plies.
TEST_F(RootSearch, ASingleLegalMoveEndsAfterTwoPlies) {
    load("1r5k/8/8/8/8/8/8/K7 w - -");
    searchm(16384);
    EXPECT_EQ(moveName(returnMove), "a1a2");
    EXPECT_EQ(stats.rootMoves, 1);
    EXPECT_EQ(stats.iterationDepth, 512);
}

// The depth left behind is the limit plus 255: here 256 + 255 = 511, just under the 512 of the
// first iteration, so no node is searched.
TEST_F(RootSearch, ADepthLimitBelowTwoPliesSearchesNothing) {
    load("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
    searchm(256);
    EXPECT_EQ(stats.iterationDepth, 511);
    EXPECT_EQ(stats.searchMoves, 0u);
    // Still a legal move to play.
    EXPECT_TRUE(isLegalHere(returnMove)) << moveName(returnMove);
}

TEST_F(RootSearch, WithoutBudgetsItSearchesToTheDepthLimit) {
    load(benchPos[1]);
    searchm(1024);
    EXPECT_EQ(stats.iterationDepth, 1279); // four plies done, just below five
    EXPECT_FALSE(stopSearch);
}

// Both budgets are set because 0, the value from SetUp, means no limit. The index of the last root
// move is one below the move count, which shows that the two-ply iteration went through the whole
// list.
TEST_F(RootSearch, TheSmallestBudgetStillFinishesTheTwoPlyIteration) {
    load(benchPos[1]);
    t0 = MIN_BUDGET_US;
    t1 = MIN_BUDGET_US;
    searchm(16384);
    EXPECT_EQ(stats.iterationDepth, 512);
    EXPECT_EQ(stats.rootMoveIndex + 1, stats.rootMoves);
    EXPECT_TRUE(isLegalHere(returnMove)) << moveName(returnMove);
}

// Raises the stop flag from within searchm, after the search has begun but before it has scored a
// root move.
void stopAtOnce() { stopSearch = true; }

TEST_F(RootSearch, AStopBeforeAnyRootMoveIsDoneStillLeavesALegalMove) {
    load(benchPos[1]);
    rootHooks.preloadHash = stopAtOnce;
    searchm(16384);
    EXPECT_EQ(stats.bestRootScore, -MATE_SCORE); // no root move was scored
    EXPECT_TRUE(isLegalHere(returnMove)) << moveName(returnMove);
}

// Installed as the flushHash hook, so it sees the list after each root move. Moves are compared by
// their squares alone, not by type or score.
void watchFirstMove() {
    // After every root move the list starts with the best move so far.
    if (!(rootMoveList[0].from == stats.bestRootMove.from &&
          rootMoveList[0].to == stats.bestRootMove.to))
        watch.frontViolations++;
    // Turns the depth into an index from 0: 512 gives 0, 768 gives 1 and 1280 gives 3.
    const int iteration = (stats.iterationDepth - 512) / 256;
    if (stats.rootMoveIndex == 0 && iteration > 0) {
        // The first move of an iteration is the best of the one before.
        const Move &previous = watch.bestOfIteration[static_cast<std::size_t>(iteration - 1)];
        if (rootMoveList[0].from != previous.from || rootMoveList[0].to != previous.to)
            watch.frontViolations++;
        watch.firstMoveChecks++;
    }
    // The slot is overwritten after each root move, so by the next iteration it holds the final
    // best move of this one. This has to come after the comparison above, which reads the slot
    // before it.
    watch.bestOfIteration.resize(static_cast<std::size_t>(iteration + 1));
    watch.bestOfIteration[static_cast<std::size_t>(iteration)] = stats.bestRootMove;
}

// A limit of 1280 gives iterations at 512, 768, 1024 and 1280. The first has no predecessor, which
// leaves three first-move checks; the exact count also proves that the hook really ran.
TEST_F(RootSearch, BestMovesGoToTheFrontOfTheList) {
    watch = Watch{};
    rootHooks.flushHash = watchFirstMove;
    load(benchPos[0]);
    searchm(1280);
    EXPECT_EQ(watch.frontViolations, 0);
    EXPECT_EQ(watch.firstMoveChecks, 3);
}

TEST_F(RootSearch, PonderMoveIsALegalReplyToTheChosenMove) {
    load(benchPos[3]);
    searchm(1024);
    ASSERT_NE(moveName(ponderMove), "none");
    doMove(&board, &returnMove);
    // doMove leaves sideToMove alone, so the side is switched by hand before the reply is tested,
    // and switched back before undoMove.
    board.sideToMove = -board.sideToMove;
    EXPECT_TRUE(isLegalHere(ponderMove)) << moveName(ponderMove);
    board.sideToMove = -board.sideToMove;
    undoMove(&board);
}

// Taking the queen matches breakMove, so time and node count of the solution are recorded. The
// second search expects d2d3, still plays d2d5, and must clear the earlier record instead of
// keeping it.
TEST_F(RootSearch, TheExpectedMoveOfATestPositionRecordsItsSolution) {
    load("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
    breakMove.from = sq("d2");
    breakMove.to = sq("d5");
    searchm(1024);
    EXPECT_EQ(moveName(returnMove), "d2d5");
    EXPECT_GT(solutionTime, 0u);
    EXPECT_GT(solutionMoves, 0u);

    breakMove.from = sq("d2");
    breakMove.to = sq("d3");
    searchm(1024);
    EXPECT_EQ(solutionTime, 0u);
    EXPECT_EQ(solutionMoves, 0u);
}

// Stands in for the opening book: it writes its moves from list onwards and returns the position
// after the last one, which is how the caller learns their number.
Move *threeBookMoves(Move *list) {
    // From the initial position: e2e4 0.6, d2d4 0.5, g1f3 0.2.
    const struct {
        const char *from, *to;
        int type;
        float score;
    } book[] = {{"e2", "e4", MOVE_DOUBLE_STEP, 0.6f},
                {"d2", "d4", MOVE_DOUBLE_STEP, 0.5f},
                {"g1", "f3", MOVE_NORMAL, 0.2f}};
    for (const auto &entry : book) {
        Move m{};
        m.from = sq(entry.from);
        m.to = sq(entry.to);
        m.type = static_cast<std::int8_t>(entry.type);
        m.score = entry.score;
        *list++ = m;
    }
    return list;
}

// d2d4 lies 0.1 below the best score and has to turn up, while g1f3 lies 0.4 below and must not.
// The choice varies between searches, so a single one could not show that both leading moves are
// eligible.
TEST_F(RootSearch, BookMovesAreChosenWithinTheBookLimit) {
    load(INITIAL_POSITION);
    flags.noBook = false;
    rootHooks.bookMoves = threeBookMoves;
    int e4 = 0, d4 = 0, other = 0;
    for (int i = 0; i < 60; i++) {
        searchm(16384);
        const std::string name = moveName(returnMove);
        (name == "e2e4" ? e4 : name == "d2d4" ? d4 : other)++;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(e4, 0);
    EXPECT_GT(d4, 0);
    flags.noBook = true;
}

// The hook takes no arguments, so its count is kept outside the test and set to 0 before use.
int logStarts = 0;
void countLogStart() { logStarts++; }

TEST_F(RootSearch, TheLogHookRunsOnlyWhileLogging) {
    rootHooks.startLog = countLogStart;
    logStarts = 0;
    load("1r5k/8/8/8/8/8/8/K7 w - -");
    searchm(16384);
    EXPECT_EQ(logStarts, 0);
    flags.log = true;
    searchm(16384);
    // SetUp and TearDown do not touch this flag, so the test switches it off itself before later
    // tests search.
    flags.log = false;
    EXPECT_EQ(logStarts, 1);
}

// The search's regression signature: simple tactics found, and the same
// move, score and node count in every run of a fixed-depth search.
TEST_F(RootSearch, FixedDepthSearchesAreReproducible) {
    struct Case {
        const char *fen;
        const char *best; // nullptr: any move
    } cases[] = {
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - -", "d2d5"},             // hanging queen
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "d1d8"},         // back-rank mate
        {"r3k3/8/8/8/8/8/5PPP/2Q3K1 b - -", nullptr},          // black to move
        {benchPos[0], nullptr},
        {benchPos[5], nullptr},
    };
    for (const Case &c : cases) {
        load(c.fen);
        searchm(1024);
        // The results are copied because the second search overwrites the same globals.
        const Move move = returnMove;
        const float score = stats.bestRootScore;
        const std::uint64_t count = nodes();
        // A null best move means that only the repeat is compared, as there is no text to check
        // the name against.
        if (c.best) {
            EXPECT_EQ(moveName(move), c.best) << c.fen;
        }
        load(c.fen);
        searchm(1024);
        EXPECT_EQ(moveName(returnMove), moveName(move)) << c.fen;
        EXPECT_EQ(stats.bestRootScore, score) << c.fen;
        EXPECT_EQ(nodes(), count) << c.fen;
    }
}

} // namespace
