// Per-node evaluation terms from the pawn and piece caches.
#pragma once

#include "board/board.h"

// Pawn structure, king shelter, bishop pair and king attack of the
// position, in pawns from white's view, to be added to the running score.
// Looks the terms up in pawnHash, whiteHash and blackHash and computes and
// stores them on a miss. Allocates nothing.
float dynEval(Board *b);
