#include "eval/dyn_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eval/activity.h"
#include "eval/endgame.h"
#include "eval/eval_params.h"
#include "eval_test_util.h"

namespace {

using DynEval = EvalTest;

const PawnHashEntry &pawnEntry() {
    return static_cast<const PawnHashEntry *>(pawnHash.table)[cacheIndex(pawnHash, pawnCacheKeyOf(&board))];
}
const PieceHashEntry &pieceEntry(const HashTable &t, std::uint64_t key) {
    return static_cast<const PieceHashEntry *>(t.table)[cacheIndex(t, key)];
}

// What the terms change of the position's dynamic score, in pawns; the
// standard terms are back in force afterwards.
float changeBy(const EvalParams &terms, const char *fen) {
    setEvalParams(EvalParams{});
    setUp(fen);
    const float standard = dynEval(&board);
    setEvalParams(terms);
    setUp(fen);
    const float changed = dynEval(&board);
    setEvalParams(EvalParams{});
    return changed - standard;
}

int pawnScoreOf(const char *fen) {
    setUp(fen);
    dynEval(&board);
    return pawnEntry().pawnScore;
}

TEST_F(DynEval, InitialPosition) {
    setUp(INITIAL_POSITION);
    EXPECT_EQ(dynEval(&board), 0.125f);
    EXPECT_EQ(pawnEntry().pawnScore, 8);
    EXPECT_EQ(pawnEntry().whiteShelter, 0);
    EXPECT_EQ(pawnEntry().blackShelter, 0);
    EXPECT_EQ(pieceEntry(whiteHash, board.whitePieceKey).bishopPair, 16);
    EXPECT_EQ(pieceEntry(blackHash, board.blackPieceKey).bishopPair, -16);
    EXPECT_EQ(pieceEntry(whiteHash, board.whitePieceKey).attack, -95);
    EXPECT_EQ(pieceEntry(blackHash, board.blackPieceKey).attack, 95);
}

TEST_F(DynEval, PawnStructureTerms) {
    struct Case {
        const char *fen;
        int pawnScore;
    } cases[] = {
        {"k7/4P3/8/8/8/8/8/K7 w - -", 92 - 16},       // passed, one step to go, rearmost
        {"k7/3KP3/8/8/8/8/8/8 w - -", 92 - 16 + 16},  // ... with its king beside it
        {"k4K2/4P3/8/8/8/8/8/8 w - -", 92 - 16 + 16}, // ... or in front
        {"k7/4P3/3K4/8/8/8/8/8 w - -", 92 - 16},      // king behind: no support
        {"k7/8/8/8/8/8/8/K7 w - -", 0},
        {"k7/p7/8/8/8/8/8/K7 w - -", -(24 - 16)},     // black passer six steps out
    };
    for (const Case &c : cases) EXPECT_EQ(pawnScoreOf(c.fen), c.pawnScore) << c.fen;
    // Doubled and tripled: the same pawns plus one or two behind on the file
    // add the file penalty (the front pawn's terms stay).
    const int single = pawnScoreOf("k7/8/8/8/4p3/8/4P3/K7 w - -");
    EXPECT_EQ(pawnScoreOf("k7/8/8/8/4p3/4P3/4P3/K7 w - -") - single, -12);
    EXPECT_EQ(pawnScoreOf("k7/8/4p3/8/4P3/4P3/4P3/K7 w - -") - pawnScoreOf("k7/8/4p3/8/8/8/4P3/K7 w - -"),
              -48);
}

TEST_F(DynEval, ChangedWeightsAreNotServedFromTheCaches) {
    // The pawn and piece caches hold terms built with the weights of their
    // time: after a change the same position is evaluated afresh.
    const char *fen = "k7/4P3/8/8/8/8/8/K7 w - -";
    setEvalParams(EvalParams{});
    const int standard = pawnScoreOf(fen);
    EvalParams doubledPassers;
    doubledPassers.weights.passed = 200;
    doubledPassers.weights.bishopPair = 32;
    setEvalParams(doubledPassers);
    EXPECT_EQ(pawnScoreOf(fen), standard + 92);
    setUp(INITIAL_POSITION);
    dynEval(&board);
    EXPECT_EQ(pieceEntry(whiteHash, board.whitePieceKey).bishopPair, 32);
    setEvalParams(EvalParams{});
    EXPECT_EQ(pawnScoreOf(fen), standard);
}

TEST_F(DynEval, ConnectedPassedPawns) {
    // Two white passers side by side on the 6th rank, two steps to go:
    // 2 * 72, and 32 for the second one beside the first. Neither is
    // behind the other, so no rearmost-pawn term.
    EXPECT_EQ(pawnScoreOf("k7/8/3PP3/8/8/8/8/K7 w - -"), 2 * 72 + 32);
}

TEST_F(DynEval, PassedPawnsWeighApartInTheMiddleGameOnly) {
    // The cache keeps the passers' share of the structure: two connected
    // passers (2 * 72 + 32) less a black one (24) and the rearmost pawn
    // terms, which are no passed-pawn value.
    EXPECT_EQ(pawnScoreOf("k7/p7/3PP3/8/8/8/8/K7 w - -"), 2 * 72 + 32 - 24 + 16);
    EXPECT_EQ(pawnEntry().passedScore, 2 * 72 + 32 - 24);

    // With all pieces on, the middle-game weight is 1: half the passers'
    // value goes; with kings and pawns only, the weight is 0 and nothing does.
    struct Case {
        const char *fen;
        float halfPassedLoss;
    } cases[] = {
        {"rnbqkbnr/8/3PP3/8/8/8/8/RNBQKBNR w - -", -(2 * 72 + 32) / 2 / 64.0f},
        {"4k3/8/3PP3/8/8/8/8/4K3 w - -", 0.0f},
    };
    EvalParams half;
    half.passedMiddle = 50;
    for (const Case &c : cases)
        EXPECT_NEAR(changeBy(half, c.fen), c.halfPassedLoss, 1.0f / 64) << c.fen;
}

TEST_F(DynEval, SpaceAndDevelopmentCountInTheMiddleGame) {
    // Gains in white's view with 8/64 for each centre pawn ahead, 4/64
    // against each minor piece at home and 6/64 for each of them behind a
    // queen that is out, against the standard evaluation.
    struct Case {
        const char *fen;
        int spaceUnits, homeUnits, queenUnits;
    } cases[] = {
        {INITIAL_POSITION, 0, 0, 0},
        {"rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq -", 2, 0, 0},     // d4 and e4
        {"rnbqkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq -", 0, 0, 0},   // answered
        {"rnbqkbnr/pppppppp/8/8/P6P/8/1PPPPPP1/RNBQKBNR b KQkq -", 0, 0, 0},     // not the centre
        {"rnbqkbnr/pppppppp/2P5/8/8/8/PP1PPPPP/RNBQKBNR b KQkq -", 1, 0, 0},     // sixth rank
        {"rnbqkb1r/pppppppp/5n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R b KQkq -", 0, 1, 0}, // two out, one
        {"rnbqkbnr/pppppppp/8/8/8/4P3/PPPPQPPP/RNB1KBNR b KQkq -", 0, 0, -4},    // queen out first
        {"rnb1kbnr/pppp1ppp/5q2/4p3/8/2N2N2/PPPPPPPP/R1BQKB1R w KQkq -", -1, 2, 4}, // black's
        {"rnb1kb1r/pppppppp/5n2/8/8/2N2N2/PPPPPPPP/R1B1KB1R w KQkq -", 0, 1, 0},    // no queens
        {"4k3/8/8/8/3PP3/8/8/1NB1K3 w - -", 0, 0,
         0}, // kings and pawns but for two minors: an ending
    };
    EvalParams terms;
    terms.space = 8;
    terms.undeveloped = 4;
    terms.earlyQueen = 6;
    for (const Case &c : cases)
        EXPECT_NEAR(changeBy(terms, c.fen),
                    (8 * c.spaceUnits + 4 * c.homeUnits + 6 * c.queenUnits) / 64.0f, 0.5f / 64)
            << c.fen;
}

TEST_F(DynEval, HeavyPiecesOnOpenFilesAtTheKingCountInTheMiddleGame) {
    // Rooks and queens on a file without an own pawn at most a file from
    // the enemy king, 12/64 each, white's less black's.
    struct Case {
        const char *fen;
        int units;
    } cases[] = {
        {INITIAL_POSITION, 0},
        // The rook on g3 looks down the g-file at the king on g8.
        {"r1bq1rk1/pppppp1p/2n2npb/8/8/6R1/PPPPPP1P/RNBQKBN1 w Q - 0 1", 1},
        // An own pawn in front of it closes the file.
        {"r1bq1rk1/pppppp1p/2n2npb/8/8/6R1/PPPPPPPP/RNBQKBN1 w Q - 0 1", 0},
        // Black's queen on the e-file it has no pawn on; white's on d1 is
        // behind its own pawn.
        {"rnb1kbnr/pppp1ppp/8/8/4q3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", -1},
        // A file beside the king counts; two files away does not.
        {"rnbqr1k1/ppppp1bp/5np1/8/8/5R2/PPPPP1PP/RNBQKBN1 w Q - 0 1", 1},
        {"rnbq1rk1/pppp1pbp/5np1/8/8/4R3/PPPP1PPP/RNBQKBN1 w Q - 0 1", 0},
    };
    EvalParams terms;
    terms.kingFileAttack = 12;
    for (const Case &c : cases)
        EXPECT_NEAR(changeBy(terms, c.fen), 12 * c.units / 64.0f, 0.5f / 64) << c.fen;
}

TEST_F(DynEval, RooksCountForFilesWithoutOwnPawnsAsTheyStand) {
    // 8/64 for a rook on a file without an own pawn, twice that on one
    // without any pawn, white's less black's.
    struct Case {
        const char *fen;
        int units;
    } cases[] = {
        {INITIAL_POSITION, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1", 1},  // half-open
        {"rnbqkbn1/ppppppp1/8/8/8/8/PPPPPPP1/RNBQKBNR w KQq - 0 1", 2},   // open
        {"rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1", 0},  // both on it
        {"rnbqkbnr/1ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -1}, // black's
    };
    EvalParams terms;
    terms.rookFiles = 8;
    for (const Case &c : cases)
        EXPECT_NEAR(changeBy(terms, c.fen), 8 * c.units / 64.0f, 0.5f / 64) << c.fen;
}

TEST_F(DynEval, ActivityIsLeftOutOnlyFarOutsideTheWindow) {
    // White's developed pieces see more squares than black's.
    const char *whiteToMove = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 3";
    const char *blackToMove = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 2 3";
    setEvalParams(EvalParams{});
    setUp(whiteToMove);
    const float without = dynEval(&board);
    EvalParams mobile;
    mobile.mobility = 100;
    setEvalParams(mobile);
    setUp(whiteToMove);
    const float with = dynEval(&board);
    ASSERT_GT(with, without);

    // The caller's score for the side to move is side * (dynEval +
    // placement) + bonus; the windows lie around that score without the
    // activity, at offsets beyond or within the margin of a quarter pawn.
    mobile.lazyMargin = 16;
    setEvalParams(mobile);
    const float placement = 0.5f, bonus = 0.1f;
    struct Case {
        const char *fen;
        float low, high; // window, from the rest of the score
        bool counted;
    } cases[] = {
        {whiteToMove, -0.1f, 0.1f, true},   {whiteToMove, 0.3f, 0.4f, false}, // far below alpha
        {whiteToMove, -0.4f, -0.3f, false},                                   // far above beta
        {whiteToMove, 0.2f, 0.4f, true}, // within the margin below alpha
        {blackToMove, -0.1f, 0.1f, true},   {blackToMove, 0.3f, 0.4f, false},
    };
    for (const Case &c : cases) {
        setUp(c.fen);
        const float rest = board.sideToMove * (without + placement) + bonus;
        EXPECT_FLOAT_EQ(dynEvalInWindow(&board, placement, bonus, rest + c.low, rest + c.high),
                        c.counted ? with : without)
            << c.fen << " " << c.low;
    }
    // Without a margin the activity always counts.
    mobile.lazyMargin = 0;
    setEvalParams(mobile);
    setUp(whiteToMove);
    EXPECT_FLOAT_EQ(dynEvalInWindow(&board, placement, bonus, 50, 51), with);
    setEvalParams(EvalParams{});
}

TEST_F(DynEval, BishopPairCountsOnlyForTwoBishops) {
    setUp("rn2k3/8/8/8/8/8/8/1BB1K3 w - -");
    dynEval(&board);
    EXPECT_EQ(pieceEntry(whiteHash, board.whitePieceKey).bishopPair, 16);
    EXPECT_EQ(pieceEntry(blackHash, board.blackPieceKey).bishopPair, 0);
    setUp("rnb1k3/8/8/8/8/8/8/1B2K3 w - -");
    dynEval(&board);
    EXPECT_EQ(pieceEntry(whiteHash, board.whitePieceKey).bishopPair, 0);
}

TEST_F(DynEval, KingShelterWithoutCastlingRights) {
    // King on g1 behind f2, g2, h2: -60 - 0 (own g-pawn) - 20 (no black
    // g-pawn) + 3 * 40.
    setUp("4k3/8/8/8/8/8/5PPP/6K1 w - -");
    dynEval(&board);
    EXPECT_EQ(pawnEntry().whiteShelter, -60 - 20 + 120);
    // The rook shut in on h1 by the king on g1 costs 32 more.
    setUp("4k3/8/8/8/8/8/5PPP/6KR w - -");
    dynEval(&board);
    EXPECT_EQ(pawnEntry().whiteShelter, -60 - 20 + 120 - 32);
    // Black's shelter is the mirror with the opposite sign.
    setUp("6kr/5ppp/8/8/8/8/8/4K3 w - -");
    dynEval(&board);
    EXPECT_EQ(pawnEntry().blackShelter, -(-60 - 20 + 120 - 32));
}

TEST_F(DynEval, KingMovesDoNotReuseAnotherKingSquaresShelter) {
    setUp("4k3/8/8/8/8/8/5PPP/6K1 w - -");
    const float onG1 = dynEval(&board);
    setUp("4k3/8/8/8/8/8/5PPP/3K4 w - -"); // same pawns, king on d1
    EXPECT_NE(dynEval(&board), onG1);
    EXPECT_EQ(pawnEntry().whiteShelter, -60 - 40 - 20); // no pawn of either colour on the d-file
}

TEST_F(DynEval, KingFilesCountOpenFilesBesideACastledKing) {
    // White's shelter (black's in its own view) without and with 24 per
    // file beside the king that holds no own pawn.
    struct Case {
        const char *fen;
        int side, openBeside;
    } cases[] = {
        {"4k3/8/8/8/8/8/5PPP/6K1 w - -", 1, 0},  // f, g and h pawns at home
        {"4k3/8/8/8/8/7P/5P1P/6K1 w - -", 1, 0}, // g-pawn gone, but that is the king's own file
        {"4k3/8/8/8/8/8/5P1P/7K w - -", 1, 1},   // on the edge: the g-file only
        {"4k3/8/8/8/8/8/6P1/6K1 w - -", 1, 2},   // the f- and h-files
        {"6k1/6p1/8/8/8/8/8/4K3 w - -", -1, 2},  // the same for black
        {"4k3/8/8/8/8/8/6P1/4K2R w K -", 1, 0},  // castling rights: the shelter ahead counts
    };
    EvalParams files;
    files.kingFiles = 24;
    auto shelterOf = [](const Case &c, const EvalParams &params) {
        setEvalParams(params);
        setUp(c.fen);
        dynEval(&board);
        return c.side > 0 ? pawnEntry().whiteShelter : -pawnEntry().blackShelter;
    };
    for (const Case &c : cases)
        EXPECT_EQ(shelterOf(c, files), shelterOf(c, EvalParams{}) - 24 * c.openBeside) << c.fen;
    setEvalParams(EvalParams{});
}

TEST_F(DynEval, CachesCountProbesHitsStoresAndFill) {
    allocHash(&pawnHash, 1 << 16);
    allocHash(&whiteHash, 1 << 16);
    allocHash(&blackHash, 1 << 16);
    for (HashTable *t : {&pawnHash, &whiteHash, &blackHash}) t->probes = t->hits = t->stores = 0;
    setUp(INITIAL_POSITION);
    const float first = dynEval(&board);
    EXPECT_EQ(dynEval(&board), first);
    for (const HashTable *t : {&pawnHash, &whiteHash, &blackHash}) {
        EXPECT_EQ(t->probes, 2u);
        EXPECT_EQ(t->hits, 1u);
        EXPECT_EQ(t->stores, 1u);
        EXPECT_EQ(t->fill, 1u);
    }
}

TEST_F(DynEval, AttackSumIsBoundedByTheStrengthCurve) {
    // Many promoted queens around the black king: the summed weight is far
    // beyond the 64 entries of the curve.
    setUp("8/QQQQQQQQ/QQQQQQQ1/8/3k4/8/8/K7 b - -");
    int sum = 0;
    const int king = board.pieceList[-KING + 6].squares[0] / 4;
    for (int k = 0; k < board.pieceList[QUEEN + 6].count; ++k)
        sum += attackTable[QUEEN][ATTACK_TABLE_ORIGIN + board.pieceList[QUEEN + 6].squares[k] / 4 - king];
    ASSERT_GT(sum, ATTACK_SUM_LIMIT);
    dynEval(&board);
    EXPECT_EQ(pieceEntry(whiteHash, board.whitePieceKey).attack, attstr[ATTACK_SUM_LIMIT]);
}

TEST_F(DynEval, ShelterFadesWithTheMiddleGameWeight) {
    // Only kings and pawns: the middle-game weight is 0, so the shelter
    // terms vanish and only pawns and attack remain.
    setUp("4k3/8/8/8/8/8/5PPP/6K1 w - -");
    const PawnHashEntry &p = pawnEntry();
    const float v = dynEval(&board);
    const double attack = (300.0 + p.blackShelter) * -95 / 240 + (300.0 - p.whiteShelter) * 95 / 240;
    EXPECT_EQ(v, static_cast<float>(std::rint(pawnEntry().pawnScore + attack) / 64));
}

TEST(Endgame, MaterialThatCannotMateIsADraw) {
    struct Case {
        const char *fen;
        int verdict;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 1},  {"4k3/8/8/8/8/8/8/2B1K3 b - -", 1},
        {"4k3/8/8/2n5/8/8/8/4K3 w - -", 1}, {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0},
        {"4k3/8/8/8/8/8/8/1NB1K3 w - -", 0}, {"4k3/8/8/8/8/8/8/R3K3 w - -", 0},
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - -", 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(importEPD(c.fen), 0);
        float score = 7.0f;
        EXPECT_EQ(endgame(&board, &score), c.verdict) << c.fen;
        EXPECT_EQ(score, c.verdict ? 0.0f : 7.0f) << c.fen;
    }
}

TEST(Endgame, BareKingInTheCornerOfRookPawnsTheBishopsCannotCoverIsADrawWhereAsked) {
    struct Case {
        const char *fen;
        int verdict;
    } cases[] = {
        {"k7/8/8/8/P7/8/8/2B1K3 w - -", 1},   // dark bishop, light corner
        {"8/1k6/8/8/P7/8/8/2B1K3 b - -", 1},  // beside the corner
        {"1k6/8/P7/P7/8/8/8/2B1K3 w - -", 1}, // two pawns on the file
        {"7k/8/8/8/7P/8/8/3BK3 w - -", 1},    // light bishop, dark corner
        {"k7/8/8/8/P7/8/8/4K3 w - -", 1},     // no bishop at all
        {"k7/8/8/8/P7/8/8/3BK3 w - -", 0},    // the bishop covers the corner
        {"8/8/2k5/8/P7/8/8/2B1K3 w - -", 0},  // the king two steps away
        {"k7/8/8/8/P6P/8/8/2B1K3 w - -", 0},  // pawns on both rook's files
        {"k7/8/8/8/1P6/8/8/2B1K3 w - -", 0},  // not a rook's pawn
        {"k7/8/8/8/P7/8/8/1NB1K3 w - -", 0},  // a knight beside the bishop
        {"k7/7p/8/8/P7/8/8/2B1K3 w - -", 0},  // the bare side has a pawn
    };
    for (int asked = 0; asked <= 1; ++asked) {
        evalParams.rookPawnDraw = asked;
        for (const Case &c : cases) {
            for (const std::string &fen : {std::string(c.fen), mirrored(c.fen)}) {
                ASSERT_EQ(importEPD(fen.c_str()), 0) << fen;
                float score = 7.0f;
                const int expected = asked ? c.verdict : 0;
                EXPECT_EQ(endgame(&board, &score), expected) << fen << " " << asked;
                EXPECT_EQ(score, expected ? 0.0f : 7.0f) << fen << " " << asked;
            }
        }
    }
    evalParams.rookPawnDraw = 0;
}

} // namespace

TEST_F(DynEval, DrawishShareCutsOnlyMaterialThatCannotWinByItself) {
    EvalParams cut;
    cut.drawShare = 20;
    setEvalParams(cut);
    struct Case {
        const char *fen;
        float score; // white's view
        int share;
    } cases[] = {
        {"4k3/8/8/8/8/8/3r4/R1B1K3 w - -", 3.0f, 20},    // rook and bishop against a rook
        {"4k3/8/8/8/8/8/3n4/R3K3 w - -", 2.0f, 20},      // rook against a knight
        {"4k3/8/8/8/8/8/3p4/2B1K3 w - -", 2.0f, 20},     // bishop against a pawn
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 5.0f, 100},       // a lone rook mates
        {"4k3/8/8/8/8/8/3r4/Q3K3 w - -", 4.0f, 100},     // queen against a rook
        {"4k3/8/8/8/8/8/3rP3/R1B1K3 w - -", 4.0f, 100},  // the side ahead keeps a pawn
        {"4k3/8/8/8/8/8/3rP3/R1B1K3 w - -", -1.0f, 20},  // black ahead, without pawns
        {"4k3/3b4/8/8/8/8/4P3/2B1K3 w - -", 1.0f, 60},   // opposite bishops
        {"4k3/4b3/8/8/8/8/4P3/2B1K3 w - -", 1.0f, 100},  // bishops of one colour
        {"4k3/3b4/8/8/8/8/4P3/2B1KN2 w - -", 3.0f, 100}, // a knight beside them
        {"4k3/8/8/8/8/8/3r4/R1B1K3 w - -", 0.0f, 100},   // nobody ahead
    };
    for (const Case &c : cases) {
        for (const bool mirror : {false, true}) {
            setUp(mirror ? mirrored(c.fen).c_str() : c.fen);
            EXPECT_EQ(drawishShare(&board, mirror ? -c.score : c.score), c.share)
                << c.fen << (mirror ? " mirrored" : "");
        }
    }
    // The search's static score is the whole score cut to the share.
    setEvalParams(EvalParams{});
    setUp(cases[0].fen);
    const float whole = dynEval(&board) + rootScore();
    setEvalParams(cut);
    EXPECT_NEAR(dynEvalInWindow(&board, rootScore(), 0, -50, 50) + rootScore(), whole * 0.2f,
                1e-4f);
    // The full share changes nothing.
    setEvalParams(EvalParams{});
    EXPECT_EQ(drawishShare(&board, whole), 100);
}
