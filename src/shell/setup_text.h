// Checking and cleaning set-up text before the board reads it.
#pragma once

#include <string>

// Checks the four position fields of a FEN/EPD text and writes them back
// as the board would set them up: castling rights without their king and
// rook, and an en-passant square without its pawn, are dropped. False for
// a text the board rejects, and also for a placement that does not name
// all 64 squares or a side other than w or b.
bool cleanSetUpText(const std::string &text, std::string *cleaned);

// The last two fields of a FEN on the position just set up: the halfmove
// clock (the fifty-move rule counts on from it) and the move number. Either
// may be missing (null); one that is no whole number in range is ignored.
void applySetUpCounters(const char *halfmoveClock, const char *moveNumber);
