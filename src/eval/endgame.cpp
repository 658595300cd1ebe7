// Placeholder: replaced by the endgame hook.
#include "eval/endgame.h"
int endgame(const Board *, float *) { return 0; }
