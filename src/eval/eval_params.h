// Evaluation terms beyond the standard ones, each with a neutral value.
//
// With every field at its neutral value the evaluation is the standard
// one, score for score. The search copies the requested settings into
// evalParams when a search starts, so the values never change while the
// evaluation runs.
#pragma once

struct EvalParams {
    int mobility = 0;      // scale of the piece mobility term in percent; 0 = none
    int rookSeventh = 0;   // rook on the seventh rank (queen half), 1/64 pawn; 0 = none
    int kingZone = 0;      // scale of attacks on the squares around a king in percent; 0 = none
    int attackScale = 100; // scale of the placement attack on a king in percent

    bool operator==(const EvalParams &) const = default;

    // Whether the per-node piece activity walk has anything to compute.
    bool activity() const { return mobility != 0 || rookSeventh != 0 || kingZone != 0; }
};

extern EvalParams evalParams;
