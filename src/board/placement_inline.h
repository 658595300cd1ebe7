// Inline bodies of the placement primitives, shared by the exported
// functions and by make/unmake, which runs at every node and should not
// pay for a call per primitive.
//
// Square codes are byte distances in 16-wide arrays of 4-byte cells, so a
// square's word and its row of hash keys (8 bytes per key number, four key
// numbers per square: 32 bytes per 0x88 square, 8 per code unit) are
// addressed without dividing the code.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "hash/keys.h"

namespace placement {

// Non-pawn material value of each code, indexed by code + 6.
inline constexpr std::int32_t matlist[13] = {0, 0, 3, 9, 3, 5, 0, 5, 3, 9, 3, 0, 0};

inline std::int32_t scaledWord(int code) {
    // Both halves hold code * 512.
    std::uint32_t half = static_cast<std::uint16_t>(code * 512);
    return static_cast<std::int32_t>(half | (half << 16));
}

inline constexpr int A1_CELL = 34;

inline std::int32_t &wordAt(Board *b, int square) {
    return *reinterpret_cast<std::int32_t *>(reinterpret_cast<char *>(&b->squares[A1_CELL]) +
                                             square);
}

// The four keys of a piece code on a square.
inline const std::uint64_t *keysOf(int code, int square) {
    return reinterpret_cast<const std::uint64_t *>(
        reinterpret_cast<const char *>(hashKeys[code + 6]) + 8 * square);
}

// The four position keys are adjacent fields; changes are gathered in a
// delta and applied once.
static_assert(offsetof(Board, pawnKey) == offsetof(Board, mainKey) + 8 &&
                  offsetof(Board, whitePieceKey) == offsetof(Board, mainKey) + 16 &&
                  offsetof(Board, blackPieceKey) == offsetof(Board, mainKey) + 24,
              "the four keys are adjacent");

#if defined(__SSE2__)

struct KeyDelta {
    __m128i low, high;
};

inline KeyDelta keyDelta(int code, int square) {
    const auto *k = reinterpret_cast<const __m128i *>(keysOf(code, square));
    return {_mm_loadu_si128(k), _mm_loadu_si128(k + 1)};
}

inline KeyDelta operator^(KeyDelta a, KeyDelta b) {
    return {_mm_xor_si128(a.low, b.low), _mm_xor_si128(a.high, b.high)};
}

inline void applyKeys(Board *b, KeyDelta d) {
    auto *k = reinterpret_cast<__m128i *>(&b->mainKey);
    _mm_storeu_si128(k, _mm_xor_si128(_mm_loadu_si128(k), d.low));
    _mm_storeu_si128(k + 1, _mm_xor_si128(_mm_loadu_si128(k + 1), d.high));
}

#else

struct KeyDelta {
    std::uint64_t k[4];
};

inline KeyDelta keyDelta(int code, int square) {
    const std::uint64_t *k = keysOf(code, square);
    return {{k[0], k[1], k[2], k[3]}};
}

inline KeyDelta operator^(KeyDelta a, KeyDelta b) {
    return {{a.k[0] ^ b.k[0], a.k[1] ^ b.k[1], a.k[2] ^ b.k[2], a.k[3] ^ b.k[3]}};
}

inline void applyKeys(Board *b, KeyDelta d) {
    b->mainKey ^= d.k[0];
    b->pawnKey ^= d.k[1];
    b->whitePieceKey ^= d.k[2];
    b->blackPieceKey ^= d.k[3];
}

#endif

inline void xorKeys(Board *b, int code, int square) { applyKeys(b, keyDelta(code, square)); }

inline void listAppend(PieceList &l, int square) { l.squares[l.count++] = square; }

static_assert(sizeof(PieceList) == 64, "a piece list is count and 15 squares, 16 words");

#if defined(__SSE2__)

// A list is read as 16 lanes: lane 0 the count, lane k entry k - 1.
struct Lanes {
    __m128i q0, q1, q2, q3;
};

inline Lanes loadLanes(const PieceList &l) {
    const auto *p = reinterpret_cast<const __m128i *>(&l);
    return {_mm_loadu_si128(p), _mm_loadu_si128(p + 1), _mm_loadu_si128(p + 2),
            _mm_loadu_si128(p + 3)};
}

// Lane of the highest valid entry holding square: the entry the downward
// search from the last entry meets first. The square must be listed.
inline int laneOf(const Lanes &v, int count, int square) {
    const __m128i key = _mm_set1_epi32(square);
    const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(v.q0, key), _mm_cmpeq_epi32(v.q1, key));
    const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(v.q2, key), _mm_cmpeq_epi32(v.q3, key));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    const unsigned valid = (2u << count) - 2u; // lanes 1 .. count
    return std::bit_width(hits & valid) - 1;
}

