/*
 * Keeps a sorted list of the shown position's moves with what the hash table and the book say of
 * each, draws it, and lets keys walk the game through it. A new position arrives through a hook:
 * refreshMoveList calls showBoardPosition, which lists the children from the board and redraws.
 * For pondering, the list is built ahead while the board can still be read, and is swapped in on a
 * hit. Key handlers take the board from a running search before touching it; those that make or
 * take back a move finish with copyBoard, which starts the same path again.
 */
#include "display/node_browser.h"

#include <cstdio>
#include <cstring>

#include "board/make_move.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/print.h"
#include "display/screen.h"
#include "display/thinking.h"
#include "display/windows.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"

int selNode = 0;
int cntNode = 0;
Move moveNode{0.0f, 0, 0, 0, 0, -1, 0};

namespace {

// Smaller than the 1/64 pawn step of table scores, so a bound moves just off the exact score
// without reaching the next one.
constexpr float BOUND_NUDGE = 1.0f / 65536.0f;
constexpr float STORED_UNITS_PER_PAWN = 64.0f;
constexpr int ROWS_PER_COLUMN = 17;
constexpr int COLUMN_WIDTH = 24;
constexpr int ROW_TEXT_SIZE = 96;
constexpr const char *BOUND_MARKS = " =><";

// What the node window shows, and what it will show after a ponder hit.
NodeList shownNodes;
NodeList ponderNodes;
ShownGame ponderGame;
ShownGame scratchGame;

// A search on the board: ends pondering, and a search under way is stopped
// without its move being played, so the board is the console's.
void takeBoard() {
    unPonder();
    if (!stopped()) {
        // With this false, handleSearchEnd in play mode makes no move for the stopped search.
        computerTurn = false;
        stop();
    }
    // Outside the if, because a search may have ended by itself with its result still waiting to
    // be played; that result is dropped too.
    searchFini = false;
}

// The selected row's move and the number of rows, also while the
// terminal is too small to show the window.
void selectRow() {
    int rows = 0;
    while (rows < shownNodes.count && shownNodes.rows[rows].value > NODE_ILLEGAL)
        ++rows;
    cntNode = rows;
    // A shorter list pulls the selection back to its last row: row 5 of a list that now has 3
    // becomes 2.
    if (selNode >= rows)
        selNode = rows > 0 ? rows - 1 : 0;
    if (rows > 0)
        moveNode = shownNodes.rows[selNode].move;
    else
        moveNode.from = -1;
}

void redrawNodes() {
    selectRow();
    if (nodeWnd && !flags.xboardMode)
        printNode(nodeWnd);
}

void showBoardPosition() {
    takeShownGame(&board, &scratchGame);
    showGame(scratchGame);
    clearSearchLine();
    selNode = 0;
    board.rootEntry = board.undoTop;
    listChildren(&board, &shownNodes);
    redrawNodes();
}

// Runs from startPondering with the assumed reply already on the board. The copies let a later hit
// be shown while the search owns the board.
void prepareAfterPonderHit() {
    takeShownGame(&board, &ponderGame);
    listChildren(&board, &ponderNodes);
}

void showAfterPonderHit() {
    showGame(ponderGame);
    clearSearchLine();
    shownNodes = ponderNodes;
    selNode = 0;
    redrawNodes();
}

} // namespace

float childValue(bool leavesKingInCheck, const HashEntry *entry, const float *bookValue) {
    if (leavesKingInCheck)
        return NODE_ILLEGAL;
    if (bookValue)
        return *bookValue;
    if (!entry)
        return NODE_UNKNOWN;
    // The entry is scored for the opponent, who moves next in the child: a stored -32 is 0.5 pawns
    // for the mover. The sign change also turns the opponent's upper bound into the mover's lower
    // bound, so it rises to about 0.500015.
    float value = -static_cast<float>(entry->score) / STORED_UNITS_PER_PAWN;
    if (entry->bound == BOUND_UPPER)
        value += BOUND_NUDGE;
    if (entry->bound == BOUND_LOWER)
        value -= BOUND_NUDGE;
    return value;
}

