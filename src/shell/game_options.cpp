/*
 * Supplies three rows of the engine's settings list together with the functions behind them. Each
 * row pairs a reader, which turns the engine's live variable into text, with an apply function,
 * which sets that variable from text already checked against the row's type and range. No copy of
 * a setting is kept here, so a dialogue shows what the engine uses now.
 */
#include "shell/game_options.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "control/engine.h"
#include "hash/tables.h"
#include "search/options.h"
#include "shell/output.h"

namespace {

constexpr long long MIN_HASH_MEGABYTES = 1;
constexpr long long MAX_HASH_MEGABYTES = 65536;
// 64 bits wide, since the largest table, 65536 * 1048576 = 2^36 bytes, overflows a 32-bit product.
constexpr std::int64_t BYTES_PER_MEGABYTE = 1048576;

std::string hashNow() { return std::to_string(mainHash.size >> 20); }

// The table belongs to the search thread while it searches, so a running
// search is stopped first (its result kept) and analysis goes on after.
std::string applyHash(std::string_view value) {
    // std::stoll throws on text that is no number, so this relies on the type check made before.
    const long long megabytes = std::stoll(std::string(value));
    // Must be read before the stop below, which would hide that a search was running.
    const bool wasSearching = !stopped();
    stopKeepingResult();
    allocHash(&mainHash, megabytes * BYTES_PER_MEGABYTE);
    // Reports the size the table has after the allocation, not the size asked for.
    output("main hashtable set to %d MBytes, %d k Entrys\n", static_cast<int>(mainHash.size >> 20),
           static_cast<int>(mainHash.entries >> 10));
    if (wasSearching && (mode == MODE_ANALYZE || pondering)) {
        searchFini = false;
        start();
    }
    return {};
}

std::string ponderNow() { return pondermode ? "1" : "0"; }

std::string applyPonder(std::string_view value) {
    pondermode = value == "1" ? 1 : 0;
    // Pondering switched off also ends a ponder search under way.
    if (!pondermode)
        unPonder();
    return {};
}

std::string ownBookNow() { return flags.noBook ? "0" : "1"; }

std::string applyOwnBook(std::string_view value) {
    // The flag is stored the other way round: "1" clears noBook.
    flags.noBook = value != "1";
    return {};
}

EngineOption row(const char *name, OptionType type, std::string (*now)(),
                 std::string (*apply)(std::string_view)) {
    EngineOption option;
    option.name = name;
    option.type = type;
    option.current = now;
    option.apply = apply;
    return option;
}

} // namespace

void addGameOptions(std::vector<EngineOption> *options) {
    EngineOption hash = row("Hash", OptionType::Spin, hashNow, applyHash);
    hash.min = MIN_HASH_MEGABYTES;
    hash.max = MAX_HASH_MEGABYTES;
    options->push_back(hash);
    options->push_back(row("Ponder", OptionType::Check, ponderNow, applyPonder));
    options->push_back(row("OwnBook", OptionType::Check, ownBookNow, applyOwnBook));
}
