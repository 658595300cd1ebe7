// Settings a GUI changes through its engine dialogue or "memory": the sizes
// of the main table and the caches, and pondering. A running search is
// paused around a table change and keeps its result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Largest size the dialogue offers, in megabytes.
inline constexpr long long MAX_MAIN_TABLE_MB = 2048;
inline constexpr long long MAX_CACHE_MB = 1024;
// "memory N": all tables together, in megabytes.
inline constexpr long long MIN_MEMORY_MB = 1;
inline constexpr long long MAX_MEMORY_MB = 4096;

// The table sizes now, in whole megabytes (at least 1, so that a dialogue
// can show them).
std::string mainTableMegabytes();
std::string pawnCacheMegabytes();
std::string pieceCacheMegabytes();
// Apply a checked value in megabytes; an empty string means done.
std::string applyMainTableMegabytes(std::string_view value);
std::string applyPawnCacheMegabytes(std::string_view value);
std::string applyPieceCacheMegabytes(std::string_view value);

// Pondering on (1) or off (0); off also ends a ponder search under way.
std::string ponderSetting();
std::string applyPonderSetting(std::string_view value);

// Shares `megabytes` (clamped to MIN_MEMORY_MB .. MAX_MEMORY_MB) among the
// main table and the three caches in the proportions of their start-up
// sizes. Returns the megabytes used after the clamp.
long long setTableMemory(long long megabytes);
