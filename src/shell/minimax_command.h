// The "minmaxbook" command: re-values the opening book from the position on
// the board and writes the new book beside the old one.
#pragma once

void runBookMinimax();