void listChildren(Board *b, NodeList *out) {
    // Check marks of the side to move, as the search prepares them.
    b->sideToMove = -b->sideToMove;
    inCheckSig(b);
    b->sideToMove = -b->sideToMove;
    Move children[MAX_MOVES];
    Move *end = movegen(b, children);
    Move book[MAX_MOVES];
    Move *bookEnd = book;
    if (rootHooks.bookMoves)
        bookEnd = rootHooks.bookMoves(book);

    const int mover = b->sideToMove;
    int n = 0;
    for (Move *m = children; m < end; ++m) {
        NodeRow &row = out->rows[n++];
        row = NodeRow{};
        row.move = *m;
        doMove(b, m);
        bool illegal = inCheck(b, mover) != 0;
        // The key must be read before undoMove. doMove leaves sideToMove alone, so the child's
        // side to move is passed as -mover.
        const HashEntry *entry = !illegal && mainHash.table
                                     ? findHashEntry(b->mainKey, -mover, positionRights(b, -mover))
                                     : nullptr;
        undoMove(b);
        const float *bookValue = nullptr;
        for (const Move *k = book; k < bookEnd && !illegal; ++k)
            if (k->from == m->from && k->to == m->to && k->type == m->type)
                bookValue = &k->score;
        row.value = childValue(illegal, entry, bookValue);
        if (entry) {
            row.inTable = true;
            row.bound = static_cast<int>(entry->bound);
            // Stored in 1/256 plies and cut to whole ones: 1408 gives 5.
            row.depth = entry->depth / 256;
            row.replyFrom = static_cast<int>(entry->from);
            row.replyTo = static_cast<int>(entry->to);
        }
    }
    out->count = n;
    // Stable: a later row moves up only past strictly lower values.
    for (int pass = 1; pass < n; ++pass)
        for (int i = 1; i < n; ++i)
            if (out->rows[i].value > out->rows[i - 1].value) {
                NodeRow t = out->rows[i];
                out->rows[i] = out->rows[i - 1];
                out->rows[i - 1] = t;
            }
}

void printNode(WINDOW *w) {
    werase(w);
    // Stays -1 if no row is drawn as selected, which makes rightNode do nothing.
    moveNode.from = -1;
    const int width = getmaxx(w);
    int shownRows = 0;
    for (int i = 0; i < shownNodes.count && shownNodes.rows[i].value > NODE_ILLEGAL; ++i) {
        const NodeRow &row = shownNodes.rows[i];
        char text[ROW_TEXT_SIZE];
        int length = std::snprintf(text, sizeof text, "%7s ", longMoveText(&row.move));
        char score[32];
        formatScore(row.value, score, sizeof score);
        if (row.inTable) {
            length += std::snprintf(text + length, sizeof text - length, "%c%s (%2d) ",
                                    BOUND_MARKS[row.bound & 3], score, row.depth);
            // In 0x88 form the low four bits are the file and the rest the rank: 52 is file 4,
            // rank 3, printed as e4.
            if (row.replyFrom || row.replyTo)
                std::snprintf(text + length, sizeof text - length, "%c%c%c%c",
                              'a' + (row.replyFrom & 15), '1' + row.replyFrom / 16,
                              'a' + (row.replyTo & 15), '1' + row.replyTo / 16);
        } else if (row.value != NODE_UNKNOWN) {
            std::snprintf(text + length, sizeof text - length, "book: %s", score);
        }
        int column = i / ROWS_PER_COLUMN * COLUMN_WIDTH;
        if (i == selNode) {
            wattron(w, A_REVERSE);
            moveNode = row.move;
        }
        // Rows past the right edge are not drawn but still count and can be selected.
        if (column < width)
            mvwaddnstr(w, i % ROWS_PER_COLUMN, column, text, width - column);
        if (i == selNode)
            wattroff(w, A_REVERSE);
        shownRows = i + 1;
    }
    cntNode = shownRows;
    // Only queues the window; the terminal changes at the next doupdate.
    wnoutrefresh(w);
}

void copyBoard() { refreshMoveList(); }

void downNode() {
    takeBoard();
    if (selNode < cntNode - 1) {
        ++selNode;
        redrawNodes();
    }
}

void upNode() {
    takeBoard();
    if (selNode > 0) {
        --selNode;
        redrawNodes();
    }
}

void rightNode(void (*say)(const char *text)) {
    // Tested before takeBoard, so a running search goes on when no row is selected.
    if (moveNode.from < 0)
        return;
    takeBoard();
    if (positionInvalid)
        return;
    if (!roomForGameMove()) {
        say("game too long: no further moves");
        return;
    }
    const Move *legal = nullptr;
    for (const Move *m = mList; m < eList; ++m)
        if (sameMove(*m, moveNode))
            legal = m;
    if (!legal)
        return;
    // legal points into mList, so the move must be made before copyBoard refills that list.
    makeGameMove(*legal);
    copyBoard();
}

void leftNode() {
    unPonder();
    // The shown game, not the board: a search may still own that.
    if (shownMoveCount() < 2)
        return;
    takeBoard();
    // Undoes makeGameMove in reverse order: repetition entry, side, then the move.
    deleteRep(&board);
    board.sideToMove = -board.sideToMove;
    undoMove(&board);
    copyBoard();
}

void installBrowserHooks() {
    shownPositionHook = showBoardPosition;
    ponderStartHook = prepareAfterPonderHit;
    ponderHitHook = showAfterPonderHit;
}
