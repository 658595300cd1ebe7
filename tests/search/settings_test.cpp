// Search settings: the tuned preset still finding tactics and mates,
// reproducible searches, and bad settings refused.
#include <cstring>
#include <string>

#include "eval/eval_params.h"
#include "search/bench_positions.h"
#include "search/settings.h"
#include "search_fixture.h"

namespace {

class SearchSettings : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        std::string message;
        applySearchPreset(PRESET_SPECIFIED, &message);
    }
    void TearDown() override {
        std::string message;
        applySearchPreset(PRESET_SPECIFIED, &message);
        // Node searches called without the root search use what it last
        // activated.
        activateSettings();
        SearchTest::TearDown();
    }
    static void useTuned() {
        std::string message;
        ASSERT_TRUE(applySearchPreset(PRESET_TUNED, &message)) << message;
    }
};

TEST_F(SearchSettings, TunedFindsMatesAndTactics) {
    useTuned();
    struct Case {
        const char *fen;
        const char *best;
        float score; // 0: any score
        int plies;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", MATE_SCORE, 64},     // mate in one
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - -", "a1a6", MATE_SCORE - 1, 64}, // mate in two
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "d1d8", MATE_SCORE, 64}, // back rank
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - -", "d2d5", 0, 6},               // hanging queen
        // The rook takes the queen and loses itself for it.
        {"2r3k1/5ppp/8/2q5/8/5N2/5PPP/2R3K1 w - -", "c1c5", 0, 6},
        // Smothered mate: queen check, king to the corner, queen sacrifice,
        // knight mate.
        {"r6k/6pp/7N/8/8/1Q6/6PP/6K1 w - -", "b3g8", MATE_SCORE - 1, 64},
    };
    // Also with each setting that changes which lines are searched how deep:
    // square tables of the root only (as the preset played before) or built
    // at every node with a ply left, results kept from search to search or
    // not, shallower nodes without a table move, singular table moves a ply
    // deeper, null moves only above beta, the static cut and futility nearer
    // the horizon than the preset's, late-move pruning reaching further from
    // it, no shallow capture searches and full reductions on open windows (as
    // the preset played before), no reduction of quiet moves that attack a
    // greater piece or take a piece away from a pawn's attack, static scores
    // corrected by what the search found for the same pawns, recaptures and
    // pawns to the seventh rank searched deeper, losing captures and failing
    // quiet moves left out near the horizon, checks extended only after a
    // test search, pieces put en prise or where a lesser piece takes them
    // left out near the horizon.
    struct Variant {
        const char *name, *value;
    } variants[] = {{"TableDepth", "0"},        {"TableDepth", "1"},
                    {"TableKeep", "0"},         {"Iir", "4"},
                    {"Singular", "3"},          {"NullStatic", "1"},
                    {"StaticNullDepth", "3"},   {"LmpDepth", "3"},
                    {"FutilityDepth", "0"},     {"RecaptureExt", "128"},
                    {"PawnPushExt", "256"},     {"BadCaptureDepth", "3"},
                    {"HistoryPruneDepth", "2"}, {"ProbCut", "0"},
                    {"Improving", "256"},       {"NullEval", "128"},
                    {"QuiesceChecks", "1"},     {"LmrPv", "0"},
                    {"LmrThreat", "1"},         {"LmrEscape", "1"},
                    {"Correction", "100"},      {"CheckTest", "1"},
                    {"HangPrune", "2"},         {"LesserPrune", "3"},
                    {"CaptureHistory", "64"}};
    for (const Variant &v : variants) {
        useTuned();
        std::string message;
        ASSERT_TRUE(setSearchSetting(v.name, v.value, &message)) << message;
        for (const Case &c : cases) {
            load(c.fen);
            searchm(c.plies * 256);
            EXPECT_EQ(moveName(returnMove), c.best) << c.fen << " " << v.name;
            if (c.score != 0) {
                EXPECT_EQ(stats.bestRootScore, c.score) << c.fen << " " << v.name;
            }
        }
    }
}

// Nodes that build tables of their own judge the lines below them
// differently, and give their parent's tables back: the root's tables and
// score are intact after the search.
TEST_F(SearchSettings, NodeTablesAreGivenBack) {
    useTuned();
    static float rootTables[13][128];
    for (const char *fen : {benchPos[5], benchPos[17]}) {
        std::uint64_t searched[2];
        for (int tableDepth = 0; tableDepth <= 1; tableDepth++) {
            std::string message;
            ASSERT_TRUE(setSearchSetting("TableDepth", std::to_string(tableDepth), &message));
            activateSettings();
            load(fen);
            purgeHash();
            eval(&board);
            std::memcpy(rootTables, board.pieceSquareValue, sizeof rootTables);
            const float rootScore = board.undoTop->move.score;
            searchm(6 * 256);
            searched[tableDepth] = nodes();
            EXPECT_EQ(std::memcmp(rootTables, board.pieceSquareValue, sizeof rootTables), 0)
                << fen << " " << tableDepth;
            EXPECT_EQ(board.undoTop->move.score, rootScore) << fen;
        }
        EXPECT_NE(searched[0], searched[1]) << fen;
    }
}

