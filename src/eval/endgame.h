// Exact verdicts on positions that need no search.
#pragma once

#include "board/board.h"

// Returns non-zero and writes the verdict (side to move's view) to *score
// when the position can be scored without search: two bare kings, or a
// single bishop or knight with them, is a draw; with
// evalParams.rookPawnDraw, so is a bare king in the corner of rook's pawns
// that the other side's bishops cannot cover. Returns 0 and leaves *score
// alone otherwise.
int endgame(const Board *b, float *score);
