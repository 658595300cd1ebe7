#include "shell/minimax_command.h"

#include <string>

#include "book/minimax.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/screen.h"
#include "shell/output.h"

void runBookMinimax() {
    // The walk makes its moves on the board: no search may own it, and
    // a search's move is not played after the walk.
    unPonder();
    if (!stopped())
        computerTurn = false;
    stop();
    searchFini = false;

    const MinimaxReport report{showProgress, showSearchedBoard};
    const MinimaxResult result = minmaxBook(report, MINIMAX_BOOK_FILE_NAME);
    refreshMoveList();

    std::string text = "previous: " + std::to_string(result.previous) + ", now " +
                       std::to_string(result.written) + "\n";
    if (!result.fileWritten)
        text += std::string(MINIMAX_BOOK_FILE_NAME) + " not written: " + result.error + "\n";
    text += "not using opening book\n";
    output("%s", text.c_str());
}
