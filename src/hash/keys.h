// Random numbers and the Zobrist key table.
#pragma once

#include <cstdint>

// Mersenne Twister MT19937 with the original linear-congruential seeding.
// The key table is drawn from it with a fixed seed and order, so that keys
// stored in the book and in the permanent hash file stay valid across runs
// and builds.
void sgenrand(std::uint32_t seed);
std::uint32_t genrand();
// Two draws: the first is the low half, the second the high half.
std::uint64_t genrand64();

// Key numbers of the third index of hashKeys.
enum KeyNumber : int {
    KEY_MAIN = 0,
    KEY_PAWN = 1,
    KEY_WHITE_PIECES = 2,
    KEY_BLACK_PIECES = 3,
};

// [piece code + 6][0x88 square][key number 0..3]
extern std::uint64_t hashKeys[13][128][4];

// Fills hashKeys, sets the entry sizes of the table descriptors and then
// runs openPermHashHook, when set, to open the permanent hash files.
void initHash();

// Installed by the permanent hash file module.
extern void (*openPermHashHook)();
