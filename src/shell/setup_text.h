// Checking and cleaning set-up text before the board reads it.
#pragma once

#include <string>

// Checks the four position fields of a FEN/EPD text and writes them back
// in a form the board routines can trust: castling rights without their
// king and rook, and an en-passant square without its pawn, are dropped.
// False for a text that is no position: bad placement, a king count other
// than one a side, pawns on the first or last rank, an unknown side.
bool cleanSetUpText(const std::string &text, std::string *cleaned);
