/*
 * Stores the debug level and switches the evaluation dump with it.
 */
#include "shell/diagnostics.h"

#include "eval/eval.h"
#include "search/options.h"

void setDebugLevel(int level) {
    flags.debugLevel = level;
    evalDumpWanted = level >= EVAL_DUMP_DEBUG_LEVEL;
}
