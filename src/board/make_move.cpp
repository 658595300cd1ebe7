// Make and unmake through the undo stack, and the game's repetition table.
#include "board/make_move.h"

#include <cstddef>
#include <cstdint>

#include "board/placement_inline.h"
#include "hash/tables.h"

namespace {

// Address of entry `index` of a table.
inline const char *entryAddress(const HashTable &t, std::uint32_t index) {
    return static_cast<const char *>(t.table) + static_cast<std::size_t>(index) * t.entrySize;
}

// A table that fits one cache line (the minimal table that stands in until
// one is allocated) is in the cache from its last probe: not worth a
// prefetch.
constexpr std::uint32_t CACHE_LINE_BYTES = 64;
inline bool worthPrefetching(const HashTable &t) { return t.size > CACHE_LINE_BYTES; }

// Warms the cache lines the next node probes: the main-table buckets of
// the new key for both sides to move, and the slots of the three
// evaluation caches. The pawn cache is probed with the pawn key mixed
// with the king squares and castling rights, so that is the slot fetched.
// Forced inline: a function that only prefetches counts as free of side
// effects, and the compiler would drop the call.
[[gnu::always_inline]] inline void prefetchChild(const Board *b) {
    if (worthPrefetching(mainHash)) {
        __builtin_prefetch(entryAddress(mainHash, mainIndex(b->mainKey, 1)), 0);
        __builtin_prefetch(entryAddress(mainHash, mainIndex(b->mainKey, -1)), 0);
    }
    if (worthPrefetching(pawnHash))
        __builtin_prefetch(entryAddress(pawnHash, cacheIndex(pawnHash, pawnCacheKeyOf(b))), 0);
    if (worthPrefetching(whiteHash))
        __builtin_prefetch(entryAddress(whiteHash, cacheIndex(whiteHash, b->whitePieceKey)), 0);
    if (worthPrefetching(blackHash))
        __builtin_prefetch(entryAddress(blackHash, cacheIndex(blackHash, b->blackPieceKey)), 0);
}

// What follows the piece moves of every move: the captured code, rights
// lost by a capture on a corner, the prefetches and the halfmove clock.
[[gnu::always_inline]] inline void finishMove(Board *b, const Move *m, UndoEntry *e,
                                              int captured) {
    e->captured = captured;
    b->castleFlags &= cornerRights.keep[m->to >> 2];

    prefetchChild(b);

    const bool resetsClock = (captured != 0) | (m->piece == PAWN) | (m->piece == -PAWN);
    b->halfmoveClock = (b->halfmoveClock + 1) & -static_cast<int>(!resetsClock);
}

// The state a move saved, back in place, and the entry popped.
[[gnu::always_inline]] inline void finishUndo(Board *b, UndoEntry *e) {
    // Main-table bucket of the restored key with the side to move negated,
    // fetched for writing.
    if (worthPrefetching(mainHash))
        __builtin_prefetch(entryAddress(mainHash, mainIndex(b->mainKey, -b->sideToMove)), 1);

    b->epSquare = e->epSquare;
    b->castleFlags = e->castleFlags;
    b->halfmoveClock = e->halfmoveClock;
    b->undoTop = e - 1;
}

// Promotions, en passant and castling: everything but a single piece move.
[[gnu::noinline]] void makeSpecial(Board *b, const Move *m, UndoEntry *e) {
    const int s = b->sideToMove;
    const int from = m->from;
    const int to = m->to;
    const std::uint32_t moverRights = s > 0 ? WHITE_RIGHTS : BLACK_RIGHTS;
    int captured = 0;

    switch (m->type) {
    case MOVE_PROMOTE_QUEEN:
        placement::clr(b, from);
        captured = placement::put(b, to, QUEEN * s);
        break;
    case MOVE_PROMOTE_KNIGHT:
        placement::clr(b, from);
        captured = placement::put(b, to, KNIGHT * s);
        break;
    case MOVE_PROMOTE_BISHOP:
        placement::clr(b, from);
        captured = placement::put(b, to, BISHOP * s);
        break;
    case MOVE_PROMOTE_ROOK:
        placement::clr(b, from);
        captured = placement::put(b, to, ROOK * s);
        break;
    case MOVE_EN_PASSANT:
        captured = placement::move(b, from, to);
        placement::clr(b, to - 64 * s);
        break;
    case MOVE_CASTLE_LONG:
        placement::move(b, from, to);
        placement::move(b, from - 16, from - 4);
        b->castleFlags &= ~moverRights;
        break;
    case MOVE_CASTLE_SHORT:
        placement::move(b, from + 12, from + 4);
        placement::move(b, from, to);
        b->castleFlags &= ~moverRights;
        break;
    default:
        break;
    }
    finishMove(b, m, e, captured);
}

// Rights given up by a rook or king moving while its side holds rights,
// and the en-passant square of a double step.
inline void adjustAfterSingleMove(Board *b, int type, int from, int to) {
    const int s = b->sideToMove;
    switch (type) {
    case MOVE_KING_WITH_RIGHTS:
        b->castleFlags &= ~(s > 0 ? WHITE_RIGHTS : BLACK_RIGHTS);
        break;
    case MOVE_ROOK_WITH_RIGHTS:
        if (s > 0) {
            if (from == SQ_A1)
                b->castleFlags &= ~static_cast<std::uint32_t>(CASTLE_WHITE_LONG);
            else if (from == SQ_H1)
                b->castleFlags &= ~static_cast<std::uint32_t>(CASTLE_WHITE_SHORT);
        } else {
            if (from == SQ_A8)
                b->castleFlags &= ~static_cast<std::uint32_t>(CASTLE_BLACK_LONG);
            else if (from == SQ_H8)
                b->castleFlags &= ~static_cast<std::uint32_t>(CASTLE_BLACK_SHORT);
        }
        break;
    case MOVE_DOUBLE_STEP:
        b->epSquare = to;
        break;
    default:
        break;
    }
}

[[gnu::noinline]] void unmakeSpecial(Board *b, UndoEntry *e) {
    const Move &m = e->move;
    const int s = b->sideToMove;
    const int from = m.from;
    const int to = m.to;

    switch (m.type) {
    case MOVE_PROMOTE_QUEEN:
    case MOVE_PROMOTE_KNIGHT:
    case MOVE_PROMOTE_BISHOP:
    case MOVE_PROMOTE_ROOK:
        if (e->captured == 0)
            placement::clr(b, to);
        else
            placement::put(b, to, e->captured);
        placement::put(b, from, PAWN * s);
        break;
    case MOVE_EN_PASSANT:
        placement::put(b, to - 64 * s, -PAWN * s);
        placement::move(b, to, from);
        break;
    case MOVE_CASTLE_LONG:
        placement::move(b, from - 4, from - 16);
        placement::move(b, to, from);
        break;
    case MOVE_CASTLE_SHORT:
        placement::move(b, from + 4, from + 12);
        placement::move(b, to, from);
        break;
    default:
        break;
    }
    finishUndo(b, e);
}

} // namespace

