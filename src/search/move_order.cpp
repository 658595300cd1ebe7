#include "search/move_order.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "hash/tables.h"

OrderTables orderTables;

namespace {

// Whether the opponent of the mover defends the capture's square.
bool defended(const Board *b, const Move &m, int side) {
    return side > 0 ? attackb(b, m.to) != 0 : attackw(b, m.to) != 0;
}

inline int square64(int code) {
    // For e4 the code is 208: 208 / 4 is 52, or 0x34, so rank 3 and file 4 give 3 * 8 + 4 = 28.
    const int sq = code / 4; // 0x88 number
    return ((sq >> 4) << 3) | (sq & 7);
}

// The follow-up counts of the answers to the move that led to `b`, or
// null after a null move or at the first position.
using FollowUpRow = std::int32_t (*)[64];
FollowUpRow followUpRow(const Board *b) {
    if (!searchParams.followUp || b->undoTop <= b->undoStack)
        return nullptr;
    const Move &last = b->undoTop->move;
    // Equal from and to squares mark a null move, which has no piece to index by. Otherwise the
    // piece that moved now stands on last.to, and adding 6 turns its signed code into a row from 0
    // up.
    if (last.from == last.to)
        return nullptr;
    return orderTables.followUp[pieceAt(b, last.to) + 6][square64(last.to)];
}

// What a cut-off at `depth` (1/256 ply) adds to a count: the square of
// the whole plies left, at least one.
std::int32_t cutoffBonus(int depth) {
    const std::int32_t plies = depth / 256 > 0 ? depth / 256 : 1;
    return plies * plies;
}

std::int32_t &captureCount(const Board *b, const Move &m) {
    const int taken = m.type == MOVE_EN_PASSANT ? PAWN : std::abs(pieceAt(b, m.to));
    return orderTables.captureHistory[pieceAt(b, m.from) + 6][m.to / 4][taken];
}

// With capture history a rank step is this many key units, and the count's
// share of the key, at most 16 rank steps either way, is lifted by the
// offset so that the key stays within its range.
constexpr std::int32_t CAPTURE_RANK_STEP = 4096;
constexpr std::int32_t CAPTURE_COUNT_OFFSET = 32 * CAPTURE_RANK_STEP;

std::int32_t captureKey(const Board *b, const Move &m, int side) {
    const int attacker = orderValue(pieceAt(b, m.from));
    int victim = m.type == MOVE_EN_PASSANT ? 1 : orderValue(pieceAt(b, m.to));
    if (m.type == MOVE_PROMOTE_QUEEN)
        victim += 8;
    const std::int32_t rank = victim * 16 - attacker;
    const std::int32_t range =
        victim >= attacker || !defended(b, m, side) ? KEY_GOOD_CAPTURE : KEY_BAD_CAPTURE;
    const int weight = searchParams.captureHistory;
    if (weight == 0)
        return range + rank;
    return range + CAPTURE_COUNT_OFFSET + rank * CAPTURE_RANK_STEP +
           captureCount(b, m) * weight / 16;
}

// One step of a count towards the bound on the side of `bonus`.
void moveTowardsBound(std::int32_t &count, std::int32_t bonus) {
    const std::int32_t size = bonus < 0 ? -bonus : bonus;
    count += bonus - count * size / CAPTURE_HISTORY_LIMIT;
}

std::int32_t captureBonus(int depth) {
    return std::min<std::int32_t>(cutoffBonus(depth), CAPTURE_HISTORY_LIMIT / 16);
}

} // namespace

// The first memset stops where followUp begins, so a table declared after it would not be emptied
// here.
void clearOrderTables() {
    // The follow-up counts are most of the tables and are read and written
    // only when their setting is on: emptied then, not at every search.
    std::memset(&orderTables, 0, offsetof(OrderTables, followUp));
    if (searchParams.followUp)
        std::memset(orderTables.followUp, 0, sizeof orderTables.followUp);
}

