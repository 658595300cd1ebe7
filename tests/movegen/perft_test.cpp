// Perft against published counts, with the position checked for
// consistency after every move made and taken back.
#include "movegen_fixture.h"

#include "board/consistency.h"

using namespace movegentest;

namespace {

// The check handed to perftChecked; positions it rejects show up in the failures count of the
// result.
bool consistent(const Board *b) { return boardIsConsistent(b); }

struct PerftCase {
    const char *fen;
    // Entry i belongs to depth i + 1, and the length of the list decides how deep the case runs.
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

class PublishedCounts : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PublishedCounts, Match) {
    const PerftCase &c = GetParam();
    setUp(c.fen);
    // The position is set up once for all depths, so each run depends on the one before having
    // taken back every move.
    for (size_t depth = 1; depth <= c.counts.size(); ++depth) {
        const PerftResult result = perftChecked(&board, static_cast<int>(depth), consistent);
        EXPECT_EQ(result.nodes, c.counts[depth - 1]) << c.fen << " depth " << depth;
        // Checked apart from the node count, because the count can be right while the board's
        // internal data disagree.
        EXPECT_EQ(result.failures, 0u) << c.fen << " depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PublishedCounts,
    ::testing::Values(
        PerftCase{INITIAL_POSITION, {20, 400, 8902, 197281, 4865609}},
        PerftCase{KIWIPETE, {48, 2039, 97862, 4085603}},
        PerftCase{"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
        PerftCase{"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                  {6, 264, 9467, 422333}},
        PerftCase{"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
                  {44, 1486, 62379, 2103487}},
        PerftCase{"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
                  {46, 2079, 89890, 3894594}}));

TEST(Perft, DepthZeroIsOneLeaf) {
    setUp(INITIAL_POSITION);
    // At depth zero the position itself is the leaf, which gives 1 and not 0.
    EXPECT_EQ(perft(&board, 0), 1u);
}

TEST(Perft, LeavesThePositionAsItWas) {
    setUp(KIWIPETE);
    const std::uint64_t key = board.mainKey;
    // The pointer is compared later: each move made must have been taken back, or the undo stack
    // would end on another entry.
    const UndoEntry *top = board.undoTop;
    EXPECT_EQ(perft(&board, 3), 97862u);
    EXPECT_EQ(board.mainKey, key);
    EXPECT_EQ(board.undoTop, top);
    EXPECT_EQ(board.sideToMove, 1);
    EXPECT_EQ(board.castleFlags, 15u);
}

TEST(Perft, DivideSplitsByLegalRootMoves) {
    // White to move in check: only the legal replies are listed.
    setUp("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -");
    // Needs room for one line per root move, hence the size that also bounds a generated move
    // list.
    PerftDivideLine lines[MAX_MOVES];
    const int count = perftDivide(&board, 3, lines);
    ASSERT_EQ(count, 6);
    std::uint64_t total = 0;
    std::vector<std::string> moves;
    for (int i = 0; i < count; ++i) {
        total += lines[i].nodes;
        moves.push_back(coordinates(lines[i].move));
    }
    // Each line counts the leaves below its own root move, so the sum must equal the published
    // depth 3 count for this position, just as the 6 lines match depth 1.
    EXPECT_EQ(total, 9467u);
    EXPECT_EQ(moves, (std::vector<std::string>{"f1f2", "b4c5", "f3d4", "g1h1", "d2d4", "c4c5"}));
}

TEST(Perft, CoordinateNotation) {
    // No board is set up, because the text depends on the move alone. Castling is written as the
    // king's own move, and the promotion letter is lower case for both colours.
    const struct {
        Move move;
        const char *text;
    } cases[] = {
        {{0, PAWN, 0, 0, MOVE_DOUBLE_STEP, squareCode(1, 4), squareCode(3, 4)}, "e2e4"},
        {{0, KING, 0, 0, MOVE_CASTLE_SHORT, SQ_E1, SQ_G1}, "e1g1"},
        {{0, -KING, 0, 0, MOVE_CASTLE_LONG, SQ_E8, SQ_C8}, "e8c8"},
        {{0, PAWN, 0, 0, MOVE_PROMOTE_QUEEN, squareCode(6, 4), SQ_E8}, "e7e8q"},
        {{0, -PAWN, 0, 1, MOVE_PROMOTE_KNIGHT, squareCode(1, 7), SQ_G1}, "h2g1n"},
        {{0, PAWN, 0, 1, MOVE_PROMOTE_ROOK, squareCode(6, 0), SQ_B8}, "a7b8r"},
        {{0, PAWN, 0, 0, MOVE_PROMOTE_BISHOP, squareCode(6, 7), SQ_H8}, "h7h8b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(coordinates(c.move), c.text);
}

} // namespace
