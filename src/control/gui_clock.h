// The interface's clock readings ("time", "otim"). An interface that sends
// them keeps the real clocks; the engine's own clocks are then set from its
// figures before each of the engine's searches, so the two cannot drift
// apart. Without them the engine's own clocks stand.
#pragma once

#include <cstdint>

// Remaining time of the engine's side and of its opponent, in
// microseconds; a negative reading counts as none left.
void setGuiEngineTime(std::int64_t microseconds);
void setGuiOpponentTime(std::int64_t microseconds);

// Writes the readings received since the last call into the clocks, the
// engine playing `engineSide` (+1 White, -1 Black), and forgets them. Runs
// right before the clock step that budgets one of the engine's searches.
void applyGuiClock(int engineSide);
// Writes the readings applied last once more: the first search of the
// run resets the clocks before it starts.
void reapplyGuiClock();
