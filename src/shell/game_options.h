// The settings every interface expects of an engine: the size of the main
// table, pondering, and the opening book.
#pragma once

#include <vector>

#include "shell/engine_options.h"

// Appends the rows "Hash" (spin, megabytes of the main table), "Ponder"
// (check) and "OwnBook" (check).
void addGameOptions(std::vector<EngineOption> *options);
