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

long long setTableMemory(long long megabytes) {
    megabytes = std::clamp(megabytes, MIN_MEMORY_MB, MAX_MEMORY_MB);
    const std::int64_t bytes = megabytes * BYTES_PER_MB;
    // All four at once, so the old sizes do not count against the new
    // ones under the tables' common memory limit.
    withSearchPaused([&] {
        allocAllTables(bytes * MAIN_SHARE / ALL_SHARES, bytes * CACHE_SHARE / ALL_SHARES,
                       bytes * CACHE_SHARE / ALL_SHARES);
    });
    return megabytes;
}
