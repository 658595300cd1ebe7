/*
 * Draws the shown game from a copy, so that the console can show it while a search changes the
 * real board, together with statistics and clocks read live. takeShownGame copies a board's
 * squares and moves, showGame makes that copy the shown one, and displayBoard and printMoveList
 * draw from it. The searched line travels by request: printStats takes the last published line and
 * sets lineWanted, and the next publishSearchLine answers and clears the flag, with lineMutex
 * guarding the moves. The window routines leave the refresh to their caller.
 */
#include "display/windows.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "display/print.h"
#include "hash/tables.h"
#include "search/search.h"
#include "search/time_control.h"

std::int32_t visibleBoard[192];

namespace {

// The shown game's moves, for the move window.
ShownGame shown;

constexpr int BOARD_CELLS = 192;
// Square a1 is cell 34 and a rank is 16 cells, so h8 is 34 + 16 * 7 + 7 = 153, inside the 192.
constexpr int BASE_CELL = 34;
constexpr double THOUSANDS = 0.001;
constexpr double PLIES_PER_DEPTH_UNIT = 1.0 / 256.0;
constexpr std::int64_t MICROS_PER_SECOND = 1000000;

// Statistics window: slots of the current line, two to a row.
constexpr int LINE_SLOTS = 30;
constexpr int LINE_COLUMN = 40;
constexpr int LINE_SLOT_WIDTH = 10;
// Move window.
constexpr int MOVE_WINDOW_WIDTH = 20;
constexpr int SECOND_HALF_COLUMN = 14;
// The move window starts at screen row 18 and the input window covers the last 2 rows, which makes
// 20 rows this list cannot use.
constexpr int RESERVED_SCREEN_ROWS = 20;

// The line being searched, as the search thread last published it.
std::mutex lineMutex;
Move publishedLine[LINE_SLOTS];
int publishedLength = 0;
std::atomic<bool> lineWanted{false};

double thousands(std::uint64_t n) { return static_cast<double>(n) * THOUSANDS; }

// Thousands per second since `since`; 0 before any time has passed.
double rate(std::uint64_t n, std::uint64_t since) {
    // Times are in microseconds: 2,000,000 moves in 4,000,000 give 2,000,000 * 1000 / 4,000,000 =
    // 500 thousand a second. The test below also keeps the unsigned difference from wrapping.
    std::uint64_t now = searchTime();
    if (now <= since)
        return 0.0;
    return static_cast<double>(n) * 1000.0 / static_cast<double>(now - since);
}

bool sameColour(const Move &a, const Move &b) { return (a.piece > 0) == (b.piece > 0); }

} // namespace

void takeShownGame(const Board *b, ShownGame *out) {
    std::memcpy(out->squares, b->squares, sizeof out->squares);
    // undoStack[i + 1] holds move i; games longer than MAX_GAME_PLIES keep their first moves, so
    // the array is not overrun.
    int n = std::min(gamePlies(b), MAX_GAME_PLIES);
    for (int i = 0; i < n; ++i)
        out->moves[i] = b->undoStack[i + 1].move;
    out->moveCount = n;
}

void showGame(const ShownGame &game) {
    std::memcpy(visibleBoard, game.squares, sizeof visibleBoard);
    std::memcpy(shown.moves, game.moves, sizeof(Move) * static_cast<std::size_t>(game.moveCount));
    shown.moveCount = game.moveCount;
    std::memcpy(shown.squares, game.squares, sizeof shown.squares);
}

int shownMoveCount() { return shown.moveCount; }

void displayBoard(WINDOW *window) {
    static_assert(sizeof visibleBoard / sizeof visibleBoard[0] == BOARD_CELLS);
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) {
            // The top seven bits of a cell hold the signed piece code, and the shift keeps the
            // sign: -6 to 6, with 0 for an empty square.
            int p = visibleBoard[BASE_CELL + 16 * r + f] >> 25;
            char letter = pieceLetters[p + 6];
            if (!window) {
                std::printf(" %c", letter);
                continue;
            }
            // On a1, where f + r is even, a negative code gets pair 3 and a positive or empty one
            // pair 5; on b1 the pairs are 4 and 6. These numbers must match the init_pair calls in
            // startScreen.
            int pair = 4 + ((f + r) & 1) + (p < 0 ? -1 : 1);
            wattrset(window, COLOR_PAIR(pair) | (p >= 0 ? A_BOLD : 0));
            mvwprintw(window, 7 - r, 2 * f, " %c", letter);
        }
        if (!window)
            std::printf("\n");
    }
    if (window)
        wattrset(window, COLOR_PAIR(1));
}