// One quarter of the lanes: those numbered above first and below end take
// the lane above them, the others stay.
inline __m128i shiftDown(__m128i lanes, __m128i above, int quarter, __m128i first, __m128i end) {
    const __m128i index = _mm_add_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(4 * quarter));
    const __m128i shift = _mm_and_si128(_mm_cmpgt_epi32(index, first), _mm_cmpgt_epi32(end, index));
    return _mm_or_si128(_mm_and_si128(shift, above), _mm_andnot_si128(shift, lanes));
}

// Removes square keeping the order of the others: the entries above it
// move one place down; the old last entry stays behind the new end.
[[gnu::always_inline]] inline void listRemove(PieceList &l, int square) {
    const Lanes v = loadLanes(l);
    const int last = l.count; // lane of the old last entry
    const int lane = laneOf(v, last, square);
    const __m128i first = _mm_set1_epi32(lane - 1);
    const __m128i end = _mm_set1_epi32(last);
    auto *p = reinterpret_cast<__m128i *>(&l);
    _mm_storeu_si128(p, shiftDown(v.q0, _mm_or_si128(_mm_srli_si128(v.q0, 4), _mm_slli_si128(v.q1, 12)),
                                  0, first, end));
    _mm_storeu_si128(p + 1, shiftDown(v.q1, _mm_or_si128(_mm_srli_si128(v.q1, 4), _mm_slli_si128(v.q2, 12)),
                                      1, first, end));
    _mm_storeu_si128(p + 2, shiftDown(v.q2, _mm_or_si128(_mm_srli_si128(v.q2, 4), _mm_slli_si128(v.q3, 12)),
                                      2, first, end));
    _mm_storeu_si128(p + 3, shiftDown(v.q3, _mm_srli_si128(v.q3, 4), 3, first, end));
    l.count = last - 1;
}

inline void listReplace(PieceList &l, int from, int to) {
    l.squares[laneOf(loadLanes(l), l.count, from) - 1] = to;
}

#else

// Removes square keeping the order of the others.
inline void listRemove(PieceList &l, int square) {
    int i = --l.count;
    int carried = l.squares[i];
    while (carried != square) {
        --i;
        int here = l.squares[i];
        l.squares[i] = carried;
        carried = here;
    }
}

inline void listReplace(PieceList &l, int from, int to) {
    int i = l.count - 1;
    while (l.squares[i] != from)
        --i;
    l.squares[i] = to;
}

#endif

inline int put(Board *b, int s, int p) {
    std::int32_t &word = wordAt(b, s);
    int q = word >> 25;
    KeyDelta d = keyDelta(p, s);
    if (q != 0) {
        listRemove(b->pieceList[q + 6], s);
        d = d ^ keyDelta(q, s);
        b->nonPawnMaterial -= matlist[q + 6];
    }
    listAppend(b->pieceList[p + 6], s);
    applyKeys(b, d);
    word = scaledWord(p);
    b->nonPawnMaterial += matlist[p + 6];
    return q;
}

inline int clr(Board *b, int s) {
    std::int32_t &word = wordAt(b, s);
    int q = word >> 25;
    listRemove(b->pieceList[q + 6], s);
    xorKeys(b, q, s);
    word = 0;
    b->nonPawnMaterial -= matlist[q + 6];
    return q;
}

[[gnu::always_inline]] inline int move(Board *b, int from, int to) {
    std::int32_t &fromWord = wordAt(b, from);
    std::int32_t &toWord = wordAt(b, to);
    const std::int32_t moverWord = fromWord;
    int p = moverWord >> 25;
    int v = toWord >> 25;
    listReplace(b->pieceList[p + 6], from, to);
    KeyDelta d = keyDelta(p, from) ^ keyDelta(p, to);
    if (v != 0) {
        listRemove(b->pieceList[v + 6], to);
        d = d ^ keyDelta(v, to);
        b->nonPawnMaterial -= matlist[v + 6];
    }
    applyKeys(b, d);
    toWord = moverWord;
    fromWord = 0;
    return v;
}

[[gnu::always_inline]] inline void unmove(Board *b, int at, int back, int c) {
    std::int32_t &atWord = wordAt(b, at);
    const std::int32_t moverWord = atWord;
    int p = moverWord >> 25;
    listReplace(b->pieceList[p + 6], at, back);
    KeyDelta d = keyDelta(p, at) ^ keyDelta(p, back);
    wordAt(b, back) = moverWord;
    if (c != 0) {
        listAppend(b->pieceList[c + 6], at);
        d = d ^ keyDelta(c, at);
        atWord = scaledWord(c);
        b->nonPawnMaterial += matlist[c + 6];
    } else {
        atWord = 0;
    }
    applyKeys(b, d);
}

} // namespace placement
