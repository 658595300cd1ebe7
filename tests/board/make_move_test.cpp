/*
 * Plays moves on the global board with doMove, takes them back with undoMove and checks that both
 * leave a sound record. The move tests load a position, play from it and compare the outcome with
 * EPD text, single fields or a BoardSnapshot taken earlier. boardIsConsistent runs beside these
 * comparisons, since a wrong key or piece list need not show in the text. The other tests drive
 * the repetition table, whose calls work on whatever position and side to move the board holds at
 * that moment.
 */
#include <gtest/gtest.h>

#include "board/consistency.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board_test_util.h"
#include "hash/keys.h"
#include "movegen/movegen.h"

namespace {

// SetUp is the GoogleTest hook that runs before each test, while setUp loads a position; the names
// differ in one capital. The board is global and outlives the fixture object, so each test loads
// its own position.
class MakeMove : public ::testing::Test {
protected:
    void SetUp() override { initHash(); }

    // ASSERT_EQ returns from this helper alone: after a rejected FEN the failure is recorded, but
    // the calling test runs on.
    void setUp(const char *fen) { ASSERT_EQ(importEPD(fen), 0) << fen; }

    // doMove then negate, as every caller does; and back.
    void play(const Move &m) {
        // doMove leaves sideToMove as it is, so the sign must be turned here before the board
        // describes the next position.
        doMove(&board, &m);
        board.sideToMove = -board.sideToMove;
    }
    void takeBack() {
        // The reverse order of play: undoMove has to see the side that made the move, as doMove
        // did.
        board.sideToMove = -board.sideToMove;
        undoMove(&board);
    }
};

struct MoveCase {
    const char *name;
    const char *fen;
    Move move;
    const char *after; // placement and game fields after the move
    // Tells a reset from a count, not the exact clock. The test starts at 7, so 0 here expects 0
    // and 1 expects 8.
    int halfmoveClock;
};

// Black pieces are negated codes, and a last argument of 1 marks a capture, en passant included.
// The rows with rights check both ends of a move: the rook going from h1 to h8 loses K for the
// corner it leaves and k for the corner it takes, which turns KQkq into Qq.
const MoveCase moveCases[] = {
    {"quiet knight", "4k3/8/8/8/8/8/8/1N2K3 w - -", makeMove(KNIGHT, "b1", "c3", MOVE_NORMAL),
     "4k3/8/8/8/8/2N5/8/4K3 b - -", 1},
    {"capture", "4k3/8/8/3p4/8/2N5/8/4K3 w - -", makeMove(KNIGHT, "c3", "d5", MOVE_NORMAL, 1),
     "4k3/8/8/3N4/8/8/8/4K3 b - -", 0},
    {"double step", "4k3/8/8/8/8/8/4P3/4K3 w - -", makeMove(PAWN, "e2", "e4", MOVE_DOUBLE_STEP),
     "4k3/8/8/8/4P3/8/8/4K3 b - e3", 0},
    {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
     makeMove(PAWN, "e5", "d6", MOVE_EN_PASSANT, 1), "4k3/8/3P4/8/8/8/8/4K3 b - -", 0},
    {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3",
     makeMove(-PAWN, "e4", "d3", MOVE_EN_PASSANT, 1), "4k3/8/8/8/8/3p4/8/4K3 w - -", 0},
    {"promotion", "4k3/P7/8/8/8/8/8/4K3 w - -", makeMove(PAWN, "a7", "a8", MOVE_PROMOTE_QUEEN),
     "Q3k3/8/8/8/8/8/8/4K3 b - -", 0},
    {"capturing promotion", "1r2k3/P7/8/8/8/8/8/4K3 w - -",
     makeMove(PAWN, "a7", "b8", MOVE_PROMOTE_KNIGHT, 1), "1N2k3/8/8/8/8/8/8/4K3 b - -", 0},
    {"black under-promotion", "4k3/8/8/8/8/8/6p1/4K2R b K -",
     makeMove(-PAWN, "g2", "h1", MOVE_PROMOTE_ROOK, 1), "4k3/8/8/8/8/8/8/4K2r w - -", 0},
    {"bishop promotion", "4k3/8/8/8/8/8/p7/4K3 b - -",
     makeMove(-PAWN, "a2", "a1", MOVE_PROMOTE_BISHOP), "4k3/8/8/8/8/8/8/b3K3 w - -", 0},
    {"white long castle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
     makeMove(KING, "e1", "c1", MOVE_CASTLE_LONG), "r3k2r/8/8/8/8/8/8/2KR3R b kq -", 1},
    {"white short castle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
     makeMove(KING, "e1", "g1", MOVE_CASTLE_SHORT), "r3k2r/8/8/8/8/8/8/R4RK1 b kq -", 1},
    {"black long castle", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
     makeMove(-KING, "e8", "c8", MOVE_CASTLE_LONG), "2kr3r/8/8/8/8/8/8/R3K2R w KQ -", 1},
    {"black short castle", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
     makeMove(-KING, "e8", "g8", MOVE_CASTLE_SHORT), "r4rk1/8/8/8/8/8/8/R3K2R w KQ -", 1},
    {"king with rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
     makeMove(KING, "e1", "f2", MOVE_KING_WITH_RIGHTS), "r3k2r/8/8/8/8/8/5K2/R6R b kq -", 1},
    {"rook leaves a1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
     makeMove(ROOK, "a1", "a3", MOVE_ROOK_WITH_RIGHTS), "r3k2r/8/8/8/8/R7/8/4K2R b Kkq -", 1},
    {"rook leaves h8", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
     makeMove(-ROOK, "h8", "h5", MOVE_ROOK_WITH_RIGHTS), "r3k3/8/8/7r/8/8/8/R3K2R w KQq -", 1},
    {"rook with rights off its corner", "r3k2r/8/8/8/8/R7/8/4K2R w Kkq -",
     makeMove(ROOK, "a3", "b3", MOVE_ROOK_WITH_RIGHTS), "r3k2r/8/8/8/8/1R6/8/4K2R b Kkq -", 1},
    // A capture on a corner takes the right of that corner with the rook.
    {"rook captured on h8", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
     makeMove(ROOK, "h1", "h8", MOVE_ROOK_WITH_RIGHTS, 1), "r3k2R/8/8/8/8/8/8/R3K3 b Qq -", 0},
    {"rook captured on a1", "r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq -",
     makeMove(-BISHOP, "g2", "a8", MOVE_NORMAL, 1), "b3k2r/8/8/8/8/8/8/R3K2R w KQk -", 0},
    {"promotion captures on a corner", "r3k2r/1P6/8/8/8/8/8/4K3 w kq -",
     makeMove(PAWN, "b7", "a8", MOVE_PROMOTE_QUEEN, 1), "Q3k2r/8/8/8/8/8/8/4K3 b k -", 0},
};

} // namespace

