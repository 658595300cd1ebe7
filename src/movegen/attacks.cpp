// Square attack tests and the check detector.
//
// Every test looks outward from the square in question, one direction at a
// time, with no direction tables: the border cells stop every ray and every
// knight jump, and each square costs one load of a square-word half and a
// comparison against a scaled piece code.
#include "movegen/attacks.h"

#include "movegen/board_access.h"

#include <cstdlib>
#include <initializer_list>

using boardaccess::lowHalf;
using boardaccess::markRow;
using boardaccess::scaled;
using boardaccess::setMark;
using boardaccess::squaresA1;

namespace {

// Half of the square word `offset` bytes (a square-code step) from `at`.
inline std::int16_t halfAt(const char *at, int offset) { return lowHalf(at, offset); }

// A ray from the square at `at`: a neighbour of one of the near kinds, or
// the first occupied square along the ray holding one of the two sliders,
// attacks it.
template <int STEP>
inline bool rayHit(const char *at, std::int16_t slider1, std::int16_t slider2, std::int16_t near1,
                   std::int16_t near2) {
    const char *p = at + STEP;
    std::int16_t half = halfAt(p, 0);
    if (half != 0)
        return half == slider1 || half == slider2 || half == near1 || half == near2;
    do {
        p += STEP;
        half = halfAt(p, 0);
    } while (half == 0);
    return half == slider1 || half == slider2;
}

// Is square s attacked by a piece of colour BY (+1 white, -1 black)?
template <int BY> int attackedBy(const Board *b, int s) {
    const char *at = squaresA1(b) + s;
    constexpr std::int16_t knight = scaled(BY * KNIGHT);
    constexpr std::int16_t rook = scaled(BY * ROOK);
    constexpr std::int16_t bishop = scaled(BY * BISHOP);
    constexpr std::int16_t queen = scaled(BY * QUEEN);
    constexpr std::int16_t pawn = scaled(BY * PAWN);
    constexpr std::int16_t king = scaled(BY * KING);

    // All eight knight squares at once: one branch instead of eight.
    auto knightOn = [at](int step) { return static_cast<int>(halfAt(at, step) == knight); };
    const int knightHit = knightOn(132) | knightOn(72) | knightOn(124) | knightOn(56) |
                          knightOn(-132) | knightOn(-72) | knightOn(-124) | knightOn(-56);
    if (knightHit)
        return 1;

    if (rayHit<4>(at, rook, queen, king, king) || rayHit<64>(at, rook, queen, king, king) ||
        rayHit<-4>(at, rook, queen, king, king) || rayHit<-64>(at, rook, queen, king, king))
        return 1;

    // White pawns attack from below the square, black pawns from above.
    if constexpr (BY > 0) {
        if (rayHit<-60>(at, bishop, queen, king, pawn) ||
            rayHit<-68>(at, bishop, queen, king, pawn) ||
            rayHit<68>(at, bishop, queen, king, king) || rayHit<60>(at, bishop, queen, king, king))
            return 1;
    } else {
        if (rayHit<68>(at, bishop, queen, king, pawn) ||
            rayHit<60>(at, bishop, queen, king, pawn) ||
            rayHit<-60>(at, bishop, queen, king, king) ||
            rayHit<-68>(at, bishop, queen, king, king))
            return 1;
    }
    return 0;
}

// The rows an enemy's checking squares are marked in, each at the king's
// cell, with the stamp that makes those marks current.
struct MarkRows {
    char *rook;
    char *bishop;
    char *queen;
    char *knight;
    char *pawn;
    std::int32_t stamp;
};

// A knight's jump from the king K: an enemy knight there gives check;
// otherwise the square is marked whatever it holds, border cells included.
template <int STEP>
inline bool knightCheck(const char *king0, const MarkRows &rows, std::int16_t knight) {
    if (lowHalf(king0, STEP) == knight)
        return true;
    setMark(rows.knight, STEP, rows.stamp);
    return false;
}

// Offsets n count from the king's square K, at king0 in the square words.
// Straight ray from the king K: an enemy rook or queen at its first occupied
// square, or an enemy king next to K, gives check. Otherwise every square a
// rook or queen could check from (the empty ones and the first occupied one)
// is marked.
template <int STEP>
inline bool straightCheck(const char *king0, const MarkRows &rows, std::int16_t rook,
                          std::int16_t queen, std::int16_t king) {
    int n = STEP;
    std::int16_t half = lowHalf(king0, n);
    if (half != 0) {
        if (half == king || half == rook || half == queen)
            return true;
    } else {
        for (;;) {
            setMark(rows.rook, n, rows.stamp);
            setMark(rows.queen, n, rows.stamp);
            n += STEP;
            half = lowHalf(king0, n);
            if (half != 0)
                break;
        }
        if (half == rook || half == queen)
            return true;
    }
    setMark(rows.rook, n, rows.stamp);
    setMark(rows.queen, n, rows.stamp);
    return false;
}

// Diagonal ray from the king K; WITH_PAWN for the two diagonals an enemy
// pawn attacks along, where the neighbour is also marked for pawns.
template <int STEP, bool WITH_PAWN>
inline bool diagonalCheck(const char *king0, const MarkRows &rows, std::int16_t bishop,
                          std::int16_t queen, std::int16_t king, std::int16_t pawn) {
    int n = STEP;
    std::int16_t half = lowHalf(king0, n);
    if (half != 0) {
        if (half == king || half == bishop || half == queen || (WITH_PAWN && half == pawn))
            return true;
        if constexpr (WITH_PAWN)
            setMark(rows.pawn, n, rows.stamp);
    } else {
        if constexpr (WITH_PAWN)
            setMark(rows.pawn, n, rows.stamp);
        for (;;) {
            setMark(rows.bishop, n, rows.stamp);
            setMark(rows.queen, n, rows.stamp);
            n += STEP;
            half = lowHalf(king0, n);
            if (half != 0)
                break;
        }
        if (half == bishop || half == queen)
            return true;
    }
    setMark(rows.bishop, n, rows.stamp);
    setMark(rows.queen, n, rows.stamp);
    return false;
}

// Check test of the king of colour SIDE, marking the enemy's checking squares.
template <int SIDE> int checkAndMark(Board *b) {
    constexpr int ENEMY = -SIDE;
    std::int32_t &stampField = ENEMY > 0 ? b->whiteCheckStamp : b->blackCheckStamp;
    // Unsigned arithmetic: the stamp may wrap in a very long search.
    const auto stamp =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(stampField) + 2u);
    stampField = stamp;

