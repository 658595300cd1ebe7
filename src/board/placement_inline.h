// Inline bodies of the placement primitives, shared by the exported
// functions and by make/unmake, which runs at every node and should not
// pay for a call per primitive.
#pragma once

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

inline void xorKeys(Board *b, int code, int square) {
    const std::uint64_t *k = hashKeys[code + 6][square / 4];
    b->mainKey ^= k[0];
    b->pawnKey ^= k[1];
    b->whitePieceKey ^= k[2];
    b->blackPieceKey ^= k[3];
}

inline void listAppend(PieceList &l, int square) { l.squares[l.count++] = square; }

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

inline int put(Board *b, int s, int p) {
    std::int32_t &word = squareWord(b, s);
    int q = word >> 25;
    if (q != 0) {
        listRemove(b->pieceList[q + 6], s);
        xorKeys(b, q, s);
        b->nonPawnMaterial -= matlist[q + 6];
    }
    listAppend(b->pieceList[p + 6], s);
    xorKeys(b, p, s);
    word = scaledWord(p);
    b->nonPawnMaterial += matlist[p + 6];
    return q;
}

inline int clr(Board *b, int s) {
    std::int32_t &word = squareWord(b, s);
    int q = word >> 25;
    listRemove(b->pieceList[q + 6], s);
    xorKeys(b, q, s);
    word = 0;
    b->nonPawnMaterial -= matlist[q + 6];
    return q;
}

inline int move(Board *b, int from, int to) {
    std::int32_t &fromWord = squareWord(b, from);
    std::int32_t &toWord = squareWord(b, to);
    int p = fromWord >> 25;
    int v = toWord >> 25;
    listReplace(b->pieceList[p + 6], from, to);
    if (v != 0) {
        listRemove(b->pieceList[v + 6], to);
        xorKeys(b, v, to);
        b->nonPawnMaterial -= matlist[v + 6];
    }
    xorKeys(b, p, from);
    xorKeys(b, p, to);
    toWord = fromWord;
    fromWord = 0;
    return v;
}

inline void unmove(Board *b, int at, int back, int c) {
    std::int32_t &atWord = squareWord(b, at);
    int p = atWord >> 25;
    listReplace(b->pieceList[p + 6], at, back);
    xorKeys(b, p, at);
    xorKeys(b, p, back);
    squareWord(b, back) = atWord;
    if (c != 0) {
        listAppend(b->pieceList[c + 6], at);
        xorKeys(b, c, at);
        atWord = scaledWord(c);
        b->nonPawnMaterial += matlist[c + 6];
    } else {
        atWord = 0;
    }
}

} // namespace placement
