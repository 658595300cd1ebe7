/*
 * Exercises the primitives that put, clear, move and restore single pieces on the global board.
 * One call has to keep several views of a position in step: the square words, the ordered piece
 * lists, the hash keys and the material sum. The tests check these after each kind of change,
 * directly or through boardDifference, which gives an empty string for a sound board and otherwise
 * names the field at odds.
 */
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/consistency.h"
#include "board/fen.h"
#include "board_test_util.h"
#include "hash/keys.h"

namespace {

class Placement : public ::testing::Test {
protected:
    // The board is shared by all tests and keeps what the last one left on it, so it is emptied
    // each time.
    void SetUp() override {
        initHash();
        clearBoard(&board);
    }
};

} // namespace

TEST_F(Placement, ClearBoardEmptiesTheRecord) {
    // Fields are made dirty first, so that the checks below cannot pass on values that were clear
    // anyway.
    board.halfmoveClock = 90;
    board.sideToMove = -1;
    putPiece(&board, sq("e1"), KING);
    clearBoard(&board);
    // The 192 cells form 12 rows of 16, with the 8 by 8 board in rows and columns 2 to 9. Cell 34,
    // which is 2 * 16 + 2, is the first inside; cells around the board hold a border word that no
    // empty square has.
    for (int cell = 0; cell < 192; cell++) {
        int row = cell / 16, column = cell % 16;
        bool inside = row >= 2 && row <= 9 && column >= 2 && column <= 9;
        EXPECT_EQ(static_cast<std::uint32_t>(board.squares[cell]), inside ? 0u : 0xFFFF0001u) << cell;
    }
    // The OR of the four keys is zero only if each of them is.
    EXPECT_EQ(board.mainKey | board.pawnKey | board.whitePieceKey | board.blackPieceKey, 0u);
    EXPECT_EQ(board.nonPawnMaterial, 0);
    for (const PieceList &l : board.pieceList)
        EXPECT_EQ(l.count, 0);
    EXPECT_EQ(board.sideToMove, 1);
    EXPECT_EQ(board.halfmoveClock, 0);
    EXPECT_EQ(board.undoTop, board.undoStack);
    EXPECT_EQ(board.rootEntry, board.undoStack);
}

TEST_F(Placement, SquareWordsHoldTheScaledCodeInBothHalves) {
    putPiece(&board, sq("b1"), KNIGHT);
    putPiece(&board, sq("b8"), -KNIGHT);
    EXPECT_EQ(static_cast<std::uint32_t>(squareWord(&board, sq("b1"))), 0x08000800u);
    // Each 16-bit half is negated by itself: 0x0800 is 2048 and 0xF800 is -2048. Negating the
    // whole word would give 0xF7FFF800 instead.
    EXPECT_EQ(static_cast<std::uint32_t>(squareWord(&board, sq("b8"))), 0xF800F800u);
    EXPECT_EQ(pieceAt(&board, sq("b8")), -KNIGHT);
}

TEST_F(Placement, PutOntoAnOccupiedSquareReplacesThePiece) {
    putPiece(&board, sq("e1"), KING);
    putPiece(&board, sq("e8"), -KING);
    std::uint64_t keyWithoutRook = board.mainKey;
    putPiece(&board, sq("d4"), -ROOK);
    EXPECT_EQ(putPiece(&board, sq("d4"), QUEEN), -ROOK);
    // Piece codes run from below zero, so 6 is added to index lists and keys.
    EXPECT_EQ(board.pieceList[-ROOK + 6].count, 0);
    // The rook's key must be gone as well as the queen's added. Square codes are multiples of 4,
    // so d4, code 204, has index 51.
    EXPECT_EQ(board.mainKey, keyWithoutRook ^ hashKeys[QUEEN + 6][sq("d4") / 4][0]);
    // The queen counts 9; the 5 of the replaced rook has been taken off again.
    EXPECT_EQ(board.nonPawnMaterial, 9);
    EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
}

TEST_F(Placement, CaptureAndRestoreRestoresKeysAndPutsTheVictimLast) {
    putPiece(&board, sq("b1"), KNIGHT);
    putPiece(&board, sq("g1"), KNIGHT);
    putPiece(&board, sq("c3"), KNIGHT);
    putPiece(&board, sq("a2"), -BISHOP);
    std::uint64_t keys[4] = {board.mainKey, board.pawnKey, board.whitePieceKey, board.blackPieceKey};

    EXPECT_EQ(movePiece(&board, sq("a2"), sq("b1")), KNIGHT);
    EXPECT_EQ(listOrder(&board, KNIGHT), "g1 c3");
    EXPECT_EQ(board.nonPawnMaterial, 9);
    // The squares come in reverse, first where the piece stands now, then where it came from,
    // followed by the piece to bring back.
    unmovePiece(&board, sq("b1"), sq("a2"), KNIGHT);

    // Restoring appends the victim, so b1, once first, is now last: keys and material return to
    // their old values, the list order does not.
    EXPECT_EQ(listOrder(&board, KNIGHT), "g1 c3 b1");
    EXPECT_EQ(board.mainKey, keys[0]);
    EXPECT_EQ(board.pawnKey, keys[1]);
    EXPECT_EQ(board.whitePieceKey, keys[2]);
    EXPECT_EQ(board.blackPieceKey, keys[3]);
    EXPECT_EQ(board.nonPawnMaterial, 12);
    EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
}

