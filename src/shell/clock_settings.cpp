#include "shell/clock_settings.h"

#include "search/time_control.h"

void applyLevel(const LevelSetting &) {}
void applyMoveTime(std::int64_t) {}
void stopClocks() {}
