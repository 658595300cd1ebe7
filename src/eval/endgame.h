// Exact verdicts on positions that need no search.
#pragma once

#include "board/board.h"

int endgame(const Board *b, float *score);
