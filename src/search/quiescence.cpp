// Quiescence search.
#include "search/search.h"

float searchq(Board *, float alpha, float, int) { return alpha; }
