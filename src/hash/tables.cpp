// Transposition table and evaluation caches: sizing, store, purge.
#include "hash/tables.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Tables start out pointing at a small static area of their smallest size,
// so that a probe before the first allocation reads zeros instead of
// crashing.
alignas(64) HashEntry mainFallback[MIN_MAIN_ENTRIES];
alignas(64) PawnHashEntry pawnFallback[MIN_CACHE_ENTRIES];
alignas(64) PieceHashEntry whiteFallback[MIN_CACHE_ENTRIES];
alignas(64) PieceHashEntry blackFallback[MIN_CACHE_ENTRIES];

constexpr std::size_t TABLE_ALIGNMENT = 64; // bytes: one cache line
// Tables of at least this size start on a huge-page boundary and ask the
// kernel for huge pages: the probes hit random addresses all over the
// table, and with 4 KiB pages nearly every one of them also misses the
// address-translation cache.
constexpr std::size_t HUGE_PAGE_BYTES = 2u << 20;

void *allocTable(std::uint64_t size) {
    const std::size_t alignment = size >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : TABLE_ALIGNMENT;
    // aligned_alloc wants a multiple of the alignment.
    const std::uint64_t rounded = (size + alignment - 1) / alignment * alignment;
    void *p = std::aligned_alloc(alignment, rounded);
#ifdef MADV_HUGEPAGE
    // Only advice: without transparent huge pages the table works as well.
    if (p && alignment == HUGE_PAGE_BYTES) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

bool isFallback(const void *p) {
    return p == mainFallback || p == pawnFallback || p == whiteFallback || p == blackFallback;
}

void *fallbackFor(const HashTable *t) {
    if (t == &mainHash) return mainFallback;
    if (t == &pawnHash) return pawnFallback;
    if (t == &whiteHash) return whiteFallback;
    if (t == &blackHash) return blackFallback;
    return nullptr;
}

// Largest power of two not above n (n >= 1).
std::uint64_t floorPowerOfTwo(std::uint64_t n) {
    std::uint64_t p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

void markAllStale(HashTable *t) {
    HashEntry *e = static_cast<HashEntry *>(t->table);
    for (std::uint32_t i = 0; i < t->entries; ++i) {
        e[i] = HashEntry{};
        e[i].stale = 1;
    }
    t->fill = 0;
}

} // namespace

HashTable mainHash{MIN_MAIN_ENTRIES * MAIN_ENTRY_SIZE, MIN_MAIN_ENTRIES, MIN_MAIN_ENTRIES - 2,
                   mainFallback, 0, 0, 0, 0, MAIN_ENTRY_SIZE};
HashTable pawnHash{MIN_CACHE_ENTRIES * PAWN_ENTRY_SIZE, MIN_CACHE_ENTRIES, MIN_CACHE_ENTRIES - 1,
                   pawnFallback, 0, 0, 0, 0, PAWN_ENTRY_SIZE};
HashTable whiteHash{MIN_CACHE_ENTRIES * PIECE_ENTRY_SIZE, MIN_CACHE_ENTRIES, MIN_CACHE_ENTRIES - 1,
                    whiteFallback, 0, 0, 0, 0, PIECE_ENTRY_SIZE};
HashTable blackHash{MIN_CACHE_ENTRIES * PIECE_ENTRY_SIZE, MIN_CACHE_ENTRIES, MIN_CACHE_ENTRIES - 1,
                    blackFallback, 0, 0, 0, 0, PIECE_ENTRY_SIZE};
HashTable permHash{0, 0, 0, nullptr, 0, 0, 0, 0, MAIN_ENTRY_SIZE};

std::uint64_t mainStoreShifts = 0;
std::uint64_t mainSecondLevelStores = 0;

void (*deepStoreHook)(const Board *b, const HashEntry *e) = nullptr;
std::int32_t deepStoreMinDepth = 2560;

std::uint64_t physicalMemoryBytes() {
    const long pageSize = sysconf(_SC_PAGESIZE);
    const long pages = sysconf(_SC_PHYS_PAGES);
    if (pageSize <= 0 || pages <= 0) return 0;
    return static_cast<std::uint64_t>(pageSize) * static_cast<std::uint64_t>(pages);
}

std::uint64_t tableEntriesFor(std::int64_t bytes, std::uint32_t entrySize, std::uint32_t minEntries) {
    if (entrySize == 0) entrySize = 1;
    std::uint64_t budget = bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
    const std::uint64_t physical = physicalMemoryBytes();
    if (physical != 0 && budget > physical) budget = physical;
    std::uint64_t entries = budget / entrySize;
    entries = entries < minEntries ? minEntries : floorPowerOfTwo(entries);
    // The size field is 32 bits wide: keep entries * entrySize below 2^32.
    const std::uint64_t maxEntries = floorPowerOfTwo(UINT32_MAX / entrySize);
    return entries > maxEntries ? maxEntries : entries;
}

void allocHash(HashTable *t, std::int64_t bytes) {
    const bool isMain = (t == &mainHash);
    if (t->entrySize == 0) t->entrySize = isMain ? MAIN_ENTRY_SIZE : PIECE_ENTRY_SIZE;
    const std::uint64_t entrySize = t->entrySize;
    const std::uint32_t minEntries = isMain ? MIN_MAIN_ENTRIES : MIN_CACHE_ENTRIES;

    if (t->table && !isFallback(t->table)) std::free(t->table);
    t->table = nullptr;

    std::uint64_t entries = tableEntriesFor(bytes, t->entrySize, minEntries);
    for (;;) {
        const std::uint64_t size = entries * entrySize;
        void *p = allocTable(size);
        if (!p && entries > minEntries) { // out of memory: try half the size
            entries /= 2;
            continue;
        }
        if (!p) p = fallbackFor(t);
        if (!p) { // a descriptor without static fallback: nothing usable
            t->entries = t->size = t->mask = 0;
            return;
        }
        t->table = p;
        t->entries = static_cast<std::uint32_t>(entries);
        t->size = static_cast<std::uint32_t>(size);
        t->mask = static_cast<std::uint32_t>(entries - (isMain ? 2 : 1));
        break;
    }

    t->fill = 0;
    if (isMain)
        markAllStale(t); // zero entries that any store may take, and fill counts them
    else
        std::memset(t->table, 0, t->size);
}

void purgeHash() { markAllStale(&mainHash); }

void writeHash(Board *b, int depth, float score, float alpha, float beta,
               const Move *bestMove, int terminal) {
    HashEntry *e0 = mainTable() + mainIndex(b->mainKey, b->sideToMove);
    HashEntry *e1 = e0 + 1;
    const std::uint32_t lock = lockOf(b->mainKey);

    HashEntry *target;
    if (e0->depth > depth && !e0->stale) {
        if (e0->lock == lock) return; // a deeper result of this position stays
        target = e1;
        ++mainSecondLevelStores;
    } else {
        if (!e0->stale && e0->lock == lock) {
            if (e1->stale) ++mainHash.fill;
            *e1 = *e0;
            ++mainStoreShifts;
        }
        target = e0;
    }
    if (target == e0) ++mainHash.stores;
    if (target->stale) {
        ++mainHash.fill;
        target->stale = 0;
    }

    target->lock = lock;
    target->score = scoreToHash(score);
    target->depth = static_cast<std::int16_t>(depth > INT16_MAX ? INT16_MAX : depth < INT16_MIN ? INT16_MIN : depth);
    target->terminal = terminal ? 1 : 0;
    if (bestMove) {
        target->from = static_cast<std::uint32_t>(bestMove->from / 4) & 0x7F;
        target->to = static_cast<std::uint32_t>(bestMove->to / 4) & 0x7F;
        target->moveType = static_cast<std::uint32_t>(bestMove->type) & 0xF;
    } else {
        target->from = target->to = target->moveType = 0;
    }
    if (terminal || (alpha < score && score < beta))
        target->bound = BOUND_EXACT;
    else if (score <= alpha)
        target->bound = BOUND_UPPER;
    else
        target->bound = BOUND_LOWER;

    if (deepStoreHook && depth >= deepStoreMinDepth) deepStoreHook(b, target);
}
