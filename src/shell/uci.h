// The UCI front end: the same engine for interfaces and match runners that
// speak the Universal Chess Interface instead of the xboard protocol.
//
// A first "uci" (before the xboard protocol was chosen by "xboard" or
// "protover") switches the process to UCI for the rest of the run. From
// then on the console loop hands every input line to uciCommand and calls
// uciPoll on every turn instead of playing finished searches' moves: the
// UCI side prints "bestmove" and leaves the board to the interface, which
// sends the next position.
#pragma once

#include <string>
#include <string_view>

#include "board/board.h"

// True once "uci" has switched the process to UCI.
bool uciActive();
// True while "uci" may still switch: the xboard protocol was not chosen.
bool uciMaySwitch();
// The interface chose the xboard protocol; "uci" is then no switch.
void noteXboardProtocol();
// Switches to UCI and answers the handshake (id lines, options, uciok).
void enterUci();

// One turn of the console loop: a finished search's bestmove, the node
// limit of the running search.
void uciPoll();

// Runs one input line (without its line end).
void uciCommand(std::string_view line);
// Answers an input line that was too long to be read; nothing of it runs.
void uciLineTooLong();

// Time the interface and the pipe take to pass a move on, taken off every
// budget (milliseconds).
inline constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
inline constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

// Coordinate text of a move as UCI writes it: e2e4, e1g1, e7e8q; "0000"
// for an empty move.
std::string uciMoveText(const Move &m);
// Score for the side to move in pawns as "cp N" or "mate M" (M in moves,
// negative when the side to move is mated).
std::string uciScoreText(float score);
