// Main search and quiescence search, node by node.
#include "search/bench_positions.h"
#include "search/settings.h"
#include "search_fixture.h"

namespace {

// Calls search and searchq directly on single nodes and checks their scores, their table entries
// and the work they counted. Each node test loads a position and calls prepareNode, which empties
// the hash table and resets the check stamps. Settings that prepareNode would overwrite therefore
// come after it. Statistics are not reset there, so tests take a counter before the search and
// compare it afterwards.
class MainSearch : public SearchTest {};

TEST_F(MainSearch, CheckmatedSideScoresMinus512AndTheTableKeepsItAsTerminal) {
    load("k7/1Q6/1K6/8/8/8/8/8 b - -");
    prepareNode();
    EXPECT_EQ(searchNode(512), -MATE_SCORE);
    const HashEntry *e =
        findHashEntry(board.mainKey, board.sideToMove, positionRights(&board, board.sideToMove));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->bound, BOUND_EXACT);
    EXPECT_EQ(e->terminal, 1u);
    EXPECT_EQ(hashToScore(e->score), -MATE_SCORE);
}

TEST_F(MainSearch, StalemateScoresTheDrawValue) {
    load("k7/2Q5/1K6/8/8/8/8/8 b - -");
    prepareNode();
    // A value other than the default 0 shows that the score really comes from drawValue.
    drawValue = 0.5f;
    EXPECT_EQ(searchNode(512), 0.5f);
}

TEST_F(MainSearch, MateAndStalemateOnePlyFromTheHorizonScoreAsAtAnyDepth) {
    // With one ply left the moves are weighed by their static gain before
    // their legality is tested; a side whose every move is illegal is still
    // mated or stalemated, never scored as mated when it is not in check.
    struct Case {
        const char *fen;
        float score;
    };
    const Case cases[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0.5f},    // bare king
        {"Q1bk4/8/1KBP4/8/8/8/8/8 b - -", 0.5f}, // the bishop is pinned
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", -MATE_SCORE},
    };
    for (const char *preset : {PRESET_SPECIFIED, PRESET_TUNED}) {
        std::string message;
        ASSERT_TRUE(applySearchPreset(preset, &message)) << message;
        activateSettings();
        for (const Case &c : cases) {
            load(c.fen);
            prepareNode();
            drawValue = 0.5f;
            EXPECT_EQ(searchNode(ONE_PLY), c.score) << preset << " " << c.fen;
        }
    }
    std::string message;
    ASSERT_TRUE(applySearchPreset(PRESET_SPECIFIED, &message)) << message;
    activateSettings();
}

