#include "eval/passers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "eval/activity.h"
#include "eval/dyn_eval.h"
#include "eval_test_util.h"

namespace {

using Passers = EvalTest;

EvalParams scales(int king, int path) {
    EvalParams p;
    p.passedKing = king;
    p.passedPath = path;
    return p;
}

double passersOf(const std::string &fen, const EvalParams &params) {
    setUp(fen.c_str());
    return passerScore(&board, params, mwght[board.nonPawnMaterial]);
}

TEST_F(Passers, RuleOfTheSquareDecidesAnUnstoppablePawn) {
    struct Case {
        const char *fen;
        bool unstoppable;
    } cases[] = {
        {"8/8/8/1P3k2/8/8/8/4K3 w - -", true},   // four steps from b8, three to go
        {"8/8/8/1P3k2/8/8/8/4K3 b - -", false},  // the move brings the king into the square
        {"8/8/8/1P2k3/8/8/8/4K3 w - -", false},  // inside the square
        {"8/8/7k/8/8/8/1P6/4K3 w - -", true},    // the double step saves a move
        {"8/8/6k1/8/8/8/1P6/4K3 w - -", false},  // ... but not two
        {"8/8/8/1P3k2/8/8/8/4K2n w - -", false}, // a knight may still stop it
        {"1K6/8/8/1P3k2/8/8/8/8 w - -", false},  // its own king stands in the way
    };
    for (const Case &c : cases) {
        const double score = passersOf(c.fen, scales(100, 0));
        EXPECT_EQ(score > 200, c.unstoppable) << c.fen << ": " << score;
        EXPECT_EQ(passersOf(mirrored(c.fen), scales(100, 0)), -score) << c.fen;
    }
}

TEST_F(Passers, KingsAndPathOrderTheScores) {
    // Kept away from a race by the rook, so that only distances and the
    // path count.
    struct Case {
        const char *better, *worse;
        EvalParams params;
    } cases[] = {
        // The enemy king far from the pawn, and near.
        {"k7/8/4P3/8/3K4/8/7r/8 w - -", "4k3/8/4P3/8/3K4/8/7r/8 w - -", scales(100, 0)},
        // The own king near the pawn, and far.
        {"k7/8/3KP3/8/8/8/7r/8 w - -", "k7/8/4P3/8/8/8/7r/K7 w - -", scales(100, 0)},
        // The pawn further on.
        {"k7/8/4P3/8/3K4/8/7r/8 w - -", "k7/8/8/4P3/3K4/8/7r/8 w - -", scales(100, 100)},
        // A free path, the way ahead blocked further on, the square in front held.
        {"k7/8/4P3/8/3K4/8/7r/8 w - -", "k3r3/8/4P3/8/3K4/8/8/8 w - -", scales(0, 100)},
        {"k3r3/8/4P3/8/3K4/8/8/8 w - -", "k7/4r3/4P3/8/3K4/8/8/8 w - -", scales(0, 100)},
    };
    for (const Case &c : cases)
        EXPECT_GT(passersOf(c.better, c.params), passersOf(c.worse, c.params))
            << c.better << " against " << c.worse;
}

TEST_F(Passers, NothingCountsBeforeTheEndingOrBelowTheThirdRank) {
    // A passed d-pawn with every piece still on the board.
    EXPECT_EQ(passersOf("rnbqkbnr/ppp1pppp/8/3P4/8/8/PPP2PPP/RNBQKBNR w KQkq -", scales(400, 400)),
              0);
    // A passed pawn on the second rank, the enemy king inside its square.
    EXPECT_EQ(passersOf("7r/8/8/8/5k2/8/1P6/4K3 w - -", scales(400, 400)), 0);
    EXPECT_EQ(passersOf("k7/8/4P3/8/3K4/8/7r/8 w - -", scales(0, 0)), 0);
}

TEST_F(Passers, EvaluationAddsTheTermsOnlyWhenAsked) {
    const char *fen = "k7/8/4P3/8/3K4/8/7r/8 w - -";
    setUp(fen);
    setEvalParams(EvalParams{});
    const float standard = dynEval(&board);
    setEvalParams(scales(100, 100));
    const float withPassers = dynEval(&board);
    const double expected = passersOf(fen, scales(100, 100)) / 64;
    setEvalParams(EvalParams{});
    EXPECT_GT(expected, 0.25);
    EXPECT_NEAR(withPassers - standard, expected, 1.0 / 64);
    EXPECT_EQ(dynEval(&board), standard);
}

} // namespace
