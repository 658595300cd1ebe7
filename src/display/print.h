// Printed forms of moves and positions: the long move text shared by the
// move windows, and the text diagram written to logs and test reports.
#pragma once

#include <cstdio>

#include "board/board.h"

// Long move text of a move record ("Ng1-f3", "e7-e8Q", "Qd1xd7+", "0-0").
// The text lives in one static buffer that the next call overwrites.
const char *longMoveText(const Move *m);

// Board diagram with coordinates, then the position's EPD and a blank line.
void printBoard(const Board *b, std::FILE *stream);
