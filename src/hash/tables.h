// Transposition table, evaluation caches and their descriptors.
//
// The main table holds search results in two-slot buckets of 12-byte
// entries; the pawn cache and the two piece caches hold dynamic
// evaluation terms, one slot per index. Only the search thread probes and
// stores; resizing happens while no search runs.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "board/board.h"
#include "board/make_move.h"
#include "board/relaxed.h"
#include "hash/keys.h"

// The event counters are written by the search thread and shown by the
// statistics window while a search runs, hence relaxed atomics.
struct HashTable {
    std::uint32_t size;      // bytes allocated (entries * entrySize)
    std::uint32_t entries;   // a power of two
    std::uint32_t mask;      // entries - 1; entries - 2 for the main table
    void *table;
    Relaxed<std::uint64_t> hits; // main table: first-slot hits
    Relaxed<std::uint64_t> probes;
    Relaxed<std::uint64_t> stores; // main table: stores into a first slot
    Relaxed<std::uint32_t> fill;   // entries taken into use since the last purge
    std::uint32_t entrySize;       // bytes per entry
};

extern HashTable mainHash, pawnHash, whiteHash, blackHash, permHash;

// Entry sizes in bytes.
inline constexpr std::uint32_t MAIN_ENTRY_SIZE = 12;
inline constexpr std::uint32_t PAWN_ENTRY_SIZE = 12;
inline constexpr std::uint32_t PIECE_ENTRY_SIZE = 8;

// Bound kinds of a main-table entry.
enum HashBound : std::uint32_t {
    BOUND_PRELOADED = 0, // loaded from the permanent file: a move hint only
    BOUND_EXACT = 1,
    BOUND_UPPER = 2, // score <= alpha
    BOUND_LOWER = 3, // score >= beta
};

// One main-table entry. Squares are 0x88 numbers (square code / 4);
// from == to == 0 means no move is stored.
struct HashEntry {
    std::uint32_t lock;  // high 32 bits of mainKey
    std::int16_t score;  // 1/64 pawn, side to move's view
    std::int16_t depth;  // 1/256 ply; 0 for quiescence results
    std::uint32_t from : 7;
    std::uint32_t terminal : 1; // no legal move: valid at any depth
    std::uint32_t to : 7;
    std::uint32_t stale : 1; // from an earlier search or never used
    std::uint32_t moveType : 4;
    std::uint32_t bound : 2; // HashBound
    std::uint32_t loaded : 1; // preloaded from the permanent file, not yet replaced
    std::uint32_t rights : 8; // positionRights of the stored position, or RIGHTS_ANY
    std::uint32_t unused : 1;
};
static_assert(sizeof(HashEntry) == MAIN_ENTRY_SIZE, "main entries are 12 bytes");

// Pawn cache entry: pawn structure and the two king shelters, 1/64 pawn,
// white's view.
struct PawnHashEntry {
    std::uint32_t lock;
    std::int16_t pawnScore;
    std::int16_t whiteShelter;
    std::int16_t blackShelter;
    // The passed pawns' share of pawnScore, which the middle game may
    // weigh apart.
    std::int16_t passedScore;
};
static_assert(sizeof(PawnHashEntry) == PAWN_ENTRY_SIZE, "pawn entries are 12 bytes");

// Piece cache entry: bishop pair and attack on the enemy king, 1/64 pawn,
// white's view.
struct PieceHashEntry {
    std::uint32_t lock;
    std::int16_t bishopPair;
    std::int16_t attack;
};
static_assert(sizeof(PieceHashEntry) == PIECE_ENTRY_SIZE, "piece entries are 8 bytes");

// Bucket of a position in the main table: even index, two slots.
inline std::uint32_t mainIndex(std::uint64_t key, std::int32_t side) {
    return (static_cast<std::uint32_t>(side) ^ static_cast<std::uint32_t>(key)) & mainHash.mask;
}
// Slot of a key in a one-slot cache.
inline std::uint32_t cacheIndex(const HashTable &t, std::uint64_t key) {
    return static_cast<std::uint32_t>(key) & t.mask;
}
inline std::uint32_t lockOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

