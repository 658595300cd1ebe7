// Piece activity from the piece lists and square sets of 64 bits: each
// slider's reach along a ray ends at the first occupied square, which it
// may take unless it holds an own piece.
#include "eval/activity.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "hash/tables.h"

EvalParams evalParams;

namespace {

// Weights by piece type (rook, bishop, queen, knight at 1 .. 4), in 1/256
// pawn per square a piece can go to. A piece counts against the number of
// squares it has in a typical position, so that mobility moves no material
// values on average.
constexpr int MOBILITY_MIDDLE[5] = {0, 4, 11, 2, 9};
constexpr int MOBILITY_END[5] = {0, 9, 11, 4, 9};
constexpr int MOBILITY_TYPICAL[5] = {0, 7, 6, 13, 4};
// Attack units on one square next to the enemy king.
constexpr int ZONE_UNITS[5] = {0, 3, 2, 5, 2};
// A lone piece near the king is no attack; the danger grows with the
// square of the units, up to a bound (1/64 pawn).
constexpr int ZONE_MIN_ATTACKERS = 2;
constexpr int ZONE_DIVISOR = 8;
constexpr int ZONE_BOUND = 192;

// Squares as bits, a1 = bit 0, h8 = bit 63.
using Squares = std::uint64_t;

constexpr int bitOf(int code) {
    const int sq = code >> 2; // 0x88 number
    return ((sq >> 4) << 3) | (sq & 7);
}
constexpr Squares bit(int index) { return Squares{1} << index; }

// Number of squares in a set, without a library call where the processor
// has no counting instruction in the baseline instruction set.
inline int countOf(Squares s) {
    s -= (s >> 1) & 0x5555555555555555ull;
    s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((s * 0x0101010101010101ull) >> 56);
}

// Ray directions by (rank, file) step; the first four run towards higher
// bit numbers, the others towards lower ones.
constexpr int DIRECTIONS[8][2] = {{1, 0},  {0, 1},  {1, 1},   {1, -1},
                                  {-1, 0}, {0, -1}, {-1, -1}, {-1, 1}};
constexpr int KNIGHT_JUMPS[8][2] = {{2, 1},   {1, 2},   {-1, 2}, {-2, 1},
                                    {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};

struct AttackTables {
    Squares rays[8][64];
    Squares knight[64];
    Squares around[64]; // the square and its neighbours
    constexpr AttackTables() : rays(), knight(), around() {
        for (int s = 0; s < 64; ++s) {
            const int r = s >> 3, f = s & 7;
            for (int d = 0; d < 8; ++d)
                for (int rr = r + DIRECTIONS[d][0], ff = f + DIRECTIONS[d][1];
                     rr >= 0 && rr < 8 && ff >= 0 && ff < 8;
                     rr += DIRECTIONS[d][0], ff += DIRECTIONS[d][1])
                    rays[d][s] |= bit(rr * 8 + ff);
            for (const auto &j : KNIGHT_JUMPS) {
                const int rr = r + j[0], ff = f + j[1];
                if (rr >= 0 && rr < 8 && ff >= 0 && ff < 8)
                    knight[s] |= bit(rr * 8 + ff);
            }
            for (int rr = r - 1; rr <= r + 1; ++rr)
                for (int ff = f - 1; ff <= f + 1; ++ff)
                    if (rr >= 0 && rr < 8 && ff >= 0 && ff < 8)
                        around[s] |= bit(rr * 8 + ff);
        }
    }
};
constexpr AttackTables TABLES;

// Squares a slider on s reaches along direction d: up to and including
// the first occupied square.
template <int D> inline Squares ray(int s, Squares occupied) {
    const Squares full = TABLES.rays[D][s];
    const Squares blockers = full & occupied;
    if (blockers == 0)
        return full;
    const int first = D < 4 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return full ^ TABLES.rays[D][first];
}

inline Squares rookReach(int s, Squares occupied) {
    return ray<0>(s, occupied) | ray<1>(s, occupied) | ray<4>(s, occupied) | ray<5>(s, occupied);
}
inline Squares bishopReach(int s, Squares occupied) {
    return ray<2>(s, occupied) | ray<3>(s, occupied) | ray<6>(s, occupied) | ray<7>(s, occupied);
}

struct SideActivity {
    int middle = 0, end = 0; // mobility, 1/256 pawn
    int zoneUnits = 0, zoneAttackers = 0;
    int seventh = 0; // rooks (2) and queens (1) on the seventh rank
    // Squares the pieces attack or defend (own pieces included).
    Squares byMinors = 0, byRooks = 0, byPieces = 0;
};

// What the pieces of one side see of the board.
struct SideView {
    Squares own;     // squares of its own pieces: nothing to go to there
    Squares guarded; // squares enemy pawns attack: no gain to go there
    Squares zone;    // the enemy king's square and its neighbours
    bool seventhMatters;
};

// `walk` follows every piece's reach; `countReach` also counts it for
// mobility and the king zone.
template <int SIDE>
void walkSide(const Board *b, Squares occupied, const SideView &view, bool walk, bool countReach,
              SideActivity *out) {
    const int seventhRank = SIDE > 0 ? 6 : 1;
    for (int type = ROOK; type <= KNIGHT; ++type) {
        const PieceList &list = b->pieceList[SIDE * type + 6];
        for (int k = 0; k < list.count; ++k) {
            const int from = list.squares[k];
            if (view.seventhMatters && rankOf(from) == seventhRank)
                out->seventh += type == ROOK ? 2 : type == QUEEN ? 1 : 0;
            if (!walk)
                continue;
            const int s = bitOf(from);
            const Squares attacked = type == KNIGHT ? TABLES.knight[s]
                                     : type == ROOK ? rookReach(s, occupied)
                                     : type == BISHOP
                                         ? bishopReach(s, occupied)
                                         : rookReach(s, occupied) | bishopReach(s, occupied);
            out->byPieces |= attacked;
            if (type == KNIGHT || type == BISHOP)
                out->byMinors |= attacked;
            else if (type == ROOK)
                out->byRooks |= attacked;
            if (!countReach)
                continue;
            const Squares reach = attacked & ~view.own;
            const int beyond = countOf(reach & ~view.guarded) - MOBILITY_TYPICAL[type];
            out->middle += MOBILITY_MIDDLE[type] * beyond;
            out->end += MOBILITY_END[type] * beyond;
            if (const int hits = countOf(reach & view.zone)) {
                out->zoneUnits += ZONE_UNITS[type] * hits;
                ++out->zoneAttackers;
            }
        }
    }
}

// Squares of the pieces of each code, gathered from the piece lists once.
struct Placement {
    Squares byCode[13];
    explicit Placement(const Board *b) {
        for (int i = 0; i < 13; ++i) {
            Squares set = 0;
            const PieceList &list = b->pieceList[i];
            for (int k = 0; k < list.count; ++k)
                set |= bit(bitOf(list.squares[k]));
            byCode[i] = set;
        }
    }
    Squares of(int code) const { return byCode[code + 6]; }
    // All pieces of one colour.
    template <int SIDE> Squares side() const {
        return of(SIDE * ROOK) | of(SIDE * BISHOP) | of(SIDE * QUEEN) | of(SIDE * KNIGHT) |
               of(SIDE * PAWN) | of(SIDE * KING);
    }
};

constexpr Squares FILE_A = 0x0101010101010101ull, FILE_H = FILE_A << 7;
constexpr Squares RANK_2 = 0xFFull << 8, RANK_7 = 0xFFull << 48;

// Activity of recent positions by their main key: the walk costs far
// more than a look-up, and iterative deepening evaluates the same
// positions again at every iteration. Cleared whenever the terms change.
struct CachedActivity {
    std::uint32_t lock;
    float score;
};
constexpr int ACTIVITY_CACHE_BITS = 13;
CachedActivity activityCache[1 << ACTIVITY_CACHE_BITS];

// Threats, 1/64 pawn per piece: a piece attacked by an enemy pawn, a rook
// or queen attacked by a lesser piece, a piece attacked and not defended.
constexpr int THREAT_PAWN_ON_MINOR = 32;
constexpr int THREAT_PAWN_ON_ROOK = 51;
constexpr int THREAT_PAWN_ON_QUEEN = 64;
constexpr int THREAT_LESSER_ON_MAJOR = 26;
constexpr int THREAT_HANGING = 16;

// What stands attacked of the knights, bishops, rooks and queens of one
// side, given the squares the enemy attacks and those the side defends.
template <int SIDE>
int threatsAgainst(const Placement &placed, Squares byEnemyPawns, const SideActivity &enemy,
                   Squares enemyKingAttacks, Squares defended) {
    const Squares minors = placed.of(SIDE * KNIGHT) | placed.of(SIDE * BISHOP);
    const Squares rooks = placed.of(SIDE * ROOK), queens = placed.of(SIDE * QUEEN);
    const Squares pieces = minors | rooks | queens;
    if ((pieces & (byEnemyPawns | enemy.byPieces | enemyKingAttacks)) == 0)
        return 0;
    int threats = THREAT_PAWN_ON_MINOR * countOf(minors & byEnemyPawns) +
                  THREAT_PAWN_ON_ROOK * countOf(rooks & byEnemyPawns) +
                  THREAT_PAWN_ON_QUEEN * countOf(queens & byEnemyPawns);
    // A pawn's threat already says the piece must move.
    const Squares byLesser =
        ((rooks & enemy.byMinors) | (queens & (enemy.byMinors | enemy.byRooks))) & ~byEnemyPawns;
    threats += THREAT_LESSER_ON_MAJOR * countOf(byLesser);
    const Squares attacked = byEnemyPawns | enemy.byPieces | enemyKingAttacks;
    threats += THREAT_HANGING * countOf(pieces & attacked & ~defended);
    return threats;
}

double zoneDanger(const SideActivity &a, int scale) {
    if (a.zoneAttackers < ZONE_MIN_ATTACKERS)
        return 0;
    return std::min(a.zoneUnits * a.zoneUnits / ZONE_DIVISOR, ZONE_BOUND) * scale / 100.0;
}

} // namespace

void setEvalParams(const EvalParams &params) {
    if (params == evalParams)
        return;
    // The pawn and piece caches hold terms built with the weights, the
    // pawn cache also the king's files.
    if (!(params.weights == evalParams.weights) || params.kingFiles != evalParams.kingFiles)
        for (HashTable *t : {&pawnHash, &whiteHash, &blackHash})
            clearTable(t);
    evalParams = params;
    std::memset(activityCache, 0, sizeof activityCache);
}

double activityScore(const Board *b, const EvalParams &params, double middle) {
    const int whiteKing = bitOf(b->pieceList[KING + 6].squares[0]);
    const int blackKing = bitOf(b->pieceList[-KING + 6].squares[0]);
    const Placement placed(b);
    const Squares white = placed.side<1>(), black = placed.side<-1>();
    const Squares whitePawns = placed.of(PAWN), blackPawns = placed.of(-PAWN);
    const Squares byWhitePawns = ((whitePawns & ~FILE_A) << 7) | ((whitePawns & ~FILE_H) << 9);
    const Squares byBlackPawns = ((blackPawns & ~FILE_H) >> 7) | ((blackPawns & ~FILE_A) >> 9);
    // The seventh rank counts with the enemy king behind it or enemy pawns on it.
    const SideView whiteView{white, byBlackPawns, TABLES.around[blackKing],
                             (blackPawns & RANK_7) != 0 || (blackKing >> 3) == 7};
    const SideView blackView{black, byWhitePawns, TABLES.around[whiteKing],
                             (whitePawns & RANK_2) != 0 || (whiteKing >> 3) == 0};

    // The rooks on the seventh rank alone need no walk; threats need the
    // attacks but no counting of squares.
    const bool countReach = params.mobility != 0 || params.kingZone != 0;
    const bool walk = countReach || params.threats != 0;
    SideActivity whiteActivity, blackActivity;
    walkSide<1>(b, white | black, whiteView, walk, countReach, &whiteActivity);
    walkSide<-1>(b, white | black, blackView, walk, countReach, &blackActivity);

    double score = 0;
    if (params.mobility != 0) {
        const double mg = whiteActivity.middle - blackActivity.middle;
        const double eg = whiteActivity.end - blackActivity.end;
        score += (mg * middle + eg * (1 - middle)) * params.mobility / (100.0 * 4);
    }
    if (params.rookSeventh != 0) {
        // Rooks count 2 units, queens 1; the endgame doubles the bonus.
        const double units = whiteActivity.seventh - blackActivity.seventh;
        score += units * params.rookSeventh * (middle + 2 * (1 - middle)) / 2;
    }
    if (params.kingZone != 0)
        score += (zoneDanger(whiteActivity, params.kingZone) -
                  zoneDanger(blackActivity, params.kingZone)) *
                 middle;
    if (params.threats != 0) {
        const Squares aroundWhiteKing = TABLES.around[whiteKing] ^ bit(whiteKing);
        const Squares aroundBlackKing = TABLES.around[blackKing] ^ bit(blackKing);
        const int onWhite =
            threatsAgainst<1>(placed, byBlackPawns, blackActivity, aroundBlackKing,
                              byWhitePawns | whiteActivity.byPieces | aroundWhiteKing);
        const int onBlack =
            threatsAgainst<-1>(placed, byWhitePawns, whiteActivity, aroundWhiteKing,
                               byBlackPawns | blackActivity.byPieces | aroundBlackKing);
        // The side to move can save one of its pieces or take one first, so
        // the threats against it count half.
        const double whiteShare = b->sideToMove > 0 ? 0.5 : 1.0;
        const double blackShare = b->sideToMove > 0 ? 1.0 : 0.5;
        score += (onBlack * blackShare - onWhite * whiteShare) * params.threats / 100.0;
    }
    return score;
}

float cachedActivityScore(const Board *b, double middle) {
    // The main key leaves out the side to move, on which the threats depend.
    const std::uint64_t key = b->sideToMove > 0 ? b->mainKey : ~b->mainKey;
    CachedActivity &slot = activityCache[key & ((1u << ACTIVITY_CACHE_BITS) - 1)];
    // Lock 0 marks an empty slot; a key whose lock is 0 is simply never kept.
    const std::uint32_t lock = static_cast<std::uint32_t>(key >> 32);
    if (slot.lock == lock && lock != 0)
        return slot.score;
    const float score = static_cast<float>(activityScore(b, evalParams, middle));
    slot.lock = lock;
    slot.score = score;
    return score;
}
