// Placeholder: replaced by the searches.
#include "search/search.h"
std::atomic<bool> stopSearch{false};
float drawValue = 0.0f;
float searchq(Board *, float alpha, float, int) { return alpha; }
float search(Board *, int, int, float alpha, float, int) { return alpha; }
