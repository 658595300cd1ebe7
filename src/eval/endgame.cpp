// Exact verdicts on positions that need no search.
#include "eval/endgame.h"

#include "search/search.h"

int endgame(const Board *b, float *score) {
    const auto count = [b](int code) { return b->pieceList[code + 6].count; };
    const int heavyOrPawns = count(ROOK) + count(-ROOK) + count(QUEEN) + count(-QUEEN) +
                             count(PAWN) + count(-PAWN);
    if (heavyOrPawns != 0) return 0;
    const int minors = count(BISHOP) + count(-BISHOP) + count(KNIGHT) + count(-KNIGHT);
    // Two bare kings, or a single bishop or knight, can never mate. Without
    // this verdict the running score would still count the minor piece, and
    // the search would rather give up a piece than repeat the position.
    if (minors > 1) return 0;
    *score = drawValue;
    return 1;
}
