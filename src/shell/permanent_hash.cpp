#include "shell/permanent_hash.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "board/make_move.h"
#include "hash/keys.h"
#include "hash/perm_hash.h"
#include "hash/tables.h"
#include "search/root.h"
#include "search/search.h"
#include "shell/config.h"

namespace {

// Depths are counted in 1/256 ply.
constexpr int PLY_DEPTH_UNITS = 256;

// xboard reads the engine's standard error on the pipe of its standard
// output and takes every line as protocol: a line that mentions a missing
// file or a refused permission makes it drop the engine as one that failed
// to start. Reports then stay unsaid; the engine works without the files.
bool errorsReachTheInterface() {
    struct stat out, err;
    if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return false;
    const bool sameFile = out.st_dev == err.st_dev && out.st_ino == err.st_ino;
    return sameFile && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
}

void openConfiguredFiles() {
    const std::string problems = openPermHash(permInfoFileName, permHashFileName, permTempFileName);
    // Standard error: the protocols own standard output.
    if (!problems.empty() && !errorsReachTheInterface())
        std::fputs(problems.c_str(), stderr);
}

} // namespace

void preloadAndOrderRoot() {
    preloadHash();
    // Without a file nothing is loaded, and making the root moves to look
    // would only cost time.
    if (!permHashReadable() || !permHashEnabled.load(std::memory_order_relaxed))
        return;
    // The root move the file knows as best goes first: of the moves whose
    // resulting position holds an exact result, the one from the deepest
    // search, of equal depths the best for the side to move. That search's
    // last finished iteration then comes back at once from the first
    // move's score, against which the other moves' bounds were stored.
    Board *const b = &board;
    const int side = b->sideToMove;
    int best = -1, bestDepth = 0, bestScore = 0;
    for (int i = 0; i < rootMoveCount; ++i) {
        doMove(b, &rootMoveList[i]);
        const HashEntry *e = findHashEntry(b->mainKey, -side, positionRights(b, -side));
        undoMove(b);
        if (!e || !e->loaded || e->bound != BOUND_EXACT)
            continue;
        const int score = -e->score;
        if (best < 0 || e->depth > bestDepth || (e->depth == bestDepth && score > bestScore)) {
            best = i;
            bestDepth = e->depth;
            bestScore = score;
        }
    }
    if (best > 0) {
        const Move m = rootMoveList[best];
        for (int k = best; k > 0; k--)
            rootMoveList[k] = rootMoveList[k - 1];
        rootMoveList[0] = m;
    }
}

void flushAfterRootMove() {
    // The last root move of the list searched to its end completes the
    // iteration; one stopped on the way has no result of its own.
    if (stats.rootMoveIndex == rootMoveCount - 1 && !stopSearch.load(std::memory_order_relaxed))
        permIterationDone();
    flushHash();
}

void installPermanentHash() {
    openPermHashHook = openConfiguredFiles;
    rootHooks.preloadHash = preloadAndOrderRoot;
    rootHooks.flushHash = flushAfterRootMove;
}

std::string permanentHashSetting() { return permHashEnabled.load() ? "1" : "0"; }

std::string applyPermanentHashSetting(std::string_view value) {
    permHashEnabled.store(value == "1");
    return {};
}

std::string permanentHashBoundsSetting() { return permHashBounds.load() ? "1" : "0"; }

std::string applyPermanentHashBoundsSetting(std::string_view value) {
    permHashBounds.store(value == "1");
    return {};
}

std::string permanentHashDepthSetting() {
    return std::to_string(deepStoreMinDepth.load() / PLY_DEPTH_UNITS);
}

std::string applyPermanentHashDepthSetting(std::string_view value) {
    deepStoreMinDepth.store(std::stoi(std::string(value)) * PLY_DEPTH_UNITS);
    return {};
}
