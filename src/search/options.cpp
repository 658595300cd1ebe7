/*
 * Defines the option globals that other files reach through extern.
 */
#include "search/options.h"

EngineFlags flags;
// Any start value but MODE_ANALYZE leaves book moves possible.
std::atomic<int> mode{MODE_PLAY};
