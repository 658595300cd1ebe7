#include "shell/permanent_hash.h"

#include <cstdio>
#include <string>

#include "hash/keys.h"
#include "hash/perm_hash.h"
#include "hash/tables.h"
#include "search/root.h"
#include "shell/config.h"

namespace {

// Depths are counted in 1/256 ply.
constexpr int PLY_DEPTH_UNITS = 256;

void openConfiguredFiles() {
    const std::string problems = openPermHash(permInfoFileName, permHashFileName, permTempFileName);
    // Standard error: the protocols own standard output.
    if (!problems.empty())
        std::fputs(problems.c_str(), stderr);
}

} // namespace

void installPermanentHash() {
    openPermHashHook = openConfiguredFiles;
    rootHooks.preloadHash = preloadHash;
    rootHooks.flushHash = flushHash;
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
