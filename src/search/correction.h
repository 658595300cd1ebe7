#pragma once
// Corrections of the static score learned during a search. Where a node's
// moves achieve more (or less) than its static score promised, positions
// with the same pawns (the pawn key, which also holds the rooks in the
// corners) and the same side to move are likely misjudged the same way:
// their static scores move towards what the search found, for the prunings
// and the stand-pat that trust them.

#include <cstdint>

#include "board/board.h"

inline constexpr int CORRECTION_BITS = 14;
// Entries in 1/1024 pawn, the side to move's view.
inline constexpr int CORRECTION_UNIT = 1024;

struct StaticCorrections {
    std::int32_t bySide[2][1 << CORRECTION_BITS];
};

extern StaticCorrections staticCorrections;

// Empties the table: a search starts with no corrections.
void clearStaticCorrections();

inline std::int32_t &correctionEntry(const Board *b, int side) {
    return staticCorrections
        .bySide[side > 0 ? 0 : 1][static_cast<std::uint32_t>(b->pawnKey >> (64 - CORRECTION_BITS))];
}

// The correction, in pawns, of the static score of the side to move;
// `percent` of the learned value.
inline float staticCorrection(const Board *b, int side, int percent) {
    return static_cast<float>(correctionEntry(b, side)) * static_cast<float>(percent) /
           (100.0f * CORRECTION_UNIT);
}

// Moves the node's entry towards the difference between the search's
// result and the static score (both in pawns, the side to move's view),
// the more the deeper the search.
void noteSearchResult(const Board *b, int side, float staticScore, float result, int depthPlies);
