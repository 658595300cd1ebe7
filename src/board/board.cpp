// The position record and the four placement primitives.
#include "board/board.h"

#include "board/placement_inline.h"

// Holds the one global position record, resets a record to an empty board with White to move, and
// forwards the four placement calls to their inline versions in the placement namespace.
Board board;

void clearBoard(Board *b) {
    // Every cell becomes border first; the next loop then opens the 64 real squares by setting
    // them to 0.
    for (auto &cell : b->squares)
        cell = BORDER_WORD;
    for (int rank = 0; rank < 8; rank++)
        for (int file = 0; file < 8; file++)
            squareWord(b, squareCode(rank, file)) = 0;
    for (auto &slot : b->repTable)
        slot = 0;
    for (auto &list : b->pieceList)
        list.count = 0;
    // Only the pointers go back to the base; old undo entries stay in place.
    b->undoTop = b->undoStack;
    b->rootEntry = b->undoStack;
    b->epSquare = 0;
    b->castleFlags = 0;
    b->sideToMove = 1;
    b->halfmoveClock = 0;
    b->firstMoveNumber = 1;
    b->mainKey = 0;
    b->pawnKey = 0;
    b->whitePieceKey = 0;
    b->blackPieceKey = 0;
    b->nonPawnMaterial = 0;
}

int putPiece(Board *b, int square, int code) { return placement::put(b, square, code); }

int clrPiece(Board *b, int square) { return placement::clr(b, square); }

int movePiece(Board *b, int from, int to) { return placement::move(b, from, to); }

void unmovePiece(Board *b, int at, int back, int captured) {
    placement::unmove(b, at, back, captured);
}