    const int k = b->pieceList[SIDE * KING + 6].squares[0];
    const MarkRows rows{markRow(b, ENEMY * ROOK) + k,  markRow(b, ENEMY * BISHOP) + k,
                        markRow(b, ENEMY * QUEEN) + k, markRow(b, ENEMY * KNIGHT) + k,
                        markRow(b, ENEMY * PAWN) + k,  stamp};
    const char *king0 = squaresA1(b) + k;
    constexpr std::int16_t knight = scaled(ENEMY * KNIGHT);
    constexpr std::int16_t rook = scaled(ENEMY * ROOK);
    constexpr std::int16_t bishop = scaled(ENEMY * BISHOP);
    constexpr std::int16_t queen = scaled(ENEMY * QUEEN);
    constexpr std::int16_t pawn = scaled(ENEMY * PAWN);
    constexpr std::int16_t king = scaled(ENEMY * KING);

    if (knightCheck<132>(king0, rows, knight) || knightCheck<72>(king0, rows, knight) ||
        knightCheck<124>(king0, rows, knight) || knightCheck<56>(king0, rows, knight) ||
        knightCheck<-132>(king0, rows, knight) || knightCheck<-72>(king0, rows, knight) ||
        knightCheck<-124>(king0, rows, knight) || knightCheck<-56>(king0, rows, knight))
        return 1;

    if (straightCheck<4>(king0, rows, rook, queen, king) ||
        straightCheck<64>(king0, rows, rook, queen, king) ||
        straightCheck<-4>(king0, rows, rook, queen, king) ||
        straightCheck<-64>(king0, rows, rook, queen, king))
        return 1;

