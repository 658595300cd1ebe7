// Dynamic move ordering: capture ranks, killer moves, the history of quiet
// cut-off moves and counter moves, and the pick of the next move by key.
//
// Used when one of the ordering settings is on; the tables are emptied at
// the start of every search so that a search is reproducible.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "movegen/attacks.h"
#include "search/settings.h"
#include "search/sort.h"

// Ordering keys, highest first. Ranges do not overlap: the table move,
// winning or even captures and queen promotions, killers, the counter
// move, captures that may lose material, quiet moves by history.
inline constexpr std::int32_t KEY_TABLE_MOVE = 0x7fffffff;
inline constexpr std::int32_t KEY_GOOD_CAPTURE = 0x40000000;
inline constexpr std::int32_t KEY_KILLER = 0x30000000;
inline constexpr std::int32_t KEY_COUNTER = 0x2f000000;
inline constexpr std::int32_t KEY_BAD_CAPTURE = 0x20000000;
// History counts stay below this; past it every count is halved.
inline constexpr std::int32_t HISTORY_LIMIT = 1 << 24;
// Capture history counts approach this bound and never pass it.
inline constexpr std::int32_t CAPTURE_HISTORY_LIMIT = 1 << 14;

// Plies below the root that keep killers of their own.
inline constexpr int KILLER_PLIES = MAX_SEARCH_PLY + 64;

struct OrderTables {
    std::uint32_t killers[KILLER_PLIES][2];
    std::int32_t history[13][128];  // moving piece + 6, destination (0x88)
    std::uint32_t counter[13][128]; // previous move's piece + 6, its destination
    // Cut-offs of captures and promotions: moving piece + 6, destination
    // (0x88), kind of the piece taken (0 for none).
    std::int32_t captureHistory[13][128][7];
    // Cut-offs of a quiet move as the answer to the previous move: previous
    // piece + 6 and destination (0 .. 63), then the move's own. Kept last:
    // emptied only for searches that use it.
    std::int32_t followUp[13][64][13][64];
};

extern OrderTables orderTables;

// Empties the tables that the active settings use.
void clearOrderTables();

// A move's identity in the tables: squares and type.
inline std::uint32_t moveCode(const Move &m) {
    return static_cast<std::uint32_t>(m.from) | static_cast<std::uint32_t>(m.to) << 9 |
           static_cast<std::uint32_t>(m.type) << 18;
}

inline bool isQuiet(const Move &m) {
    return !m.isCapture && m.type != MOVE_PROMOTE_QUEEN && m.type != MOVE_PROMOTE_KNIGHT &&
           m.type != MOVE_PROMOTE_BISHOP && m.type != MOVE_PROMOTE_ROOK;
}

inline int orderPly(const Board *b) {
    const int ply = static_cast<int>(b->undoTop - b->rootEntry);
    return ply < 0 ? 0 : (ply >= KILLER_PLIES ? KILLER_PLIES - 1 : ply);
}

// Material value of a piece kind for ordering: pawn 1 ... queen 9, king 10.
inline int orderValue(int piece) {
    static constexpr int VALUES[7] = {0, 5, 3, 9, 3, 1, 10};
    return VALUES[piece < 0 ? -piece : piece];
}

// Key of every move of list .. end at a node where `side` moves. The
// static score of a quiet move breaks ties between equal histories.
void orderMoves(const Board *b, const Move *list, const Move *end, int side, std::int32_t *keys);
// Key of the captures of a quiescence list.
void orderCaptures(const Board *b, const Move *list, const Move *end, std::int32_t *keys);

// Index of the first highest key of keys[0 .. n), n >= 1. The first one
// wins a tie: ties decide the order of equal moves.
inline int firstHighestKey(const std::int32_t *keys, int n) {
#if defined(__SSE2__)
    if (n >= 8) {
        // Highest value four lanes at a time, then the first lane that
        // holds it.
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(keys));
        int i = 4;
        for (; i + 4 <= n; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(keys + i));
            const __m128i greater = _mm_cmpgt_epi32(v, high);
            high = _mm_or_si128(_mm_and_si128(greater, v), _mm_andnot_si128(greater, high));
        }
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), high);
        std::int32_t top = lanes[0];
        for (int l = 1; l < 4; l++)
            top = lanes[l] > top ? lanes[l] : top;
        for (; i < n; i++)
            top = keys[i] > top ? keys[i] : top;
        const __m128i wanted = _mm_set1_epi32(top);
        int j = 0;
        for (; j + 4 <= n; j += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(keys + j));
            const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, wanted)));
            if (mask != 0)
                return j + __builtin_ctz(static_cast<unsigned>(mask));
        }
        while (keys[j] != top)
            j++;
        return j;
    }
#endif
    int best = 0;
    std::int32_t top = keys[0];
    for (int i = 1; i < n; i++)
        if (keys[i] > top) {
            top = keys[i];
            best = i;
        }
    return best;
}

// Brings the move with the highest key among current .. end to current.
inline void pickBest(Move *current, Move *end, std::int32_t *keys) {
    const int best = firstHighestKey(keys, static_cast<int>(end - current));
    if (best != 0) {
        swapMoves(current, current + best);
        const std::int32_t key = keys[best];
        keys[best] = *keys;
        *keys = key;
    }
}

// A quiet move caused a cut-off at a node of `depth` (1/256 ply).
void noteQuietCutoff(const Board *b, const Move &m, int depth);
// A quiet move was tried before another one cut at a node of `depth`.
void lowerHistory(const Board *b, const Move &m, int depth);
// A capture or promotion caused a cut-off at a node of `depth`, or was
// tried before another move cut there. Both move the count a step towards
// its bound that shrinks as the count nears it, so the counts stay within
// +-CAPTURE_HISTORY_LIMIT without ever being rescaled.
void noteCaptureCutoff(const Board *b, const Move &m, int depth);
void lowerCaptureHistory(const Board *b, const Move &m, int depth);
