// Static evaluation: builds the square tables and the root's running score.
#pragma once

#include "board/board.h"

// Rebuilds b->pieceSquareValue from the position, sets the running score of
// the top undo entry to the sum of the values of the pieces on the board
// and rewrites "eval.csv" in the working directory. With drawn material
// (bare kings, one minor piece, one minor piece each without pawns) the
// table is left as it was and the score is 0.
void eval(Board *b);
