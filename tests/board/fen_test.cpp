/*
 * Tests reading a position from text with importEPD and writing it back with convert2EPD. Both
 * work on the one global board, so a test imports first and then inspects the board or the text
 * from written(). importEPD returns 0 for accepted text; for rejected text it returns 1 and leaves
 * the initial position on the board. The last two tests install global hooks and have to clear
 * them again.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/consistency.h"
#include "board/fen.h"
#include "movegen/attacks.h"
#include "board_test_util.h"
#include "hash/keys.h"

namespace {

// SetUp runs before each test, so none relies on an earlier one having called initHash.
class Fen : public ::testing::Test {
protected:
    void SetUp() override { initHash(); }
};

// Shows the global board as text, which lets a test compare a whole position in one check. The
// local buffer is copied into the returned string before it goes away.
std::string written() {
    char text[EPD_BUFFER_SIZE];
    convert2EPD(&board, text);
    return text;
}

} // namespace

TEST_F(Fen, InitialPositionFillsListsInTextOrder) {
    ASSERT_EQ(importEPD(INITIAL_POSITION), 0);
    EXPECT_EQ(listOrder(&board, KNIGHT), "b1 g1");
    EXPECT_EQ(listOrder(&board, -PAWN), "a7 b7 c7 d7 e7 f7 g7 h7");
    EXPECT_EQ(board.castleFlags, 15u);
    EXPECT_EQ(board.sideToMove, 1);
    EXPECT_EQ(board.epSquare, 0);
    EXPECT_EQ(board.halfmoveClock, 0);
    // Equal pointers mean that no move lies between the root and the current position, so there is
    // nothing to take back.
    EXPECT_EQ(board.rootEntry, board.undoTop);
    EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
    EXPECT_EQ(written(), INITIAL_POSITION);
}

TEST_F(Fen, LoneKingsWithBlackToMove) {
    ASSERT_EQ(importEPD("4k3/8/8/8/8/8/8/4K3 b - -"), 0);
    EXPECT_EQ(board.sideToMove, -1);
    EXPECT_EQ(board.castleFlags, 0u);
    EXPECT_EQ(board.epSquare, 0);
    EXPECT_EQ(pieceAt(&board, sq("e8")), -KING);
}

TEST_F(Fen, SideAndCastlingFields) {
    // The flags add up from Q = 1, K = 2, q = 4 and k = 8, so "Kq" gives 2 + 4 = 6 and "kq" gives
    // 12. The cases also fix the lenient reading: either letter case for the side, white for an
    // unknown or missing side, unknown castling letters skipped, extra spaces ignored.
    struct Case {
        const char *fen;
        int side;
        unsigned flags;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 1, 15},
        {"r3k2r/8/8/8/8/8/8/R3K2R W Kq -", 1, 6},
        {"r3k2r/8/8/8/8/8/8/R3K2R B - -", -1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R x KxQ", 1, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R", 1, 0},
        {"  r3k2r/8/8/8/8/8/8/R3K2R   b   kq", -1, 12},
        // A right whose king or rook is not on its square is dropped.
        {"r3k3/8/8/8/8/8/8/R4K1R w KQkq -", 1, 4},
        {"4k2r/8/8/8/8/8/8/4K2B w KQk -", 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(importEPD(c.fen), 0);
        EXPECT_EQ(board.sideToMove, c.side);
        EXPECT_EQ(board.castleFlags, c.flags);
    }
}

TEST_F(Fen, EnPassantFieldNamesThePawnThatJustMoved) {
    ASSERT_EQ(importEPD("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"), 0);
    // The field names the passed square e6, but the board stores the square of the pawn itself:
    // 272 is the code of e5.
    EXPECT_EQ(board.epSquare, 272);
    ASSERT_EQ(importEPD("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0);
    EXPECT_EQ(board.epSquare, sq("e4"));
    // Writing turns the stored e4 back into the passed square e3 and leaves out the move counters
    // "0 1".
    EXPECT_EQ(written(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
}

TEST_F(Fen, UnusableEnPassantFieldMeansNone) {
    // A bad en passant field does not reject the text: the import still returns 0 and only the
    // field is dropped.
    const char *cases[] = {
        "4k3/8/8/8/8/8/8/4K3 w - e6",     // no pawn on e5
        "4k3/8/8/4P3/8/8/8/4K3 w - e6",   // the pawn there is white
        "4k3/8/8/4p3/8/8/8/4K3 b - e6",   // black to move: black just moved nothing
        "4k3/8/4n3/4p3/8/8/8/4K3 w - e6", // the passed square is occupied
        "4k3/4n3/8/4p3/8/8/8/4K3 w - e6", // the start square is occupied
        "4k3/8/8/4p3/8/8/8/4K3 w - e4",   // wrong rank
        "4k3/8/8/4p3/8/8/8/4K3 w - e66",  // too long
        "4k3/8/8/4p3/8/8/8/4K3 w - i6",
        "4k3/8/8/4p3/8/8/8/4K3 w - e",
    };
    for (const char *fen : cases) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(importEPD(fen), 0);
        EXPECT_EQ(board.epSquare, 0);
        EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
    }
    // The counterpart: the same placement as in the last cases with a proper field is accepted, so
    // there it was the field that failed. The trailing counters do no harm.
    ASSERT_EQ(importEPD("4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1"), 0);
    EXPECT_EQ(board.epSquare, sq("e5"));
}

TEST_F(Fen, RejectedTextSetsUpTheInitialPosition) {
    // Each entry is meant to break one rule. In the case with too many moves, queens and rooks
    // number fifteen each, one below the sixteen refused further up, so it aims at the length of
    // the move list and not at the piece count.
    const char *cases[] = {
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", // bad digit
        "rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", // bad letter
        "",                                                    // nothing at all
        "8/8/8/8/8/8/8/4K3 w - -",                             // no black king
        "4k3/8/8/8/8/8/8/8 w - -",                             // no white king
        "4k3/8/8/8/8/8/8/3KK3 w - -",                          // two white kings
        "QQQQkQQQ/QQQQQQQQ/Q7/8/8/8/8/4K3 w - -",              // sixteen queens
        "7k/P7/8/8/NNNNN3/NNNNN3/NNNNN3/K7 w - -",             // a pawn may become a 16th knight
        "k7/8/8/8/8/pppppppp/pppppppp/K7 w - -",               // sixteen pawns
        "k7/8/QQQQQQQQ/QQQQQQQR/RRRRRRRR/RRRRRR2/8/K7 b - -",  // more moves than a list holds
        "P3k3/8/8/8/8/8/8/4K3 w - -",                          // pawn on the eighth rank
        "4k3/8/8/8/8/8/8/p3K3 w - -",                          // pawn on the first rank
        "4k4/8/8/8/8/8/8/4K3 w - -",                           // nine files
        "4k3/8/8/8/8/8/8/4K3R w - -",                          // a piece on a ninth file
        "4k3/8/8/8/8/8/8/8/4K3 w - -",                         // nine ranks
        "4k3/8/8/8/8/8/8/4K3/ w - -",
    };
    for (const char *fen : cases) {
        SCOPED_TRACE(fen);
        // Sets up a different position first, so that the initial position found afterwards must
        // come from the rejected import and not from the previous case.
        ASSERT_EQ(importEPD("4k3/8/8/8/8/8/8/4K3 b - -"), 0);
        EXPECT_EQ(importEPD(fen), 1);
        EXPECT_EQ(written(), INITIAL_POSITION);
        EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
    }
}

TEST_F(Fen, SideNotToMoveMustNotBeInCheck) {
    // The side to move may be in check.
    ASSERT_EQ(importEPD("4k3/8/8/8/8/8/8/4K2r w - -"), 0);
    // The rook on h1 checks the king on e1 along an empty rank. If inCheck does not see that, the
    // cases below could not be told from legal positions, so the test is skipped.
    if (inCheck(&board, 1) == 0)
        GTEST_SKIP() << "needs the attack tests of the move generator";
    // The side that just moved has left its king in check, so the king could be taken. Both
    // colours occur, with a rook, a knight and a pawn giving check.
    const char *cases[] = {
        "4k3/8/8/8/8/8/8/4K2r b - -",
        "4k2R/8/8/8/8/8/8/4K3 w - -",
        "4k3/8/3N4/8/8/8/8/4K3 w - -",
        "4k3/8/8/8/8/8/3p4/4K3 b - -",
    };
    for (const char *fen : cases) {
        SCOPED_TRACE(fen);
        EXPECT_EQ(importEPD(fen), 1);
        EXPECT_EQ(written(), INITIAL_POSITION);
    }
}

TEST_F(Fen, OverLongTextIsReadOnlyUpToItsFields) {
    std::string fen = "4k3/8/8/8/8/8/8/4K3 w KQkq";
    // The letters join "KQkq" without a space, making one castling field of over 5000 characters;
    // the import must still succeed. The slashes come after the last field read.
    fen += std::string(5000, 'K');
    fen += " e3 ";
    fen += std::string(5000, '/');
    ASSERT_EQ(importEPD(fen.c_str()), 0);
    std::string placement(100000, '/');
    EXPECT_EQ(importEPD(placement.c_str()), 1);
}

TEST_F(Fen, WrittenTextReadsBackToTheSamePosition) {
    // Each text has to be exactly what convert2EPD writes: no counters, and only castling rights
    // and en passant fields that the position supports.
    const char *cases[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "8/8/8/8/8/8/8/K6k b - -",
    };
    for (const char *fen : cases) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(importEPD(fen), 0);
        std::string text = written();
        EXPECT_EQ(text, fen);
        // The key from the first import must return after the second, which also covers state that
        // the text comparison cannot show.
        std::uint64_t key = board.mainKey;
        ASSERT_EQ(importEPD(text.c_str()), 0);
        EXPECT_EQ(board.mainKey, key);
    }
}

TEST_F(Fen, SetUpRunsTheGameControlHook) {
    // Static, so the lambda can count without a capture; set to zero by hand because a static
    // keeps its value if the test is repeated in one process.
    static int calls;
    calls = 0;
    afterSetUpHook = [] { calls++; };
    importEPD("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(calls, 1);
    // An unusable en passant field is still an accepted set-up and runs the hook exactly once.
    importEPD("4k3/8/8/8/8/8/8/4K3 w - - x9");
    EXPECT_EQ(calls, 2);
    importEPD("4k3/8/8/8/8/8/8/4K3x w - -");
    // Rejected text ends in the initial position, so the hook runs at least once more; the check
    // leaves open whether the failed attempt adds a call of its own.
    EXPECT_GE(calls, 3);
    // Later tests import positions too and would run the hook. EXPECT carries on after a failure,
    // so this line is reached even then.
    afterSetUpHook = nullptr;
}

TEST_F(Fen, InitBoardLoadsTheBook) {
    static int loads;
    loads = 0;
    loadBookHook = [] { loads++; };
    // Has to run the book hook exactly once and leave the initial position on the board.
    initBoard();
    EXPECT_EQ(loads, 1);
    loadBookHook = nullptr;
    EXPECT_EQ(written(), INITIAL_POSITION);
}
