// Placeholder: replaced by make/unmake.
#include "board/make_move.h"
void doMove(Board *, const Move *) {}
void undoMove(Board *) {}
int insertRep(Board *) { return 0; }
void deleteRep(Board *) {}
