// Making and taking back moves, and the repetition table.
#pragma once

#include "board/board.h"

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
