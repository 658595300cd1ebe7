// The learned corrections of the static score: how one search result moves
// an entry, and which positions share it.
#include "search/correction.h"
#include "search_fixture.h"

namespace {

class StaticCorrection : public SearchTest {};

TEST_F(StaticCorrection, OneResultMovesTheEntryByDepthWithinTheBound) {
    struct Case {
        int depthPlies;
        float staticScore, result;
        std::int32_t entry; // 1/1024 pawn after one result from an empty table
    } cases[] = {
        {3, 0.0f, 1.0f, 16},  // 1024 * 4 / 256
        {0, 0.5f, 0.0f, -2},  // less than a ply left counts once
        {15, 0.0f, 1.0f, 64}, // the weight stops at 16 ...
        {40, 0.0f, 1.0f, 64}, // ... however deep the search
        {5, 0.0f, 5.0f, 48},  // a tactic counts as two pawns
        {5, 1.0f, -9.0f, -48},
    };
    load("4k3/pp6/8/8/8/8/PP6/4K3 w - -");
    for (const Case &c : cases) {
        clearStaticCorrections();
        noteSearchResult(&board, 1, c.staticScore, c.result, c.depthPlies);
        EXPECT_EQ(correctionEntry(&board, 1), c.entry) << c.depthPlies << " " << c.result;
        EXPECT_FLOAT_EQ(staticCorrection(&board, 1, 100),
                        static_cast<float>(c.entry) / CORRECTION_UNIT);
        EXPECT_FLOAT_EQ(staticCorrection(&board, 1, 200),
                        2.0f * static_cast<float>(c.entry) / CORRECTION_UNIT);
    }
}

TEST_F(StaticCorrection, RepeatedResultsConvergeAndStayWithTheirPawnsAndSide) {
    clearStaticCorrections();
    load("4k3/pp6/8/8/8/8/PP6/4K3 w - -");
    for (int i = 0; i < 200; ++i)
        noteSearchResult(&board, 1, 0.0f, 0.75f, 20);
    EXPECT_NEAR(staticCorrection(&board, 1, 100), 0.75f, 0.02f);
    EXPECT_EQ(correctionEntry(&board, -1), 0); // the other side to move
    const std::uint64_t pawns = board.pawnKey;

    // Other pieces, the same pawns: the same entry.
    load("4k3/pp6/8/3q4/8/2N5/PP6/4K3 w - -");
    ASSERT_EQ(board.pawnKey, pawns);
    EXPECT_NEAR(staticCorrection(&board, 1, 100), 0.75f, 0.02f);

    // Other pawns: an entry of their own.
    load("4k3/pp6/8/8/8/8/P1P5/4K3 w - -");
    EXPECT_EQ(correctionEntry(&board, 1), 0);
}

} // namespace
