// The test's own copy of the game, kept with the engine's board routines,
// to check the engine's moves and to choose legal replies.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

class GameBoard {
  public:
    GameBoard();
    void reset();
    std::vector<Move> legalMoves();
    // Makes the move the text names; false when it names no legal move.
    bool play(const std::string &text);
    // Coordinate text of a move, as interfaces send it (e2e4, e7e8q).
    static std::string coordinates(const Move &m);
};

// The text of the move in a "move ..." line, or empty.
std::string engineMoveText(const std::string &output);
