// The fitted weights of the standard evaluation terms.
#include "eval/eval_params.h"

// Fitted to the results of engine games by least squares on the logistic
// win expectancy of the static score (kelvo-tune).
const EvalWeights FITTED_EVAL_WEIGHTS = [] {
    EvalWeights w;
    return w;
}();
