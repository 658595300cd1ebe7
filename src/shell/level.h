// Reading the numbers of the time-control commands.
#pragma once

#include <cstdint>

struct LevelSetting {
    int moves = 0;                // moves per period, 0 for the whole game
    std::int64_t periodTime = 0;  // microseconds per period
    std::int64_t increment = 0;   // microseconds added after each own move
};

// "level <moves> <time> [<increment>]": time is minutes or minutes:seconds
// (seconds may carry decimals), the increment decimal seconds. False when
// a number does not read; the setting is then untouched.
bool readLevel(const char *moves, const char *time, const char *increment, LevelSetting *out);
// A decimal number of seconds ("10", "10.0", "0.5") in microseconds.
bool readSeconds(const char *text, std::int64_t *microseconds);
// A whole decimal number; the entire word must be the number.
bool readInteger(const char *text, long *value);
// A decimal number; the entire word must be the number.
bool readDecimal(const char *text, double *value);
