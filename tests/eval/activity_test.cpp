#include "eval/activity.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "eval/dyn_eval.h"
#include "eval_test_util.h"

namespace {

using Activity = EvalTest;

EvalParams allTerms() {
    EvalParams p;
    p.mobility = 100;
    p.rookSeventh = 12;
    p.kingZone = 100;
    p.threats = 100;
    return p;
}

EvalParams only(int EvalParams::*field, int value) {
    EvalParams p;
    p.*field = value;
    return p;
}

double activityOf(const char *fen, const EvalParams &params) {
    setUp(fen);
    return activityScore(&board, params, mwght[board.nonPawnMaterial]);
}

TEST_F(Activity, RookMobilityCountsFreeSquaresAgainstATypicalNumber) {
    // The a1 rook reaches a2 .. a8 and b1 .. d1: three squares above a
    // typical rook, at the endgame weight of 9/256 pawn a square.
    EXPECT_NEAR(activityOf("4k3/8/8/8/8/8/8/R3K3 w - -", only(&EvalParams::mobility, 100)),
                3 * 9 / 4.0, 1e-3);
    // Squares an enemy pawn guards do not count: the e6 pawn takes d5 from
    // the h1 bishop's diagonal.
    EXPECT_NEAR(activityOf("4k3/8/4p3/8/8/8/8/4K2B w - -", only(&EvalParams::mobility, 100)) -
                    activityOf("4k3/8/8/8/8/8/8/4K2B w - -", only(&EvalParams::mobility, 100)),
                -11 / 4.0, 1e-3);
}

TEST_F(Activity, TermsAreSymmetricBetweenTheSides) {
    const char *fens[] = {
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
        "6k1/1R3ppp/8/8/8/8/5PPP/6K1 w - -",
        "r4rk1/ppp2ppp/2n5/3q4/3P4/2PB1N2/P4PPP/R2QR1K1 w - -",
        "6k1/5p1p/4pQpB/8/8/8/5PPP/6K1 b - -",
        "2r1k3/8/3p4/4N3/2B5/8/5n2/3RK3 w - -",
    };
    for (const char *fen : fens) {
        const double score = activityOf(fen, allTerms());
        EXPECT_NEAR(activityOf(mirrored(fen).c_str(), allTerms()), -score, 1e-9) << fen;
    }
    EXPECT_EQ(activityOf(INITIAL_POSITION, allTerms()), 0);
}

TEST_F(Activity, RookOnTheSeventhNeedsTheKingOrPawnsBehindIt) {
    const EvalParams seventh = only(&EvalParams::rookSeventh, 12);
    struct Case {
        const char *fen;
        bool bonus;
    } cases[] = {
        {"4k3/R7/8/8/8/8/8/4K3 w - -", true},   // king on the eighth
        {"8/R5p1/7k/8/8/8/8/4K3 w - -", true},  // pawn on the seventh
        {"8/R7/7k/6p1/8/8/8/4K3 w - -", false}, // neither
        {"4k3/8/R7/8/8/8/8/4K3 w - -", false},  // not on the seventh
    };
    for (const Case &c : cases) {
        const double score = activityOf(c.fen, seventh);
        if (c.bonus)
            EXPECT_GT(score, 12 - 1e-9) << c.fen; // the full bonus or more towards the endgame
        else
            EXPECT_EQ(score, 0) << c.fen;
    }
}

TEST_F(Activity, KingZoneNeedsTwoAttackers) {
    const EvalParams zone = only(&EvalParams::kingZone, 100);
    // The queen alone on h5 hitting f7 and h7 next to the castled king: no
    // danger yet; a knight on g5 hitting them as well makes it one.
    EXPECT_EQ(activityOf("r4rk1/ppp2ppp/8/7Q/8/8/PPP2PPP/R3R1K1 w - -", zone), 0);
    EXPECT_GT(activityOf("r4rk1/ppp2ppp/8/6NQ/8/8/PPP2PPP/R3R1K1 w - -", zone), 0);
}

TEST_F(Activity, ThreatenedPiecesScoreBelowSafeOnes) {
    const EvalParams threats = only(&EvalParams::threats, 100);
    struct Case {
        const char *threatened, *safe;
    } cases[] = {
        // A knight attacked by a pawn, defended either way.
        {"4k3/8/3p4/4N3/3P4/8/8/4K3 b - -", "4k3/8/p7/4N3/3P4/8/8/4K3 b - -"},
        // A bishop attacked by a rook, undefended against defended.
        {"2r1k3/8/8/8/2B5/P7/8/4K3 b - -", "2r1k3/8/8/8/2B5/1P6/8/4K3 b - -"},
        // A rook attacked by a knight, defended by the king either way.
        {"4k3/8/8/8/8/4n3/8/3RK3 b - -", "4k3/8/8/8/4n3/8/8/3RK3 b - -"},
        // A queen attacked by a rook, defended either way.
        {"3rk3/8/8/8/3Q4/4P3/8/4K3 b - -", "4kr2/8/8/8/3Q4/4P3/8/4K3 b - -"},
    };
    for (const Case &c : cases) {
        const double threatened = activityOf(c.threatened, threats);
        const double safe = activityOf(c.safe, threats);
        EXPECT_LT(threatened, safe) << c.threatened;
        EXPECT_GE(threatened, safe - 64) << c.threatened; // a modest term, under a pawn
    }
}

TEST_F(Activity, ThreatsAgainstTheSideToMoveCountHalf) {
    const EvalParams threats = only(&EvalParams::threats, 100);
    // The e5 knight stands attacked by the d6 pawn.
    const double whiteToMove = activityOf("4k3/8/3p4/4N3/3P4/8/8/4K3 w - -", threats);
    const double blackToMove = activityOf("4k3/8/3p4/4N3/3P4/8/8/4K3 b - -", threats);
    EXPECT_LT(blackToMove, 0);
    EXPECT_NEAR(whiteToMove, blackToMove / 2, 1e-9);
    // The remembered score is kept apart for each side to move.
    setEvalParams(threats);
    setUp("4k3/8/3p4/4N3/3P4/8/8/4K3 w - -");
    EXPECT_FLOAT_EQ(cachedActivityScore(&board, mwght[board.nonPawnMaterial]), whiteToMove);
    setUp("4k3/8/3p4/4N3/3P4/8/8/4K3 b - -");
    EXPECT_FLOAT_EQ(cachedActivityScore(&board, mwght[board.nonPawnMaterial]), blackToMove);
    setEvalParams(EvalParams{});
}

TEST_F(Activity, DynamicEvaluationAddsTheTermsOnlyWhenAsked) {
    const char *fen = "6k1/1R3ppp/8/8/8/8/5PPP/6K1 w - -";
    setUp(fen);
    const float standard = dynEval(&board);
    setEvalParams(allTerms());
    const float withTerms = dynEval(&board);
    setEvalParams(EvalParams{});
    EXPECT_EQ(dynEval(&board), standard);
    EXPECT_GT(withTerms, standard); // the rook on the seventh and free on its rank
}

} // namespace
