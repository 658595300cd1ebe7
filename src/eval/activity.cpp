// Piece activity from a walk over the piece lists: every knight jump and
// every slider ray is followed on the bordered board until it leaves the
// board, meets an own piece or takes an enemy one.
#include "eval/activity.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "movegen/board_access.h"

EvalParams evalParams;

namespace {

using boardaccess::sideHalf;
using boardaccess::squaresA1;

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

// What each 0x88 square means to the pieces of both sides: whether an
// enemy pawn guards it and whether it lies next to the enemy king. One
// byte per square keeps the test at each visited square to one load.
enum SquareFlag : std::uint8_t {
    GUARDED_BY_BLACK = 1, // a white piece gains nothing there
    NEAR_BLACK_KING = 2,
    GUARDED_BY_WHITE = 4,
    NEAR_WHITE_KING = 8,
};

struct SquareMap {
    std::uint8_t flags[128];
    void mark(int sq, std::uint8_t flag) {
        if ((sq & 0x88) == 0)
            flags[sq] |= flag;
    }
};

struct SideActivity {
    int middle = 0, end = 0; // mobility, 1/256 pawn
    int zoneUnits = 0, zoneAttackers = 0;
    int seventh = 0; // rooks (2) and queens (1) on the seventh rank
};

constexpr int ROOK_STEPS[4] = {4, -4, 64, -64};
constexpr int BISHOP_STEPS[4] = {68, 60, -60, -68};
constexpr int KNIGHT_STEPS[8] = {132, 72, 124, 56, -132, -72, -124, -56};

// A square-word half of side SIDE: own pieces and the border stop a
// piece, enemy pieces are taken and stop it after their square.
template <int SIDE> inline bool blocked(std::int16_t half) {
    return SIDE > 0 ? half > 0 : half < 0;
}

template <int SIDE> struct Walker {
    const char *a1;
    const std::uint8_t *flags;
    static constexpr std::uint8_t GUARD = SIDE > 0 ? GUARDED_BY_BLACK : GUARDED_BY_WHITE;
    static constexpr std::uint8_t ZONE = SIDE > 0 ? NEAR_BLACK_KING : NEAR_WHITE_KING;
    int squares = 0, zoneHits = 0;

    // Counts the square; returns whether a slider goes on beyond it.
    inline bool visit(int code) {
        const std::int16_t half = sideHalf<SIDE>(a1, code);
        if (blocked<SIDE>(half))
            return false;
        const std::uint8_t f = flags[code >> 2];
        squares += (f & GUARD) == 0;
        zoneHits += (f & ZONE) != 0;
        return half == 0;
    }
    inline void ray(int from, int step) {
        for (int code = from + step; visit(code); code += step) {
        }
    }
};

template <int SIDE>
void walkSide(const Board *b, const SquareMap &map, bool walk, bool seventhMatters,
              SideActivity *out) {
    const int seventhRank = SIDE > 0 ? 6 : 1;
    const char *a1 = squaresA1(b);
    for (int type = ROOK; type <= KNIGHT; ++type) {
        const PieceList &list = b->pieceList[SIDE * type + 6];
        for (int k = 0; k < list.count; ++k) {
            const int from = list.squares[k];
            if (seventhMatters && rankOf(from) == seventhRank)
                out->seventh += type == ROOK ? 2 : type == QUEEN ? 1 : 0;
            if (!walk)
                continue;
            Walker<SIDE> w{a1, map.flags};
            if (type == KNIGHT) {
                for (int step : KNIGHT_STEPS)
                    w.visit(from + step);
            } else {
                if (type != BISHOP)
                    for (int step : ROOK_STEPS)
                        w.ray(from, step);
                if (type != ROOK)
                    for (int step : BISHOP_STEPS)
                        w.ray(from, step);
            }
            const int beyond = w.squares - MOBILITY_TYPICAL[type];
            out->middle += MOBILITY_MIDDLE[type] * beyond;
            out->end += MOBILITY_END[type] * beyond;
            if (w.zoneHits > 0) {
                out->zoneUnits += ZONE_UNITS[type] * w.zoneHits;
                ++out->zoneAttackers;
            }
        }
    }
}

// Marks the squares the pawns of side SIDE attack; returns whether one of
// them stands on the given rank.
template <int SIDE> bool markPawnAttacks(const Board *b, int rank, SquareMap *map) {
    constexpr std::uint8_t flag = SIDE > 0 ? GUARDED_BY_WHITE : GUARDED_BY_BLACK;
    bool onRank = false;
    const PieceList &pawns = b->pieceList[SIDE * PAWN + 6];
    for (int k = 0; k < pawns.count; ++k) {
        const int sq = pawns.squares[k] >> 2;
        map->mark(sq + SIDE * 15, flag);
        map->mark(sq + SIDE * 17, flag);
        onRank = onRank || (sq >> 4) == rank;
    }
    return onRank;
}

void markKingZone(int kingCode, std::uint8_t flag, SquareMap *map) {
    const int sq = kingCode >> 2;
    for (int dr = -16; dr <= 16; dr += 16)
        for (int df = -1; df <= 1; ++df)
            map->mark(sq + dr + df, flag);
}

// Activity of recent positions by their main key: the walk costs far
// more than a look-up, and iterative deepening evaluates the same
// positions again at every iteration. Cleared whenever the terms change.
struct CachedActivity {
    std::uint32_t lock;
    float score;
};
constexpr int ACTIVITY_CACHE_BITS = 13;
CachedActivity activityCache[1 << ACTIVITY_CACHE_BITS];

double zoneDanger(const SideActivity &a, int scale) {
    if (a.zoneAttackers < ZONE_MIN_ATTACKERS)
        return 0;
    return std::min(a.zoneUnits * a.zoneUnits / ZONE_DIVISOR, ZONE_BOUND) * scale / 100.0;
}

} // namespace

