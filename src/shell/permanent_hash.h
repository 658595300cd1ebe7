// Joins the permanent hash file to start-up, the root search and the
// settings list.
#pragma once

#include <string>
#include <string_view>

// Opens the files named by the configuration when initHash runs (telling
// on standard error, in one line each, what does not work) and lets every
// search preload and flush them.
void installPermanentHash();
// The root search's preload: fills the main table from the file and puts
// the root move first whose result the file knows exactly from the
// deepest search (of equal depths the best one).
void preloadAndOrderRoot();
// The root search's flush after each root move: writes what is pending,
// and after the last move of an iteration also the results one ply below
// the root that the iteration stored.
void flushAfterRootMove();

// The "Permanent hash" and "Permanent hash bounds" checks of the settings
// list.
std::string permanentHashSetting();
std::string applyPermanentHashSetting(std::string_view value);
std::string permanentHashBoundsSetting();
std::string applyPermanentHashBoundsSetting(std::string_view value);
// "Permanent hash depth": the plies a result needs to be kept on disk.
inline constexpr int PERM_DEPTH_MIN_PLIES = 2;
inline constexpr int PERM_DEPTH_MAX_PLIES = 64;
std::string permanentHashDepthSetting();
std::string applyPermanentHashDepthSetting(std::string_view value);
