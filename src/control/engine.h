// The search thread, the hand-over of work to it, and the engine state
// flags shared by the console and the search thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "board/board.h"

// Guard the search state; the search thread waits on searchingCond for
// work. Both live for the whole process, since the search thread is never
// joined and may still wait on them while the process exits.
extern std::mutex &searchingMutex;
extern std::condition_variable &searchingCond;

enum class SearchState {
    idle,    // parked, waiting for a request
    pending, // requested by start(), not yet picked up
    running, // searchm is running on the search thread
};

extern std::atomic<bool> workthreadLocked;
extern std::atomic<bool> searchFini;
extern std::atomic<bool> computerTurn;
extern std::atomic<bool> pondering;
extern std::atomic<int> pondermode;
// Depth limit of every search in 1/256 ply ("sd" lowers it, "new" resets it).
inline constexpr int DEFAULT_DEPTH_LIMIT = 64 * 256;
extern std::atomic<int> depthLimit;

// The reply the running ponder search assumes.
extern Move ponderMoveOld;

// The search thread's body: parks, runs one root search per request.
void workthread();
// Creates the search thread and waits until it is parked. Idempotent.
void startWorkthread();

// Descriptor that becomes readable when a search has ended, so that the
// console loop can wait on input and on the search at once; -1 before the
// search thread exists. drainSearchEnd empties it.
int searchEndDescriptor();
void drainSearchEnd();

// Wall clock (us) of the last search request; the search records its own
// start only once it has prepared the root.
std::uint64_t searchRequestTime();
// Requests a search. A request while one is pending or running does nothing.
void start();
// Stops a running search and cancels a pending one; returns when none runs.
void stop();
// Stops the search so that its result is kept: a pending request is let
// start first, so the search leaves its best move so far.
void stopKeepingResult();
// True when no search is pending or running.
bool stopped();
// The clock step (setTC) for the position on the board. While a search
// runs it owns the board, so the side to move is then the one recorded at
// the search's start.
void clockStep();
// Takes a finished search: true when searchFini was set and the thread is
// idle; clears searchFini. The caller may then read the results.
bool takeFinishedSearch();
// For a command that needs the search thread idle (a table change): stops
// the search keeping its result, so that the console loop plays it when the
// engine was thinking on its own move. Returns whether a search ran;
// resumeSearch then starts analysis or pondering again.
bool pauseSearch();
void resumeSearch(bool wasSearching);
// Ends a ponder search and takes the assumed reply back.
void unPonder();

// Same move for the ponder-hit test: type, from and to agree.
inline bool sameMove(const Move &a, const Move &b) {
    return a.type == b.type && a.from == b.from && a.to == b.to;
}
inline bool isEmptyMove(const Move &m) { return m.from == 0 && m.to == 0; }
