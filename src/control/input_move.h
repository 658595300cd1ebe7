// Moves typed by the user or sent by the interface, the engine's own move,
// and pondering on the opponent's time.
#pragma once

#include <atomic>

#include "board/board.h"

// Legal moves of the position shown to the user (the real position, also
// while a ponder search has made an assumed reply on the board).
extern Move mList[MAX_MOVES];
extern Move *eList;

// Set when a set-up text was rejected: every move is then refused until the
// next successful set-up, so the engine never plays on from a position the
// interface does not have.
extern std::atomic<bool> positionInvalid;

// Regenerates mList/eList from board, keeping only legal moves, then calls
// shownPositionHook.
void refreshMoveList();

// Where the screen takes its copies of the position shown to the user.
// shownPositionHook: the shown position has changed; the board is the
// console's. ponderStartHook: a ponder search is about to start on the
// board, which holds the assumed reply and is still the console's.
// ponderHitHook: the ponder search has become the engine's own; the board
// is the search's and must not be read. All null in line mode.
extern void (*shownPositionHook)();
extern void (*ponderStartHook)();
extern void (*ponderHitHook)();
// Installs refreshMoveList as the set-up hook of the board module.
void installSetUpHook();

// Finds the legal move of the current list that text names; 1 on success.
int findTypedMove(const char *text, Move *out);
// True while the game may take one more move.
bool roomForGameMove();

// Handles a word that parse did not know (at most 6 characters).
void inputMove(const char *text);

// Makes a move of the game on board: doMove, side flip, repetition entry.
void makeGameMove(const Move &m);

// Takes back the last `plies` moves of the game (undo 1, remove 2): a
// running or ponder search is stopped and its result dropped, and analysis
// goes on from the position before them. False, with nothing changed,
// when the game since the last set-up has fewer moves.
bool takeBackMoves(int plies);

// True while the engine owes a move: it thinks on its own move, or has
// finished and the console loop has not played the move yet.
bool enginesMovePending();

// Console loop's end-of-search handling; call every turn of the loop.
void handleSearchEnd();