// From an emptied table (the preset keeps results from search to search).
TEST_F(SearchSettings, TunedSearchesAreReproducible) {
    useTuned();
    for (const char *fen : {benchPos[5], benchPos[17]}) {
        load(fen);
        purgeHash();
        searchm(7 * 256);
        const std::uint64_t first = nodes();
        const std::string move = moveName(returnMove);
        load(fen);
        purgeHash();
        searchm(7 * 256);
        EXPECT_EQ(nodes(), first) << fen;
        EXPECT_EQ(moveName(returnMove), move) << fen;
    }
}

// A table that keeps the last search's results makes the second search of
// the same position far cheaper, with the same move; without it the second
// search repeats the first node for node.
TEST_F(SearchSettings, TableKeepCarriesTheLastSearchOver) {
    useTuned();
    for (const char *keep : {"0", "1"}) {
        std::string message;
        ASSERT_TRUE(setSearchSetting("TableKeep", keep, &message)) << message;
        load(benchPos[17]);
        purgeHash();
        searchm(7 * 256);
        const std::uint64_t first = nodes();
        const std::string move = moveName(returnMove);
        load(benchPos[17]);
        searchm(7 * 256);
        EXPECT_EQ(moveName(returnMove), move) << keep;
        if (keep[0] == '0')
            EXPECT_EQ(nodes(), first);
        else
            EXPECT_LT(nodes(), first / 2);
    }
}

// Going shallower without a table move, extending singular table moves,
// keeping the null move to nodes above beta, pruning further from the
// horizon, extending recaptures and pawn pushes, reducing less on open
// windows, not reducing threats and escapes and leaving out pieces put en
// prise or where a lesser piece takes them change the tree, and stay
// reproducible.
TEST_F(SearchSettings, TreeSettingsChangeTheTreeReproducibly) {
    useTuned();
    auto search = [] {
        load(benchPos[17]);
        purgeHash();
        searchm(10 * 256);
        return nodes();
    };
    const std::uint64_t plain = search();
    struct Variant {
        const char *name, *value;
    } variants[] = {{"Iir", "4"},
                    {"Singular", "3"},
                    {"NullStatic", "1"},
                    {"LmpDepth", "3"},
                    {"StaticNullDepth", "3"},
                    {"FutilityDepth", "0"},
                    {"RecaptureExt", "128"},
                    {"PawnPushExt", "256"},
                    {"BadCaptureDepth", "3"},
                    {"HistoryPruneDepth", "2"},
                    {"ProbCut", "0"},
                    {"Improving", "256"},
                    {"NullEval", "128"},
                    {"QuiesceChecks", "1"},
                    {"LmrPv", "0"},
                    {"LmrThreat", "1"},
                    {"LmrEscape", "1"},
                    {"Correction", "100"},
                    {"CheckTest", "1"},
                    {"HangPrune", "2"},
                    {"LesserPrune", "3"},
                    {"CaptureHistory", "16"}};
    for (const Variant &v : variants) {
        useTuned();
        std::string message;
        ASSERT_TRUE(setSearchSetting(v.name, v.value, &message)) << message;
        const std::uint64_t first = search();
        EXPECT_NE(first, plain) << v.name;
        EXPECT_EQ(search(), first) << v.name;
        EXPECT_NE(returnMove.from, returnMove.to) << v.name;
    }
}