void doMove(Board *b, const Move *m) {
    UndoEntry *e = ++b->undoTop;
    e->move = *m;
    e->epSquare = b->epSquare;
    e->castleFlags = b->castleFlags;
    e->halfmoveClock = b->halfmoveClock;
    b->epSquare = 0;

    const int type = m->type;
    if (!isSingleMove(type)) {
        makeSpecial(b, m, e);
        return;
    }
    const int captured = placement::move(b, m->from, m->to);
    if (type != MOVE_NORMAL)
        adjustAfterSingleMove(b, type, m->from, m->to);
    finishMove(b, m, e, captured);
}

void undoMove(Board *b) {
    UndoEntry *e = b->undoTop;
    if (!isSingleMove(e->move.type)) {
        unmakeSpecial(b, e);
        return;
    }
    placement::unmove(b, e->move.to, e->move.from, e->captured);
    finishUndo(b, e);
}

namespace {

// Slot where the probe for the current position stops: its key or the
// first free slot. The table has more slots than the game and search line
// can fill, so a free slot is always reached.
std::uint32_t repProbe(const Board *b) {
    std::uint32_t i = repIndex(b);
    while (b->repTable[i] != 0 && b->repTable[i] != b->mainKey)
        i = (i + 1) & REP_TABLE_MASK;
    return i;
}

} // namespace

int insertRep(Board *b) {
    std::uint32_t i = repProbe(b);
    if (b->repTable[i] == b->mainKey)
        return 1;
    b->repTable[i] = b->mainKey;
    return 0;
}

void deleteRep(Board *b) { b->repTable[repProbe(b)] = 0; }
