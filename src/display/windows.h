// The screen's board, statistics and move windows.
//
// Everything here runs on the console thread. The windows never read the
// board itself, which the search thread owns while it searches: the board
// and the game's moves come from the shown copy, taken whenever the shown
// position changes while the console owns the board, and the line being
// searched from a snapshot the search thread publishes.
#pragma once

#include <cstdint>

#include <curses.h>

#include "board/board.h"

// Square words of the shown position, laid out as Board::squares.
extern std::int32_t visibleBoard[192];

// The game as shown: the moves from the set-up position to the shown one.
struct ShownGame {
    std::int32_t squares[192];
    Move moves[MAX_GAME_PLIES];
    int moveCount;
};

// Copies the position in b (owned by the caller's thread) as the one shown.
void takeShownGame(const Board *b, ShownGame *out);
// Makes a copy the one the windows show.
void showGame(const ShownGame &game);
// Moves of the shown game.
int shownMoveCount();

// Draws the shown board into the window, or prints it as eight lines of
// " %c" pairs to standard output when the window is null. No refresh.
void displayBoard(WINDOW *window);
// Fills the statistics window: counters, rates and the line being searched.
void printStats(WINDOW *window);
// Fills the move window with the shown game's moves.
void printMoveList(WINDOW *window);

// Clock text "%c%4d:%02d:%02d" of a time left in microseconds: a blank
// sign while a whole second or more is left, otherwise "-".
void clockText(std::int64_t micros, char *out, std::size_t size);
// Time left on a side's clock now, the running clock counted down.
std::int64_t clockRemaining(int side);

// The line being searched: the search thread copies it here when the
// console has asked for it since the last copy. Called on the thread that
// runs the search, with b the searched board.
void publishSearchLine(const Board *b);
// Forgets the published line (the shown position changed).
void clearSearchLine();
