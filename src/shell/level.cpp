/*
 * Turns the words of the time-control commands into numbers, with times in microseconds.
 * readInteger and readDecimal accept a word only as a whole; readSeconds and readLevel build on
 * them and add the ranges. Each function writes its result only after the last check, so a refused
 * text leaves the caller's value as it was.
 */
#include "shell/level.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr double MICROSECONDS_PER_SECOND = 1e6;
// Longest time a command may set: a year, far beyond any game.
constexpr double MAX_SECONDS = 365.0 * 24 * 3600;
} // namespace

bool readInteger(const char *text, long *value) {
    if (!text || !*text) return false;
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it; a stale ERANGE would refuse a good
    // number.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // For "40x" end stops at the x, so the word is refused.
    if (*end || errno == ERANGE) return false;
    *value = v;
    return true;
}

bool readDecimal(const char *text, double *value) {
    if (!text || !*text) return false;
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    // strtod also reads "inf" and "nan", which the last test keeps out.
    if (*end || errno == ERANGE || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool readSeconds(const char *text, std::int64_t *microseconds) {
    double seconds;
    if (!readDecimal(text, &seconds) || seconds < 0 || seconds > MAX_SECONDS) return false;
    *microseconds = std::llround(seconds * MICROSECONDS_PER_SECOND);
    return true;
}

bool readLevel(const char *moves, const char *time, const char *increment, LevelSetting *out) {
    long periodMoves;
    if (!readInteger(moves, &periodMoves) || periodMoves < 0 || periodMoves > 100000) return false;

    double seconds;
    if (!time) return false;
    const char *colon = std::strchr(time, ':');
    if (colon) {
        char minutesText[32];
        std::size_t n = static_cast<std::size_t>(colon - time);
        // Refuses ":30", and minutes too long for the buffer with its terminating zero.
        if (n == 0 || n >= sizeof minutesText) return false;
        std::memcpy(minutesText, time, n);
        minutesText[n] = 0;
        long minutes;
        double extra;
        if (!readInteger(minutesText, &minutes) || minutes < 0) return false;
        if (!readDecimal(colon + 1, &extra) || extra < 0) return false;
        // "5:30" gives 5 * 60 + 30 = 330 seconds. The seconds may exceed 59: "1:90" gives 150.
        seconds = minutes * 60.0 + extra;
    } else {
        double minutes;
        if (!readDecimal(time, &minutes) || minutes < 0) return false;
        seconds = minutes * 60.0;
    }
    if (seconds > MAX_SECONDS) return false;

    std::int64_t incrementTime = 0;
    if (increment && !readSeconds(increment, &incrementTime)) return false;

    out->moves = static_cast<int>(periodMoves);
    out->periodTime = std::llround(seconds * MICROSECONDS_PER_SECOND);
    out->increment = incrementTime;
    return true;
}
