// Shared helpers of the move-generation tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "hash/keys.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

namespace movegentest {

inline constexpr const char *KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Square code from its name, e.g. "e4".
inline int sq(const char *name) { return squareCode(name[1] - '1', name[0] - 'a'); }

inline std::string coordinates(const Move &m) {
    char text[8];
    return moveToCoordinates(&m, text);
}

// Prepares the check marks of the side to move, as the search does.
inline void refreshMarks(Board *b) {
    b->sideToMove = -b->sideToMove;
    inCheckSig(b);
    b->sideToMove = -b->sideToMove;
}

inline std::vector<Move> generateAll(Board *b) {
    Move buffer[MAX_MOVES];
    refreshMarks(b);
    Move *end = movegen(b, buffer);
    return {buffer, end};
}

inline std::vector<Move> generateCaptures(Board *b) {
    Move buffer[MAX_MOVES] = {};
    refreshMarks(b);
    Move *end = movegenq(b, buffer);
    return {buffer, end};
}

inline std::vector<std::string> coordinateList(const std::vector<Move> &moves) {
    std::vector<std::string> texts;
    for (const Move &m : moves)
        texts.push_back(coordinates(m));
    return texts;
}

// The key table, filled once per test program.
inline void ensureKeys() {
    static const bool filled = (initHash(), true);
    (void)filled;
}

// Sets up a position from FEN text; fails the test if it is refused.
inline void setUp(const char *fen) {
    ensureKeys();
    ASSERT_EQ(importEPD(fen), 0) << fen;
}

} // namespace movegentest

namespace movegentest {

// Calls visit(b) on the position and on every position reached by legal
// moves up to depth plies below it, restoring the position after each.
template <class Visit> void forEachPosition(Board *b, int depth, Visit &&visit) {
    visit(b);
    if (depth == 0)
        return;
    const std::vector<Move> moves = generateAll(b);
    const int mover = b->sideToMove;
    for (const Move &m : moves) {
        doMove(b, &m);
        if (!inCheck(b, mover)) {
            b->sideToMove = -mover;
            forEachPosition(b, depth - 1, visit);
            b->sideToMove = mover;
        }
        undoMove(b);
    }
}

// Positions with castling, en passant, promotions and pins, for the tests
// that compare the fast code with slow reference rules on whole trees.
inline const char *const TREE_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    KIWIPETE,
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
};

// Does the piece on square `from` attack `target`? Computed the slow way,
// with direction tables and 0x88 bounds tests.
inline bool pieceAttacks(const Board *b, int from, int target) {
    static const int knightSteps[] = {33, 31, 18, 14, -33, -31, -18, -14};
    static const int kingSteps[] = {1, 16, -1, -16, 17, 15, -17, -15};
    const int code = pieceAt(b, from);
    const int kind = code < 0 ? -code : code;
    const int origin = from / 4, goal = target / 4;
    auto onBoard = [](int s88) { return (s88 & 0x88) == 0; };
    auto slides = [&](const int *steps, int n) {
        for (int i = 0; i < n; ++i) {
            for (int s = origin + steps[i]; onBoard(s); s += steps[i]) {
                if (s == goal)
                    return true;
                if (pieceAt(b, s * 4) != 0)
                    break;
            }
        }
        return false;
    };
    switch (kind) {
    case KNIGHT:
    case KING: {
        const int *steps = kind == KNIGHT ? knightSteps : kingSteps;
        for (int i = 0; i < 8; ++i)
            if (onBoard(origin + steps[i]) && origin + steps[i] == goal)
                return true;
        return false;
    }
    case PAWN: {
        const int forward = code > 0 ? 16 : -16;
        return goal == origin + forward + 1 || goal == origin + forward - 1;
    }
    case ROOK: return slides(kingSteps, 4);
    case BISHOP: return slides(kingSteps + 4, 4);
    case QUEEN: return slides(kingSteps, 8);
    default: return false;
    }
}

// Is `target` attacked by any piece of colour `side`, the slow way?
inline bool squareAttackedSlowly(const Board *b, int target, int side) {
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            const int s = squareCode(rank, file);
            const int code = pieceAt(b, s);
            if (code * side > 0 && s != target && pieceAttacks(b, s, target))
                return true;
        }
    return false;
}

} // namespace movegentest
