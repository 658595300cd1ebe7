// Passed pawns in the ending: how near each king stands to them, whether
// their path is free, and whether the enemy king can still catch them.
#pragma once

#include "board/board.h"
#include "eval/eval_params.h"

// The passed-pawn terms that `params` switches on, in 1/64 pawn from
// white's view, already faded by the middle-game weight `middle` (0 .. 1):
// they count in full in a pure ending and not at all with every piece on
// the board. Allocates nothing.
double passerScore(const Board *b, const EvalParams &params, double middle);
