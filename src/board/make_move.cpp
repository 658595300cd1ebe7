// Make and unmake through the undo stack, and the game's repetition table.
#include "board/make_move.h"

#include <cstddef>
#include <cstdint>

#include "board/placement_inline.h"
#include "hash/tables.h"

namespace {

constexpr std::uint32_t WHITE_RIGHTS = CASTLE_WHITE_LONG | CASTLE_WHITE_SHORT;
constexpr std::uint32_t BLACK_RIGHTS = CASTLE_BLACK_LONG | CASTLE_BLACK_SHORT;

// Rights that survive a move landing on a square, by 0x88 number. A piece
// arriving on a corner means the rook that belonged to that corner's right
// has been captured there (it is the only way to reach a corner whose right
// is still held), so the right goes with it: a later rook on that corner is
// not the original one.
struct CornerRights {
    std::uint32_t keep[128];
    constexpr CornerRights() : keep() {
        for (auto &k : keep)
            k = 0xFu;
        keep[SQ_A1 / 4] = ~static_cast<std::uint32_t>(CASTLE_WHITE_LONG) & 0xFu;
        keep[SQ_H1 / 4] = ~static_cast<std::uint32_t>(CASTLE_WHITE_SHORT) & 0xFu;
        keep[SQ_A8 / 4] = ~static_cast<std::uint32_t>(CASTLE_BLACK_LONG) & 0xFu;
        keep[SQ_H8 / 4] = ~static_cast<std::uint32_t>(CASTLE_BLACK_SHORT) & 0xFu;
    }
};
constexpr CornerRights cornerRights;

// Prefetch address of entry `index` of a table. Computed on integers so an
// unallocated table (null, mask 0) is harmless.
inline void prefetchEntry(const HashTable &t, std::uint32_t index, int forWrite) {
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(t.table) +
                             static_cast<std::uintptr_t>(index) * t.entrySize;
    if (forWrite)
        __builtin_prefetch(reinterpret_cast<const void *>(address), 1);
    else
        __builtin_prefetch(reinterpret_cast<const void *>(address), 0);
}

} // namespace

void doMove(Board *b, const Move *m) {
    UndoEntry *e = ++b->undoTop;
    e->move = *m;
    e->epSquare = b->epSquare;
    e->castleFlags = b->castleFlags;
    e->halfmoveClock = b->halfmoveClock;
    b->epSquare = 0;

    const int s = b->sideToMove;
    const int from = m->from;
    const int to = m->to;
    const std::uint32_t moverRights = s > 0 ? WHITE_RIGHTS : BLACK_RIGHTS;
    int captured;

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
        captured = 0;
        b->castleFlags &= ~moverRights;
        break;
    case MOVE_CASTLE_SHORT:
        placement::move(b, from + 12, from + 4);
        placement::move(b, from, to);
        captured = 0;
        b->castleFlags &= ~moverRights;
        break;
    case MOVE_KING_WITH_RIGHTS:
        captured = placement::move(b, from, to);
        b->castleFlags &= ~moverRights;
        break;
    case MOVE_ROOK_WITH_RIGHTS:
        captured = placement::move(b, from, to);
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
        captured = placement::move(b, from, to);
        b->epSquare = to;
        break;
    default: // MOVE_NORMAL
        captured = placement::move(b, from, to);
        break;
    }
    e->captured = captured;
    b->castleFlags &= cornerRights.keep[to / 4];

    // Warm the cache lines the next node will probe.
    prefetchEntry(mainHash, mainIndex(b->mainKey, 1), 0);
    prefetchEntry(mainHash, mainIndex(b->mainKey, -1), 0);
    prefetchEntry(pawnHash, cacheIndex(pawnHash, b->pawnKey), 0);
    prefetchEntry(whiteHash, cacheIndex(whiteHash, b->whitePieceKey), 0);
    prefetchEntry(blackHash, cacheIndex(blackHash, b->blackPieceKey), 0);

    if (captured == 0 && m->piece != PAWN && m->piece != -PAWN)
        b->halfmoveClock++;
    else
        b->halfmoveClock = 0;
}

void undoMove(Board *b) {
    UndoEntry *e = b->undoTop;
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
    default: // normal, rook and king with rights, double step
        placement::unmove(b, to, from, e->captured);
        break;
    }

    prefetchEntry(mainHash, mainIndex(b->mainKey, -s), 1);

    b->epSquare = e->epSquare;
    b->castleFlags = e->castleFlags;
    b->halfmoveClock = e->halfmoveClock;
    b->undoTop = e - 1;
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
