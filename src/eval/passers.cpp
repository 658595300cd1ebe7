// Passed pawns from the piece lists and square sets of 64 bits (a1 = bit
// 0, h8 = bit 63). A pawn is passed when no enemy pawn stands in front of
// it on its own or a neighbouring file; of several pawns on one file only
// the front one counts, as in the pawn structure.
#include "eval/passers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace {

using Squares = std::uint64_t;

constexpr int bitOf(int code) {
    const int sq = code >> 2; // 0x88 number
    return ((sq >> 4) << 3) | (sq & 7);
}
constexpr int codeOf(int index) { return squareCode(index >> 3, index & 7); }
constexpr Squares bit(int index) { return Squares{1} << index; }

// Squares in front of a pawn on its own file, and on its own and the
// neighbouring files, as seen from white's side (index 0) and black's (1).
struct PasserTables {
    Squares front[2][64];
    Squares span[2][64];
    constexpr PasserTables() : front(), span() {
        for (int s = 0; s < 64; ++s) {
            const int r = s >> 3, f = s & 7;
            for (int rr = 0; rr < 8; ++rr) {
                const int side = rr > r ? 0 : rr < r ? 1 : -1;
                if (side < 0)
                    continue;
                for (int ff = std::max(f - 1, 0); ff <= std::min(f + 1, 7); ++ff) {
                    span[side][s] |= bit(rr * 8 + ff);
                    if (ff == f)
                        front[side][s] |= bit(rr * 8 + ff);
                }
            }
        }
    }
};
constexpr PasserTables TABLES;

// Weight of a passed pawn by its rank counted from its own side (1 .. 8):
// nothing below the third, then growing fast as it nears promotion.
constexpr int rankWeight(int rank) { return rank >= 3 ? rank * (rank - 1) : 0; }

// King distances in king steps, counted up to this bound: beyond it a
// king is simply far away.
constexpr int DISTANCE_BOUND = 5;
// Units per step of the enemy and the own king from the square in front
// of the pawn, times the rank weight, per KING_DIVISOR (1/64 pawn).
constexpr int ENEMY_KING_UNIT = 5;
constexpr int OWN_KING_UNIT = 4;
constexpr int KING_DIVISOR = 16;
// Path terms in quarters of the rank weight: a bonus when the whole way to
// promotion is empty, a penalty when a piece stands right in front, less
// for an own piece (which can step aside) than for an enemy blocker.
constexpr int FRONT_EMPTY = 0;
constexpr int FRONT_OWN = -1;
constexpr int FRONT_ENEMY = -2;
constexpr int PATH_EMPTY = 1;
constexpr int PATH_DIVISOR = 4;
// A pawn the enemy king cannot catch when the enemy has only pawns left:
// most of a queen less the pawn, less for every step still to go
// (1/64 pawn).
constexpr int UNSTOPPABLE_BASE = 400;
constexpr int UNSTOPPABLE_STEP = 24;
// Endgame weight below which the terms are left out.
constexpr double MIN_ENDING = 1.0 / 256;

int distance(int a, int b) {
    return std::max(std::abs((a >> 3) - (b >> 3)), std::abs((a & 7) - (b & 7)));
}

Squares pawnsOf(const Board *b, int code) {
    Squares set = 0;
    const PieceList &list = b->pieceList[code + 6];
    for (int k = 0; k < list.count; ++k)
        set |= bit(bitOf(list.squares[k]));
    return set;
}

bool hasPieces(const Board *b, int side) {
    for (int type = ROOK; type <= KNIGHT; ++type)
        if (b->pieceList[side * type + 6].count > 0)
            return true;
    return false;
}

struct SideTerms {
    int king = 0; // king distances and the unstoppable pawn
    int path = 0;
};

// The terms of the passed pawns of SIDE (+1 white, -1 black), in its own
// view.
template <int SIDE> SideTerms sideTerms(const Board *b, Squares own, Squares enemy) {
    constexpr int view = SIDE > 0 ? 0 : 1;
    constexpr int forward = SIDE > 0 ? 8 : -8;
    const int ownKing = bitOf(b->pieceList[SIDE * KING + 6].squares[0]);
    const int enemyKing = bitOf(b->pieceList[-SIDE * KING + 6].squares[0]);
    // The rule of the square needs an enemy with nothing but its king to
    // stop the pawn; the enemy to move gains a step.
    const bool racing = !hasPieces(b, -SIDE);
    const int enemyTempo = b->sideToMove == -SIDE ? 1 : 0;
    int fastestRun = 99;

    SideTerms terms;
    for (Squares left = own; left != 0; left &= left - 1) {
        const int s = std::countr_zero(left);
        if ((TABLES.front[view][s] & own) != 0 || (TABLES.span[view][s] & enemy) != 0)
            continue;
        const int rank = SIDE > 0 ? (s >> 3) + 1 : 8 - (s >> 3);
        const int weight = rankWeight(rank);
        const int ahead = s + forward;
        const int promotion = SIDE > 0 ? 56 + (s & 7) : s & 7;

        terms.king += weight *
                      (ENEMY_KING_UNIT * std::min(distance(enemyKing, ahead), DISTANCE_BOUND) -
                       OWN_KING_UNIT * std::min(distance(ownKing, ahead), DISTANCE_BOUND)) /
                      KING_DIVISOR;

        const int inFront = pieceAt(b, codeOf(ahead));
        bool pathEmpty = inFront == EMPTY;
        for (int sq = ahead + forward; pathEmpty && sq >= 0 && sq < 64; sq += forward)
            pathEmpty = pieceAt(b, codeOf(sq)) == EMPTY;
        const int quarters = inFront == EMPTY     ? FRONT_EMPTY + (pathEmpty ? PATH_EMPTY : 0)
                             : inFront * SIDE > 0 ? FRONT_OWN
                                                  : FRONT_ENEMY;
        terms.path += weight * quarters / PATH_DIVISOR;

        if (racing && pathEmpty) {
            // From the second rank the double step saves a move.
            const int steps = std::min(8 - rank, 5);
            if (distance(enemyKing, promotion) - enemyTempo > steps)
                fastestRun = std::min(fastestRun, steps);
        }
    }
    if (fastestRun != 99)
        terms.king += UNSTOPPABLE_BASE - UNSTOPPABLE_STEP * fastestRun;
    return terms;
}

} // namespace

double passerScore(const Board *b, const EvalParams &params, double middle) {
    // With most pieces still on the board the terms fade below a
    // fraction of a unit: not worth the walk.
    const double ending = 1 - middle;
    if ((params.passedKing == 0 && params.passedPath == 0) || ending < MIN_ENDING)
        return 0;
    const Squares white = pawnsOf(b, PAWN), black = pawnsOf(b, -PAWN);
    const SideTerms w = sideTerms<1>(b, white, black);
    const SideTerms k = sideTerms<-1>(b, black, white);
    const double sum = (w.king - k.king) * params.passedKing / 100.0 +
                       (w.path - k.path) * params.passedPath / 100.0;
    return sum * ending;
}
