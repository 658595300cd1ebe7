// Per-node evaluation terms from the pawn and piece caches.
#pragma once

#include "board/board.h"

// Pawn structure, king shelter, bishop pair and king attack of the
// position, in pawns from white's view, to be added to the running score.
// Looks the terms up in pawnHash, whiteHash and blackHash and computes and
// stores them on a miss. Allocates nothing.
float dynEval(Board *b);

// As dynEval, for a node whose score for the side to move is
// sideToMove * (dynEval + placement) + bonus and whose window is
// (alpha, beta): where the rest of the score already lies further outside
// the window than evalParams.lazyMargin, the piece activity, the costliest
// term, is left out. With a margin of 0 it is dynEval.
float dynEvalInWindow(Board *b, float placement, float bonus, float alpha, float beta);
