// Transposition table, evaluation caches and their descriptors.
#pragma once

#include <cstdint>

#include "board/board.h"

struct HashTable {
    std::uint32_t size;
    std::uint32_t entries;
    std::uint32_t mask;
    void *table;
    std::uint64_t hits;
    std::uint64_t probes;
    std::uint64_t stores;
    std::uint32_t fill;
    std::uint32_t entrySize;
};

extern HashTable mainHash, pawnHash, whiteHash, blackHash, permHash;

// Bucket of a position in the main table: even index, two slots.
inline std::uint32_t mainIndex(std::uint64_t key, std::int32_t side) {
    return (static_cast<std::uint32_t>(side) ^ static_cast<std::uint32_t>(key)) & mainHash.mask;
}
// Slot of a key in a one-slot cache.
inline std::uint32_t cacheIndex(const HashTable &t, std::uint64_t key) {
    return static_cast<std::uint32_t>(key) & t.mask;
}
inline std::uint32_t lockOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

void allocHash(HashTable *t, std::int64_t bytes);
void writeHash(Board *b, int depth, float score, float alpha, float beta,
               const Move *bestMove, int terminal);
void purgeHash();