void printStats(WINDOW *w) {
    const std::uint64_t start = stats.searchStart;
    const std::uint64_t preload = stats.preloadDone;
    mvwprintw(w, 0, 0, "Pos:   %12.0f", thousands(stats.searchGenerated));
    mvwprintw(w, 0, 20, "/s:    %12.0f", rate(stats.searchGenerated, preload));
    mvwprintw(w, 1, 0, "qPos:  %12.0f", thousands(stats.quiesceGenerated));
    mvwprintw(w, 1, 20, "/s:    %12.0f", rate(stats.quiesceGenerated, preload));
    mvwprintw(w, 2, 0, "moves: %12.0f", thousands(stats.searchMoves));
    mvwprintw(w, 2, 20, "/s:    %12.0f", rate(stats.searchMoves, start));
    mvwprintw(w, 3, 0, "qMoves:%12.0f", thousands(stats.quiesceMoves));
    mvwprintw(w, 3, 20, "/s:    %12.0f", rate(stats.quiesceMoves, start));
    mvwprintw(w, 4, 0, "mRead: %12.0f", thousands(mainHash.probes));
    mvwprintw(w, 4, 20, "pRead: %12.0f", thousands(pawnHash.probes));
    mvwprintw(w, 5, 0, "mHit:  %12.0f", thousands(mainHash.hits));
    if (std::uint64_t probes = pawnHash.probes)
        mvwprintw(w, 5, 20, "pWrite %11.3f%%",
                  100.0 * static_cast<double>(pawnHash.stores) / static_cast<double>(probes));
    mvwprintw(w, 6, 0, "mWrite:%12.0f", thousands(mainHash.stores));
    mvwprintw(w, 6, 20, "fRead: %12.0f", thousands(whiteHash.probes + blackHash.probes));
    mvwprintw(w, 7, 0, "mFill:%6d/%6d", static_cast<int>(mainHash.fill >> 10),
              static_cast<int>(mainHash.entries >> 10));
    if (std::uint64_t probes = whiteHash.probes + blackHash.probes)
        mvwprintw(w, 7, 20, "fWrite %11.3f%%",
                  100.0 * static_cast<double>(whiteHash.stores + blackHash.stores) /
                      static_cast<double>(probes));
    mvwprintw(w, 8, 0, "alpha: %12.0f", thousands(stats.lowerInWindow));
    mvwprintw(w, 8, 20, "extM:  %12.0f", thousands(stats.mateExtensions));
    mvwprintw(w, 9, 0, "beta:  %12.0f", thousands(stats.upperInWindow));
    mvwprintw(w, 9, 20, "extC:  %12.0f", thousands(stats.checkExtensions));
    mvwprintw(w, 10, 0, "aret:  %12.0f", thousands(stats.alphaReturns));
    mvwprintw(w, 10, 20, "extH:  %12.0f", thousands(stats.threatExtensions));
    mvwprintw(w, 11, 0, "bret:  %12.0f", thousands(stats.betaReturns));
    mvwprintw(w, 11, 20, "extP:  %12.0f", thousands(stats.pawnExtensions));
    mvwprintw(w, 12, 0, "ret:   %12.0f", thousands(stats.exactReturns));
    mvwprintw(w, 12, 20, "extR:  %12.0f", thousands(stats.recaptureExtensions));
    mvwprintw(w, 13, 0, "preCut:%12.0f", thousands(stats.preCuts));
    mvwprintw(w, 13, 20, "zz:    %12.0f", thousands(stats.nullFails));
    mvwprintw(w, 14, 0, "bmove: %12.0f", thousands(stats.hashMoves));
    mvwprintw(w, 14, 20, "null:  %12.0f", thousands(stats.nullCutoffs));
    mvwprintw(w, 15, 0, "hit2:  %12.0f", thousands(stats.secondLevelHits));
    mvwprintw(w, 15, 20, "nultry:%12.0f", thousands(stats.nullTries));
    mvwprintw(w, 16, 0, "shift2:%12.0f", thousands(mainStoreShifts));
    mvwprintw(w, 16, 20, "ply:          %5.2f", stats.iterationDepth * PLIES_PER_DEPTH_UNIT);
    mvwprintw(w, 17, 0, "write2:%12.0f", thousands(mainSecondLevelStores));
    mvwprintw(w, 17, 20, "move:       %3d/%3d", stats.rootMoveIndex + 1, stats.rootMoves.load());

    Move line[LINE_SLOTS];
    int length;
    {
        std::lock_guard<std::mutex> lock(lineMutex);
        length = publishedLength;
        std::copy(publishedLine, publishedLine + length, line);
    }
    lineWanted = true;
    mvwprintw(w, 0, LINE_COLUMN, "line:   ");
    int next = 0;
    for (int slot = 0; slot < LINE_SLOTS; ++slot) {
        int row = slot / 2 + 1, column = LINE_COLUMN + (slot & 1) * LINE_SLOT_WIDTH;
        if (next >= length) {
            mvwprintw(w, row, column, "        ");
            continue;
        }
        const Move &m = line[next++];
        mvwprintw(w, row, column, "%8s", longMoveText(&m));
        // A null move in between: the same side moves twice in a row.
        if (next < length && sameColour(m, line[next]) && slot + 1 < LINE_SLOTS) {
            // The skipped slot is blanked and next stays put, so both sides keep to their own
            // column.
            ++slot;
            mvwprintw(w, slot / 2 + 1, LINE_COLUMN + (slot & 1) * LINE_SLOT_WIDTH, "        ");
        }
    }
}