void setEvalParams(const EvalParams &params) {
    if (params.mobility == evalParams.mobility && params.rookSeventh == evalParams.rookSeventh &&
        params.kingZone == evalParams.kingZone && params.attackScale == evalParams.attackScale)
        return;
    evalParams = params;
    std::memset(activityCache, 0, sizeof activityCache);
}

double activityScore(const Board *b, const EvalParams &params, double middle) {
    const int whiteKing = b->pieceList[KING + 6].squares[0];
    const int blackKing = b->pieceList[-KING + 6].squares[0];
    SquareMap map;
    std::memset(map.flags, 0, sizeof map.flags);
    // White's seventh rank is rank index 6, black's is 1.
    const bool blackPawnOnSeventh = markPawnAttacks<-1>(b, 6, &map);
    const bool whitePawnOnSecond = markPawnAttacks<1>(b, 1, &map);
    markKingZone(blackKing, NEAR_BLACK_KING, &map);
    markKingZone(whiteKing, NEAR_WHITE_KING, &map);

    SideActivity white, black;
    // The rooks on the seventh rank alone need no walk.
    const bool walk = params.mobility != 0 || params.kingZone != 0;
    walkSide<1>(b, map, walk, blackPawnOnSeventh || rankOf(blackKing) == 7, &white);
    walkSide<-1>(b, map, walk, whitePawnOnSecond || rankOf(whiteKing) == 0, &black);

    double score = 0;
    if (params.mobility != 0) {
        const double mg = white.middle - black.middle, eg = white.end - black.end;
        score += (mg * middle + eg * (1 - middle)) * params.mobility / (100.0 * 4);
    }
    if (params.rookSeventh != 0) {
        // Rooks count 2 units, queens 1; the endgame doubles the bonus.
        const double units = white.seventh - black.seventh;
        score += units * params.rookSeventh * (middle + 2 * (1 - middle)) / 2;
    }
    if (params.kingZone != 0)
        score += (zoneDanger(white, params.kingZone) - zoneDanger(black, params.kingZone)) * middle;
    return score;
}

float cachedActivityScore(const Board *b, double middle) {
    CachedActivity &slot = activityCache[b->mainKey & ((1u << ACTIVITY_CACHE_BITS) - 1)];
    // Lock 0 marks an empty slot; a key whose lock is 0 is simply never kept.
    const std::uint32_t lock = static_cast<std::uint32_t>(b->mainKey >> 32);
    if (slot.lock == lock && lock != 0)
        return slot.score;
    const float score = static_cast<float>(activityScore(b, evalParams, middle));
    slot.lock = lock;
    slot.score = score;
    return score;
}
