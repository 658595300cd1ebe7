// Exact verdicts on positions that need no search.
#include "eval/endgame.h"

#include "search/search.h"

int endgame(const Board *b, float *score) {
    int pieces = 0;
    for (int c = -PAWN; c <= PAWN; ++c)
        if (c != 0) pieces += b->pieceList[c + 6].count;
    if (pieces != 0) return 0;
    *score = drawValue; // two bare kings
    return 1;
}
