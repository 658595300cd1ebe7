// Piece activity: mobility, rooks on the seventh rank, attacks on the
// squares around the enemy king and pieces standing attacked, computed at
// every node from the board (they depend on every piece, so no cache keyed
// by one side holds them).
#pragma once

#include "board/board.h"
#include "eval/eval_params.h"

// The activity terms of both sides in 1/64 pawn from white's view, blended
// by the middle-game weight `middle` (0 .. 1). Reads only the terms that
// `params` switches on; allocates nothing.
double activityScore(const Board *b, const EvalParams &params, double middle);

// The same for evalParams, remembered by the position's main key.
float cachedActivityScore(const Board *b, double middle);

// Sets the terms the evaluation uses; forgets remembered activity when
// they change, and empties the pawn and piece caches when the weights do.
void setEvalParams(const EvalParams &params);
