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
// term, is left out. With a margin of 0 it is dynEval. Where the side
// ahead cannot win by its material (see drawishShare), the whole score,
// placement included, is cut to that share: the result is then the dynamic
// part that makes dynEvalInWindow + placement the cut score.
float dynEvalInWindow(Board *b, float placement, float bonus, float alpha, float beta);

// Percent of the score (white's view, without the side-to-move bonus) that
// counts when the side ahead cannot win by material: no pawns of its own and
// at most a minor piece more, evalParams.drawShare; bishops of opposite
// colours with nothing but pawns beside them, half-way between that and 100.
// 100 everywhere else, and always with drawShare 100.
int drawishShare(const Board *b, float score);
