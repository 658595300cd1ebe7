// Placeholder: replaced by FEN/EPD reading and writing.
#include "board/fen.h"
int importEPD(const char *) { return 1; }
void convert2EPD(const Board *, char *buffer) { buffer[0] = 0; }
void initBoard() {}
void (*afterSetUpHook)() = nullptr;
void (*loadBookHook)() = nullptr;