// What a position holds beyond its placement and side to move, which the
// main key leaves out: the castling rights (low four bits) and, where a
// pawn of the side to move can take the enemy pawn that has just stepped
// two squares, that pawn's file plus one (high four bits). Positions that
// differ there have other moves, so one's result may be wrong for the
// other: a mate that an en-passant capture escapes, a castling that is no
// longer there. An entry answers only for the rights it was stored with.
// `side` is the side to move in the position; after a null move the
// square of the mover's own double step is still set, and gives nothing.
inline std::uint32_t positionRights(const Board *b, int side) {
    std::uint32_t rights = b->castleFlags & 0xFu;
    const int ep = b->epSquare;
    if (ep != 0 && pieceAt(b, ep) == -PAWN * side &&
        (pieceAt(b, ep - 4) == PAWN * side || pieceAt(b, ep + 4) == PAWN * side))
        rights |= static_cast<std::uint32_t>(fileOf(ep) + 1) << 4;
    return rights;
}
// positionRights of the position a single move of `side` leads to, worked
// out without making the move, for a child whose key is formed the same
// way.
inline std::uint32_t rightsAfterSingleMove(const Board *b, const Move *m, int side) {
    std::uint32_t flags = b->castleFlags & cornerRights.keep[m->to / 4];
    if (m->type == MOVE_KING_WITH_RIGHTS)
        flags &= ~(side > 0 ? WHITE_RIGHTS : BLACK_RIGHTS);
    else if (m->type == MOVE_ROOK_WITH_RIGHTS)
        flags &= cornerRights.keep[m->from / 4];
    std::uint32_t rights = flags & 0xFu;
    if (m->type == MOVE_DOUBLE_STEP &&
        (pieceAt(b, m->to - 4) == -PAWN * side || pieceAt(b, m->to + 4) == -PAWN * side))
        rights |= static_cast<std::uint32_t>(fileOf(m->to) + 1) << 4;
    return rights;
}
// Rights of a preloaded entry: the permanent file keeps none, so such an
// entry answers for any rights, as it always has.
inline constexpr std::uint32_t RIGHTS_ANY = 0xFF;
inline bool rightsMatch(const HashEntry &e, std::uint32_t rights) {
    return e.rights == rights || e.rights == RIGHTS_ANY;
}

// Key of the pawn cache. The cached terms also depend on where the kings
// stand (king shelter, king support of passed pawns) and on the castling
// rights (shelter), which the pawn key does not hold, so they are mixed in
// here; otherwise a king move would reuse the terms of another king square.
inline constexpr std::uint64_t CASTLE_KEY_MULTIPLIER = 0x9E3779B97F4A7C15ull;
inline std::uint64_t pawnCacheKeyOf(const Board *b) {
    const int whiteKing = b->pieceList[KING + 6].squares[0] / 4;
    const int blackKing = b->pieceList[-KING + 6].squares[0] / 4;
    return b->pawnKey ^ hashKeys[KING + 6][whiteKing][0] ^ hashKeys[-KING + 6][blackKing][0] ^
           (static_cast<std::uint64_t>(b->castleFlags) * CASTLE_KEY_MULTIPLIER);
}

// Rounds to the nearest integer, ties to even, as std::lrint does in the
// default rounding mode; the library call costs too much on the hot path.
inline std::int32_t roundToNearest(float x) {
#if defined(__x86_64__)
    return static_cast<std::int32_t>(_mm_cvtss_si64(_mm_set_ss(x)));
#else
    return static_cast<std::int32_t>(std::lrint(x));
#endif
}

// Score conversions of the stored 16-bit field (1/64 pawn). A score whose
// 1/64 value does not fit the field is clamped to its nearest end.
inline std::int16_t scoreToHash(float score) {
    const float scaled = score * 64.0f;
    if (!(scaled > -32768.0f)) return INT16_MIN; // also catches NaN
    if (scaled >= 32767.0f) return INT16_MAX;
    return static_cast<std::int16_t>(roundToNearest(scaled));
}
inline float hashToScore(std::int16_t stored) { return static_cast<float>(stored) * (1.0f / 64.0f); }

inline HashEntry *mainTable() { return static_cast<HashEntry *>(mainHash.table); }

// Main-table store counters that the statistics show as "main TT stores &
// shift" and "main TT 2nd level stores".
extern Relaxed<std::uint64_t> mainStoreShifts;
extern Relaxed<std::uint64_t> mainSecondLevelStores;

// Probe used by the searches. Counts a probe in mainHash.probes and looks
// at the bucket of the position (side to move as in the board record); a
// slot holds the position when its lock and its rights match.
//  - first slot holds the position: counts permHash.hits when the entry was
//    preloaded, otherwise mainHash.hits; returns that slot;
//  - second slot holds it: sets *secondLevel to true (the caller counts its
//    second-level hit statistic) and returns that slot;
//  - otherwise returns nullptr.
// *secondLevel, when given, is always written. Scores read from the entry
// are converted with hashToScore.
inline HashEntry *probeHash(const Board *b, bool *secondLevel = nullptr) {
    ++mainHash.probes;
    HashEntry *e = mainTable() + mainIndex(b->mainKey, b->sideToMove);
    const std::uint32_t lock = lockOf(b->mainKey);
    if (secondLevel) *secondLevel = false;
    // The rights are worked out only where a lock matches.
    if (e[0].lock == lock && rightsMatch(e[0], positionRights(b, b->sideToMove))) {
        if (e[0].loaded)
            ++permHash.hits;
        else
            ++mainHash.hits;
        return e;
    }
    if (e[1].lock == lock && rightsMatch(e[1], positionRights(b, b->sideToMove))) {
        if (secondLevel) *secondLevel = true;
        return e + 1;
    }
    return nullptr;
}

