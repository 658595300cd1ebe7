#include "eval/eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "eval/activity.h"
#include "eval_test_util.h"

namespace {

// Runs a test in a directory of its own, so that the evaluation dump of
// tests running in parallel does not get in its way.
class PrivateDirectory {
public:
    PrivateDirectory() {
        if (!getcwd(previous_, sizeof previous_)) previous_[0] = 0;
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-eval-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
            if (chdir(path_.c_str()) != 0) path_.clear();
        }
    }
    ~PrivateDirectory() {
        if (previous_[0] && chdir(previous_) != 0) return;
        if (!path_.empty()) {
            std::remove((path_ + "/eval.csv").c_str());
            rmdir(path_.c_str());
        }
    }
    bool ok() const { return !path_.empty(); }

private:
    char previous_[PATH_MAX];
    std::string path_;
};

// Sum of the values of the pieces on the board, from scratch.
float materialSum() {
    float sum = 0;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            const int code = pieceAt(&board, squareCode(r, f));
            sum += board.pieceSquareValue[code + 6][16 * r + f];
        }
    return sum;
}

int minorAndMajorPieces() {
    int n = 0;
    for (int c = -KNIGHT; c <= KNIGHT; ++c)
        if (c != 0) n += board.pieceList[c + 6].count;
    return n;
}

using StaticEval = EvalTest;

TEST_F(StaticEval, PawnOnE4InTheInitialPosition) {
    setUp(INITIAL_POSITION);
    EXPECT_EQ(squareValue(PAWN, "e4"), 1.328125f);
    EXPECT_EQ(squareValue(-PAWN, "e5"), -1.328125f);
    EXPECT_EQ(rootScore(), 0.0f);
}

TEST_F(StaticEval, MiddlePawnValueHoldsWithPiecesOnAndFadesInTheEnding) {
    // With every piece on, the pawn is worth the middle-game value (40/64
    // instead of 56/64); with kings and pawns only, the usual value.
    struct Case {
        const char *fen, *square;
        float change;
    } cases[] = {
        {INITIAL_POSITION, "e4", -16 / 64.0f},
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", "e4", 0.0f},
    };
    EvalParams lowPawns;
    lowPawns.middlePawnValue = 40;
    for (const Case &c : cases) {
        setEvalParams(EvalParams{});
        setUp(c.fen);
        const float standard = squareValue(PAWN, c.square);
        setEvalParams(lowPawns);
        setUp(c.fen);
        EXPECT_EQ(squareValue(PAWN, c.square) - standard, c.change) << c.fen;
        EXPECT_EQ(squareValue(-PAWN, "e5"), -squareValue(PAWN, "e4")) << c.fen;
    }
    setEvalParams(EvalParams{});
}

TEST_F(StaticEval, QueenPlacementScalesTheQueensTableAlone) {
    // Without pawns and with equal material the table holds the base value
    // and placement only: the queen's placement on c4 is 6/64, the rook's 2/64.
    const char *fen = "r2qk3/8/8/8/8/8/8/R2QK3 w - -";
    EvalParams halfQueen;
    halfQueen.queenPlacement = 50;
    setEvalParams(EvalParams{});
    setUp(fen);
    EXPECT_EQ(squareValue(QUEEN, "c4"), 9.0f + 6 / 64.0f);
    const float rook = squareValue(ROOK, "c4");
    setEvalParams(halfQueen);
    setUp(fen);
    EXPECT_EQ(squareValue(QUEEN, "c4"), 9.0f + 3 / 64.0f);
    EXPECT_EQ(squareValue(-QUEEN, "c5"), -(9.0f + 3 / 64.0f));
    EXPECT_EQ(squareValue(ROOK, "c4"), rook);
    setEvalParams(EvalParams{});
}

