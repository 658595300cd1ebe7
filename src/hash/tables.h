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

void allocHash(HashTable *t, std::int64_t bytes);
void writeHash(Board *b, int depth, float score, float alpha, float beta,
               const Move *bestMove, int terminal);
void purgeHash();
