// Static evaluation: builds the square tables and the root's running score.
#pragma once

#include <atomic>

#include "board/board.h"

// When set, every evaluation that builds the square tables also writes
// them to "eval.csv" in the working directory (for debugging the tables;
// the "debug" command switches it). Off by default, so that the engine
// leaves no files behind in the interface's folder.
extern std::atomic<bool> evalDumpWanted;

// Rebuilds b->pieceSquareValue from the position, sets the running score of
// the top undo entry to the sum of the values of the pieces on the board
// and, when evalDumpWanted, rewrites "eval.csv". With drawn material
// (bare kings, one minor piece, one minor piece each without pawns) the
// table is left as it was and the score is 0.
void eval(Board *b);

// The same tables for a position inside the search, which then judges the
// lines below it by their own position rather than by the root's. Writes
// no file; with drawn material changes nothing and returns false.
bool evalInSearch(Board *b);
