// Pseudo-legal move generators: every move of the side to move, and the
// captures and queen promotions the quiescence search looks at.
//
// Each move leaves the generator complete: type, check flag (from the check
// marks of the side to move) and the running score of the position it leads
// to, R - value(piece, from) + value(piece, to) - value(victim, to). The order
// of generation is fixed (rooks, bishops, queens, knights, king, castling,
// pawns; piece lists from the last entry down; rays nearest square first),
// since the search's ordering and every move list shown to the user depend
// on it. One template instance per colour keeps the code straight-line: each
// direction is its own inlined block, stopped by the border cells, with one
// comparison of a square-word half per target square.
#include "movegen/movegen.h"

#include "movegen/attacks.h"
#include "movegen/board_access.h"

using boardaccess::markAt;
using boardaccess::markRow;
using boardaccess::scaled;
using boardaccess::sideHalf;
using boardaccess::squaresA1;
using boardaccess::valueAt;
using boardaccess::valueRow;
using boardaccess::valueRowOfEmpty;

namespace {

// Origin-rank bounds in square codes.
constexpr int RANK_3_START = 128;  // codes below: first and second rank
constexpr int RANK_5_START = 256;  // codes from here: fifth rank and up
constexpr int RANK_7_START = 384;  // codes from here: seventh and eighth rank

// What every move of one generation shares.
struct Gen {
    const char *a1;        // square words, at the a1 cell
    const char *emptyRow;  // piece-square values of code 0
    float runningScore;    // R, the score of the current position
    std::int32_t stamp;    // check stamp of the side to move
};

// Per-piece-kind data: its code, value and check-mark rows, move type.
struct Mover {
    const char *values;
    const char *marks;
    std::int8_t piece;
    std::int8_t type;
};

// A square a SIDE piece may go to: empty (half 0) or enemy.
template <int SIDE> constexpr bool reachable(std::int16_t half) {
    return SIDE > 0 ? half <= 0 : half >= 0;
}

template <int SIDE> constexpr bool enemyOn(std::int16_t half) {
    return SIDE > 0 ? half < 0 : half > 0;
}

inline void writeMove(Move *m, float score, std::int8_t piece, bool check, bool capture,
                      std::int8_t type, int from, int to) {
    m->score = score;
    m->piece = piece;
    m->givesCheck = check;
    m->isCapture = capture;
    m->type = type;
    m->from = from;
    m->to = to;
}

// A slider's ray: the empty squares nearest first, then an enemy piece.
template <int SIDE, int STEP>
inline Move *slide(const Gen &g, const Mover &p, Move *m, int from, float base) {
    int to = from + STEP;
    for (;;) {
        const std::int16_t half = sideHalf<SIDE>(g.a1, to);
        if (!reachable<SIDE>(half))
            break;
        writeMove(m, base + valueAt(p.values, to) - valueAt(g.emptyRow, half + to), p.piece,
                  markAt(p.marks, to) == g.stamp, half != 0, p.type, from, to);
        ++m;
        if (half != 0)
            break;
        to += STEP;
    }
    return m;
}

// A knight's jump or a king's step. The king's own check-mark row is never
// written, so a king move never carries the check flag (MAY_CHECK false).
template <int SIDE, int STEP, bool MAY_CHECK>
inline Move *leap(const Gen &g, const Mover &p, Move *m, int from, float base) {
    const int to = from + STEP;
    const std::int16_t half = sideHalf<SIDE>(g.a1, to);
    if (reachable<SIDE>(half)) {
        writeMove(m, base + valueAt(p.values, to) - valueAt(g.emptyRow, half + to), p.piece,
                  MAY_CHECK && markAt(p.marks, to) == g.stamp, half != 0, p.type, from, to);
        ++m;
    }
    return m;
}

// The four promotions of one pawn move, queen first.
template <int SIDE>
inline Move *promotions(const Board *b, const Gen &g, const Mover &pawn, Move *m, int from,
                        int to, std::int16_t half, float base) {
    const float victim = valueAt(g.emptyRow, half + to);
    const bool check = markAt(pawn.marks, to) == g.stamp;
    const bool capture = half != 0;
    writeMove(m++, base + valueAt(valueRow(b, SIDE * QUEEN), to) - victim, pawn.piece, check,
              capture, MOVE_PROMOTE_QUEEN, from, to);
    writeMove(m++, base + valueAt(valueRow(b, SIDE * ROOK), to) - victim, pawn.piece, check,
              capture, MOVE_PROMOTE_ROOK, from, to);
    writeMove(m++, base + valueAt(valueRow(b, SIDE * KNIGHT), to) - victim, pawn.piece, check,
              capture, MOVE_PROMOTE_KNIGHT, from, to);
    writeMove(m++, base + valueAt(valueRow(b, SIDE * BISHOP), to) - victim, pawn.piece, check,
              capture, MOVE_PROMOTE_BISHOP, from, to);
    return m;
}

// The directions of a piece kind, in generation order, as a type so that each
// one expands into its own inlined block.
template <int... STEPS> struct Steps {};
using RookSteps = Steps<4, 64, -4, -64>;
using BishopSteps = Steps<68, 60, -68, -60>;
using QueenSteps = Steps<4, 64, -4, -64, 68, 60, -68, -60>;
using KnightSteps = Steps<132, 124, -132, -124, 72, 56, -72, -56>;
using KingSteps = QueenSteps;

// How a piece covers one direction: a whole ray, one square, or one square
// by the king (never a checking move).
enum Reach { RAY, LEAP, KING_STEP };

// Every move of one piece on from, one direction after the other.
template <int SIDE, Reach REACH, int... STEPS>
inline Move *pieceMoves(const Gen &g, const Mover &p, Move *m, int from, Steps<STEPS...>) {
    const float base = g.runningScore - valueAt(p.values, from);
    if constexpr (REACH == RAY)
        ((m = slide<SIDE, STEPS>(g, p, m, from, base)), ...);
    else if constexpr (REACH == LEAP)
        ((m = leap<SIDE, STEPS, true>(g, p, m, from, base)), ...);
    else
        ((m = leap<SIDE, STEPS, false>(g, p, m, from, base)), ...);
    return m;
}

// Every move of one piece kind, its list from the last entry down.
template <int SIDE, int PIECE, Reach REACH, class STEPS>
inline Move *kindMoves(const Board *b, const Gen &g, std::int8_t type, Move *m) {
    const Mover mover{valueRow(b, SIDE * PIECE), markRow(b, SIDE * PIECE),
                      static_cast<std::int8_t>(SIDE * PIECE), type};
    const PieceList &list = b->pieceList[SIDE * PIECE + 6];
    for (int i = list.count - 1; i >= 0; --i)
        m = pieceMoves<SIDE, REACH>(g, mover, m, list.squares[i], STEPS{});
    return m;
}

template <int SIDE> Move *generateAll(Board *b, Move *m) {
    constexpr std::uint32_t ownRights = SIDE > 0 ? CASTLE_WHITE_LONG | CASTLE_WHITE_SHORT
                                                 : CASTLE_BLACK_LONG | CASTLE_BLACK_SHORT;
    constexpr std::uint32_t longRight = SIDE > 0 ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
    constexpr std::uint32_t shortRight = SIDE > 0 ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
    // The forward pawn steps, seen from the mover.
    constexpr int PUSH = 64 * SIDE;
    constexpr int CAPTURE_1 = SIDE > 0 ? 68 : -68;
    constexpr int CAPTURE_2 = SIDE > 0 ? 60 : -60;

    const Gen g{squaresA1(b), valueRowOfEmpty(b), b->undoTop->move.score,
                SIDE > 0 ? b->whiteCheckStamp : b->blackCheckStamp};
    const bool hasRights = (b->castleFlags & ownRights) != 0;

    const std::int8_t rookType = hasRights ? MOVE_ROOK_WITH_RIGHTS : MOVE_NORMAL;
    m = kindMoves<SIDE, ROOK, RAY, RookSteps>(b, g, rookType, m);
    m = kindMoves<SIDE, BISHOP, RAY, BishopSteps>(b, g, MOVE_NORMAL, m);
    m = kindMoves<SIDE, QUEEN, RAY, QueenSteps>(b, g, MOVE_NORMAL, m);
    m = kindMoves<SIDE, KNIGHT, LEAP, KnightSteps>(b, g, MOVE_NORMAL, m);

    const char *kingValues = valueRow(b, SIDE * KING);
    const int kingFrom = b->pieceList[SIDE * KING + 6].squares[0];
    {
        const Mover king{kingValues, nullptr, static_cast<std::int8_t>(SIDE * KING),
                         hasRights ? MOVE_KING_WITH_RIGHTS : MOVE_NORMAL};
        m = pieceMoves<SIDE, KING_STEP>(g, king, m, kingFrom, KingSteps{});
    }

    // Castling. A right stands for king and rook on their first squares,
    // except that a rook may have been captured on its corner (doMove clears
    // the right then, but the corner is still checked here so that no
    // castle is ever produced without the rook).
    if (hasRights) {
        constexpr int back = SIDE > 0 ? 0 : 448;  // a-file square of the back rank
        constexpr int E = back + 16, D = back + 12, C = back + 8, B = back + 4, A = back;
        constexpr int F = back + 20, G = back + 24, H = back + 28;
        constexpr std::int16_t ownRook = scaled(SIDE * ROOK);
        auto attacked = [b](int square) {
            return SIDE > 0 ? attackb(b, square) : attackw(b, square);
        };
        const char *rookValues = valueRow(b, SIDE * ROOK);
        if ((b->castleFlags & longRight) && sideHalf<SIDE>(g.a1, D) == 0 &&
            sideHalf<SIDE>(g.a1, C) == 0 && sideHalf<SIDE>(g.a1, B) == 0 &&
            sideHalf<SIDE>(g.a1, A) == ownRook && !attacked(E) && !attacked(D) && !attacked(C)) {
            writeMove(m++,
                      g.runningScore - valueAt(kingValues, E) + valueAt(kingValues, C) -
                          valueAt(rookValues, A) + valueAt(rookValues, D),
                      SIDE * KING, false, false, MOVE_CASTLE_LONG, E, C);
        }
        if ((b->castleFlags & shortRight) && sideHalf<SIDE>(g.a1, F) == 0 &&
            sideHalf<SIDE>(g.a1, G) == 0 && sideHalf<SIDE>(g.a1, H) == ownRook && !attacked(E) &&
            !attacked(F) && !attacked(G)) {
            writeMove(m++,
                      g.runningScore - valueAt(kingValues, E) + valueAt(kingValues, G) -
                          valueAt(rookValues, H) + valueAt(rookValues, F),
                      SIDE * KING, false, false, MOVE_CASTLE_SHORT, E, G);
        }
    }

    {
        const Mover pawn{valueRow(b, SIDE * PAWN), markRow(b, SIDE * PAWN),
                         static_cast<std::int8_t>(SIDE * PAWN), MOVE_NORMAL};
        const char *enemyPawnValues = valueRow(b, -SIDE * PAWN);
        const int ep = b->epSquare;
        const PieceList &list = b->pieceList[SIDE * PAWN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const float base = g.runningScore - valueAt(pawn.values, from);
            const bool promoting = SIDE > 0 ? from >= RANK_7_START : from < RANK_3_START;
            if (promoting) {
                std::int16_t half = sideHalf<SIDE>(g.a1, from + CAPTURE_1);
                if (enemyOn<SIDE>(half))
                    m = promotions<SIDE>(b, g, pawn, m, from, from + CAPTURE_1, half, base);
                half = sideHalf<SIDE>(g.a1, from + CAPTURE_2);
                if (enemyOn<SIDE>(half))
                    m = promotions<SIDE>(b, g, pawn, m, from, from + CAPTURE_2, half, base);
                if (sideHalf<SIDE>(g.a1, from + PUSH) == 0)
                    m = promotions<SIDE>(b, g, pawn, m, from, from + PUSH, 0, base);
                continue;
            }
            int to = from + PUSH;
            if (sideHalf<SIDE>(g.a1, to) == 0) {
                writeMove(m++, base + valueAt(pawn.values, to), pawn.piece,
                          markAt(pawn.marks, to) == g.stamp, false, MOVE_NORMAL, from, to);
                const bool onStartRank = SIDE > 0 ? from < RANK_3_START : from >= RANK_7_START;
                to += PUSH;
                if (onStartRank && sideHalf<SIDE>(g.a1, to) == 0) {
                    writeMove(m++, base + valueAt(pawn.values, to), pawn.piece,
                              markAt(pawn.marks, to) == g.stamp, false, MOVE_DOUBLE_STEP, from,
                              to);
                }
            }
            to = from + CAPTURE_1;
            std::int16_t half = sideHalf<SIDE>(g.a1, to);
            if (enemyOn<SIDE>(half)) {
                writeMove(m++, base + valueAt(pawn.values, to) - valueAt(g.emptyRow, half + to),
                          pawn.piece, markAt(pawn.marks, to) == g.stamp, true, MOVE_NORMAL, from,
                          to);
            }
            to = from + CAPTURE_2;
            half = sideHalf<SIDE>(g.a1, to);
            if (enemyOn<SIDE>(half)) {
                writeMove(m++, base + valueAt(pawn.values, to) - valueAt(g.emptyRow, half + to),
                          pawn.piece, markAt(pawn.marks, to) == g.stamp, true, MOVE_NORMAL, from,
                          to);
            }
            const bool onEpRank = SIDE > 0 ? from >= RANK_5_START : from < RANK_5_START;
            if (onEpRank && (ep == from + 4 || ep == from - 4)) {
                to = ep + PUSH;
                writeMove(m++,
                          base + valueAt(pawn.values, to) - valueAt(enemyPawnValues, ep),
                          pawn.piece, markAt(pawn.marks, to) == g.stamp, true, MOVE_EN_PASSANT,
                          from, to);
            }
        }
    }
    return m;
}

// Captures and queen promotions. Captures by pieces other than pawns fill
// only score, type, capture flag and squares: the quiescence search reads
// nothing else of them, so piece and check flag keep what the buffer held.
template <int SIDE>
inline Move *captureOn(const Gen &g, const char *values, Move *m, int from, int to,
                       std::int16_t half, float base) {
    if (enemyOn<SIDE>(half)) {
        m->score = base + valueAt(values, to) - valueAt(g.emptyRow, half + to);
        m->isCapture = 1;
        m->type = MOVE_NORMAL;
        m->from = from;
        m->to = to;
        ++m;
    }
    return m;
}

template <int SIDE, int STEP>
inline Move *slideCapture(const Gen &g, const char *values, Move *m, int from, float base) {
    int to = from + STEP;
    std::int16_t half;
    while ((half = sideHalf<SIDE>(g.a1, to)) == 0)
        to += STEP;
    return captureOn<SIDE>(g, values, m, from, to, half, base);
}

template <int SIDE, int STEP>
inline Move *stepCapture(const Gen &g, const char *values, Move *m, int from, float base) {
    const int to = from + STEP;
    return captureOn<SIDE>(g, values, m, from, to, sideHalf<SIDE>(g.a1, to), base);
}

// Every capture of one piece on from, one direction after the other.
template <int SIDE, Reach REACH, int... STEPS>
inline Move *pieceCaptures(const Gen &g, const char *values, Move *m, int from,
                           Steps<STEPS...>) {
    const float base = g.runningScore - valueAt(values, from);
    if constexpr (REACH == RAY)
        ((m = slideCapture<SIDE, STEPS>(g, values, m, from, base)), ...);
    else
        ((m = stepCapture<SIDE, STEPS>(g, values, m, from, base)), ...);
    return m;
}

// Every capture of one piece kind, its list from the last entry down.
template <int SIDE, int PIECE, Reach REACH, class STEPS>
inline Move *kindCaptures(const Board *b, const Gen &g, Move *m) {
    const char *values = valueRow(b, SIDE * PIECE);
    const PieceList &list = b->pieceList[SIDE * PIECE + 6];
    for (int i = list.count - 1; i >= 0; --i)
        m = pieceCaptures<SIDE, REACH>(g, values, m, list.squares[i], STEPS{});
    return m;
}

template <int SIDE> Move *generateCaptures(const Board *b, Move *m) {
    constexpr int PUSH = 64 * SIDE;
    constexpr int CAPTURE_1 = SIDE > 0 ? 68 : -68;
    constexpr int CAPTURE_2 = SIDE > 0 ? 60 : -60;
    const Gen g{squaresA1(b), valueRowOfEmpty(b), b->undoTop->move.score,
                SIDE > 0 ? b->whiteCheckStamp : b->blackCheckStamp};

    m = kindCaptures<SIDE, ROOK, RAY, RookSteps>(b, g, m);
    m = kindCaptures<SIDE, BISHOP, RAY, BishopSteps>(b, g, m);
    m = kindCaptures<SIDE, QUEEN, RAY, QueenSteps>(b, g, m);
    m = kindCaptures<SIDE, KNIGHT, LEAP, KnightSteps>(b, g, m);
    m = pieceCaptures<SIDE, LEAP>(g, valueRow(b, SIDE * KING), m,
                                  b->pieceList[SIDE * KING + 6].squares[0], KingSteps{});
    {
        const char *values = valueRow(b, SIDE * PAWN);
        const char *queenValues = valueRow(b, SIDE * QUEEN);
        const char *marks = markRow(b, SIDE * PAWN);
        constexpr auto pawnCode = static_cast<std::int8_t>(SIDE * PAWN);
        const PieceList &list = b->pieceList[SIDE * PAWN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const float base = g.runningScore - valueAt(values, from);
            const bool promoting = SIDE > 0 ? from >= RANK_7_START : from < RANK_3_START;
            const char *arrival = promoting ? queenValues : values;
            const std::int8_t type = promoting ? MOVE_PROMOTE_QUEEN : MOVE_NORMAL;
            int to = from + CAPTURE_1;
            std::int16_t half = sideHalf<SIDE>(g.a1, to);
            if (enemyOn<SIDE>(half)) {
                writeMove(m++, base + valueAt(arrival, to) - valueAt(g.emptyRow, half + to),
                          pawnCode, markAt(marks, to) == g.stamp, true, type, from, to);
            }
            to = from + CAPTURE_2;
            half = sideHalf<SIDE>(g.a1, to);
            if (enemyOn<SIDE>(half)) {
                writeMove(m++, base + valueAt(arrival, to) - valueAt(g.emptyRow, half + to),
                          pawnCode, markAt(marks, to) == g.stamp, true, type, from, to);
            }
            to = from + PUSH;
            if (promoting && sideHalf<SIDE>(g.a1, to) == 0) {
                writeMove(m++, base + valueAt(queenValues, to) - valueAt(g.emptyRow, to),
                          pawnCode, markAt(marks, to) == g.stamp, false, MOVE_PROMOTE_QUEEN,
                          from, to);
            }
        }
    }
    return m;
}

} // namespace

Move *movegen(Board *b, Move *buffer) {
    if (b->sideToMove < 0)
        return movegenb(b, buffer);
    return generateAll<1>(b, buffer);
}

Move *movegenb(Board *b, Move *buffer) { return generateAll<-1>(b, buffer); }

Move *movegenq(Board *b, Move *buffer) {
    if (b->sideToMove < 0)
        return generateCaptures<-1>(b, buffer);
    return generateCaptures<1>(b, buffer);
}