TEST_F(MakeMove, EachMoveTypeGivesItsPositionAndIsTakenBackExactly) {
    for (const MoveCase &c : moveCases) {
        SCOPED_TRACE(c.name);
        setUp(c.fen);
        // A start value other than 0 is needed to tell a clock set to 0 from one that was never
        // touched.
        board.halfmoveClock = 7;
        BoardSnapshot before(&board);
        play(c.move);
        char text[EPD_BUFFER_SIZE];
        // play has already turned the side, so the text names the opponent as the side to move.
        convert2EPD(&board, text);
        EXPECT_STREQ(text, c.after);
        EXPECT_EQ(board.halfmoveClock, c.halfmoveClock == 0 ? 0 : 8);
        // Importing a position puts undoTop back to the bottom of the stack, so one move leaves it
        // exactly one entry up, for each row of the table.
        EXPECT_EQ(board.undoTop, board.undoStack + 1);
        EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
        takeBack();
        EXPECT_TRUE(before == BoardSnapshot(&board));
        EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
    }
}

// En passant is the telling case here, because the captured pawn does not stand on the square the
// move goes to.
TEST_F(MakeMove, UndoEntryKeepsTheStateBeforeTheMove) {
    setUp("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    Move m = makeMove(PAWN, "e5", "d6", MOVE_EN_PASSANT, 1);
    play(m);
    // undoTop points at the entry of the latest move itself, not one past it.
    const UndoEntry &e = *board.undoTop;
    EXPECT_EQ(e.move.from, m.from);
    // The FEN names the square behind the pawn, d6, but the board keeps the square of the pawn
    // itself, d5.
    EXPECT_EQ(e.epSquare, sq("d5"));
    // Stays 0 although a pawn is taken, as the target square d6 was empty.
    EXPECT_EQ(e.captured, 0);
    EXPECT_EQ(board.epSquare, 0);
}

TEST_F(MakeMove, DoubleStepSetsTheSquareOfThePawn) {
    setUp(INITIAL_POSITION);
    play(makeMove(PAWN, "e2", "e4", MOVE_DOUBLE_STEP));
    // Square codes are 4 * (16 * rank + file), counted from zero: e4 is 4 * (16 * 3 + 4) = 208. A
    // value of 0 means no en passant, which cannot clash with a1, since no pawn stands there.
    EXPECT_EQ(board.epSquare, 208);
    play(makeMove(-KNIGHT, "g8", "f6", MOVE_NORMAL));
    EXPECT_EQ(board.epSquare, 0);
}

TEST_F(MakeMove, AGameAndItsTakeBackRestoreEverything) {
    setUp("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    BoardSnapshot start(&board);
    const Move line[] = {
        makeMove(PAWN, "a2", "a4", MOVE_DOUBLE_STEP),
        makeMove(-PAWN, "b4", "a3", MOVE_EN_PASSANT, 1),
        makeMove(KING, "e1", "g1", MOVE_CASTLE_SHORT),
        makeMove(-PAWN, "a3", "b2", MOVE_NORMAL, 1),
        makeMove(ROOK, "a1", "b1", MOVE_ROOK_WITH_RIGHTS),
        makeMove(-KING, "e8", "c8", MOVE_CASTLE_LONG),
        makeMove(KNIGHT, "e5", "f7", MOVE_NORMAL, 1),
        makeMove(-PAWN, "b2", "a1", MOVE_PROMOTE_QUEEN),
        makeMove(ROOK, "b1", "a1", MOVE_NORMAL, 1),
    };
    // Checking after each ply names the first move that spoils the record instead of failing at
    // the end of the game.
    for (const Move &m : line) {
        play(m);
        ASSERT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
    }
    // The 9 is the length of line; a move added there needs the same change here, or the last
    // comparison meets a position in mid-game.
    for (int i = 0; i < 9; i++) {
        takeBack();
        ASSERT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
    }
    EXPECT_TRUE(start == BoardSnapshot(&board));
}

// insertRep answers whether the position was already in the table, not how often: the start
// position gives 0, then 1, and on its third insertion 1 again.
TEST_F(MakeMove, RepetitionTableFindsARepeatedPosition) {
    setUp(INITIAL_POSITION);
    EXPECT_EQ(insertRep(&board), 0);
    EXPECT_EQ(insertRep(&board), 1);
    play(makeMove(KNIGHT, "g1", "f3", MOVE_NORMAL));
    EXPECT_EQ(insertRep(&board), 0);
    play(makeMove(-KNIGHT, "g8", "f6", MOVE_NORMAL));
    EXPECT_EQ(insertRep(&board), 0);
    play(makeMove(KNIGHT, "f3", "g1", MOVE_NORMAL));
    EXPECT_EQ(insertRep(&board), 0);
    play(makeMove(-KNIGHT, "f6", "g8", MOVE_NORMAL));
    EXPECT_EQ(insertRep(&board), 1);
}

// Turning sideToMove alone leaves mainKey as it was, so the two sides can be told apart only by
// the slot where the probe starts.
TEST_F(MakeMove, SidesToMoveStartTheirProbesApart) {
    setUp(INITIAL_POSITION);
    EXPECT_EQ(insertRep(&board), 0);
    board.sideToMove = -1;
    EXPECT_EQ(insertRep(&board), 0);
    EXPECT_EQ(insertRep(&board), 1);
}

TEST_F(MakeMove, InsertThenDeleteLeavesTheTableAsItWas) {
    setUp(INITIAL_POSITION);
    insertRep(&board);
    play(makeMove(PAWN, "e2", "e4", MOVE_DOUBLE_STEP));
    insertRep(&board);
    static std::uint64_t copy[REP_TABLE_SIZE];
    // The copy is taken with two entries in the table, so the deletion must also leave its
    // neighbours alone.
    for (int i = 0; i < REP_TABLE_SIZE; i++)
        copy[i] = board.repTable[i];
    play(makeMove(-KNIGHT, "g8", "f6", MOVE_NORMAL));
    EXPECT_EQ(insertRep(&board), 0);
    // deleteRep finds the entry from the board, so it has to run while the inserted position is
    // still set up, before any take-back.
    deleteRep(&board);
    for (int i = 0; i < REP_TABLE_SIZE; i++)
        ASSERT_EQ(board.repTable[i], copy[i]) << i;
}

TEST_F(MakeMove, RepetitionProbeWrapsAroundTheTableEnd) {
    setUp(INITIAL_POSITION);
    // The slot where the probe for this position and side begins.
    std::uint32_t start = repIndex(&board);
    // Fill from the start slot to the end of the table with other keys.
    for (std::uint32_t i = start; i < REP_TABLE_SIZE; i++)
        board.repTable[i] = board.mainKey + 1 + i;
    // Each slot from start to the end holds a foreign key, so the first free one is slot 0,
    // reached by wrapping.
    EXPECT_EQ(insertRep(&board), 0);
    EXPECT_EQ(board.repTable[0], board.mainKey);
    EXPECT_EQ(insertRep(&board), 1);
    deleteRep(&board);
    // Zero marks an empty slot.
    EXPECT_EQ(board.repTable[0], 0u);
}

TEST_F(MakeMove, EveryGeneratedMoveIsTakenBackExactly) {
    const char *positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    };
    Move list[MAX_MOVES];
    for (const char *fen : positions) {
        SCOPED_TRACE(fen);
        setUp(fen);
        Move *end = movegen(&board, list);
        // An empty list skips the whole test, including the positions not yet tried.
        if (end == list)
            GTEST_SKIP() << "needs the move generator";
        // One snapshot serves the whole list, since each take-back must lead to this same
        // position.
        BoardSnapshot before(&board);
        for (Move *m = list; m < end; m++) {
            play(*m);
            ASSERT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
            takeBack();
            ASSERT_TRUE(before == BoardSnapshot(&board));
            ASSERT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
        }
    }
}
