// Evaluation terms beyond the standard ones, each with a neutral value,
// and the weights of the standard terms.
//
// With every field at its neutral value the evaluation is the standard
// one, score for score. The search copies the requested settings into
// evalParams when a search starts, so the values never change while the
// evaluation runs.
#pragma once

// Weights of the standard evaluation terms. The defaults are the standard
// values, in the units the terms are built in (1/64 pawn, or percent of a
// standard table), so that the default weights give the standard scores
// bit for bit.
struct EvalWeights {
    // Material, 1/64 pawn.
    int pawnValue = 56;
    int knightValue = 176;
    int bishopValue = 192;
    int rookValue = 320;
    int queenValue = 576;
    // Placement tables, percent.
    int pieceTable = 100; // rook, bishop, queen and knight tables
    int pawnMiddle = 100;
    int pawnEnd = 100;
    int kingMiddle = 100;
    int kingEnd = 100;
    // Square-table terms built from the root position, 1/64 pawn (the
    // development, king-ray and storm units count in the middle game only).
    int rookFile = 16;    // open and half-open files, behind passed pawns
    int outpost = 8;      // knight outposts, blockade of passed pawns
    int bishopColour = 2; // own and enemy pawns on a lone bishop's colour
    int development = 8;
    int kingRay = 8; // pieces on lines towards the enemy king
    int storm = 8;   // pawns advancing on the enemy king
    int tradeStep = 8;
    // Pawn structure per node, percent of the standard tables.
    int passed = 100;
    int connected = 100;
    int supported = 100;
    int candidate = 100;
    int doubled = 100;
    // Pawn structure, bishop pair and king shelter per node, 1/64 pawn.
    int rearmost = 8;
    int rearmostOpen = 16;
    int bishopPair = 16;
    int shelterStep = 10;
    int shelterBase = -60;
    int noOwnPawn = -40;
    int noEnemyPawn = -20;
    int rookShutIn = -32;
    int shieldNear = 40;
    int shieldFar = 20;

    bool operator==(const EvalWeights &) const = default;
};

// The weights fitted to game results, chosen by the EvalWeights setting.
extern const EvalWeights FITTED_EVAL_WEIGHTS;

struct EvalParams {
    int mobility = 0;      // scale of the piece mobility term in percent; 0 = none
    int rookSeventh = 0;   // rook on the seventh rank (queen half), 1/64 pawn; 0 = none
    int kingZone = 0;      // scale of attacks on the squares around a king in percent; 0 = none
    int attackScale = 100; // scale of the placement attack on a king in percent
    int threats = 0;       // scale of pieces standing attacked in percent; 0 = none
    int passedKing = 0;    // kings near and far from passed pawns, unstoppable pawns, percent;
                           // 0 = none
    int passedPath = 0;    // free paths of passed pawns, percent; 0 = none
    int kingFiles = 0;     // files beside a king that lost its castling rights with no own
                           // pawn on them, 1/64 pawn each; 0 = none
    int passedMiddle = 100;  // passed pawns in the middle game, percent of their value; the
                             // ending keeps the full value
    int space = 0;           // centre pawns on their fourth to sixth rank in the middle game,
                             // 1/64 pawn each; 0 = none
    int undeveloped = 0;     // knights and bishops on their first squares in the middle game,
                             // 1/64 pawn each against their side; 0 = none
    int earlyQueen = 0;      // a queen off its square in the middle game, 1/64 pawn for each
                             // own knight and bishop still on its first square; 0 = none
    int kingFileAttack = 0;  // a rook or queen on a file without an own pawn at most a file
                             // from the enemy king, in the middle game, 1/64 pawn each;
                             // 0 = none
    int rookFiles = 0;       // a rook on a file without an own pawn, twice on one without
                             // pawns, 1/64 pawn; 0 = none
    int queenPlacement = 100; // the queen's placement table in percent of the other pieces'
                              // (the rook, bishop and knight tables)
    int kingPlacement = 100;  // the king's middle-game placement table in percent of its
                              // weight
    int middlePawnValue = 0; // a pawn's material value in the middle game, 1/64 pawn, blended
                             // with the weights' pawn value by the phase; 0 = that value alone
    int lazyMargin = 0;      // the piece activity is left out where the rest of the score lies
                             // this far outside the window, 1/64 pawn; 0 = always counted
    int drawShare = 100;     // share of the score kept, percent, when the side ahead has no
                             // pawns and at most a minor piece more; with opposite bishops
                             // alone, half-way to it; 100 = the full score
    int rookPawnDraw = 0;    // 1: a bare king on or beside the promotion square of rook's
                             // pawns on one file, against a king with those pawns and only
                             // bishops that cannot cover that square, is a known draw
    EvalWeights weights;

    bool operator==(const EvalParams &) const = default;

    // Whether the per-node piece activity walk has anything to compute.
    bool activity() const {
        return mobility != 0 || rookSeventh != 0 || kingZone != 0 || threats != 0;
    }
    // Whether the passed-pawn terms of the ending have anything to compute.
    bool passers() const { return passedKing != 0 || passedPath != 0; }
};

extern EvalParams evalParams;
