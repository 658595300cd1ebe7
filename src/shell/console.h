// Start-up and the console loop: line assembly, word splitting, and the
// engine's move at the end of each search.
#pragma once

#include <cstddef>

// Characters of the line being typed; a full line is ended as if a line
// feed had arrived.
inline constexpr std::size_t LINE_BUFFER_SIZE = 256;
inline constexpr std::size_t MAX_LINE_CHARS = 254;

struct LineBuffer {
    char buf[LINE_BUFFER_SIZE] = {};
    std::size_t length = 0;
};

// Adds one input character; returns true when a line is complete, which
// is then in line->buf (NUL-terminated) until the next call empties it.
bool addLineChar(LineBuffer *line, char c);
// Empties the buffer after its line was handled.
void clearLine(LineBuffer *line);

// Cuts the line at every blank and hands the words to parse.
void sepParse(const char *line);

// The process entry: start-up, then the console loop; never returns.
[[noreturn]] void engineMain(int argc, char **argv);
