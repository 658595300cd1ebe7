// Quiescence and main alpha-beta search, and the search statistics.
#pragma once

#include <atomic>

#include "board/board.h"

extern std::atomic<bool> stopSearch;
extern float drawValue;

float searchq(Board *b, float alpha, float beta, int depth);
float search(Board *b, int nullReduction, int verify, float alpha, float beta, int depth);
