// The browser over the moves of the shown position: what the main table and
// the opening book know of each child, and the arrow keys that walk the
// game through them.
#pragma once

#include <curses.h>

#include "board/board.h"
#include "hash/tables.h"

// Values of a child, in pawns for the side making the move.
inline constexpr float NODE_ILLEGAL = -47110.0f;
inline constexpr float NODE_UNKNOWN = -12000.0f;

// A child's value: illegal moves lowest, then the book value, then the
// table's score turned to the mover's view, nudged by 2^-16 so that a bound
// in the mover's favour ranks above an exact score of the same size.
float childValue(bool leavesKingInCheck, const HashEntry *entry, const float *bookValue);

struct NodeRow {
    Move move;
    float value;
    bool inTable;
    int bound;              // of the table entry
    int depth;              // of the table entry, whole plies
    int replyFrom, replyTo; // 0x88 squares of the stored reply; both 0: none
};

// The children of a position, highest value first (generation order among
// equals); count includes the illegal ones, sorted last.
struct NodeList {
    NodeRow rows[MAX_MOVES];
    int count;
};

// Lists the children of the position in b, which the calling thread owns.
// Reads the main table without counting probes.
void listChildren(Board *b, NodeList *out);

extern int selNode;
extern int cntNode;
// The child of the selected row; its from is -1 while no row is selected.
extern Move moveNode;

// Draws the node window from the list taken when the shown position last
// changed, and refreshes it.
void printNode(WINDOW *window);

// Refreshes the move list and everything shown of the position on the
// board; the board must be the console's.
void copyBoard();

// Arrow keys. say shows a reply on the response line.
void upNode();
void downNode();
void rightNode(void (*say)(const char *text));
void leftNode();

// Connects the browser to game control's position changes (screen mode).
void installBrowserHooks();
