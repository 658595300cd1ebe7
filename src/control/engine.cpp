#include "control/engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "board/make_move.h"
#include "control/gui_clock.h"
#include "control/input_move.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

std::mutex &searchingMutex = *new std::mutex;
std::condition_variable &searchingCond = *new std::condition_variable;

std::atomic<bool> workthreadLocked{false};
std::atomic<bool> searchFini{false};
std::atomic<bool> computerTurn{false};
std::atomic<bool> pondering{false};
std::atomic<int> pondermode{1};
std::atomic<int> depthLimit{DEFAULT_DEPTH_LIMIT};
Move ponderMoveOld;

namespace {

SearchState searchState = SearchState::idle;
// Self-pipe: the search thread writes a byte after each search.
int searchEndPipe[2] = {-1, -1};
bool firstSearchStarted = false;
std::atomic<std::uint64_t> searchRequestedAt{0};
// Side to move at the root of the running or last started search, recorded
// while the board was still the console's to read.
std::atomic<int> rootSideToMove{1};

// The root search clears stopSearch when it begins, so a stop that arrives
// just before that is repeated at this interval until the search has ended.
constexpr auto STOP_REPEAT_INTERVAL = std::chrono::milliseconds(1);

} // namespace

void workthread() {
    std::unique_lock<std::mutex> lock(searchingMutex);
    workthreadLocked = true;
    initTC();
    for (;;) {
        searchingCond.wait(lock, [] { return searchState == SearchState::pending; });
        searchState = SearchState::running;
        searchingCond.notify_all();
        lock.unlock();
        searchm(depthLimit);
        lock.lock();
        searchState = SearchState::idle;
        searchFini = true;
        searchingCond.notify_all();
        const char wakeByte = 1;
        // A full pipe already wakes the console; the byte may then be dropped.
        if (write(searchEndPipe[1], &wakeByte, 1) < 0) {
        }
    }
}

void startWorkthread() {
    static std::once_flag created;
    std::call_once(created, [] {
        if (pipe(searchEndPipe) == 0) {
            for (int fd : searchEndPipe) {
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        }
        std::thread(workthread).detach();
        while (!workthreadLocked) std::this_thread::yield();
        // The thread releases the mutex only inside its wait.
        std::lock_guard<std::mutex> handshake(searchingMutex);
    });
}

std::uint64_t searchRequestTime() { return searchRequestedAt; }

int searchEndDescriptor() { return searchEndPipe[0]; }

void drainSearchEnd() {
    char bytes[64];
    while (searchEndPipe[0] >= 0 && read(searchEndPipe[0], bytes, sizeof bytes) > 0) {
    }
}

void start() {
    std::lock_guard<std::mutex> lock(searchingMutex);
    if (searchState != SearchState::idle) return;
    if (!firstSearchStarted) {
        // The first search starts from fresh clocks and budgets.
        firstSearchStarted = true;
        initTC();
        reapplyGuiClock();
        setTC();
    }
    rootSideToMove = board.sideToMove;
    searchRequestedAt = searchTime();
    // Cleared here as well as by the search, so that a stop right after
    // this request never sees the previous search's result as this one's.
    rootResultReady = false;
    moveNowRequest = false;
    searchState = SearchState::pending;
    searchingCond.notify_all();
}

namespace {
void stopSearchThread(bool cancelPending) {
    std::unique_lock<std::mutex> lock(searchingMutex);
    if (searchState == SearchState::pending) {
        if (cancelPending) {
            searchState = SearchState::idle;
            return;
        }
        searchingCond.wait(lock, [] { return searchState != SearchState::pending; });
    }
    // A stop that keeps the result lets the search finish a root move
    // first; the root search itself stops as soon as it has one.
    if (!cancelPending)
        moveNowRequest = true;
    while (searchState == SearchState::running) {
        if (cancelPending || rootResultReady)
            stopSearch = true;
        searchingCond.wait_for(lock, STOP_REPEAT_INTERVAL);
    }
    moveNowRequest = false;
}
} // namespace

void stop() { stopSearchThread(true); }
void stopKeepingResult() { stopSearchThread(false); }

void clockStep() {
    if (stopped()) {
        applyGuiClock(board.sideToMove);
        setTC();
    } else {
        applyGuiClock(rootSideToMove);
        setTCForSide(rootSideToMove);
    }
}

bool stopped() {
    std::lock_guard<std::mutex> lock(searchingMutex);
    return searchState == SearchState::idle;
}

bool takeFinishedSearch() {
    std::lock_guard<std::mutex> lock(searchingMutex);
    if (!searchFini || searchState != SearchState::idle) return false;
    searchFini = false;
    return true;
}

bool pauseSearch() {
    bool wasSearching = !stopped();
    stopKeepingResult();
    return wasSearching;
}

void resumeSearch(bool wasSearching) {
    if (!wasSearching || positionInvalid)
        return;
    if (mode == MODE_ANALYZE || pondering) {
        searchFini = false;
        start();
    }
}

void unPonder() {
    if (!pondering) return;
    stop();
    deleteRep(&board);
    board.sideToMove = -board.sideToMove;
    undoMove(&board);
    pondering = false;
    searchFini = false;
}
