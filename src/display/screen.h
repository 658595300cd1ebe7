// The full-screen console. Commands that print long reports or end the
// engine leave the screen first, so their text reaches a plain terminal.
#pragma once

#include <cstddef>

#include <curses.h>

// The windows; all null while there is no screen or the terminal is too
// small for the layout.
extern WINDOW *lineWnd, *statWnd, *inputWnd, *boardWnd, *moveWnd, *nodeWnd;

// Smallest terminal the layout fits.
inline constexpr int SCREEN_MIN_COLUMNS = 77;
inline constexpr int SCREEN_MIN_LINES = 32;

// What the screen needs from the console around it.
struct ScreenHooks {
    // Runs a finished command line.
    void (*runLine)(const char *line);
    // Puts a reply on the response line.
    void (*say)(const char *text);
    // Copies the text of the response line.
    void (*readResponse)(char *out, std::size_t size);
    // Ends the engine (an interrupt or hang-up arrived).
    void (*quit)(); // does not return
};

// Opens the screen when standard input and output are both terminals and
// curses can drive them; false (and nothing changed) otherwise.
bool startScreen(const ScreenHooks &hooks);
// True while the screen is up.
bool screenActive();

// One turn of the screen console: reads a key (waiting at most a tenth of
// a second), acts on it and redraws everything.
void screenTurn();

// Closes the screen and restores the terminal; the console goes on in line
// mode. Does nothing in line mode.
void leaveScreen();

// Shows the position on the board and the statistics at once, while a
// long command on the console thread owns the board (screen mode only).
void showSearchedBoard();

// Progress of a long command shown on the screen's input window (screen
// mode) or printed as a line (line mode).
void showProgress(const char *text);
