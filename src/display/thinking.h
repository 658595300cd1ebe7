// Thinking output of the root search and the game log.
#pragma once

#include <cstddef>
#include <cstdio>

#include "board/board.h"

// Size of the text of one principal variation; longer lines are cut.
inline constexpr std::size_t LINE_TEXT_SIZE = 131072;
// Most moves a principal variation follows through the main table.
inline constexpr int MAX_LINE_MOVES = 16384;

// The log of the current game, or null while none is open.
extern std::FILE *logfile;

// Score text in pawns, mates as " +M05" / " -M03". The text lives in one
// static buffer that the next call overwrites.
const char *scoreText(float score);
// The same text into the caller's buffer, for threads other than the search's.
void formatScore(float score, char *text, std::size_t size);

// Text of the line that starts with first in the position of board,
// followed through the main table, in short algebraic notation with move
// numbers. board is unchanged on return.
void line2str(const Move *first, char *out, std::size_t outSize = LINE_TEXT_SIZE);

// Reports the root search's current best line: on standard output in the
// protocol's thinking format when posting in line mode, on the screen's
// line window in screen mode, and in the log.
void postLines();

// Opens the first free "kelvoNNNN.log" in the working directory for writing
// and returns it, or null when none can be created.
std::FILE *openLogFile();

// Start of a search: with logging on, opens the game's log when none is
// open and writes the position about to be searched to it.
void startLog();

// End of a game's log (new game, new position, logging switched off).
void closeLog();

// Where the screen puts thinking lines in screen mode; null until a screen
// exists. Called on the search thread with one finished line.
extern void (*lineWindowSink)(const char *line);

// Connects the root search's reporting hooks to the routines above.
void installDisplayHooks();
