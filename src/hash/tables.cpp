// Transposition table and evaluation caches: sizing, store, purge.
#include "hash/tables.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Tables start out pointing at a small static area of their smallest size,
// so that a probe before the first allocation reads zeros instead of
// crashing.
alignas(64) HashEntry mainFallback[MIN_MAIN_ENTRIES];
alignas(64) PawnHashEntry pawnFallback[MIN_CACHE_ENTRIES];
alignas(64) PieceHashEntry whiteFallback[MIN_CACHE_ENTRIES];
alignas(64) PieceHashEntry blackFallback[MIN_CACHE_ENTRIES];

constexpr std::size_t TABLE_ALIGNMENT = 64; // bytes: one cache line
// The limit on all tables together when physical memory cannot be found.
constexpr std::uint64_t FALLBACK_TABLE_MEMORY_LIMIT = std::uint64_t{1} << 30;

// Tables are mapped straight from the system: the pages come zeroed and
// are only backed by memory once they are touched, so even a table of
// gigabytes is ready at once. A header in front of the table keeps where
// the mapping starts and its length.
struct MappingHeader {
    void *base;
    std::size_t length;
};
static_assert(sizeof(MappingHeader) <= TABLE_ALIGNMENT);

// Tables of at least one huge page start on a huge-page boundary and ask
// the kernel for transparent huge pages: the probes land all over the
// table, and with small pages nearly every probe and prefetch also misses
// the address-translation cache. The mapping is one huge page longer to
// leave room for the alignment; the unused part is never touched.
constexpr std::uint64_t HUGE_PAGE_BYTES = std::uint64_t{2} << 20;

void *mapZeroedTable(std::uint64_t size) {
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const bool huge = size >= HUGE_PAGE_BYTES;
    const std::uint64_t alignment = huge ? HUGE_PAGE_BYTES : TABLE_ALIGNMENT;
    const std::uint64_t slack = huge ? HUGE_PAGE_BYTES : 0;
    const std::uint64_t length = (size + slack + TABLE_ALIGNMENT + page - 1) / page * page;
    void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(base) + TABLE_ALIGNMENT;
    char *table = reinterpret_cast<char *>((start + alignment - 1) / alignment * alignment);
    auto *header = reinterpret_cast<MappingHeader *>(table - TABLE_ALIGNMENT);
    header->base = base;
    header->length = length;
#ifdef MADV_HUGEPAGE
    if (huge) // only a hint: small pages work as well
        madvise(table, (size + page - 1) / page * page, MADV_HUGEPAGE);
#endif
    return table;
}

