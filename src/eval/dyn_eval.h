// Per-node evaluation terms from the pawn and piece caches.
#pragma once

#include "board/board.h"

float dynEval(Board *b);
