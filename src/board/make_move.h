// Making and taking back moves, and the repetition table.
#pragma once

#include "board/board.h"

inline constexpr std::uint32_t WHITE_RIGHTS = CASTLE_WHITE_LONG | CASTLE_WHITE_SHORT;
inline constexpr std::uint32_t BLACK_RIGHTS = CASTLE_BLACK_LONG | CASTLE_BLACK_SHORT;

// Rights that survive a move landing on a square, by 0x88 number. A piece
// arriving on a corner means the rook that belonged to that corner's right
// has been captured there (it is the only way to reach a corner whose right
// is still held), so the right goes with it: a later rook on that corner is
// not the original one.
struct CornerRights {
    std::uint32_t keep[128];
    constexpr CornerRights() : keep() {
        for (auto &k : keep)
            k = 0xFu;
        keep[SQ_A1 / 4] = ~static_cast<std::uint32_t>(CASTLE_WHITE_LONG) & 0xFu;
        keep[SQ_H1 / 4] = ~static_cast<std::uint32_t>(CASTLE_WHITE_SHORT) & 0xFu;
        keep[SQ_A8 / 4] = ~static_cast<std::uint32_t>(CASTLE_BLACK_LONG) & 0xFu;
        keep[SQ_H8 / 4] = ~static_cast<std::uint32_t>(CASTLE_BLACK_SHORT) & 0xFu;
    }
};
inline constexpr CornerRights cornerRights;

// Types made with one movePiece and taken back with one unmovePiece: no
// castling, promotion or en passant.
inline constexpr std::uint32_t SINGLE_MOVE_TYPES = 1u << MOVE_NORMAL | 1u << MOVE_ROOK_WITH_RIGHTS |
                                                   1u << MOVE_DOUBLE_STEP |
                                                   1u << MOVE_KING_WITH_RIGHTS;

inline bool isSingleMove(int type) { return (SINGLE_MOVE_TYPES >> type) & 1u; }

void doMove(Board *b, const Move *m);
void undoMove(Board *b);
int insertRep(Board *b);
void deleteRep(Board *b);

// Slot where the probe for the current position starts. Side to move,
// castling rights and en-passant square spread the positions over the
// table; only the main key is compared.
inline std::uint32_t repIndex(const Board *b) {
    return (static_cast<std::uint32_t>(b->sideToMove) ^ static_cast<std::uint32_t>(b->mainKey) ^
            static_cast<std::uint32_t>(b->epSquare) ^ (b->castleFlags << 9)) &
           REP_TABLE_MASK;
}