TEST_F(StaticEval, KingPlacementScalesTheKingsMiddleGameTable) {
    // With pawns on the board the king's square values hold its placement
    // by phase; whatever else they hold does not depend on the setting.
    const char *fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -";
    auto kingValues = [&](int percent) {
        EvalParams params;
        params.kingPlacement = percent;
        setEvalParams(params);
        setUp(fen);
        return std::pair{squareValue(KING, "c2"), squareValue(-KING, "c7")};
    };
    const auto [full, fullBlack] = kingValues(100);
    const auto [half, halfBlack] = kingValues(50);
    const auto [none, noneBlack] = kingValues(0);
    EXPECT_NE(full, none);
    EXPECT_FLOAT_EQ(full - half, (full - none) / 2);
    EXPECT_FLOAT_EQ(fullBlack - halfBlack, (fullBlack - noneBlack) / 2);
    EXPECT_FLOAT_EQ(full - none, -(fullBlack - noneBlack));
    setEvalParams(EvalParams{});
}

TEST_F(StaticEval, EveryValueIsAMultipleOfOneSixtyFourth) {
    for (const char *fen : {INITIAL_POSITION, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -",
                            "8/5k2/8/3K4/8/8/1R6/8 w - -"}) {
        setUp(fen);
        for (int c = -6; c <= 6; ++c)
            for (int r = 0; r < 8; ++r)
                for (int f = 0; f < 8; ++f) {
                    const float v = board.pieceSquareValue[c + 6][16 * r + f] * 64;
                    ASSERT_EQ(v, std::rint(v)) << fen << " code " << c << " square " << r << f;
                }
    }
}

// Every white value equals the black value of the mirrored square, negated.
void expectMirroredTables(const std::string &fen) {
    for (int c = 1; c <= 6; ++c)
        for (int r = 0; r < 8; ++r)
            for (int f = 0; f < 8; ++f)
                ASSERT_EQ(board.pieceSquareValue[c + 6][16 * r + f],
                          -board.pieceSquareValue[-c + 6][16 * (7 - r) + f])
                    << fen << " code " << c;
}

TEST_F(StaticEval, MirroredPositionsScoreZero) {
    // Each position equals its rank mirror with colours exchanged, with the
    // standard and the fitted weights.
    EvalParams fitted;
    fitted.weights = FITTED_EVAL_WEIGHTS;
    for (const EvalParams &params : {EvalParams{}, fitted})
        for (const char *fen :
             {INITIAL_POSITION, "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq -",
              "2r3k1/1p3ppp/p7/3p4/3P4/P7/1P3PPP/2R3K1 w - -", "3k4/8/8/8/8/8/8/3K4 w - -",
              "r3k3/8/8/8/8/8/8/R3K3 w - -", "4k3/pp4pp/8/8/8/8/PP4PP/4K3 b - -"}) {
            setEvalParams(params);
            setUp(fen);
            EXPECT_EQ(rootScore(), 0.0f) << fen;
            ASSERT_NO_FATAL_FAILURE(expectMirroredTables(fen));
        }
    setEvalParams(EvalParams{});
}

// Random positions equal to their own mirror image, over all game phases.
TEST_F(StaticEval, RandomMirroredPositionsScoreZero) {
    std::mt19937 rng(7);
    int tested = 0;
    for (int round = 0; round < 400; ++round) {
        char grid[8][8];
        std::memset(grid, 0, sizeof grid);
        auto place = [&](char piece, int lowRank, int highRank) {
            for (int tries = 0; tries < 20; ++tries) {
                const int r = lowRank + static_cast<int>(rng() % (highRank - lowRank + 1));
                const int f = static_cast<int>(rng() % 8);
                if (grid[r][f] == 0) {
                    grid[r][f] = piece;
                    return;
                }
            }
        };
        place('K', 0, 3);
        const int pieces = static_cast<int>(rng() % 12);
        for (int k = 0; k < pieces; ++k) place("RBQNPP"[rng() % 6], 0, 3);
        for (int r = 0; r < 8; ++r)
            for (int f = 0; f < 8; ++f)
                if (grid[r][f] == 'P' && r == 0) grid[r][f] = 0;
        for (int r = 0; r < 4; ++r)
            for (int f = 0; f < 8; ++f)
                if (grid[r][f]) grid[7 - r][f] = static_cast<char>(grid[r][f] - 'A' + 'a');
        std::string fen;
        for (int r = 7; r >= 0; --r) {
            int empty = 0;
            for (int f = 0; f < 8; ++f) {
                if (!grid[r][f]) {
                    ++empty;
                    continue;
                }
                if (empty) fen += static_cast<char>('0' + empty);
                empty = 0;
                fen += grid[r][f];
            }
            if (empty) fen += static_cast<char>('0' + empty);
            if (r) fen += '/';
        }
        for (const char *side : {" w - -", " b - -"}) {
            if (importEPD((fen + side).c_str()) != 0) continue; // a king left in check
            ++tested;
            ASSERT_EQ(rootScore(), 0.0f) << fen << side;
            ASSERT_NO_FATAL_FAILURE(expectMirroredTables(fen));
        }
    }
    EXPECT_GT(tested, 200);
}

