// Square attacks, check detection and the check marks.
#include "movegen_fixture.h"

#include <initializer_list>
#include <utility>

using namespace movegentest;

namespace {

// A position from pieces alone, bypassing the FEN reader's legality rules.
void place(std::initializer_list<std::pair<const char *, int>> pieces, int side) {
    // This path does not go through setUp, which fills the key table for the other tests, so it is
    // filled here before any piece is put down.
    ensureKeys();
    clearBoard(&board);
    for (const auto &[square, code] : pieces)
        putPiece(&board, sq(square), code);
    board.sideToMove = side;
}

// A mark counts only while it equals the current stamp of the piece's colour, so a raised stamp
// voids old marks without clearing the table. Adding 6 turns the signed code into a row number. An
// empty code of 0 would be read with Black's stamp.
bool marked(const Board *b, int code, const char *square) {
    const int stamp = code > 0 ? b->whiteCheckStamp : b->blackCheckStamp;
    return b->checkMark[code + 6][cellOf(sq(square))] == stamp;
}

TEST(Attacks, KingNextToTheEnemyKingIsAttacked) {
    place({{"e4", KING}, {"e5", -KING}}, 1);
    EXPECT_EQ(attackw(&board, sq("e5")), 1);
    EXPECT_EQ(attackb(&board, sq("e4")), 1);
    EXPECT_EQ(inCheck(&board, 1), 1);
    EXPECT_EQ(inCheck(&board, -1), 1);
    EXPECT_EQ(inCheckSig(&board), 1);
    // inCheckSig takes the king to examine from sideToMove, while inCheck is told the side, so the
    // same position is asked again for Black.
    board.sideToMove = -1;
    EXPECT_EQ(inCheckSig(&board), 1);
}

TEST(Attacks, PawnsAttackDiagonallyForward) {
    place({{"a1", KING}, {"h8", -KING}, {"d5", PAWN}, {"d4", -PAWN}}, 1);
    EXPECT_EQ(attackw(&board, sq("e6")), 1);
    EXPECT_EQ(attackw(&board, sq("c6")), 1);
    EXPECT_EQ(attackw(&board, sq("d6")), 0);
    EXPECT_EQ(attackw(&board, sq("e4")), 0);
    EXPECT_EQ(attackb(&board, sq("e3")), 1);
    EXPECT_EQ(attackb(&board, sq("c3")), 1);
    EXPECT_EQ(attackb(&board, sq("c5")), 0);
    EXPECT_EQ(attackb(&board, sq("d3")), 0);
}

TEST(Attacks, SlidersStopAtTheFirstPiece) {
    place({{"a1", KING}, {"h8", -KING}, {"b2", BISHOP}, {"d4", -PAWN}, {"c6", ROOK}}, 1);
    // The first piece met is itself attacked; only the squares beyond it are cut off.
    EXPECT_EQ(attackw(&board, sq("d4")), 1);
    EXPECT_EQ(attackw(&board, sq("e5")), 0);  // behind the pawn
    EXPECT_EQ(attackw(&board, sq("c1")), 1);  // rook down the open file
    EXPECT_EQ(attackw(&board, sq("h6")), 1);
    EXPECT_EQ(attackb(&board, sq("c3")), 1);  // the black pawn
}

TEST(Attacks, ThreatsAgainstGreaterPiecesOnly) {
    struct Case {
        const char *square;
        int code, target;
        const char *at;
        bool threat;
    } cases[] = {
        {"d4", PAWN, -KNIGHT, "e5", true}, // pawn takes forward only
        {"d4", PAWN, -KNIGHT, "e3", false},
        {"d5", -PAWN, BISHOP, "c4", true}, // black pawns take downward
        {"d4", PAWN, -PAWN, "e5", false},  // equal worth
        {"c3", KNIGHT, -ROOK, "d5", true},
        {"c3", KNIGHT, -BISHOP, "d5", false}, // minor pieces are worth the same
        {"h1", KNIGHT, -QUEEN, "a2", false},  // no jump across the edge
        {"c1", BISHOP, -QUEEN, "h6", true},
        {"a4", ROOK, -QUEEN, "h4", true},
        {"h4", ROOK, -QUEEN, "a5", false}, // the rank ends at the h-file
        {"a1", QUEEN, -ROOK, "a8", false}, // a queen is worth more
    };
    // The white king stays off a1, which the last row gives to the queen. With the rook on h4 or
    // the queen on a1, the black king on h8 is in open line, yet false is expected: a king does
    // not count as a greater piece.
    for (const Case &c : cases) {
        place({{"b7", KING}, {"h8", -KING}, {c.square, c.code}, {c.at, c.target}}, 1);
        EXPECT_EQ(threatensGreater(&board, sq(c.square), c.code > 0 ? 1 : -1), c.threat)
            << c.square << " " << c.at;
    }
    // Behind a piece in the way the queen is out of reach.
    place({{"b7", KING}, {"h8", -KING}, {"c1", BISHOP}, {"e3", -PAWN}, {"h6", -QUEEN}}, 1);
    // The bishop does reach the pawn on e3, but a pawn is worth less, so it blocks the diagonal
    // and is no greater target itself.
    EXPECT_FALSE(threatensGreater(&board, sq("c1"), 1));
}

TEST(Attacks, AttacksByLesserPiecesOnly) {
    struct Case {
        const char *square;
        // Here code is the piece under attack, so the side passed below is the defender's.
        int code, attacker;
        const char *at;
        bool lost;
    } cases[] = {
        {"d4", QUEEN, -PAWN, "e5", true}, // black pawns take downward
        {"d4", QUEEN, -PAWN, "e3", false},
        {"d5", -ROOK, PAWN, "c4", true},
        {"d4", KNIGHT, -PAWN, "c5", true},
        {"d4", KNIGHT, -BISHOP, "f6", false}, // minor pieces are worth the same
        {"d4", ROOK, -KNIGHT, "e6", true},
        {"d4", ROOK, -BISHOP, "g7", true},
        {"d4", ROOK, -ROOK, "d8", false},
        {"d4", QUEEN, -ROOK, "d8", true},
        {"d4", QUEEN, -QUEEN, "a7", false},
        {"d4", QUEEN, -BISHOP, "d8", false}, // a bishop does not take along a file
    };
    for (const Case &c : cases) {
        place({{"a1", KING}, {"h8", -KING}, {c.square, c.code}, {c.at, c.attacker}}, 1);
        EXPECT_EQ(attackedByLesser(&board, sq(c.square), c.code > 0 ? 1 : -1), c.lost)
            << c.square << " " << c.at;
    }
    // A piece in the way shields the square.
    place({{"a1", KING}, {"h8", -KING}, {"d4", QUEEN}, {"d6", -KNIGHT}, {"d8", -ROOK}}, 1);
    // The knight on d6 is worth less than the queen but does not attack d4, and it shuts the file
    // to the rook behind it.
    EXPECT_FALSE(attackedByLesser(&board, sq("d4"), 1));
}

TEST(Attacks, AgreeWithSlowRulesOnEverySquareOfWholeTrees) {
    for (const char *fen : TREE_POSITIONS) {
        setUp(fen);
        int positions = 0;
        forEachPosition(&board, 2, [&](Board *b) {
            ++positions;
            for (int rank = 0; rank < 8; ++rank)
                for (int file = 0; file < 8; ++file) {
                    // Occupied squares are compared too: the slow rule ignores what stands on the
                    // target, so a defended piece counts as attacked by its own side.
                    const int s = squareCode(rank, file);
                    ASSERT_EQ(attackw(b, s) != 0, squareAttackedSlowly(b, s, 1)) << fen;
                    ASSERT_EQ(attackb(b, s) != 0, squareAttackedSlowly(b, s, -1)) << fen;
                }
            const int side = b->sideToMove;
            const bool inCheckNow = inCheck(b, side) != 0;
            // This call touches the check marks, but forEachPosition generates moves only after
            // the visit, and generateAll refreshes the marks first.
            ASSERT_EQ(inCheckSig(b) != 0, inCheckNow) << fen;
        });
        // Catches a walk that ends early and compares almost nothing; the initial position alone
        // gives 1 + 20 + 400 = 421 visits.
        EXPECT_GT(positions, 100) << fen;
    }
}

TEST(CheckMarks, MarkTheSquaresARookCouldCheckFrom) {
    place({{"h1", KING}, {"e8", -KING}, {"e1", ROOK}, {"e5", -PAWN}}, -1);
    EXPECT_EQ(inCheckSig(&board), 0);
    // Seen from e8 the file is open down to the pawn. Its square is included, since a rook taking
    // on e5 would give check.
    for (const char *square : {"e7", "e6", "e5"}) {
        EXPECT_TRUE(marked(&board, ROOK, square)) << square;
        EXPECT_TRUE(marked(&board, QUEEN, square)) << square;
    }
    EXPECT_FALSE(marked(&board, ROOK, "e4"));
    EXPECT_FALSE(marked(&board, QUEEN, "e4"));
    // Knight squares and the pawn squares below the king.
    EXPECT_TRUE(marked(&board, KNIGHT, "d6"));
    EXPECT_TRUE(marked(&board, KNIGHT, "f6"));
    EXPECT_TRUE(marked(&board, PAWN, "d7"));
    EXPECT_TRUE(marked(&board, PAWN, "f7"));
    EXPECT_FALSE(marked(&board, PAWN, "d6"));
    EXPECT_TRUE(marked(&board, BISHOP, "a4"));
    EXPECT_FALSE(marked(&board, BISHOP, "e7"));
}

TEST(CheckMarks, AStampStepMakesOlderMarksStale) {
    place({{"h1", KING}, {"e8", -KING}, {"e1", ROOK}, {"e5", -PAWN}}, -1);
    const int before = board.whiteCheckStamp;
    const int otherBefore = board.blackCheckStamp;
    ASSERT_EQ(inCheckSig(&board), 0);
    ASSERT_TRUE(marked(&board, ROOK, "e5"));
    // Block the file higher up: e5 is no longer a checking square.
    putPiece(&board, sq("e6"), -KNIGHT);
    ASSERT_EQ(inCheckSig(&board), 0);
    // Two calls with Black to move raise White's stamp by 4 in all. The mark on e5 keeps its older
    // number, while e6, now the first occupied square below the king, gets the new one.
    EXPECT_EQ(board.whiteCheckStamp, before + 4);
    EXPECT_FALSE(marked(&board, ROOK, "e5"));
    EXPECT_TRUE(marked(&board, ROOK, "e6"));
    // Neither call examined the white king, so Black's stamp stays put.
    EXPECT_EQ(board.blackCheckStamp, otherBefore);
}

TEST(CheckMarks, DetectionStopsAtTheFirstChecker) {
    place({{"h1", KING}, {"e8", -KING}, {"d6", KNIGHT}}, -1);
    EXPECT_EQ(inCheckSig(&board), 1);
    place({{"h1", KING}, {"e8", -KING}, {"a4", QUEEN}}, -1);
    EXPECT_EQ(inCheckSig(&board), 1);
    place({{"h1", KING}, {"e8", -KING}, {"f7", PAWN}}, -1);
    EXPECT_EQ(inCheckSig(&board), 1);
    place({{"e1", KING}, {"e8", -KING}, {"d2", -PAWN}}, 1);
    EXPECT_EQ(inCheckSig(&board), 1);
    // White's own pawn closes the diagonal from c3 to e1.
    place({{"e1", KING}, {"e8", -KING}, {"d2", PAWN}, {"c3", -BISHOP}}, 1);
    EXPECT_EQ(inCheckSig(&board), 0);
}

} // namespace
