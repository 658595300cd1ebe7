// Start-up settings: the processor clock and the configuration file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int PATH_SIZE = 256;
extern char permInfoFileName[PATH_SIZE];
extern char permHashFileName[PATH_SIZE];
extern char permTempFileName[PATH_SIZE];

// The engine's data files (permanent hash) live here unless the
// configuration names other paths; the build sets it to <prefix>/share/kelvo.
#ifndef KELVO_DATA_DIR
#define KELVO_DATA_DIR "/usr/local/share/kelvo"
#endif
inline constexpr const char *DATA_DIR = KELVO_DATA_DIR;

inline constexpr const char *CONFIG_FILE_NAME = "/etc/kelvoenginerc";
// Environment variable that names another configuration file.
inline constexpr const char *CONFIG_ENV_VARIABLE = "KELVO_CONFIG";
// The configuration file to read: $KELVO_CONFIG when set and not empty,
// else CONFIG_FILE_NAME.
const char *configFileName();
inline constexpr const char *CPUINFO_FILE_NAME = "/proc/cpuinfo";

// Size settings read from the configuration file, in bytes.
struct TableSizes {
    std::int64_t mainBytes = 16777216;
    std::int64_t pawnBytes = 4194304;
    std::int64_t pieceBytes = 4194304;
    // Which of the three the file set; those become the start-up requests.
    bool mainFromFile = false, pawnFromFile = false, pieceFromFile = false;
};
extern TableSizes configuredSizes;

// Sets cpuclock (time control) from the "cpu MHz" line of the stream, 1000 when none.
void readCpuClock(std::FILE *cpuinfo);
// Default paths and sizes.
void setConfigDefaults();
// Applies every key line of the stream; the last occurrence of a key wins.
// Lines that match no key are ignored. Returns one text for each key line
// whose value could not be used ("line 3: mainHashSize 1e9: not a whole
// number of bytes, not changed"); the setting then stays as it was.
std::vector<std::string> readConfig(std::FILE *config);
// Tries one line against the six keys; what was wrong with its value, or
// nothing.
std::string applyConfigLine(const char *line);
