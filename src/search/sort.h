// Partial ordering of move lists by running score.
//
// Puts the five best moves of a list first, in order (best for the side
// to move: highest white-view score for white, lowest for black), and
// leaves the rest partitioned behind them: no record after the fifth is
// better than the fifth. Records are swapped in place.
#pragma once

#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"

// Exchanges two records as two whole 16-byte blocks: a member-wise copy
// mixes narrow stores with wide loads of the same bytes, which the
// processor cannot forward and has to wait out.
inline void swapMoves(Move *a, Move *b) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(a), y);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(b), x);
#else
    std::swap(*a, *b);
#endif
}

// Sorts first .. last inclusive for `side` (+1 white, -1 black).
void sort(Move *first, Move *last, int side);
// The recursive workers: descending and ascending by score. They refine
// only partitions that start no later than the fifth record of the list
// given to sort.
void sortw(Move *first, Move *last);
void sortb(Move *first, Move *last);

// Number of leading records that come out fully ordered.
inline constexpr int SORTED_HEAD = 5;