    if constexpr (SIDE > 0) {
        // Black pawns check a white king from above it.
        if (diagonalCheck<68, true>(king0, rows, bishop, queen, king, pawn) ||
            diagonalCheck<60, true>(king0, rows, bishop, queen, king, pawn) ||
            diagonalCheck<-60, false>(king0, rows, bishop, queen, king, pawn) ||
            diagonalCheck<-68, false>(king0, rows, bishop, queen, king, pawn))
            return 1;
    } else {
        if (diagonalCheck<-60, true>(king0, rows, bishop, queen, king, pawn) ||
            diagonalCheck<-68, true>(king0, rows, bishop, queen, king, pawn) ||
            diagonalCheck<68, false>(king0, rows, bishop, queen, king, pawn) ||
            diagonalCheck<60, false>(king0, rows, bishop, queen, king, pawn))
            return 1;
    }
    return 0;
}

} // namespace

int attackw(const Board *b, int square) { return attackedBy<1>(b, square); }

int attackb(const Board *b, int square) { return attackedBy<-1>(b, square); }

int inCheck(const Board *b, int side) {
    if (side > 0)
        return attackedBy<-1>(b, b->pieceList[KING + 6].squares[0]);
    return attackedBy<1>(b, b->pieceList[-KING + 6].squares[0]);
}

int inCheckSig(Board *b) {
    return b->sideToMove > 0 ? checkAndMark<1>(b) : checkAndMark<-1>(b);
}

// Worth by kind: rook, bishop, queen, knight, pawn, king.
constexpr int KIND_WORTH[7] = {0, 5, 3, 9, 3, 1, 0};

// Squares as 0x88 numbers here, so that one mask finds the edge.
bool threatensGreater(const Board *b, int square, int side) {
    const int kind = std::abs(pieceAt(b, square));
    const int from = square / 4;
    auto greater = [&](int at) {
        if (at & 0x88)
            return false;
        const int other = pieceAt(b, 4 * at);
        return other * side < 0 && KIND_WORTH[std::abs(other)] > KIND_WORTH[kind];
    };
    auto slides = [&](std::initializer_list<int> steps) {
        for (const int step : steps) {
            int at = from + step;
            while (!(at & 0x88) && pieceAt(b, 4 * at) == EMPTY)
                at += step;
            if (greater(at))
                return true;
        }
        return false;
    };
    switch (kind) {
    case PAWN:
        return greater(from + 16 * side - 1) || greater(from + 16 * side + 1);
    case KNIGHT:
        for (const int step : {33, 31, 18, 14, -14, -18, -31, -33})
            if (greater(from + step))
                return true;
        return false;
    case BISHOP:
        return slides({17, 15, -15, -17});
    case ROOK:
        return slides({16, 1, -1, -16});
    case QUEEN:
        return slides({17, 15, -15, -17, 16, 1, -1, -16});
    default:
        return false;
    }
}

bool attackedByLesser(const Board *b, int square, int side) {
    const int worth = KIND_WORTH[std::abs(pieceAt(b, square))];
    const int at = square / 4;
    auto holds = [&](int cell, int kind) {
        return !(cell & 0x88) && pieceAt(b, 4 * cell) == -side * kind;
    };
    if (worth > KIND_WORTH[PAWN] &&
        (holds(at + 16 * side - 1, PAWN) || holds(at + 16 * side + 1, PAWN)))
        return true;
    if (worth <= KIND_WORTH[KNIGHT])
        return false;
    for (const int step : {33, 31, 18, 14, -14, -18, -31, -33})
        if (holds(at + step, KNIGHT))
            return true;
    // The first piece along each line, if it is an enemy slider of that
    // line worth less than the attacked piece.
    auto slider = [&](std::initializer_list<int> steps, int kind) {
        if (KIND_WORTH[kind] >= worth)
            return false;
        for (const int step : steps) {
            int cell = at + step;
            while (!(cell & 0x88) && pieceAt(b, 4 * cell) == EMPTY)
                cell += step;
            if (holds(cell, kind))
                return true;
        }
        return false;
    };
    return slider({17, 15, -15, -17}, BISHOP) || slider({16, 1, -1, -16}, ROOK);
}
