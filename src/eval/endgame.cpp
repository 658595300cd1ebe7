// Exact verdicts on positions that need no search.
#include "eval/endgame.h"

#include <cstdlib>

#include "eval/eval_params.h"
#include "search/search.h"

namespace {

// Whether the side `strong` has a king, pawns on one rook's file and
// bishops alone, none of which stands on the colour of those pawns'
// promotion square, and the other side a bare king on or beside that
// square. Nothing of the strong side can ever attack the corner: the pawns
// attack the next file, the bishops the other colour, and the strong king
// could only do so from beside the bare one. So the bare king is never
// checked there, can always step back into the corner, and takes any piece
// that promotes beside it: the position is a draw.
bool rookPawnFortress(const Board *b, int strong) {
    const int weak = -strong;
    const int knightsRooksQueens = pieceCount(b, strong * KNIGHT) + pieceCount(b, strong * ROOK) +
                                   pieceCount(b, strong * QUEEN);
    if (knightsRooksQueens != 0)
        return false;
    const int weakMen = pieceCount(b, weak * PAWN) + pieceCount(b, weak * KNIGHT) +
                        pieceCount(b, weak * BISHOP) + pieceCount(b, weak * ROOK) +
                        pieceCount(b, weak * QUEEN);
    if (weakMen != 0)
        return false;
    const PieceList &pawns = b->pieceList[strong * PAWN + 6];
    if (pawns.count == 0)
        return false;
    const int file = fileOf(pawns.squares[0]);
    if (file != 0 && file != 7)
        return false;
    for (int i = 1; i < pawns.count; ++i)
        if (fileOf(pawns.squares[i]) != file)
            return false;
    const int promotionRank = strong > 0 ? 7 : 0;
    const int cornerColour = squareColour(squareCode(promotionRank, file));
    const PieceList &bishops = b->pieceList[strong * BISHOP + 6];
    for (int i = 0; i < bishops.count; ++i)
        if (squareColour(bishops.squares[i]) == cornerColour)
            return false;
    const int king = b->pieceList[weak * KING + 6].squares[0];
    return std::abs(rankOf(king) - promotionRank) <= 1 && std::abs(fileOf(king) - file) <= 1;
}

} // namespace

int endgame(const Board *b, float *score) {
    if (evalParams.rookPawnDraw && (rookPawnFortress(b, 1) || rookPawnFortress(b, -1))) {
        *score = drawValue;
        return 1;
    }
    const int heavyOrPawns = pieceCount(b, ROOK) + pieceCount(b, -ROOK) + pieceCount(b, QUEEN) +
                             pieceCount(b, -QUEEN) + pieceCount(b, PAWN) + pieceCount(b, -PAWN);
    if (heavyOrPawns != 0) return 0;
    const int minors = pieceCount(b, BISHOP) + pieceCount(b, -BISHOP) + pieceCount(b, KNIGHT) +
                       pieceCount(b, -KNIGHT);
    // Two bare kings, or a single bishop or knight, can never mate. Without
    // this verdict the running score would still count the minor piece, and
    // the search would rather give up a piece than repeat the position.
    if (minors > 1) return 0;
    *score = drawValue;
    return 1;
}
