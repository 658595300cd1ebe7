// From-scratch check of the position record, for tests and debug builds.
#pragma once

#include <string>

#include "board/board.h"

// Recomputes the four keys, nonPawnMaterial, the square words and the
// piece lists from the squares and compares them with the record. Returns
// an empty string when everything agrees, else a description of the first
// difference found.
std::string boardDifference(const Board *b);

inline bool boardIsConsistent(const Board *b) { return boardDifference(b).empty(); }

// For make/unmake call sites: checks in debug builds, nothing in release.
#ifndef NDEBUG
#include <cassert>
#define ASSERT_BOARD_CONSISTENT(b) assert(boardIsConsistent(b))
#else
#define ASSERT_BOARD_CONSISTENT(b) ((void)0)
#endif
