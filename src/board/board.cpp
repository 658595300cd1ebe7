// Placeholder: replaced by the position record implementation.
#include "board/board.h"
Board board;
void clearBoard(Board *) {}
int putPiece(Board *, int, int) { return 0; }
int clrPiece(Board *, int) { return 0; }
int movePiece(Board *, int, int) { return 0; }
void unmovePiece(Board *, int, int, int) {}
