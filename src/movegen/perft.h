// Perft: the number of leaves of the legal move tree to a fixed depth, the
// standard check of a move generator against published counts.
#pragma once

#include <cstdint>

#include "board/board.h"

// Optional check run on the position after every move made and every move
// taken back; returns false when the position is broken.
using PerftCheck = bool (*)(const Board *b);

struct PerftResult {
    std::uint64_t nodes;     // leaves of the legal tree
    std::uint64_t failures;  // positions the check rejected, or take-backs
                             // that did not restore the position exactly
};

// Leaves of the tree of legal moves, depth plies deep (depth 0 counts 1).
// Each move is generated, made, dropped if it leaves the mover's king
// attacked, and taken back. The position is unchanged afterwards.
std::uint64_t perft(Board *b, int depth);

// The same, calling check after every make and every take-back.
PerftResult perftChecked(Board *b, int depth, PerftCheck check);

struct PerftDivideLine {
    Move move;
    std::uint64_t nodes;
};

// Perft split by the legal root moves, in generation order: fills lines
// (room for MAX_MOVES) and returns how many were written; depth >= 1.
int perftDivide(Board *b, int depth, PerftDivideLine *lines);

// Coordinate notation of a move ("e2e4", "e1g1", "e7e8q") into buffer,
// which needs room for 6 characters; returns buffer.
char *moveToCoordinates(const Move *m, char *buffer);
