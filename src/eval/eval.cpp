// Placeholder: replaced by the static evaluation.
#include "eval/eval.h"
void eval(Board *) {}
