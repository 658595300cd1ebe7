// Pseudo-legal move generators.
//
// Both write into a caller's buffer with room for MAX_MOVES and return the
// end of what they wrote. Moves are not tested for leaving the own king
// attacked; the caller makes each one and tests the mover's king. The check
// flags come from the check marks of the side to move, so refresh them
// first: negate sideToMove, call inCheckSig, negate it back. Each move's
// score is the running score after it, built on undoTop->move.score.
#pragma once

#include "board/board.h"

// Every move of the side to move, fully filled in, in the fixed generation
// order: rooks, bishops, queens, knights, king, castling (long, short),
// pawns; each piece list from its last entry down.
Move *movegen(Board *b, Move *buffer);
// The same for black; movegen hands over to it when black is to move.
Move *movegenb(Board *b, Move *buffer);
// Captures (no en passant) and queen promotions, in the order movegen
// would give them. Captures by pieces other than pawns fill only score,
// type (MOVE_NORMAL), isCapture, from and to: piece and givesCheck keep
// whatever the buffer held.
Move *movegenq(Board *b, Move *buffer);
