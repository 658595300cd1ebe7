// The full and the capture generator: order, types, flags and scores.
#include "movegen_fixture.h"

#include <algorithm>
#include <cstdint>

using namespace movegentest;

namespace {

// Keeps the generator's order, so the result can be compared directly with an ordered list. The
// moves are copies, which makes it fine to pass a temporary vector.
std::vector<Move> movesFrom(const std::vector<Move> &moves, const char *from) {
    std::vector<Move> selected;
    for (const Move &m : moves)
        if (m.from == sq(from))
            selected.push_back(m);
    return selected;
}

// The whole text must match, so a promotion is found with its letter, as in "e7e8q", and not as
// "e7e8".
bool contains(const std::vector<Move> &moves, const char *text) {
    const auto texts = coordinateList(moves);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The pointer leads into the caller's vector, which must therefore outlive it. Tests also compare
// such pointers to check the order of moves. The result is null when no move has that text.
const Move *find(const std::vector<Move> &moves, const char *text) {
    for (const Move &m : moves)
        if (coordinates(m) == text)
            return &m;
    return nullptr;
}

TEST(Movegen, InitialPositionOrder) {
    setUp(INITIAL_POSITION);
    const std::vector<Move> moves = generateAll(&board);
    const std::vector<std::string> expected = {
        "g1h3", "g1f3", "b1c3", "b1a3", "h2h3", "h2h4", "g2g3", "g2g4", "f2f3", "f2f4",
        "e2e3", "e2e4", "d2d3", "d2d4", "c2c3", "c2c4", "b2b3", "b2b4", "a2a3", "a2a4"};
    EXPECT_EQ(coordinateList(moves), expected);
    for (const Move &m : moves) {
        const bool knight = m.piece == KNIGHT;
        EXPECT_TRUE(knight || m.piece == PAWN);
        // Square codes grow by 4 per file and 64 per rank, so two ranks make 128: e2 is 80 and e4
        // is 208.
        const bool doubleStep = !knight && m.to - m.from == 128;
        EXPECT_EQ(m.type, doubleStep ? MOVE_DOUBLE_STEP : MOVE_NORMAL) << coordinates(m);
        EXPECT_EQ(m.isCapture, 0);
        EXPECT_EQ(m.givesCheck, 0);
    }
}

TEST(Movegen, BlackUsesItsOwnPiecesAndDirections) {
    // The en passant square e3 is set although no black pawn can reach it, so no capture may
    // appear. Knight steps are mirrored: White's lists start with +33 and +31 (g1h3, g1f3),
    // Black's with -33 and -31 (g8f6, g8h6), counted in square codes divided by 4.
    setUp("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    const std::vector<std::string> expected = {
        "g8f6", "g8h6", "b8a6", "b8c6", "h7h6", "h7h5", "g7g6", "g7g5", "f7f6", "f7f5",
        "e7e6", "e7e5", "d7d6", "d7d5", "c7c6", "c7c5", "b7b6", "b7b5", "a7a6", "a7a5"};
    const std::vector<Move> moves = generateAll(&board);
    EXPECT_EQ(coordinateList(moves), expected);
    EXPECT_EQ(moves[0].piece, -KNIGHT);
    EXPECT_EQ(moves[5].type, MOVE_DOUBLE_STEP);
}

TEST(Movegen, RaysComeNearestFirstWithTheCaptureLast) {
    // White's own king on e1 closes the ray to the right at once, so the rook's list goes straight
    // from the file to the left-hand ray, which ends on the knight at a1.
    setUp("4k3/8/8/8/8/8/8/n2RK3 w - -");
    const std::vector<Move> rook = movesFrom(generateAll(&board), "d1");
    const std::vector<std::string> expected = {"d1d2", "d1d3", "d1d4", "d1d5", "d1d6",
                                               "d1d7", "d1d8", "d1c1", "d1b1", "d1a1"};
    EXPECT_EQ(coordinateList(rook), expected);
    EXPECT_EQ(rook.back().isCapture, 1);
    EXPECT_EQ(rook.front().isCapture, 0);
}

// The two flags are the castling moves expected for the side to move in the FEN, whichever colour
// that is.
struct CastlingCase {
    const char *fen;
    bool longCastle;
    bool shortCastle;
};

class Castling : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, NeedsEmptyUnattackedSquaresAndTheRook) {
    setUp(GetParam().fen);
    // The raw generator output is searched, before the test for a king left in check that
    // forEachPosition applies after doMove. An attacked square on the king's way must therefore
    // stop the castle inside the generator itself.
    const std::vector<Move> moves = generateAll(&board);
    const bool white = board.sideToMove > 0;
    EXPECT_EQ(contains(moves, white ? "e1c1" : "e8c8"), GetParam().longCastle);
    EXPECT_EQ(contains(moves, white ? "e1g1" : "e8g8"), GetParam().shortCastle);
}

// The king's squares must be empty and unattacked: d1 and c1 going long, f1 and g1 going short.
// The b1 square has to be empty but may be attacked, because the king does not cross it, and an
// attacked rook is no obstacle. In the last row the white rook on d1 looks up the open file to d8,
// which costs Black the long castle and leaves the short one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Castling,
    ::testing::Values(
        CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        CastlingCase{"4k3/8/8/8/8/7b/8/R3K2R w KQ -", true, false},   // f1 attacked
        CastlingCase{"4k2r/8/8/8/8/8/8/R3K2R w KQ -", true, true},    // only h1 attacked
        CastlingCase{"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},   // only b1 attacked
        CastlingCase{"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", false, true},  // c1 attacked
        CastlingCase{"4k3/8/8/8/8/7n/8/R3K2R w KQ -", true, false},   // g1 attacked
        CastlingCase{"4k3/8/8/8/8/8/5n2/R3K2R w KQ -", false, true},  // d1 attacked
        CastlingCase{"4k3/8/8/8/8/8/6n1/R3K2R w KQ -", false, false}, // in check
        CastlingCase{"4r1k1/8/8/8/8/8/8/R3K2R w KQ -", false, false}, // in check
        CastlingCase{"4k3/8/8/8/8/8/8/RN2K1NR w KQ -", false, false}, // b1 and g1 occupied
        CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w Q -", true, false},     // right missing
        CastlingCase{"r3k2r/8/8/8/8/8/8/4K3 b kq -", true, true},
        CastlingCase{"r3k2r/8/8/8/8/8/8/4KR2 b kq -", true, false},   // f8 attacked
        CastlingCase{"r3k2r/8/8/8/8/8/8/1R2K3 b kq -", true, true},   // only b8 attacked
        CastlingCase{"r3k2r/8/8/8/8/8/8/3RK3 b kq -", false, true}));

TEST(Castling, FieldsOfTheCastlingMoves) {
    setUp("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    const std::vector<Move> moves = generateAll(&board);
    const Move *longCastle = find(moves, "e1c1");
    const Move *shortCastle = find(moves, "e1g1");
    ASSERT_NE(longCastle, nullptr);
    ASSERT_NE(shortCastle, nullptr);
    EXPECT_EQ(longCastle->type, MOVE_CASTLE_LONG);
    EXPECT_EQ(shortCastle->type, MOVE_CASTLE_SHORT);
    EXPECT_EQ(longCastle->piece, KING);
    // Long before short, after the king's steps and before the pawns.
    EXPECT_EQ(longCastle + 1, shortCastle);
    EXPECT_EQ((longCastle - 1)->piece, KING);
    // Ordinary rook and king moves get types of their own while the matching castling right
    // stands. Without the right the same moves are MOVE_NORMAL, as
    // RookAndKingMovesWithoutRightsAreNormal expects.
    EXPECT_EQ(find(moves, "a1b1")->type, MOVE_ROOK_WITH_RIGHTS);
    EXPECT_EQ(find(moves, "e1f1")->type, MOVE_KING_WITH_RIGHTS);
}

TEST(Castling, NotWithoutTheRookOnItsCorner) {
    // A right left standing after the corner rook disappeared (captured
    // there, or replaced by another piece) must not produce a castle.
    setUp("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    // The squares f1 and g1 are empty and unattacked and the right is still set, so nothing but a
    // look at the corner can refuse the castle.
    clrPiece(&board, SQ_H1);
    EXPECT_FALSE(contains(generateAll(&board), "e1g1"));
    // An occupied corner is not enough either: the piece there has to be the mover's rook.
    putPiece(&board, SQ_H1, KNIGHT);
    EXPECT_FALSE(contains(generateAll(&board), "e1g1"));
    putPiece(&board, SQ_A1, -KNIGHT);
    EXPECT_FALSE(contains(generateAll(&board), "e1c1"));
}

TEST(Movegen, RookAndKingMovesWithoutRightsAreNormal) {
    // Black's rights stand while White moves, so the test also shows that the mover's own rights
    // decide the type.
    setUp("r3k2r/8/8/8/8/8/8/R3K2R w kq -");
    for (const Move &m : generateAll(&board))
        EXPECT_EQ(m.type, MOVE_NORMAL) << coordinates(m);
}

TEST(Pawns, PromotionsCaptureFirstQueenRookKnightBishop) {
    setUp("3r4/4P3/8/8/8/8/8/k6K w - -");
    const std::vector<Move> pawn = movesFrom(generateAll(&board), "e7");
    const std::vector<std::string> expected = {"e7d8q", "e7d8r", "e7d8n", "e7d8b",
                                               "e7e8q", "e7e8r", "e7e8n", "e7e8b"};
    ASSERT_EQ(coordinateList(pawn), expected);
    for (size_t i = 0; i < pawn.size(); ++i) {
        // The first four moves take the rook on d8 and the last four step to the empty e8.
        EXPECT_EQ(pawn[i].isCapture, i < 4 ? 1 : 0);
        // The piece field keeps the pawn, and the new piece is told by the type alone. Code that
        // scores or makes the move has to look there.
        EXPECT_EQ(pawn[i].piece, PAWN);
    }
}

TEST(Pawns, BlackPromotesOnTheFirstRank) {
    // On the a-file the pawn has one diagonal on the board, so the list is the four captures on b1
    // followed by the four steps to a1.
    setUp("7k/8/8/8/8/8/p7/1N4K1 b - -");
    const std::vector<std::string> expected = {"a2b1q", "a2b1r", "a2b1n", "a2b1b",
                                               "a2a1q", "a2a1r", "a2a1n", "a2a1b"};
    EXPECT_EQ(coordinateList(movesFrom(generateAll(&board), "a2")), expected);
}

// The moves are the complete list for the pawn on the from square, in generator order, so an extra
// move fails the case just as a missing one does.
struct PawnCase {
    const char *fen;
    const char *from;
    std::vector<std::string> moves;
};

class PawnMoves : public ::testing::TestWithParam<PawnCase> {};

TEST_P(PawnMoves, InOrder) {
    setUp(GetParam().fen);
    EXPECT_EQ(coordinateList(movesFrom(generateAll(&board), GetParam().from)), GetParam().moves);
}

// Steps come before captures here, the reverse of promotions, and White's capture towards the
// h-file precedes the one towards the a-file. The two boards with pawns on d5 and e5 and White's
// pawn on e5 differ in the en passant field alone, so the move e5d6 must come from that field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PawnMoves,
    ::testing::Values(
        PawnCase{"4k3/8/8/8/8/4n3/4P3/4K3 w - -", "e2", {}},             // blocked in front
        PawnCase{"4k3/8/8/8/4n3/8/4P3/4K3 w - -", "e2", {"e2e3"}},       // double step blocked
        PawnCase{"4k3/4p3/4N3/8/8/8/8/4K3 b - -", "e7", {}},
        PawnCase{"4k3/4p3/8/4N3/8/8/8/4K3 b - -", "e7", {"e7e6"}},
        PawnCase{"4k3/8/8/8/8/3p1n2/4P3/4K3 w - -", "e2", {"e2e3", "e2e4", "e2f3", "e2d3"}},
        PawnCase{"4k3/8/8/8/8/3B1n2/4P3/4K3 w - -", "e2", {"e2e3", "e2e4", "e2f3"}},
        PawnCase{"4k3/8/8/8/8/8/P6P/4K3 w - -", "h2", {"h2h3", "h2h4"}},  // no wrap to a3
        PawnCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", {"e5e6", "e5d6"}},
        PawnCase{"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "d5", {"d5d6", "d5e6"}},
        PawnCase{"4k3/8/8/3pP3/8/8/8/4K3 w - -", "e5", {"e5e6"}},
        PawnCase{"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4", {"e4e3", "e4d3"}},
        PawnCase{"4k3/8/8/8/2pP4/8/8/4K3 b - d3", "c4", {"c4c3", "c4d3"}}));

TEST(Pawns, EnPassantFields) {
    setUp("4k3/8/8/2PpP3/8/8/8/4K3 w - d6");
    const std::vector<Move> moves = generateAll(&board);
    for (const char *text : {"c5d6", "e5d6"}) {
        const Move *m = find(moves, text);
        ASSERT_NE(m, nullptr) << text;
        EXPECT_EQ(m->type, MOVE_EN_PASSANT);
        // The target square d6 is empty, so the capture flag cannot be derived from what stands
        // there.
        EXPECT_EQ(m->isCapture, 1);
        EXPECT_EQ(m->piece, PAWN);
    }
    // Pawn list order: the e5 pawn (entered last) comes first.
    EXPECT_LT(find(moves, "e5d6"), find(moves, "c5d6"));
}

// Fills the piece-square values with distinct numbers and sets the running
// score, so every term of a move's score shows.
void fillValues(Board *b, float running) {
    // The fixed seed gives the same table on every run, and unsigned arithmetic wraps by
    // definition, so the sequence does not depend on the platform.
    std::uint32_t x = 12345;
    for (int code = -6; code <= 6; ++code)
        for (int s = 0; s < 128; ++s) {
            x = x * 1103515245u + 12345u;
            // Each value is a multiple of 1/64 between -15 and 1999/64 - 15 = 16.234375. Floats
            // hold such numbers and their short sums exactly, so scores can be compared with
            // EXPECT_EQ whatever order the terms are added in. The empty code gets 0, which lets a
            // move to an empty square subtract its victim without a special case.
            const float v = code == 0 ? 0.0f : static_cast<float>((x >> 8) % 2000) / 64.0f - 15.0f;
            b->pieceSquareValue[code + 6][s] = code < 0 ? -v : v;
        }
    // The running score is kept in the top undo entry, the same field from which expectedScore
    // starts.
    b->undoTop->move.score = running;
}

// Dividing the square code by 4 gives the 0..127 index under which fillValues stored the number.
float value(const Board *b, int code, int square) {
    return b->pieceSquareValue[code + 6][square / 4];
}

// What leaves a square is subtracted and what arrives is added, with the victim subtracted as
// well. Call it before the move is made, because the victim is read from the board at the target
// square.
float expectedScore(const Board *b, const Move &m) {
    const float r = b->undoTop->move.score;
    const int side = m.piece > 0 ? 1 : -1;
    const int victim = pieceAt(b, m.to);
    switch (m.type) {
    // The rook moves too. It stands four files left of the king, 4 * 4 = 16 in square codes, and
    // lands one file left, at 4. Going short it starts three files to the right, at 12, and lands
    // at 4.
    case MOVE_CASTLE_LONG:
        return r - value(b, m.piece, m.from) + value(b, m.piece, m.to) -
               value(b, side * ROOK, m.from - 16) + value(b, side * ROOK, m.from - 4);
    case MOVE_CASTLE_SHORT:
        return r - value(b, m.piece, m.from) + value(b, m.piece, m.to) -
               value(b, side * ROOK, m.from + 12) + value(b, side * ROOK, m.from + 4);
    // The captured pawn is not on the target square, so its value is looked up at epSquare;
    // pieceAt finds nothing at m.to.
    case MOVE_EN_PASSANT:
        return r - value(b, m.piece, m.from) + value(b, m.piece, m.to) -
               value(b, -side * PAWN, b->epSquare);
    // The pawn's value goes and the new piece's value comes in on the target square. For a plain
    // step the victim is code 0 and contributes 0.
    case MOVE_PROMOTE_QUEEN:
        return r - value(b, m.piece, m.from) + value(b, side * QUEEN, m.to) - value(b, victim, m.to);
    case MOVE_PROMOTE_ROOK:
        return r - value(b, m.piece, m.from) + value(b, side * ROOK, m.to) - value(b, victim, m.to);
    case MOVE_PROMOTE_KNIGHT:
        return r - value(b, m.piece, m.from) + value(b, side * KNIGHT, m.to) -
               value(b, victim, m.to);
    case MOVE_PROMOTE_BISHOP:
        return r - value(b, m.piece, m.from) + value(b, side * BISHOP, m.to) -
               value(b, victim, m.to);
    default:
        return r - value(b, m.piece, m.from) + value(b, m.piece, m.to) - value(b, victim, m.to);
    }
}

TEST(Scores, RunningScoreOfEveryMove) {
    const char *fens[] = {
        KIWIPETE,
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
        "4k3/8/8/2PpP3/8/8/8/4K3 w - d6",
        "4k3/8/8/8/3Pp3/8/8/4K3 b - d3",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
    };
    for (const char *fen : fens) {
        setUp(fen);
        fillValues(&board, 0.375f);
        for (const Move &m : generateAll(&board)) {
            EXPECT_EQ(m.score, expectedScore(&board, m)) << fen << " " << coordinates(m);
            // En passant is the one capture whose target square is empty, so it has to be named
            // next to the board lookup.
            EXPECT_EQ(m.isCapture, m.type == MOVE_EN_PASSANT || pieceAt(&board, m.to) != 0)
                << fen << " " << coordinates(m);
        }
    }
}

TEST(Scores, QuietKnightMoveAndCaptures) {
    setUp("4k3/8/8/8/8/2p5/8/1N2K3 w - -");
    fillValues(&board, 1.5f);
    const std::vector<Move> knight = movesFrom(generateAll(&board), "b1");
    const Move *capture = find(knight, "b1c3");
    const Move *quiet = find(knight, "b1a3");
    ASSERT_TRUE(capture && quiet);
    // The sums are written out here without expectedScore, so a mistake in that helper cannot hide
    // one in the generator.
    EXPECT_EQ(quiet->score, 1.5f - value(&board, KNIGHT, SQ_B1) + value(&board, KNIGHT, sq("a3")));
    EXPECT_EQ(capture->score, 1.5f - value(&board, KNIGHT, SQ_B1) +
                                  value(&board, KNIGHT, sq("c3")) - value(&board, -PAWN, sq("c3")));
    // Taking away a negative black value raises the score. The table's values can have either
    // sign, so this line rests on the number the fixed seed gives a black pawn on c3; check it
    // again if the seed or the formula changes.
    EXPECT_GT(capture->score, 1.5f - value(&board, KNIGHT, SQ_B1) + value(&board, KNIGHT, sq("c3")));
}

// Does the moved piece attack the enemy king once the move is made?
bool givesDirectCheck(Board *b, const Move &m) {
    doMove(b, &m);
    // The king's square is read from its piece list, where the single king of a colour is the
    // first entry. The row is chosen by the colour opposite to the mover.
    const int enemyKing = b->pieceList[-(m.piece > 0 ? 1 : -1) * KING + 6].squares[0];
    // Asking about the piece on m.to leaves out discovered checks, where another piece does the
    // attacking. The board has to be in its state after the move, because the squares the move
    // vacates or fills can open or block the line.
    const bool check = pieceAttacks(b, m.to, enemyKing);
    undoMove(b);
    return check;
}

TEST(CheckFlags, MarkExactlyTheDirectChecks) {
    int checks = 0;
    for (const char *fen : TREE_POSITIONS) {
        setUp(fen);
        forEachPosition(&board, 2, [&](Board *b) {
            for (const Move &m : generateAll(b)) {
                // King moves, castling included, and promotions keep a zero flag even when they do
                // give check, so a zero there says nothing about check. The rook promotion is
                // named apart from the range, which makes the result independent of where its type
                // lies.
                const bool neverFlagged = m.piece == KING || m.piece == -KING ||
                                          (m.type >= MOVE_PROMOTE_QUEEN &&
                                           m.type <= MOVE_PROMOTE_BISHOP) ||
                                          m.type == MOVE_PROMOTE_ROOK;
                const bool expected = !neverFlagged && givesDirectCheck(b, m);
                ASSERT_EQ(m.givesCheck, expected ? 1 : 0) << fen << " " << coordinates(m);
                checks += expected;
            }
        });
    }
    // Without a lower limit the test would also pass if no move in the trees gave check.
    EXPECT_GT(checks, 1000);
}

TEST(Quiescence, InitialPositionHasNone) {
    setUp(INITIAL_POSITION);
    EXPECT_TRUE(generateCaptures(&board).empty());
}

TEST(Quiescence, QueenPromotionsOnly) {
    // The full generator would list eight moves for this pawn, four pieces on each of two squares.
    // The capture generator keeps the queen on each, and the step to b8 stays although it takes
    // nothing.
    setUp("n6k/1P6/8/8/8/8/8/K7 w - -");
    const std::vector<Move> moves = generateCaptures(&board);
    ASSERT_EQ(coordinateList(moves), (std::vector<std::string>{"b7a8q", "b7b8q"}));
    EXPECT_EQ(moves[0].isCapture, 1);
    EXPECT_EQ(moves[1].isCapture, 0);
    EXPECT_EQ(moves[0].piece, PAWN);
    EXPECT_EQ(moves[1].type, MOVE_PROMOTE_QUEEN);
}

TEST(Quiescence, SliderCapturesOnlyTheFirstPiece) {
    setUp("r3k3/8/8/8/8/8/8/R3K3 w Q -");
    const std::vector<Move> moves = generateCaptures(&board);
    ASSERT_EQ(coordinateList(moves), (std::vector<std::string>{"a1a8"}));
    EXPECT_EQ(moves[0].type, MOVE_NORMAL);  // no right is touched by a capture
    EXPECT_EQ(moves[0].isCapture, 1);
}

TEST(Quiescence, NoEnPassant) {
    // The full generator does give e5d6 in this position, as the pawn cases show, so the empty
    // list is a deliberate difference between the two.
    setUp("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    EXPECT_TRUE(generateCaptures(&board).empty());
}

// The capture generator gives the full generator's captures (but en
// passant) and queen promotions, in the same order, with the same scores.
TEST(Quiescence, SameOrderAndScoresAsTheFullGenerator) {
    for (const char *fen : TREE_POSITIONS) {
        setUp(fen);
        fillValues(&board, -0.25f);
        forEachPosition(&board, 2, [&](Board *b) {
            std::vector<Move> expected;
            for (const Move &m : generateAll(b)) {
                const bool underPromotion = m.type == MOVE_PROMOTE_ROOK ||
                                            m.type == MOVE_PROMOTE_KNIGHT ||
                                            m.type == MOVE_PROMOTE_BISHOP;
                // The capture flag alone would not do as a filter: it would let in en passant and
                // capturing under-promotions, and miss the queen promotion that is a plain step.
                if ((m.isCapture && m.type != MOVE_EN_PASSANT && !underPromotion) ||
                    m.type == MOVE_PROMOTE_QUEEN)
                    expected.push_back(m);
            }
            const std::vector<Move> captures = generateCaptures(b);
            ASSERT_EQ(coordinateList(captures), coordinateList(expected)) << fen;
            // The comparison of the texts has already shown both lists to be equally long, so the
            // index is valid in each.
            for (size_t i = 0; i < captures.size(); ++i) {
                const Move &e = expected[i];
                // The capture generator does not use the types that record castling rights, so a
                // rook or king capture typed that way in the full list is expected as MOVE_NORMAL
                // here.
                const std::int8_t type = e.type == MOVE_PROMOTE_QUEEN ? e.type : std::int8_t{MOVE_NORMAL};
                ASSERT_EQ(captures[i].type, type) << fen << " " << coordinates(e);
                ASSERT_EQ(captures[i].isCapture, e.isCapture);
                ASSERT_EQ(captures[i].score, e.score);
                // For other pieces these two fields are not compared, so the test gives no
                // assurance about them in captures. Code using the capture list should not lean on
                // them without checking the generator.
                if (e.piece == PAWN || e.piece == -PAWN) {
                    ASSERT_EQ(captures[i].piece, e.piece);
                    ASSERT_EQ(captures[i].givesCheck, e.givesCheck);
                }
            }
        });
    }
}

} // namespace
