// FEN/EPD reading and writing, and the initial position.
#pragma once

#include "board/board.h"

inline constexpr const char *INITIAL_POSITION =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

int importEPD(const char *text);
void convert2EPD(const Board *b, char *buffer);
void initBoard();

// Called at the end of every successful or failed set-up, when set, to
// refresh what game control derives from the position (display copy, the
// move list typed moves are read against). Installed by game control.
extern void (*afterSetUpHook)();
// Called by initBoard, when set, to load the opening book.
extern void (*loadBookHook)();
