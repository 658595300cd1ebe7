// The parts of the xboard protocol (CECP version 2) beyond plain commands:
// the feature list, settings from the GUI's dialogue, the GUI's clock,
// takebacks, analysis status, hints and the order of "pong" replies.
#pragma once

#include <string>

// "protover": every feature, each option of the settings list, then done.
void printFeatures();

// "option NAME=VALUE" or "option NAME" (a button); `text` is the rest of
// the line. A refusal is answered with one line.
void runOptionCommand(const std::string &text);

// "memory N": megabytes for all tables together.
void runMemoryCommand(const char *megabytes);

// "time N" / "otim N" in centiseconds.
void runTimeCommand(const char *word, const char *centiseconds);

// "undo" (one ply) and "remove" (two).
void runTakeBack(const char *word, int plies);

// "." in analysis: one status line.
void printAnalysisStatus();

// "hint": the move the engine expects from its opponent, if it has one.
void printHint();

// "ping N": answered at once, except while the engine owes its move; the
// reply then follows the move.
void answerPing(const char *argument);
// Sends the replies that waited for the engine's move; every turn of the
// console loop, after the end of a search is handled.
void answerPendingPings();