// Removes from the front, the middle and the end. The gap is closed by shifting; filling it with
// the last entry would give d3 b3 c3 after the first removal.
TEST_F(Placement, ListRemovalKeepsTheOrderOfTheRest) {
    putPiece(&board, sq("a3"), PAWN);
    putPiece(&board, sq("b3"), PAWN);
    putPiece(&board, sq("c3"), PAWN);
    putPiece(&board, sq("d3"), PAWN);
    clrPiece(&board, sq("a3"));
    EXPECT_EQ(listOrder(&board, PAWN), "b3 c3 d3");
    clrPiece(&board, sq("c3"));
    EXPECT_EQ(listOrder(&board, PAWN), "b3 d3");
    clrPiece(&board, sq("d3"));
    EXPECT_EQ(listOrder(&board, PAWN), "b3");
}

// The entry is overwritten where it stands, not removed and appended, which would give h1 a5.
TEST_F(Placement, MovedPieceKeepsItsPlaceInTheList) {
    putPiece(&board, sq("a1"), ROOK);
    putPiece(&board, sq("h1"), ROOK);
    movePiece(&board, sq("a1"), sq("a5"));
    EXPECT_EQ(listOrder(&board, ROOK), "a5 h1");
}

TEST_F(Placement, NonPawnMaterialCountsBothColoursAlike) {
    importEPD(INITIAL_POSITION);
    // Each side has 9 + 2 * 5 + 4 * 3 = 31, and both are added, not set against each other.
    EXPECT_EQ(board.nonPawnMaterial, 62);
    // A pawn of either colour takes a knight.
    movePiece(&board, sq("b1"), sq("c3"));
    // movePiece does not ask whether a piece can move that way. The captured knight takes 3 off
    // the 62.
    movePiece(&board, sq("b7"), sq("c3"));
    EXPECT_EQ(board.nonPawnMaterial, 59);
    importEPD(INITIAL_POSITION);
    movePiece(&board, sq("g8"), sq("f3"));
    movePiece(&board, sq("e2"), sq("f3"));
    EXPECT_EQ(board.nonPawnMaterial, 59);
    EXPECT_TRUE(boardIsConsistent(&board)) << boardDifference(&board);
}

TEST_F(Placement, ConsistencyCheckNamesACorruptedField) {
    importEPD(INITIAL_POSITION);
    EXPECT_EQ(boardDifference(&board), "");
    board.pawnKey ^= 1;
    EXPECT_NE(boardDifference(&board).find("pawnKey"), std::string::npos);
    // The same XOR again restores the key, so the next check meets the list error alone.
    board.pawnKey ^= 1;
    board.pieceList[KNIGHT + 6].squares[0] = sq("d4");
    EXPECT_NE(boardDifference(&board).find("piece list N"), std::string::npos);
}

TEST_F(Placement, EntriesPastTheEndOfAListAreNotSearched) {
    putPiece(&board, sq("a3"), PAWN);
    putPiece(&board, sq("b3"), PAWN);
    putPiece(&board, sq("c3"), PAWN);
    // The removal leaves the old last entry, c3, behind the new end.
    clrPiece(&board, sq("a3"));
    // The slots now read b3 c3 c3 with a count of 2. A search that went on to the third slot could
    // change the stale entry and leave the live one wrong.
    movePiece(&board, sq("c3"), sq("c4"));
    EXPECT_EQ(listOrder(&board, PAWN), "b3 c4");
    clrPiece(&board, sq("c4"));
    EXPECT_EQ(listOrder(&board, PAWN), "b3");
    EXPECT_EQ(boardDifference(&board), "");
}

TEST_F(Placement, AFullListKeepsItsOrder) {
    const char *squares[15] = {"a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
                               "a4", "b4", "c4", "d4", "e4", "f4", "g4"};
    for (const char *s : squares)
        putPiece(&board, sq(s), KNIGHT);
    movePiece(&board, sq("g4"), sq("h5"));
    movePiece(&board, sq("a3"), sq("a5"));
    EXPECT_EQ(clrPiece(&board, sq("b3")), KNIGHT);
    EXPECT_EQ(listOrder(&board, KNIGHT), "a5 c3 d3 e3 f3 g3 h3 a4 b4 c4 d4 e4 f4 h5");
    // Undoes a capture that was never made: the white knight goes back to h4 and keeps its slot,
    // while a black knight appears on h5 in its own list.
    unmovePiece(&board, sq("h5"), sq("h4"), -KNIGHT);
    EXPECT_EQ(listOrder(&board, KNIGHT), "a5 c3 d3 e3 f3 g3 h3 a4 b4 c4 d4 e4 f4 h4");
    EXPECT_EQ(listOrder(&board, -KNIGHT), "h5");
    clrPiece(&board, sq("h4"));
    EXPECT_EQ(listOrder(&board, KNIGHT), "a5 c3 d3 e3 f3 g3 h3 a4 b4 c4 d4 e4 f4");
    EXPECT_EQ(boardDifference(&board), "");
}