TEST_F(SearchSettings, QuiescenceTriesQuietChecksAtItsFirstPlyWhereAsked) {
    // The rook's quiet check mates: seen only with the setting, and only
    // at the first ply of quiescence.
    struct Case {
        int asked, depth;
        bool mates;
    } cases[] = {{1, 0, true}, {0, 0, false}, {1, -ONE_PLY, false}};
    for (const Case &c : cases) {
        std::string message;
        ASSERT_TRUE(setSearchSetting("QuiesceChecks", c.asked ? "1" : "0", &message));
        activateSettings();
        load("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
        prepareNode();
        const float v = searchq(&board, -ROOT_BOUND, ROOT_BOUND, c.depth);
        if (c.mates)
            EXPECT_EQ(v, MATE_SCORE - MATE_STEP) << c.depth;
        else
            EXPECT_LT(v, ROOT_BOUND) << c.asked << " " << c.depth;
    }
}

TEST_F(SearchSettings, QuiescenceInCheckTriesEvasionsWhereAsked) {
    struct Case {
        const char *fen;
        bool mated;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", true},  // back-rank mate
        {"R5k1/5pp1/8/8/8/8/8/6K1 b - -", false}, // the king steps to h7
        {"6k1/5ppp/8/8/8/8/8/r5K1 w - -", false}, // the king steps aside
    };
    for (const Case &c : cases) {
        for (int asked = 0; asked <= 1; asked++) {
            std::string message;
            ASSERT_TRUE(setSearchSetting("QuiesceEvasions", asked ? "1" : "0", &message));
            activateSettings();
            load(c.fen);
            prepareNode();
            const float v = searchq(&board, -ROOT_BOUND, ROOT_BOUND, 0);
            if (asked && c.mated)
                EXPECT_EQ(v, -MATE_SCORE) << c.fen;
            else
                EXPECT_GT(v, -ROOT_BOUND) << c.fen << " " << asked;
        }
    }
}

TEST_F(SearchSettings, BadValuesAreRefusedWithTheRangeAndChangeNothing) {
    struct Case {
        const char *name, *value, *message;
    } cases[] = {
        {"LmrReduction", "-256", "LmrReduction: -256 is not a whole number from 0 to 1024"},
        {"LmrMoves", "0", "LmrMoves: 0 is not a whole number from 1 to 64"},
        {"PVS", "2", "PVS: 2 is not 0 or 1"},
        {"Aspiration", "16x", "Aspiration: 16x is not a whole number from 0 to 4096"},
        {"Fast", "1", "search: unknown setting Fast"},
    };
    for (const Case &c : cases) {
        std::string message;
        EXPECT_FALSE(setSearchSetting(c.name, c.value, &message)) << c.name;
        EXPECT_EQ(message, c.message);
    }
    for (int i = 0; i < searchSettingCount(); i++)
        EXPECT_EQ(searchSettingValue(i), searchSetting(i).standard) << searchSetting(i).name;

    std::string message;
    EXPECT_FALSE(applySearchPreset("fastest", &message));
    EXPECT_EQ(message, "Search: fastest is not one of specified, tuned");
    EXPECT_EQ(currentSearchPreset(), PRESET_SPECIFIED);
}

// A search the clock or the interface has stopped must come back at
// once, however much depth is left: each node below the stop would
// otherwise still try its null move, its shallower searches and its
// first move before it looks at the flag, and deep in an ending those
// add up to seconds.
TEST_F(SearchSettings, AStoppedSearchReturnsAtOnceWhateverTheDepthLeft) {
    const char *positions[] = {"r1b1r1k1/ppp2ppp/2nb1q2/8/2B5/1P1Q1N2/P1PP1PPP/R1B2RK1 w - -",
                               "8/5k2/8/3p4/3P4/2N5/4K3/6b1 w - -"};
    for (const char *preset : {PRESET_SPECIFIED, PRESET_TUNED}) {
        std::string message;
        ASSERT_TRUE(applySearchPreset(preset, &message)) << message;
        activateSettings();
        for (const char *fen : positions) {
            load(fen);
            prepareNode();
            stopSearch = true;
            const std::uint64_t before = nodes();
            searchNode(40 * ONE_PLY, -0.5f, -0.5f + NULL_WINDOW);
            EXPECT_EQ(searchq(&board, -ROOT_BOUND, ROOT_BOUND, 0), drawValue)
                << preset << " " << fen;
            EXPECT_EQ(nodes(), before) << preset << " " << fen;
            stopSearch = false;
        }
    }
}

TEST_F(SearchSettings, TheCommandSetsPresetsAndSingleSettings) {
    std::string reply;
    EXPECT_TRUE(searchCommand("tuned", &reply));
    EXPECT_EQ(reply, "");
    EXPECT_EQ(currentSearchPreset(), PRESET_TUNED);
    EXPECT_TRUE(searchCommand("", &reply));
    EXPECT_EQ(reply.rfind("search preset tuned\n", 0), 0u);
    EXPECT_TRUE(searchCommand("lmrreduction 512", &reply));
    EXPECT_EQ(searchSettingValue(findSearchSetting("LmrReduction")), 512);
    EXPECT_EQ(currentSearchPreset(), PRESET_SPECIFIED);
    EXPECT_FALSE(searchCommand("TimeUse 1000", &reply));
    EXPECT_EQ(reply, "TimeUse: 1000 is not a whole number from 25 to 400\n");
    EXPECT_TRUE(searchCommand("", &reply));
    EXPECT_EQ(reply.rfind("search preset custom\n", 0), 0u);
    EXPECT_NE(reply.find("LmrReduction 512 (a whole number from 0 to 1024)\n"), std::string::npos);
    // A search only sees the settings of its start.
    activateSettings();
    EXPECT_EQ(searchParams.lmrReduction, 512);
}

TEST_F(SearchSettings, WeightScalesApplyToTheWeightsInUse) {
    // Standard weights, then the tuned preset's fitted ones.
    struct Case {
        const char *command;
        int EvalWeights::*weight;
        int standard, tuned;
    };
    const Case cases[] = {{"PiecePlacement 150", &EvalWeights::pieceTable, 150, 300},
                          {"EndPlacement 50", &EvalWeights::pawnEnd, 50, 100},
                          {"EndPlacement 50", &EvalWeights::kingEnd, 50, 100},
                          {"BishopPair 150", &EvalWeights::bishopPair, 24, 48}};
    for (const Case &c : cases) {
        std::string reply;
        for (const char *preset : {"specified", "tuned"}) {
            ASSERT_TRUE(searchCommand(preset, &reply)) << reply;
            ASSERT_TRUE(searchCommand(c.command, &reply)) << reply;
            activateSettings();
            EXPECT_EQ(evalParams.weights.*c.weight,
                      std::strcmp(preset, "tuned") == 0 ? c.tuned : c.standard)
                << c.command << " " << preset;
        }
    }
}

} // namespace
