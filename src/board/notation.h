// Reading typed moves and writing the engine's long move text.
#pragma once

#include "board/board.h"

int str2move(const char *text, Move *out, const Move *first, const Move *end);
const char *moveToStr(const Move *m);
