// Mersenne Twister (1998 form) and the Zobrist key table.
#include "hash/keys.h"

#include "hash/tables.h"

std::uint64_t hashKeys[13][128][4];
void (*openPermHashHook)() = nullptr;

namespace {

constexpr int MT_N = 624;
constexpr int MT_M = 397;
constexpr std::uint32_t MT_UPPER_MASK = 0x80000000u;
constexpr std::uint32_t MT_LOWER_MASK = 0x7fffffffu;
// Seed used when a draw comes before any seeding.
constexpr std::uint32_t MT_DEFAULT_SEED = 4357;
// Seed of the key table; changing it invalidates every book and hash file.
constexpr std::uint32_t HASH_KEY_SEED = 1;

std::uint32_t mt[MT_N];
int mti = MT_N + 1; // N + 1: not yet seeded
const std::uint32_t mag01[2] = {0x0u, 0x9908b0dfu};

// Entry sizes in bytes of the four tables.
constexpr std::uint32_t MAIN_ENTRY_BYTES = 12;
constexpr std::uint32_t PAWN_ENTRY_BYTES = 12;
constexpr std::uint32_t PIECE_ENTRY_BYTES = 8;

} // namespace

void sgenrand(std::uint32_t seed) {
    mt[0] = seed;
    for (int i = 1; i < MT_N; i++)
        mt[i] = 69069u * mt[i - 1];
    mti = MT_N;
}

std::uint32_t genrand() {
    std::uint32_t y;
    if (mti >= MT_N) {
        if (mti == MT_N + 1)
            sgenrand(MT_DEFAULT_SEED);
        int k = 0;
        for (; k < MT_N - MT_M; k++) {
            y = (mt[k] & MT_UPPER_MASK) | (mt[k + 1] & MT_LOWER_MASK);
            mt[k] = mt[k + MT_M] ^ (y >> 1) ^ mag01[y & 0x1u];
        }
        for (; k < MT_N - 1; k++) {
            y = (mt[k] & MT_UPPER_MASK) | (mt[k + 1] & MT_LOWER_MASK);
            mt[k] = mt[k + (MT_M - MT_N)] ^ (y >> 1) ^ mag01[y & 0x1u];
        }
        y = (mt[MT_N - 1] & MT_UPPER_MASK) | (mt[0] & MT_LOWER_MASK);
        mt[MT_N - 1] = mt[MT_M - 1] ^ (y >> 1) ^ mag01[y & 0x1u];
        mti = 0;
    }
    y = mt[mti++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

std::uint64_t genrand64() {
    std::uint64_t low = genrand();
    std::uint64_t high = genrand();
    return low | (high << 32);
}

void initHash() {
    for (auto &row : hashKeys)
        for (auto &square : row)
            for (auto &key : square)
                key = 0;

    // Each piece gets its main key and the one other key whose cache
    // follows it; every other entry stays zero, which confines each
    // position key to its own pieces.
    sgenrand(HASH_KEY_SEED);
    for (int piece = -6; piece <= 6; piece++) {
        if (piece == 0)
            continue;
        for (int rank = 0; rank < 8; rank++) {
            for (int file = 0; file < 8; file++) {
                std::uint64_t *keys = hashKeys[piece + 6][rank * 16 + file];
                keys[KEY_MAIN] = genrand64();
                if (piece == 5 || piece == -5)
                    keys[KEY_PAWN] = genrand64();
                if ((piece >= 1 && piece <= 4) || piece == -6)
                    keys[KEY_WHITE_PIECES] = genrand64();
                if ((piece >= -4 && piece <= -1) || piece == 6)
                    keys[KEY_BLACK_PIECES] = genrand64();
            }
        }
    }
    // Rooks on the squares next to the corners also enter the pawn key,
    // so the pawn cache knows whether a rook stands there.
    const int whiteCorners[4] = {0x00, 0x01, 0x06, 0x07};
    const int blackCorners[4] = {0x70, 0x71, 0x76, 0x77};
    for (int square : whiteCorners)
        hashKeys[1 + 6][square][KEY_PAWN] = genrand64();
    for (int square : blackCorners)
        hashKeys[-1 + 6][square][KEY_PAWN] = genrand64();

    mainHash.entrySize = MAIN_ENTRY_BYTES;
    pawnHash.entrySize = PAWN_ENTRY_BYTES;
    whiteHash.entrySize = PIECE_ENTRY_BYTES;
    blackHash.entrySize = PIECE_ENTRY_BYTES;

    if (openPermHashHook)
        openPermHashHook();
}
