/*
 * Converts the commands' microsecond settings to the seconds that the time-control setters take;
 * refilling the clocks is left to initTC.
 */
#include "shell/clock_settings.h"

#include "search/time_control.h"

namespace {
constexpr double MICROSECONDS_PER_SECOND = 1e6;
}

void applyLevel(const LevelSetting &setting) {
    setTimeControl(setting.moves, static_cast<double>(setting.periodTime) / MICROSECONDS_PER_SECOND);
    setTimeIncrement(static_cast<double>(setting.increment) / MICROSECONDS_PER_SECOND);
    // A fixed time left set would override budgets from the new clocks.
    setFixedMoveTime(0);
}

void applyMoveTime(std::int64_t microseconds) {
    setFixedMoveTime(static_cast<double>(microseconds) / MICROSECONDS_PER_SECOND);
}

void stopClocks() { timeRunning = 0; }
