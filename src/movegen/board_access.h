// Raw access to the board-shaped arrays of the position record for the
// attack tests and the generators.
//
// A square code is the byte distance of its cell from the a1 cell in any
// array that is 16 cells of 4 bytes wide, so a square's word is fetched with
// one load and no scaling. The square word carries the piece code times 512
// in both halves; white reads the low half (0 empty, negative enemy,
// positive own piece or border), black the high half (0 empty, positive
// enemy, negative own piece or border). Those halves, added to a square
// code, also address the occupant's row of the piece-square values, since
// one row of that table is 512 bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "board/board.h"

static_assert(std::endian::native == std::endian::little,
              "the square word halves are read as little-endian");

namespace boardaccess {

inline constexpr int A1_CELL = 34;   // index of the a1 cell in 16-wide arrays
inline constexpr int CODE_SCALE = 512; // piece code to square-word half

// Scaled piece codes as they appear in a square-word half.
inline constexpr std::int16_t scaled(int code) {
    return static_cast<std::int16_t>(code * CODE_SCALE);
}

inline const char *squaresA1(const Board *b) {
    return reinterpret_cast<const char *>(&b->squares[A1_CELL]);
}

inline std::int16_t lowHalf(const char *a1, int code) {
    std::int16_t half;
    std::memcpy(&half, a1 + code, sizeof half);
    return half;
}

inline std::int16_t highHalf(const char *a1, int code) {
    std::int16_t half;
    std::memcpy(&half, a1 + code + 2, sizeof half);
    return half;
}

// The half a side reads: white the low one, black the high one.
template <int SIDE> inline std::int16_t sideHalf(const char *a1, int code) {
    if constexpr (SIDE > 0)
        return lowHalf(a1, code);
    else
        return highHalf(a1, code);
}

// Row of the piece-square values for piece code 0; adding a half read from
// a square word and a square code gives the occupant's value there.
inline const char *valueRowOfEmpty(const Board *b) {
    return reinterpret_cast<const char *>(&b->pieceSquareValue[6][0]);
}

inline const char *valueRow(const Board *b, int code) {
    return reinterpret_cast<const char *>(&b->pieceSquareValue[code + 6][0]);
}

inline float valueAt(const char *row, int offset) {
    float value;
    std::memcpy(&value, row + offset, sizeof value);
    return value;
}

// Check-mark board of a piece code, at its a1 cell.
inline char *markRow(Board *b, int code) {
    return reinterpret_cast<char *>(&b->checkMark[code + 6][A1_CELL]);
}

inline const char *markRow(const Board *b, int code) {
    return reinterpret_cast<const char *>(&b->checkMark[code + 6][A1_CELL]);
}

inline std::int32_t markAt(const char *row, int code) {
    std::int32_t mark;
    std::memcpy(&mark, row + code, sizeof mark);
    return mark;
}

inline void setMark(char *row, int code, std::int32_t stamp) {
    std::memcpy(row + code, &stamp, sizeof stamp);
}

} // namespace boardaccess
