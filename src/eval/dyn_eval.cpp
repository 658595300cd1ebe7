// Placeholder: replaced by the dynamic evaluation.
#include "eval/dyn_eval.h"
float dynEval(Board *) { return 0.0f; }
