// The command interpreter: protocol and console commands, typed moves.
#pragma once

// Runs the words of one line from left to right. words ends with a null
// pointer; a word's leading dashes are skipped (the pointer is advanced).
void parse(char **words);

// Closes the game log once no search writes it any more.
void closePendingLog();

// Ends the engine: stops the search, flushes the files, exits with 0.
[[noreturn]] void quitEngine();

// Sets a position from set-up text; false (and the initial position) when
// the text is not a legal position.
bool setUpPosition(const char *text);