// Uncounted look-up of an arbitrary key, side and rights (e.g. a child
// position whose key the caller formed itself): the matching slot of its
// bucket, first slot first, or nullptr.
inline HashEntry *findHashEntry(std::uint64_t key, std::int32_t side, std::uint32_t rights) {
    HashEntry *e = mainTable() + mainIndex(key, side);
    const std::uint32_t lock = lockOf(key);
    if (e[0].lock == lock && rightsMatch(e[0], rights))
        return e;
    if (e[1].lock == lock && rightsMatch(e[1], rights))
        return e + 1;
    return nullptr;
}

// Starts loading the first slot of a key's bucket into the cache.
inline void prefetchHashBucket(std::uint64_t key, std::int32_t side) {
    __builtin_prefetch(mainTable() + mainIndex(key, side), 0);
}

// The stored best move of an entry as square codes, or false if none.
inline bool hashMove(const HashEntry *e, int *from, int *to, int *type) {
    if (e->from == 0 && e->to == 0) return false;
    *from = static_cast<int>(e->from) * 4;
    *to = static_cast<int>(e->to) * 4;
    *type = static_cast<int>(e->moveType);
    return true;
}

// (Re)allocates a table for at most `bytes` bytes and leaves it all zero.
// The four tables together never take more than tableMemoryLimit(): a
// request beyond what the other three leave is reduced to it, and then
// true is returned, as it is for a request beyond the 4 GiB a table can
// hold. Requests too small for a usable table (zero,
// negative, less than two buckets) give the smallest table.
bool allocHash(HashTable *t, std::int64_t bytes);
// The most memory the main table and the three caches may take together:
// half of the physical memory.
std::uint64_t tableMemoryLimit();
// Reallocates all four tables (the piece request for each piece cache);
// when the requests add up to more than the limit, each is scaled down in
// the same proportion. True when a request was reduced.
bool allocAllTables(std::int64_t mainBytes, std::int64_t pawnBytes, std::int64_t pieceBytes);
void writeHash(Board *b, int depth, float score, float alpha, float beta,
               const Move *bestMove, int terminal);
void purgeHash();
// Marks every used main-table entry as one of an earlier search: it keeps
// its move, score and bound, and gives way to any store of the next search.
// A mate score (mateBound or more in size) is dropped with its entry,
// unless the entry's own position is mated or stalemated: its distance was
// counted along lines the game may have left, and entries kept from search
// to search that lean on each other through a repeated position stretch it
// further each time, until every move of a won ending shows the same
// score and none makes progress.
void ageHash(float mateBound);
// Empties a table: every entry reads as never stored.
void clearTable(HashTable *t);

// Smallest table: two entries for caches, two buckets for the main table,
// so that no mask is ever zero.
inline constexpr std::uint32_t MIN_CACHE_ENTRIES = 2;
inline constexpr std::uint32_t MIN_MAIN_ENTRIES = 4;

// Deep results go on to the permanent hash file: when the hook is
// installed, writeHash hands it every entry stored at depth >=
// deepStoreMinDepth (1/256 ply), after the entry has been written.
extern void (*deepStoreHook)(const Board *b, const HashEntry *e);
// Atomic: a setting may change it from the main thread during a search.
// Six plies by default: a search must store the root moves' results of a
// finished iteration for the next search of that root to pass through
// the iterations it has already done, so the depth has to lie well below
// the depths a search of a few seconds reaches.
inline constexpr std::int32_t DEEP_STORE_MIN_DEPTH = 6 * 256;
extern std::atomic<std::int32_t> deepStoreMinDepth;

// Entries a request of `bytes` gives for entries of `entrySize` bytes:
// the largest power of two that fits the request capped by physical
// memory, at least minEntries, and small enough for the 32-bit size field.
std::uint64_t tableEntriesFor(std::int64_t bytes, std::uint32_t entrySize, std::uint32_t minEntries);

// Physical memory in bytes (page size * physical pages), 0 if unknown.
std::uint64_t physicalMemoryBytes();