void unmapTable(void *table) {
    const auto *header =
        reinterpret_cast<const MappingHeader *>(static_cast<char *>(table) - TABLE_ALIGNMENT);
    munmap(header->base, header->length);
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

HashTable *const budgetedTables[] = {&mainHash, &pawnHash, &whiteHash, &blackHash};

// Bytes the other budgeted tables hold.
std::uint64_t bytesBesides(const HashTable *t) {
    std::uint64_t sum = 0;
    for (const HashTable *other : budgetedTables)
        if (other != t)
            sum += other->size;
    return sum;
}

bool isBudgeted(const HashTable *t) {
    for (const HashTable *budgeted : budgetedTables)
        if (budgeted == t)
            return true;
    return false;
}

// Gives the table back and leaves its smallest static table in its place.
void releaseTable(HashTable *t) {
    if (t->table && !isFallback(t->table))
        unmapTable(t->table);
    t->table = nullptr;
    t->size = 0;
}

// Largest power of two not above n (n >= 1).
std::uint64_t floorPowerOfTwo(std::uint64_t n) {
    std::uint64_t p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

// An empty main-table entry: no position, no move, free to be replaced.
HashEntry staleEntry() {
    HashEntry e{};
    e.stale = 1;
    return e;
}

// Fills the table with stale entries. The table is far larger than the
// caches and every search starts by emptying it, so the fill goes out in
// streaming stores of four entries (three vectors) at a time: they skip
// reading the old lines and leave the caches to the search.
void markAllStale(HashTable *t) {
    HashEntry *e = static_cast<HashEntry *>(t->table);
    const HashEntry stale = staleEntry();
    std::uint32_t i = 0;
#if defined(__SSE2__)
    constexpr std::uint32_t GROUP = 4;
    static_assert(GROUP * sizeof(HashEntry) == 3 * sizeof(__m128i));
    if (reinterpret_cast<std::uintptr_t>(e) % sizeof(__m128i) == 0) {
        const HashEntry group[GROUP] = {stale, stale, stale, stale};
        __m128i pattern[3];
        std::memcpy(pattern, group, sizeof pattern);
        auto *out = reinterpret_cast<__m128i *>(e);
        for (; i + GROUP <= t->entries; i += GROUP, out += 3) {
            _mm_stream_si128(out, pattern[0]);
            _mm_stream_si128(out + 1, pattern[1]);
            _mm_stream_si128(out + 2, pattern[2]);
        }
        _mm_sfence(); // the streamed lines are visible before any probe
    }
#endif
    for (; i < t->entries; ++i)
        e[i] = stale;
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

Relaxed<std::uint64_t> mainStoreShifts = 0;
Relaxed<std::uint64_t> mainSecondLevelStores = 0;

void (*deepStoreHook)(const Board *b, const HashEntry *e) = nullptr;
std::atomic<std::int32_t> deepStoreMinDepth{DEEP_STORE_MIN_DEPTH};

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

std::uint64_t tableMemoryLimit() {
    const std::uint64_t physical = physicalMemoryBytes();
    return physical != 0 ? physical / 2 : FALLBACK_TABLE_MEMORY_LIMIT;
}

bool allocHash(HashTable *t, std::int64_t bytes) {
    const bool isMain = (t == &mainHash);
    if (t->entrySize == 0) t->entrySize = isMain ? MAIN_ENTRY_SIZE : PIECE_ENTRY_SIZE;
    const std::uint64_t entrySize = t->entrySize;
    const std::uint32_t minEntries = isMain ? MIN_MAIN_ENTRIES : MIN_CACHE_ENTRIES;

    releaseTable(t);

    // What the other tables leave of the common limit.
    bool reduced = false;
    if (isBudgeted(t)) {
        const std::uint64_t limit = tableMemoryLimit();
        const std::uint64_t others = bytesBesides(t);
        const std::uint64_t budget = limit > others ? limit - others : 0;
        if (bytes > 0 && static_cast<std::uint64_t>(bytes) > budget) {
            bytes = static_cast<std::int64_t>(budget);
            reduced = true;
        }
    }

    // A table's size field is 32 bits wide; twice the largest table it can
    // describe is a request that table cannot meet.
    const std::uint64_t fieldLimitEntries = floorPowerOfTwo(UINT32_MAX / entrySize);
    if (bytes > 0 && static_cast<std::uint64_t>(bytes) / entrySize >= 2 * fieldLimitEntries)
        reduced = true;

    std::uint64_t entries = tableEntriesFor(bytes, t->entrySize, minEntries);
    for (;;) {
        const std::uint64_t size = entries * entrySize;
        void *p = mapZeroedTable(size);
        if (!p && entries > minEntries) { // out of memory: try half the size
            entries /= 2;
            continue;
        }
        if (!p) p = fallbackFor(t);
        if (!p) { // a descriptor without static fallback: nothing usable
            t->entries = t->size = t->mask = 0;
            return reduced;
        }
        t->table = p;
        t->entries = static_cast<std::uint32_t>(entries);
        t->size = static_cast<std::uint32_t>(size);
        t->mask = static_cast<std::uint32_t>(entries - (isMain ? 2 : 1));
        break;
    }

    // The new table reads all zero; a static fallback may hold old entries.
    // The main table is purged at the start of every search, which marks
    // its entries stale; marking them here would touch every page at once.
    if (isFallback(t->table))
        clearTable(t);
    t->fill = 0;
    return reduced;
}

void clearTable(HashTable *t) {
    if (t->table)
        std::memset(t->table, 0, t->size);
    t->fill = 0;
}

bool allocAllTables(std::int64_t mainBytes, std::int64_t pawnBytes, std::int64_t pieceBytes) {
    const std::int64_t requests[4] = {mainBytes, pawnBytes, pieceBytes, pieceBytes};
    for (HashTable *t : budgetedTables)
        releaseTable(t);
    // Each request alone is capped at the limit first, so the sum cannot
    // overflow; then all are scaled down by the same factor.
    const std::uint64_t limit = tableMemoryLimit();
    double sum = 0;
    for (std::int64_t r : requests)
        sum += static_cast<double>(std::clamp<std::int64_t>(r, 0, limit));
    const bool reduced = sum > static_cast<double>(limit);
    const double scale = reduced ? static_cast<double>(limit) / sum : 1.0;
    bool cut = false;
    for (int i = 0; i < 4; ++i) {
        std::int64_t r = requests[i];
        if (reduced && r > 0)
            r = static_cast<std::int64_t>(static_cast<double>(std::min<std::int64_t>(r, limit)) *
                                          scale);
        cut |= allocHash(budgetedTables[i], r);
    }
    return reduced || cut;
}

void purgeHash() { markAllStale(&mainHash); }

void ageHash(float mateBound) {
    HashEntry *e = mainTable();
    const std::int16_t mateStored = scoreToHash(mateBound);
    for (std::uint32_t i = 0; i < mainHash.entries; ++i) {
        HashEntry &x = e[i];
        if (x.lock == 0 && x.from == 0 && x.to == 0)
            continue; // never used
        if (!x.terminal && (x.score >= mateStored || x.score <= -mateStored)) {
            x = staleEntry();
            continue;
        }
        x.stale = 1;
        x.loaded = 0;
    }
    mainHash.fill = 0;
}

void writeHash(Board *b, int depth, float score, float alpha, float beta,
               const Move *bestMove, int terminal) {
    HashEntry *e0 = mainTable() + mainIndex(b->mainKey, b->sideToMove);
    HashEntry *e1 = e0 + 1;
    const std::uint32_t lock = lockOf(b->mainKey);
    const std::uint32_t rights = positionRights(b, b->sideToMove);
    const bool e0HoldsPosition = e0->lock == lock && rightsMatch(*e0, rights);

    HashEntry *target;
    if (e0->depth > depth && !e0->stale) {
        if (e0HoldsPosition)
            return; // a deeper result of this position stays
        target = e1;
        ++mainSecondLevelStores;
    } else {
        if (!e0->stale && e0HoldsPosition) {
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
    target->rights = rights;
    target->loaded = 0;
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

    if (deepStoreHook && depth >= deepStoreMinDepth.load(std::memory_order_relaxed))
        deepStoreHook(b, target);
}