void printMoveList(WINDOW *w) {
    const int n = shown.moveCount;
    // Full moves, counting one that has just its first half. With 45 plies and 32 lines, begun is
    // 23, rows is 12 and first is 12, so moves 12 to 23 show; with 5 plies first is held at 1 and
    // the fourth row stays blank.
    const int begun = (n + 1) / 2;
    const int rows = std::max(0, std::min(LINES - RESERVED_SCREEN_ROWS, begun + 1));
    const int first = std::max(1, begun - rows + 1);
    // Wide enough for any entry before it is cut to the window.
    char text[64];
    for (int r = 0; r < rows; ++r) {
        int k = first + r;
        std::snprintf(text, sizeof text, "%*s", MOVE_WINDOW_WIDTH, "");
        wmove(w, r, 0);
        waddnstr(w, text, MOVE_WINDOW_WIDTH);
        if (k > begun)
            continue;
        // longMoveText reuses its buffer, so the first half is formatted into text before the
        // second is asked for. Number and move fill exactly 14 columns up to move 999.
        std::snprintf(text, sizeof text, "%3d. %-9s", k, longMoveText(&shown.moves[2 * k - 2]));
        wmove(w, r, 0);
        waddnstr(w, text, SECOND_HALF_COLUMN);
        if (2 * k <= n) {
            wmove(w, r, SECOND_HALF_COLUMN);
            waddnstr(w, longMoveText(&shown.moves[2 * k - 1]),
                     MOVE_WINDOW_WIDTH - SECOND_HALF_COLUMN);
        }
    }
}

void clockText(std::int64_t micros, char *out, std::size_t size) {
    // For example 3,725,000,000 microseconds are 3725 seconds, shown as 1:02:05. The sign is
    // written apart because the fields are taken from the absolute value.
    std::int64_t s = micros / MICROS_PER_SECOND;
    std::int64_t a = s < 0 ? -s : s;
    std::snprintf(out, size, "%c%4d:%02d:%02d", s > 0 ? ' ' : '-', static_cast<int>(a / 3600),
                  static_cast<int>(a / 60 % 60), static_cast<int>(a % 60));
}

std::int64_t clockRemaining(int side) {
    // Sides -1 and 1 use entries 0 and 2. timeRemaining itself is not changed; the time since
    // lastTC is taken off the copy while that side's clock runs.
    double left = static_cast<double>(timeRemaining[side + 1].load());
    if (timeRunning == side)
        left -= static_cast<double>(searchTime()) - lastTC;
    return static_cast<std::int64_t>(left);
}

void publishSearchLine(const Board *b) {
    // This test keeps the call cheap when nobody asked. Relaxed order is enough, as the moves
    // themselves are passed under the mutex and a late view of the flag costs a delay at most.
    if (!lineWanted.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(lineMutex);
    int n = 0;
    // Starts after the root entry, so game moves stay out; past 30 the deeper moves are dropped.
    for (const UndoEntry *e = b->rootEntry + 1; e <= b->undoTop && n < LINE_SLOTS; ++e)
        publishedLine[n++] = e->move;
    publishedLength = n;
    lineWanted = false;
}

void clearSearchLine() {
    std::lock_guard<std::mutex> lock(lineMutex);
    publishedLength = 0;
}
