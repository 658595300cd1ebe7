// Time-control settings made by the commands.
#pragma once

#include <cstdint>

#include "shell/level.h"

// Sets moves per period, period time and increment for both sides, and
// ends a fixed time per move.
void applyLevel(const LevelSetting &setting);
// A fixed time per move in microseconds ("st").
void applyMoveTime(std::int64_t microseconds);
// No side's clock runs.
void stopClocks();
