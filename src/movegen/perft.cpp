// Perft over the pseudo-legal generator.
//
// Legality is tested after making a move, as the search does: inside the
// tree with inCheckSig, which also refreshes the check marks the next
// generation reads; at the leaves with the plain attack test.
#include "movegen/perft.h"

#include <cstring>

#include "board/make_move.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"

namespace {

// What a take-back must restore exactly.
struct Snapshot {
    // The board array is copied and compared whole, so a stray write to any of the 192 entries
    // shows up, not just one on the squares a move touched.
    std::int32_t squares[192];
    std::uint64_t keys[4];
    std::int32_t epSquare;
    std::uint32_t castleFlags;
    std::int32_t halfmoveClock;
    std::int32_t nonPawnMaterial;
    // Compared as a pointer: a match shows that the undo stack is back at the same height, not
    // that its entries are unchanged.
    const UndoEntry *undoTop;
};

void takeSnapshot(const Board *b, Snapshot *s) {
    std::memcpy(s->squares, b->squares, sizeof s->squares);
    s->keys[0] = b->mainKey;
    s->keys[1] = b->pawnKey;
    s->keys[2] = b->whitePieceKey;
    s->keys[3] = b->blackPieceKey;
    s->epSquare = b->epSquare;
    s->castleFlags = b->castleFlags;
    s->halfmoveClock = b->halfmoveClock;
    s->nonPawnMaterial = b->nonPawnMaterial;
    s->undoTop = b->undoTop;
}

bool matchesSnapshot(const Board *b, const Snapshot *s) {
    return std::memcmp(s->squares, b->squares, sizeof s->squares) == 0 &&
           s->keys[0] == b->mainKey && s->keys[1] == b->pawnKey &&
           s->keys[2] == b->whitePieceKey && s->keys[3] == b->blackPieceKey &&
           s->epSquare == b->epSquare && s->castleFlags == b->castleFlags &&
           s->halfmoveClock == b->halfmoveClock && s->nonPawnMaterial == b->nonPawnMaterial &&
           s->undoTop == b->undoTop;
}

struct Checker {
    PerftCheck check;
    std::uint64_t failures;
};

// Before generating, the marks of the side to move must be fresh; inside
// the tree the legality test of the move leading here has done that.
void refreshMarks(Board *b) {
    // inCheckSig refreshes the marks that the opponent of sideToMove will generate with, so with
    // white to move it has to run as if black had just moved. Only that side effect is wanted
    // here; the result is dropped.
    b->sideToMove = -b->sideToMove;
    inCheckSig(b);
    b->sideToMove = -b->sideToMove;
}

// depth must be at least 1: the recursion ends at exactly 1, and a call with 0 would run on into
// negative depths. checker may be null when CHECKED is false, because the code that reads it is
// then not compiled in.
template <bool CHECKED> std::uint64_t countLeaves(Board *b, int depth, Checker *checker) {
    Move moves[MAX_MOVES];
    Move *const end = movegen(b, moves);
    const int mover = b->sideToMove;
    std::uint64_t nodes = 0;
    [[maybe_unused]] Snapshot before;
    if constexpr (CHECKED)
        takeSnapshot(b, &before);

    for (const Move *m = moves; m < end; ++m) {
        doMove(b, m);
        if constexpr (CHECKED) {
            if (!checker->check(b))
                ++checker->failures;
        }
        // The last ply counts its legal moves without generating replies, so the marks need no
        // refresh and the plain test will do. From the starting position at depth 2, 20 recursive
        // calls each count 20 replies, giving 400.
        if (depth == 1) {
            if (!inCheck(b, mover))
                ++nodes;
        } else if (!inCheckSig(b)) {
            // The side changes only after inCheckSig has tested the mover's king, and changes back
            // before undoMove, so making and taking back see the same sideToMove.
            b->sideToMove = -mover;
            nodes += countLeaves<CHECKED>(b, depth - 1, checker);
            b->sideToMove = mover;
        }
        undoMove(b);
        if constexpr (CHECKED) {
            if (!checker->check(b) || !matchesSnapshot(b, &before))
                ++checker->failures;
        }
    }
    return nodes;
}

} // namespace

std::uint64_t perft(Board *b, int depth) {
    if (depth <= 0)
        return 1;
    refreshMarks(b);
    return countLeaves<false>(b, depth, nullptr);
}

PerftResult perftChecked(Board *b, int depth, PerftCheck check) {
    if (depth <= 0)
        return {1, 0};
    Checker checker{check, 0};
    refreshMarks(b);
    const std::uint64_t nodes = countLeaves<true>(b, depth, &checker);
    return {nodes, checker.failures};
}

int perftDivide(Board *b, int depth, PerftDivideLine *lines) {
    Move moves[MAX_MOVES];
    refreshMarks(b);
    Move *const end = movegen(b, moves);
    const int mover = b->sideToMove;
    int count = 0;
    for (const Move *m = moves; m < end; ++m) {
        doMove(b, m);
        // inCheckSig is used even at depth 1; for deeper trees countLeaves relies on the marks it
        // refreshes.
        if (!inCheckSig(b)) {
            b->sideToMove = -mover;
            lines[count].move = *m;
            lines[count].nodes = depth > 1 ? countLeaves<false>(b, depth - 1, nullptr) : 1;
            ++count;
            b->sideToMove = mover;
        }
        undoMove(b);
    }
    return count;
}

char *moveToCoordinates(const Move *m, char *buffer) {
    char *p = buffer;
    *p++ = static_cast<char>('a' + fileOf(m->from));
    *p++ = static_cast<char>('1' + rankOf(m->from));
    *p++ = static_cast<char>('a' + fileOf(m->to));
    *p++ = static_cast<char>('1' + rankOf(m->to));
    // Promotion letters are lower case for both colours; other types, castling included, are just
    // their two squares.
    switch (m->type) {
    case MOVE_PROMOTE_QUEEN: *p++ = 'q'; break;
    case MOVE_PROMOTE_ROOK: *p++ = 'r'; break;
    case MOVE_PROMOTE_BISHOP: *p++ = 'b'; break;
    case MOVE_PROMOTE_KNIGHT: *p++ = 'n'; break;
    default: break;
    }
    *p = '\0';
    return buffer;
}
