// Partial ordering of move lists by running score.
#pragma once

#include "board/board.h"

void sort(Move *first, Move *last, int side);
void sortw(Move *first, Move *last);
void sortb(Move *first, Move *last);
