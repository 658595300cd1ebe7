// FEN/EPD reading and writing, and the initial position.
#pragma once

#include "board/board.h"

inline constexpr const char *INITIAL_POSITION =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Sets up the position of the first four fields of the text. Returns 0, or
// 1 when the text describes no legal set-up (a bad placement character, a
// placement past eight ranks or files, not exactly one king a side, more
// pieces than the piece lists and move lists could hold after promotions,
// a pawn on the first or last rank, the side not to move in check); the
// board is then the initial position. Castling
// rights without king and rook on their squares, and an en-passant square
// without the pawn that just passed it, are dropped.
int importEPD(const char *text);
// Writes the four fields of the position importEPD would set up from the
// text (dropped rights and en-passant squares left out) into the buffer of
// EPD_BUFFER_SIZE characters, without touching the board; false when
// importEPD would reject the text.
bool normaliseEPD(const char *text, char *buffer);
// At most 81 characters plus the NUL.
inline constexpr int EPD_BUFFER_SIZE = 82;
void convert2EPD(const Board *b, char *buffer);
// Initial position, opening book, and the symmetry check of the square
// tables.
void initBoard();

// Called at the end of every successful or failed set-up, when set, to
// refresh what game control derives from the position (display copy, the
// move list typed moves are read against). Installed by game control.
extern void (*afterSetUpHook)();
// Called by initBoard, when set, to load the opening book.
extern void (*loadBookHook)();
