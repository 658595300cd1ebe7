// Start-up and the console loop: line assembly, word splitting, and the
// engine's move at the end of each search.
#pragma once

#include <cstddef>

// Answers an input line that was too long to be read, in the form of the
// protocol being spoken; nothing of the line is run.
void reportLineTooLong(std::size_t bytes);

// Cuts the line at every blank and hands the words to parse.
void sepParse(const char *line);

// The process entry: start-up, then the console loop; never returns.
[[noreturn]] void engineMain(int argc, char **argv);