TEST_F(StaticEval, RootScoreIsTheSumOverThePiecesPlusTheTradeIncentive) {
    struct Case {
        const char *fen;
        float D;
    } cases[] = {
        {"4k3/1n2pppp/8/8/8/8/1N1PPPPP/4K3 w - -", 0.125f},   // white a pawn up
        {"4k3/1n3ppp/8/8/8/8/1N1PPPPP/4K3 w - -", 0.25f},    // two pawns up
        {"4k3/1r2pppp/8/8/8/8/1N2PPPP/4K3 w - -", -0.25f},   // black the exchange up
        {"4k3/1n1ppppp/8/8/8/8/1N2PPPP/4K3 w - -", -0.125f}, // black a pawn up
        {"4k3/1n2pppp/8/8/8/8/1N2PPPP/4K3 w - -", 0.0f},
    };
    for (const Case &c : cases) {
        setUp(c.fen);
        EXPECT_EQ(rootScore(), materialSum() + c.D * minorAndMajorPieces()) << c.fen;
    }
}

TEST_F(StaticEval, TradeIncentiveMakesExchangesPayForTheSideAhead) {
    // White a pawn up: each minor piece on the board is worth D = 1/8 less
    // to its own side, so taking a black knight gains D more.
    setUp("4k3/1n2pppp/8/8/8/8/1N1PPPPP/4K3 w - -");
    const float whiteUp = squareValue(KNIGHT, "b2"), blackDown = squareValue(-KNIGHT, "b7");
    setUp("4k3/1n1ppppp/8/8/8/8/1N1PPPPP/4K3 w - -");
    EXPECT_EQ(squareValue(KNIGHT, "b2"), whiteUp + 0.125f);
    EXPECT_EQ(squareValue(-KNIGHT, "b7"), blackDown + 0.125f);
}

TEST_F(StaticEval, DrawnMaterialLeavesTheTableAlone) {
    PrivateDirectory dir;
    ASSERT_TRUE(dir.ok());
    evalDumpWanted = true; // not even the dump is rewritten
    for (const char *fen : {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/2B1K3 w - -",
                            "4k3/8/8/2n5/8/8/8/4K3 b - -", "4k3/3b4/8/8/8/8/8/2N1K3 w - -",
                            "2b1k3/8/8/8/8/8/8/2B1K3 w - -"}) {
        setUp(INITIAL_POSITION);
        float before[13][128];
        std::memcpy(before, board.pieceSquareValue, sizeof before);
        std::remove("eval.csv");
        setUp(fen);
        EXPECT_EQ(rootScore(), 0.0f) << fen;
        EXPECT_EQ(std::memcmp(before, board.pieceSquareValue, sizeof before), 0) << fen;
        EXPECT_FALSE(std::ifstream("eval.csv").good()) << fen;
    }
    evalDumpWanted = false;
}

TEST_F(StaticEval, DumpHoldsNinetySixLinesOfEightValuesOnlyWhenAsked) {
    PrivateDirectory dir;
    ASSERT_TRUE(dir.ok());
    setUp(INITIAL_POSITION);
    EXPECT_FALSE(std::ifstream("eval.csv").good());
    evalDumpWanted = true;
    setUp(INITIAL_POSITION);
    evalDumpWanted = false;
    std::ifstream in("eval.csv");
    ASSERT_TRUE(in.good());
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        float v;
        int count = 0;
        while (words >> v) ++count;
        EXPECT_EQ(count, 8) << line;
        if (lines == 8 + 3) { // black pawns on rank 5
            std::istringstream again(line);
            std::string value;
            for (int k = 0; k < 5; ++k) again >> value;
            EXPECT_EQ(value, "-1.328125");
        }
        ++lines;
    }
    EXPECT_EQ(lines, 96);
}

