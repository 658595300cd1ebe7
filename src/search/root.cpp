// Placeholder: replaced by the root search.
#include "search/root.h"
Move returnMove;
Move ponderMove;
void searchm(int) {}