void orderMoves(const Board *b, const Move *list, const Move *end, int side, std::int32_t *keys) {
    const SearchParams &p = searchParams;
    // Copied once: the stores through `keys` could otherwise change them
    // as far as the compiler knows.
    const bool byVictim = p.mvvLva != 0, byHistory = p.history != 0;
    const int ply = orderPly(b);
    const FollowUpRow followUp = byHistory ? followUpRow(b) : nullptr;
    const std::uint32_t killer0 = p.killers ? orderTables.killers[ply][0] : 0;
    const std::uint32_t killer1 = p.killers ? orderTables.killers[ply][1] : 0;
    std::uint32_t counter = 0;
    if (p.counterMove && b->undoTop > b->undoStack) {
        const Move &last = b->undoTop->move;
        if (last.from != last.to)
            counter = orderTables.counter[pieceAt(b, last.to) + 6][last.to / 4];
    }
    for (const Move *m = list; m < end; m++, keys++) {
        const bool quiet = isQuiet(*m);
        if (!quiet) {
            if (byVictim) {
                *keys = captureKey(b, *m, side);
                continue;
            }
        } else {
            const std::uint32_t code = moveCode(*m);
            // Killers are tested before the counter move, so a move that is both gets the higher
            // killer key.
            if (code == killer0) {
                *keys = KEY_KILLER + 1;
                continue;
            }
            if (code == killer1) {
                *keys = KEY_KILLER;
                continue;
            }
            if (code == counter) {
                *keys = KEY_COUNTER;
                continue;
            }
        }
        // The static order: the score the move leads to, 1/64 pawn, for
        // the mover; history adds to it for quiet moves.
        std::int32_t key = roundToNearest(side * m->score * 64.0f);
        // Captures get here only with mvvLva off; they are then ordered by static score within the
        // bad capture band.
        if (!quiet)
            key += KEY_BAD_CAPTURE;
        else if (byHistory) {
            // This reads m->piece, so the list must come from a generator that fills it in.
            key += orderTables.history[m->piece + 6][m->to / 4];
            if (followUp)
                key += followUp[m->piece + 6][square64(m->to)];
        }
        *keys = key;
    }
}

void orderCaptures(const Board *b, const Move *list, const Move *end, std::int32_t *keys) {
    const int side = b->sideToMove;
    for (const Move *m = list; m < end; m++, keys++)
        *keys = captureKey(b, *m, side);
}

void noteQuietCutoff(const Board *b, const Move &m, int depth) {
    const SearchParams &p = searchParams;
    if (p.killers) {
        std::uint32_t *k = orderTables.killers[orderPly(b)];
        const std::uint32_t code = moveCode(m);
        if (k[0] != code) {
            k[1] = k[0];
            k[0] = code;
        }
    }
    if (p.history) {
        const std::int32_t bonus = cutoffBonus(depth);
        std::int32_t &h = orderTables.history[m.piece + 6][m.to / 4];
        h += bonus;
        if (h >= HISTORY_LIMIT)
            for (auto &row : orderTables.history)
                for (std::int32_t &v : row)
                    v /= 2;
        if (const FollowUpRow followUp = followUpRow(b)) {
            std::int32_t &f = followUp[m.piece + 6][square64(m.to)];
            f += bonus;
            if (f >= HISTORY_LIMIT)
                for (int piece = 0; piece < 13; piece++)
                    for (std::int32_t &v : followUp[piece])
                        v /= 2;
        }
    }
    if (p.counterMove && b->undoTop > b->undoStack) {
        const Move &last = b->undoTop->move;
        if (last.from != last.to)
            orderTables.counter[pieceAt(b, last.to) + 6][last.to / 4] = moveCode(m);
    }
}

void noteCaptureCutoff(const Board *b, const Move &m, int depth) {
    moveTowardsBound(captureCount(b, m), captureBonus(depth));
}

void lowerCaptureHistory(const Board *b, const Move &m, int depth) {
    moveTowardsBound(captureCount(b, m), -captureBonus(depth));
}

void lowerHistory(const Board *b, const Move &m, int depth) {
    if (!searchParams.history)
        return;
    const std::int32_t bonus = cutoffBonus(depth);
    std::int32_t &h = orderTables.history[m.piece + 6][m.to / 4];
    h = std::max(h - bonus, -HISTORY_LIMIT);
    if (const FollowUpRow followUp = followUpRow(b)) {
        std::int32_t &f = followUp[m.piece + 6][square64(m.to)];
        f = std::max(f - bonus, -HISTORY_LIMIT);
    }
}
