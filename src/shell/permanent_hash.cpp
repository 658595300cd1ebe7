#include "shell/permanent_hash.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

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

void flushAfterRootMove() {
    // The last root move of the list searched to its end completes the
    // iteration; one stopped on the way has no result of its own.
    if (stats.rootMoveIndex == rootMoveCount - 1 && !stopSearch.load(std::memory_order_relaxed))
        permIterationDone();
    flushHash();
}

void installPermanentHash() {
    openPermHashHook = openConfiguredFiles;
    rootHooks.preloadHash = preloadHash;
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
