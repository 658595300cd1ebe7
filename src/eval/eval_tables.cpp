// Placeholder: replaced by the evaluation tables.
#include "eval/eval_tables.h"
void initEval() {}
