// Making and taking back moves, and the repetition table.
#pragma once

#include "board/board.h"

void doMove(Board *b, const Move *m);
void undoMove(Board *b);
int insertRep(Board *b);
void deleteRep(Board *b);
