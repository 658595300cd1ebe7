#include "shell/game_settings.h"

#include <algorithm>
#include <cstdlib>

#include "control/engine.h"
#include "hash/tables.h"

namespace {

constexpr std::int64_t BYTES_PER_MB = 1048576;
// Start-up shares of the tables: main 32, pawn 8, white and black pieces 8
// each, out of 56.
constexpr std::int64_t MAIN_SHARE = 32;
constexpr std::int64_t CACHE_SHARE = 8;
constexpr std::int64_t ALL_SHARES = MAIN_SHARE + 3 * CACHE_SHARE;
// With the main table first: each cache takes a sixteenth and the main
// table the rest. The caches hold far fewer positions than the main table
// needs in a search of a few seconds.
constexpr std::int64_t FIRST_CACHE_SHARE = 1;
constexpr std::int64_t FIRST_ALL_SHARES = 16;

bool mainTableFirst = false;
// What the last "memory" asked for, to be shared again when the split
// changes; 0 before any.
long long lastMemoryMegabytes = 0;

std::string wholeMegabytes(const HashTable &t) {
    return std::to_string(std::max<std::int64_t>(
        1, (static_cast<std::int64_t>(t.size) + BYTES_PER_MB / 2) / BYTES_PER_MB));
}

// The value has passed the option's range check already.
std::int64_t megabytesOf(std::string_view value) {
    return std::strtoll(std::string(value).c_str(), nullptr, 10);
}

// The search must not probe a table while it is replaced.
template <class Change> void withSearchPaused(Change change) {
    bool wasSearching = pauseSearch();
    change();
    resumeSearch(wasSearching);
}

} // namespace

std::string mainTableMegabytes() { return wholeMegabytes(mainHash); }
std::string pawnCacheMegabytes() { return wholeMegabytes(pawnHash); }
std::string pieceCacheMegabytes() { return wholeMegabytes(whiteHash); }

std::string applyMainTableMegabytes(std::string_view value) {
    withSearchPaused([&] { allocHash(&mainHash, megabytesOf(value) * BYTES_PER_MB); });
    return {};
}

std::string applyPawnCacheMegabytes(std::string_view value) {
    withSearchPaused([&] { allocHash(&pawnHash, megabytesOf(value) * BYTES_PER_MB); });
    return {};
}

std::string applyPieceCacheMegabytes(std::string_view value) {
    withSearchPaused([&] {
        allocHash(&whiteHash, megabytesOf(value) * BYTES_PER_MB);
        allocHash(&blackHash, megabytesOf(value) * BYTES_PER_MB);
    });
    return {};
}

std::string ponderSetting() { return pondermode ? "1" : "0"; }

std::string applyPonderSetting(std::string_view value) {
    pondermode = value == "1" ? 1 : 0;
    if (!pondermode)
        unPonder();
    return {};
}

std::string mainTableFirstSetting() { return mainTableFirst ? "1" : "0"; }

std::string applyMainTableFirstSetting(std::string_view value) {
    const bool first = value == "1";
    if (first != mainTableFirst) {
        mainTableFirst = first;
        if (lastMemoryMegabytes != 0)
            setTableMemory(lastMemoryMegabytes);
    }
    return {};
}

long long setTableMemory(long long megabytes) {
    megabytes = std::clamp(megabytes, MIN_MEMORY_MB, MAX_MEMORY_MB);
    lastMemoryMegabytes = megabytes;
    const std::int64_t bytes = megabytes * BYTES_PER_MB;
    const std::int64_t cacheBytes = mainTableFirst ? bytes * FIRST_CACHE_SHARE / FIRST_ALL_SHARES
                                                   : bytes * CACHE_SHARE / ALL_SHARES;
    const std::int64_t mainBytes =
        mainTableFirst ? bytes - 3 * cacheBytes : bytes * MAIN_SHARE / ALL_SHARES;
    // All four at once, so the old sizes do not count against the new
    // ones under the tables' common memory limit.
    withSearchPaused([&] { allocAllTables(mainBytes, cacheBytes, cacheBytes); });
    return megabytes;
}
