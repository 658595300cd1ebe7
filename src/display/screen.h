// The full-screen console. Commands that print long reports or end the
// engine leave the screen first, so their text reaches a plain terminal.
#pragma once

// Closes the screen and restores the terminal; does nothing in line mode.
void leaveScreen();
