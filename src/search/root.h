// Root search with iterative deepening.
#pragma once

#include "board/board.h"

extern Move returnMove;
extern Move ponderMove;

void searchm(int maxDepth);
