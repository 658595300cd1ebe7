// Main alpha-beta search.
#include "search/search.h"

std::atomic<bool> stopSearch{false};
float drawValue = 0.0f;

std::int32_t maxNullMove = 768;
std::int32_t extCheck = 256;
std::int32_t extLevel = 1280;
std::int32_t extThreat = 64;
const float SCORE_TOMOVE = 0.125f;

SearchStats stats;

void resetClockCheck() {}

float search(Board *, int, int, float alpha, float, int) { return alpha; }
