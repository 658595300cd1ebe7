// FEN/EPD reading and writing, and the initial position.
#pragma once

#include "board/board.h"

inline constexpr const char *INITIAL_POSITION =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

int importEPD(const char *text);
void convert2EPD(const Board *b, char *buffer);
void initBoard();
