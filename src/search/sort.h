// Partial ordering of move lists by running score.
//
// Puts the five best moves of a list first, in order (best for the side
// to move: highest white-view score for white, lowest for black), and
// leaves the rest partitioned behind them: no record after the fifth is
// better than the fifth. Records are swapped in place.
#pragma once

#include "board/board.h"

// Sorts first .. last inclusive for `side` (+1 white, -1 black).
void sort(Move *first, Move *last, int side);
// The recursive workers: descending and ascending by score. They refine
// only partitions that start no later than the fifth record of the list
// given to sort.
void sortw(Move *first, Move *last);
void sortb(Move *first, Move *last);

// Number of leading records that come out fully ordered.
inline constexpr int SORTED_HEAD = 5;
