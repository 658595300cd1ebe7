// Reading typed moves and writing the engine's long move text.
#pragma once

#include <string>

#include "board/board.h"

int str2move(const char *text, Move *out, const Move *first, const Move *end);
const char *moveToStr(const Move *m);

// Coordinate text of a move as GUIs read it: e2e4, e7e8q.
std::string coordinateMoveText(const Move &m);
// The lower-case letter of a promotion type (q, r, b, n), else 0.
char promotionLetter(int type);