TEST_F(MainSearch, MateScoresComeBackFromTheTableUnchanged) {
    // White mates in one; below the root the node lowers it to 511.
    load("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    prepareNode();
    const float first = searchNode(768);
    EXPECT_EQ(first, MATE_SCORE - 1);
    const std::uint64_t made = nodes();
    // Were the distance to mate not converted properly on storing and reading, the second answer
    // would drift away from 511.
    EXPECT_EQ(searchNode(768), first);
    EXPECT_EQ(nodes(), made); // answered by the table
}

TEST_F(MainSearch, CheckStampsNearTheirLimitStartAgain) {
    // After hours of analysis the stamps would overflow.
    load(benchPos[1]);
    prepareNode();
    const float fresh = searchNode(1024);
    prepareNode();
    // Only 646 below the largest 32-bit int, and set after prepareNode, which would put the stamps
    // back to 1. The score has to equal the fresh search, so the restart may not disturb check
    // detection.
    board.whiteCheckStamp = 2147483001;
    board.blackCheckStamp = 2147483001;
    EXPECT_EQ(searchNode(1024), fresh);
    EXPECT_LT(board.whiteCheckStamp, 1000000);
    EXPECT_LT(board.blackCheckStamp, 1000000);
}

TEST_F(MainSearch, RepetitionAndFiftyMovesAreDrawsBeforeTheTableProbe) {
    // The clock counts single moves of either side: 100 is fifty each and a draw, 99 is not yet,
    // and the capture of the queen then still wins.
    struct Case {
        bool repeated;
        int halfmoveClock;
        bool draw;
    } cases[] = {{true, 0, true}, {false, 100, true}, {false, 99, false}};
    for (const Case &c : cases) {
        load("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
        board.halfmoveClock = c.halfmoveClock;
        prepareNode();
        // Enters the current position as one that has already occurred. It is taken out again
        // below so that the next case does not find it.
        if (c.repeated) insertRep(&board);
        drawValue = 0.25f;
        const std::uint64_t probes = mainHash.probes;
        const float v = searchNode(512);
        if (c.draw) {
            EXPECT_EQ(v, 0.25f) << c.halfmoveClock;
            // An unchanged probe count proves that the draw was decided before the table was
            // asked.
            EXPECT_EQ(mainHash.probes, probes);
        } else {
            EXPECT_GT(v, 3.0f); // the queen is taken
        }
        if (c.repeated) deleteRep(&board);
    }
}

TEST_F(MainSearch, ContemptCountsADrawAgainstTheSideThatSearches) {
    struct Case {
        int rootSide;
        float contempt;
        bool repeated;
        float score; // for white, to move at the node
    } cases[] = {{1, 0.25f, true, -0.25f},
                 {-1, 0.25f, true, 0.25f},
                 {1, -0.5f, true, 0.5f},
                 {1, 0.25f, false, -0.25f},
                 {1, 0.0f, true, 0.0f}};
    for (const Case &c : cases) {
        load("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
        board.halfmoveClock = c.repeated ? 0 : 100;
        prepareNode();
        if (c.repeated)
            insertRep(&board);
        setDrawContempt(c.rootSide, c.contempt);
        EXPECT_EQ(searchNode(512), c.score) << c.rootSide << " " << c.contempt;
        if (c.repeated)
            deleteRep(&board);
    }
    setDrawContempt(1, 0.0f);
}

// A node whose null move is off searches the same tree whatever reduction
// its caller hands it; a node that may pass does not.
class NullMove : public SearchTest {
  protected:
    // Returns nodes and null-move tries as differences, so earlier searches do not count. Two
    // trees are equal only if both numbers agree.
    std::pair<std::uint64_t, std::uint64_t> treeSize(const char *fen, int nullReduction) {
        load(fen);
        prepareNode();
        const std::uint64_t before = nodes(), tries = stats.nullTries;
        searchNode(1024, -ROOT_BOUND, ROOT_BOUND, nullReduction);
        return {nodes() - before, stats.nullTries - tries};
    }
};

TEST_F(NullMove, IsOffInCheckAndWithTooLittleMaterial) {
    // The queen on h1 checks along the empty f1 and g1. White has ample material, so only the
    // check can switch the null move off.
    const char *inCheck = "4k3/8/8/8/8/8/8/R2QK2q w - -";
    EXPECT_EQ(treeSize(inCheck, maxNullMove), treeSize(inCheck, 0));
    // Rook and pawn: 11 is enough to pass; rook alone, 10, is not.
    EXPECT_NE(treeSize("4k3/8/3q4/8/8/8/4P3/3RK3 w - -", maxNullMove),
              treeSize("4k3/8/3q4/8/8/8/4P3/3RK3 w - -", 0));
    EXPECT_EQ(treeSize("4k3/8/3q4/8/8/8/8/3RK3 w - -", maxNullMove),
              treeSize("4k3/8/3q4/8/8/8/8/3RK3 w - -", 0));
}

// Without verification a null move that reaches beta always cuts. With it, some of these cuts must
// be refused in this position, where having to move is a disadvantage.
TEST_F(NullMove, AFailHighCountsOnlyWhenTheVerificationReachesBeta) {
    // Zugzwang: every move but Rf1 loses, passing would win.
    const char *zugzwang = "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - -";
    struct Case {
        int verify;
        bool rejections;
    } cases[] = {{0, false}, {1, true}};
    for (const Case &c : cases) {
        load(zugzwang);
        prepareNode();
        const std::uint64_t tries = stats.nullTries, cuts = stats.nullCutoffs,
                            fails = stats.nullFails;
        searchNode(2304, -ROOT_BOUND, ROOT_BOUND, maxNullMove, c.verify);
        // Every try either fails low, cuts, or is refuted by its verification.
        const std::uint64_t rejected =
            (stats.nullTries - tries) - (stats.nullCutoffs - cuts) - (stats.nullFails - fails);
        // For example, 10 tries with 6 cut-offs and 3 fails would leave 1 rejected.
        EXPECT_EQ(rejected > 0, c.rejections) << "verify " << c.verify;
    }
}

// A check gains a full ply at 768 and 1280 but half a ply at 2560. Ten moves still count as a
// short list, eleven do not. The two reasons are not added up: a check with five moves at depth
// 256 gains 256, not 384.
TEST(MoveExtension, ChecksGetLessDeepInTheTreeAndShortListsHalfAPly) {
    struct Case {
        bool check;
        int moves;
        int depth;
        int extension;
    } cases[] = {
        {true, 30, 1280, 256}, {true, 30, 768, 256},  {true, 30, 2560, 128},
        {false, 30, 1280, 0},  {false, 10, 2560, 128}, {false, 11, 2560, 0},
        {true, 5, 5120, 128},  {true, 5, 256, 256},
    };
    for (const Case &c : cases)
        EXPECT_EQ(moveExtension(c.check, c.moves, c.depth), c.extension)
            << c.check << " " << c.moves << " " << c.depth;
}

class Quiescence : public SearchTest {};

// With beta at -100 the static score is already enough, so the search returns before it looks at
// the hanging queen or at the table.
TEST_F(Quiescence, StandPatAtBetaReturnsWithoutTouchingTheTable) {
    load("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
    prepareNode();
    const std::uint64_t probes = mainHash.probes, stores = mainHash.stores;
    const float v = searchq(&board, -ROOT_BOUND, -100.0f, 0);
    EXPECT_GT(v, -100.0f);
    EXPECT_EQ(mainHash.probes, probes);
    EXPECT_EQ(mainHash.stores, stores);
}

TEST_F(Quiescence, WithoutCapturesItStoresTheBestOfAlphaAndStandPat) {
    load("4k3/8/8/8/8/8/4P3/4K3 w - -");
    prepareNode();
    const float standPat = searchq(&board, -ROOT_BOUND, ROOT_BOUND, 0);
    purgeHash();
    EXPECT_EQ(searchq(&board, standPat + 2.0f, ROOT_BOUND, 0), standPat + 2.0f);
    const HashEntry *e =
        findHashEntry(board.mainKey, board.sideToMove, positionRights(&board, board.sideToMove));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->from, 0u);
    EXPECT_EQ(e->to, 0u);
}

TEST_F(Quiescence, WinsTheHangingQueen) {
    load("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
    prepareNode();
    const float v = searchq(&board, -ROOT_BOUND, ROOT_BOUND, 0);
    // White starts with a rook against a queen, so a score above 3 is reached only by counting the
    // capture.
    EXPECT_GT(v, 3.0f);
}

} // namespace
