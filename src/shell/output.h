// The one text path of commands and game control: standard output in line
// mode, the screen's response line in screen mode.
#pragma once

#include <cstddef>

// Text of the last output in screen mode, shown on the response line.
inline constexpr int RESPONSE_BUFFER_SIZE = 256;
extern char responseBuffer[RESPONSE_BUFFER_SIZE];

// printf-style; adds no line end. In line mode each call reaches standard
// output as one write, so lines from the two threads never interleave.
void output(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The response line's text: emptied before each command line, read by the
// screen's redraw.
void clearResponse();
void copyResponse(char *out, std::size_t size);

// When set, takes the text of every output call in line mode in place of
// standard output: a front end that speaks another protocol wraps it.
extern void (*outputSink)(const char *text);

// Makes standard output unbuffered (line mode).
void unbufferOutput();
