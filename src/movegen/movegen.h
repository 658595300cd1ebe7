// Pseudo-legal move generators.
#pragma once

#include "board/board.h"

Move *movegen(Board *b, Move *buffer);
Move *movegenb(Board *b, Move *buffer);
Move *movegenq(Board *b, Move *buffer);
