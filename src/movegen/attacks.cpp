// Placeholder: replaced by attack detection.
#include "movegen/attacks.h"
int attackw(const Board *, int) { return 0; }
int attackb(const Board *, int) { return 0; }
int inCheck(const Board *, int) { return 0; }
int inCheckSig(Board *) { return 0; }
