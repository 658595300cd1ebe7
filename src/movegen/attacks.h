// Square attack tests and the check detector that marks checking squares.
#pragma once

#include "board/board.h"

int attackw(const Board *b, int square);
int attackb(const Board *b, int square);
int inCheck(const Board *b, int side);
int inCheckSig(Board *b);
