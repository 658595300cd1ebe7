// Square attack tests and the check detector that marks checking squares.
#pragma once

#include "board/board.h"

// 1 if a white (attackw) or black (attackb) piece attacks the square.
int attackw(const Board *b, int square);
int attackb(const Board *b, int square);
// 1 if the king of side (+1 white, -1 black) is attacked.
int inCheck(const Board *b, int side);
// 1 if the king of sideToMove is attacked. Otherwise it has also marked,
// under a fresh stamp of the other colour, every square from which a piece
// of that colour would attack the king: the check marks its generator reads.
int inCheckSig(Board *b);
// Whether the piece of `side` on `square` attacks an enemy piece worth
// more than itself: a pawn a piece, a knight or bishop a rook or queen, a
// rook a queen (the king aside: that is a check).
bool threatensGreater(const Board *b, int square, int side);
// Whether an enemy piece worth less than the piece of `side` on `square`
// attacks it: a pawn a knight or bishop, a knight or bishop a rook, any
// but a queen or king a queen.
bool attackedByLesser(const Board *b, int square, int side);
