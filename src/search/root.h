// Root search with iterative deepening.
//
// searchm chooses a move for the position in `board`: from the opening book
// when it can, otherwise by iterative deepening from two plies on, each
// iteration searching every root move with the window (alpha, 128). It
// runs on the search thread, or directly on the calling thread (test suites,
// book minimax); stopSearch, t0 and t1 may be changed by another thread
// while it runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"

// The move to play; empty (from = to = 0) when the position has no legal
// move or is illegal. An aborted search keeps the best move of the last
// root move whose search finished; when not even the first one finished,
// it holds the first legal move of the ordered root list.
extern Move returnMove;

// Expected reply after returnMove: the second move of the principal
// variation when the table still holds it and it is legal; else empty.
extern Move ponderMove;

// Expected move of a test position, set by the test commands. Whenever the
// best root move gets its from and to squares, the time since the start of
// the search and the moves made so far are kept in solutionTime (us) and
// solutionMoves; a change to another best move clears both again.
extern Move breakMove;
extern std::uint64_t solutionTime;
extern std::uint64_t solutionMoves;

// How far below the best book score a book move may be and still be played.
extern float bookLimit;

// Plies of the first iteration: a depth limit below this (in 1/256 ply)
// searches nothing.
inline constexpr int FIRST_ITERATION_DEPTH = 512;

// The root moves in the order of the last iteration: each move that became
// best was moved to the front. Written by searchm on its thread.
extern Move rootMoveList[MAX_MOVES];
extern int rootMoveCount;

// A stop that keeps the search's result ("move now", a pause for a table
// change) must not cut the search before it has a move it finished: the
// console sets moveNowRequest, and the root search turns it into stopSearch
// once rootResultReady is set, that is once a root move has been searched
// to its end in this search. Both are shared with the console thread.
extern std::atomic<bool> moveNowRequest;
extern std::atomic<bool> rootResultReady;

// The root move being searched now, packed by packRootMove, for the
// status line of analysis (the move list itself is the search thread's).
extern std::atomic<std::int32_t> currentRootMove;
inline std::int32_t packRootMove(const Move &m) {
    return (m.from << 16) | (m.to << 4) | (m.type & 15);
}
inline Move unpackRootMove(std::int32_t code) {
    Move m{};
    m.from = code >> 16;
    m.to = (code >> 4) & 0xFFF;
    m.type = static_cast<std::int8_t>(code & 15);
    return m;
}

// Search the position in `board` up to maxDepth (1/256 ply; 16384 is the
// usual limit of 64 plies; a limit of N plies is N * 256). Results:
// returnMove, ponderMove, and the stats fields bestRootMove, bestRootScore,
// iterationDepth, rootMoves.
//
// Budgets (t0 soft, t1 hard, time_control.h) never cut the two-ply
// iteration, so even the smallest budget answers with a two-ply move; the
// hard budget then ends the search within a fraction of a millisecond.
// A limit below two plies searches nothing and plays the first legal move
// of the statically ordered list. A search stopped before any root move of
// an iteration was scored reports the score of the iteration before.
// The search ends early with a single legal move (after two plies) and
// when it finds a mate beyond two plies, also when it ponders or analyses.
void searchm(int maxDepth);

// Places where other parts of the engine join the root search. Each is
// called only when set; all default to nullptr and run on the thread that
// runs searchm.
struct RootSearchHooks {
    // Posts the thinking lines from stats: called whenever the best root
    // move changes (once stats.searchGenerated exceeds flags.postThreshold)
    // and once when the search ends. Installed by the display.
    void (*postLines)();
    // Called at the start of every search while flags.log is set, before
    // anything else happens: opens the game log when none is open yet and
    // writes the board to it. Installed by the display.
    void (*startLog)();
    // Writes the book moves of the position in `board` into `list` (room
    // for MAX_MOVES), each with its book score in `score`, and returns the
    // end. Called unless flags.noBook is set.
    Move *(*bookMoves)(Move *list);
    // Loads the permanent table entries into the main table after it has
    // been emptied at the start of the search.
    void (*preloadHash)();
    // Called after every root move, to write out what the permanent table
    // has gathered.
    void (*flushHash)();
};

extern RootSearchHooks rootHooks;
