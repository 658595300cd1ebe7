// Random numbers and the Zobrist key table.
#pragma once

#include <cstdint>

void sgenrand(std::uint32_t seed);
std::uint32_t genrand();
std::uint64_t genrand64();

// [piece code + 6][0x88 square][key number 0..3]
extern std::uint64_t hashKeys[13][128][4];

void initHash();
