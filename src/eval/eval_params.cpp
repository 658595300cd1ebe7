// The fitted weights of the standard evaluation terms.
#include "eval/eval_params.h"

// Fitted to the results of engine games by least squares on the logistic
// win expectancy of the static score (kelvo-tune fit): 116 000 quiet
// positions of 1 650 games between the engine, its tuned search and
// another engine, each weight held within half and twice its standard
// value, the weights of the fifth round. Later rounds lowered the error
// further but played no better.
const EvalWeights FITTED_EVAL_WEIGHTS = [] {
    EvalWeights w;
    w.knightValue = 216;
    w.bishopValue = 224;
    w.rookValue = 356;
    w.queenValue = 720;
    w.pieceTable = 200;
    w.pawnMiddle = 60;
    w.pawnEnd = 200;
    w.kingMiddle = 60;
    w.kingEnd = 200;
    w.rookFile = 20;
    w.outpost = 12;
    w.bishopColour = 4;
    w.development = 4;
    w.kingRay = 4;
    w.storm = 4;
    w.supported = 200;
    w.candidate = 60;
    w.doubled = 60;
    w.rearmost = 4;
    w.rearmostOpen = 8;
    w.bishopPair = 32;
    w.shelterStep = 6;
    w.shelterBase = -36;
    w.noOwnPawn = -28;
    w.rookShutIn = -56;
    w.shieldNear = 24;
    w.shieldFar = 12;
    return w;
}();