TEST_F(StaticEval, PawnlessKingTablesPushTheWeakerKingToTheEdge) {
    setUp("8/8/8/3k4/8/8/8/R3K3 w - -");
    // Black king: 3 * distance / 128, white king: -distance / 128.
    EXPECT_EQ(squareValue(-KING, "a8"), 3 * 14 / 128.0f);
    EXPECT_EQ(squareValue(-KING, "d5"), 3 * 2 / 128.0f);
    EXPECT_EQ(squareValue(KING, "a1"), -14 / 128.0f);
    EXPECT_EQ(squareValue(KING, "e4"), -2 / 128.0f);
    setUp("8/8/8/3k4/8/8/8/r3K3 w - -"); // black ahead: the mirror image
    EXPECT_EQ(squareValue(KING, "h1"), -3 * 14 / 128.0f);
    EXPECT_EQ(squareValue(-KING, "h8"), 14 / 128.0f);
}

// King, bishop and knight against king: the bare king belongs in a corner
// of the bishop's colour.
TEST_F(StaticEval, KingBishopKnightDrivesTheBareKingToTheBishopsCorner) {
    // Dark-squared bishop on e3 (a1 and h8 are dark). The bare king walks
    // from the centre towards a1, the white king following two ranks
    // above it; the score rises at each step.
    const char *towardsA1[] = {"8/8/4K3/8/4k3/4B3/8/6N1 w - -", "8/8/8/3K4/8/3kB3/8/6N1 w - -",
                               "8/8/8/8/2K5/4B3/2k5/6N1 w - -", "8/8/8/8/8/1K2B3/8/1k4N1 w - -"};
    float previous = -1000;
    for (const char *fen : towardsA1) {
        setUp(fen);
        EXPECT_GT(rootScore(), previous) << fen;
        previous = rootScore();
    }
    // The same configuration in the wrong corner (a8, light) scores less;
    // bishop and knight stand on squares of equal value.
    setUp("1k6/2B5/1K6/8/8/8/8/6N1 b - -");
    EXPECT_LT(rootScore(), previous);
    // With a light-squared bishop the preference turns around.
    setUp("8/8/8/8/8/1K3B2/8/1k4N1 w - -");
    const float lightBishopA1 = rootScore();
    setUp("1k6/5B2/1K6/8/8/8/8/6N1 w - -");
    EXPECT_GT(rootScore(), lightBishopA1);
}

// Every piece's value on every square, in a fixed order.
std::vector<float> boardValues() {
    std::vector<float> values;
    for (int code = -KING; code <= KING; ++code)
        for (int r = 0; code != 0 && r < 8; ++r)
            for (int f = 0; f < 8; ++f)
                values.push_back(board.pieceSquareValue[code + 6][16 * r + f]);
    return values;
}

TEST_F(StaticEval, SearchTablesEqualFreshTablesAcrossPhasesAndWeightChanges) {
    // The search keeps the placement part of the tables by phase; each
    // table it builds must still equal the one built from nothing, also
    // after the weights behind the kept part changed.
    const char *fens[] = {
        INITIAL_POSITION,
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -",
        "4rrk1/pp3ppp/8/8/8/8/PP3PPP/4RRK1 w - -",
        "8/5k2/3p4/8/8/3P4/5K2/8 w - -",
    };
    EvalParams changed;
    changed.weights.knightValue = 190;
    changed.weights.pieceTable = 80;
    changed.middlePawnValue = 48;
    changed.queenPlacement = 70;
    changed.kingPlacement = 130;
    for (const EvalParams &params : {EvalParams{}, changed, EvalParams{}}) {
        setEvalParams(params);
        for (const char *fen : fens) {
            setUp(fen);
            const std::vector<float> fresh = boardValues();
            const float freshScore = rootScore();
            for (int pass = 0; pass < 2; ++pass) { // the second pass reads the kept part
                std::memset(board.pieceSquareValue, 0, sizeof board.pieceSquareValue);
                ASSERT_TRUE(evalInSearch(&board)) << fen;
                EXPECT_EQ(boardValues(), fresh) << fen << " pass " << pass;
                EXPECT_EQ(rootScore(), freshScore) << fen << " pass " << pass;
            }
        }
    }
    setEvalParams(EvalParams{});
}

} // namespace
