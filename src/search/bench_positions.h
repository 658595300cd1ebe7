// The built-in benchmark positions, searched by the bench command and by
// the search benchmark.
#pragma once

inline constexpr int BENCH_POSITION_COUNT = 34;

// FEN texts (placement, side, castling, en passant); a few carry EPD
// operations after them, which readers of the position ignore.
extern const char *const benchPos[BENCH_POSITION_COUNT];
