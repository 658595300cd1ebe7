// Debugging aids a user switches on with the "debug" command.
#pragma once

// From this debug level on, every evaluation writes its square tables to
// "eval.csv" in the working directory.
inline constexpr int EVAL_DUMP_DEBUG_LEVEL = 1;

// Sets flags.debugLevel and the aids that depend on it.
void setDebugLevel(int level);
