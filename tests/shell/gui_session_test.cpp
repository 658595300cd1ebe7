// What a GUI sends in ordinary use: takebacks, analysis, the order of
// "pong" replies, mate scores, its clock and its settings dialogue.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "game_board.h"

using namespace std::chrono_literals;

namespace {

// The leaf count three plies deep: equal counts mean, in practice, the
// same position with the same side to move and the same rights.
std::string treeOf(EngineProcess &engine) {
    engine.sendLine("perft 3");
    std::string got = engine.sync(60s).value_or("<none>");
    return got.substr(0, got.find("\ntime"));
}

// The tree of the position reached by the moves in a fresh engine.
std::string treeAfter(const std::string &moves) {
    EngineProcess reference;
    reference.send("force\n" + moves);
    return treeOf(reference);
}

std::string replyTo(const std::string &lines) {
    EngineProcess engine;
    engine.send(lines);
    return engine.sync().value_or("<none>");
}

// Reads output until a "move" line; empty on timeout.
std::string untilMove(EngineProcess &engine, std::chrono::milliseconds limit = 30s) {
    auto got = engine.readUntil("move ", limit);
    if (!got)
        return "";
    auto rest = engine.readUntil("\n", 5s);
    return *got + rest.value_or("");
}

// Reads lines until one matches; false when none does in time.
bool lineArrives(EngineProcess &engine, const std::string &pattern,
                 std::chrono::milliseconds limit = 10s) {
    const std::regex wanted(pattern);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        auto line = engine.readUntil("\n", std::chrono::duration_cast<std::chrono::milliseconds>(
                                               deadline - std::chrono::steady_clock::now()));
        if (!line)
            return false;
        if (std::regex_search(*line, wanted))
            return true;
    }
    return false;
}

// The score of every thinking line in the text.
std::vector<long> scoresIn(const std::string &text) {
    std::vector<long> scores;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        long depth, score, time, nodes;
        if (fields >> depth >> score >> time >> nodes)
            scores.push_back(score);
    }
    return scores;
}

} // namespace

TEST(GuiSession, TakebacksFollowTheGame) {
    struct Case {
        const char *played;  // lines sent, takebacks included
        const char *reached; // the same game without the moves taken back
    } cases[] = {
        {"e2e4\ne7e5\ng1f3\nundo\n", "e2e4\ne7e5\n"},
        {"e2e4\ne7e5\ng1f3\nb8c6\nremove\n", "e2e4\ne7e5\n"},
        {"e2e4\nremove\n", "e2e4\n"},             // two plies are not there: no change
        {"e2e4\ne7e5\nremove\nd2d4\n", "d2d4\n"}, // the game goes on after it
        {"e1e2\n", ""},                           // an illegal move changes nothing either
    };
    for (const Case &c : cases) {
        EngineProcess engine;
        engine.send(std::string("force\n") + c.played);
        engine.sync();
        EXPECT_EQ(treeOf(engine), treeAfter(c.reached)) << c.played;
    }
}

TEST(GuiSession, TakebackInPlayGivesTheUserTheMoveAgain) {
    EngineProcess engine;
    engine.send("new\nnobook\nsd 2\ne2e4\n");
    ASSERT_NE(untilMove(engine), "");
    engine.sendLine("remove");
    EXPECT_EQ(engine.sync().value_or("<none>"), "");
    EXPECT_EQ(engine.readFor(300ms), "");
    engine.sendLine("d2d4");
    GameBoard game;
    ASSERT_TRUE(game.play("d2d4"));
    EXPECT_TRUE(game.play(engineMoveText(untilMove(engine))));
}

TEST(GuiSession, RepliesInTheProtocolsForms) {
    struct Case {
        const char *input;
        const char *reply;
    } cases[] = {
        {"undo\n", "Error (nothing to undo): undo\n"},
        {"force\ne2e4\nremove\n", "Error (nothing to undo): remove\n"},
        {"foo\n", "Illegal move: foo\n"},
        {"foobarbaz\n", "Error (unknown command): foobarbaz\n"},
        {"force\ne2e5\n", "Illegal move: e2e5\n"},
        {"time 6000\notim 6000\ntime -5\n", ""},
        {"otim abc\n", "Error (otim takes centiseconds): otim abc\n"},
        {"memory 64\n", ""},
        {"memory 0\n", "memory: 0 MB is out of range, using 1 MB\n"},
        {"memory 99999999\n", "memory: 99999999 MB is out of range, using 4096 MB\n"},
        {"memory lots\n", "Error (memory takes a whole number of megabytes): memory lots\n"},
        {"option Hash=16\noption Pawn Hash=2\noption Ponder=0\n", ""},
        {"option Hash=abc\n",
         "Error (Hash: abc is not a whole number from 1 to 2048): option Hash=abc\n"},
        {"option Ponder=2\n", "Error (Ponder: 2 is neither 0 nor 1): option Ponder=2\n"},
        {"option Nope=1\n", "Error (unknown option Nope): option Nope=1\n"},
        {"name Fairy-Max 5.0b\nrating 1800 1700\nics -\ndraw\ncomputer\nrandom\n", ""},
        {"accepted memory\nrejected option\n", ""},
        {"force\nhint\n", ""},
        // No search: there is nothing to report on.
        {".\n", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replyTo(c.input), c.reply) << c.input;
}

TEST(GuiSession, DialogueSettingsTakeEffect) {
    std::string features = replyTo("option Hash=16\noption Ponder=0\nprotover 2\n");
    // A 16 MB request holds the largest power of two of entries that fits.
    EXPECT_NE(features.find("feature option=\"Hash -spin 12 1 2048\"\n"), std::string::npos)
        << features;
    EXPECT_NE(features.find("feature option=\"Ponder -check 0\"\n"), std::string::npos) << features;
}

TEST(GuiSession, PongFollowsTheMoveTheEngineOwes) {
    struct Case {
        const char *name;
        const char *lines;
    } cases[] = {
        {"after the opponent's move", "new\nnobook\nst 1\ne2e4\nping 1\nping 2\n"},
        {"after move now", "new\nnobook\nlevel 40 5 0\ngo\n?\nping 1\nping 2\n"},
        {"after go", "new\nnobook\nforce\ne2e4\nst 1\ngo\nping 1\nping 2\n"},
    };
    for (const Case &c : cases) {
        EngineProcess engine;
        engine.send(c.lines);
        auto got = engine.readUntil("pong 2\n", 30s);
        ASSERT_TRUE(got) << c.name;
        EXPECT_TRUE(std::regex_match(
            *got, std::regex("not using opening book\nmove [^\n]+\npong 1\npong 2\n")))
            << c.name << ": " << *got;
    }
}

TEST(GuiSession, PongAtOnceWhilePonderingOrAnalysing) {
    {
        EngineProcess engine;
        engine.send("new\nnobook\nhard\nsd 64\nst 0.2\ne2e4\n");
        ASSERT_NE(untilMove(engine), "");
        // The ponder search has no limit; the pong must not wait for it.
        EXPECT_EQ(engine.sync(3s).value_or("<none>"), "");
    }
    {
        EngineProcess engine;
        engine.send("new\nanalyze\n");
        EXPECT_EQ(engine.sync(3s).value_or("<none>"), "");
    }
}

TEST(GuiSession, HintNamesTheReplyThePonderSearchAssumes) {
    EngineProcess engine;
    GameBoard game;
    engine.send("new\nnobook\nhard\nst 0.3\ne2e4\n");
    ASSERT_TRUE(game.play("e2e4"));
    ASSERT_TRUE(game.play(engineMoveText(untilMove(engine))));
    engine.sendLine("hint");
    std::string got = engine.sync().value_or("<none>");
    ASSERT_EQ(got.rfind("Hint: ", 0), 0u) << got;
    EXPECT_TRUE(game.play(got.substr(6, got.size() - 7))) << got;
}

TEST(GuiSession, NewLeavesForceModeAndTheEnginePlaysBlack) {
    EngineProcess engine;
    engine.send("force\nnew\nsd 2\ne2e4\n");
    GameBoard game;
    ASSERT_TRUE(game.play("e2e4"));
    EXPECT_TRUE(game.play(engineMoveText(untilMove(engine))));
}

TEST(GuiSession, AnalysisFollowsTheGuisBoard) {
    EngineProcess engine;
    engine.send("new\nnobook\npost\nanalyze\n");
    std::this_thread::sleep_for(200ms);
    // Asked once the search of the new position runs (its lines are
    // Black's), so that a loaded machine cannot answer from before it.
    engine.send("e2e4\n");
    ASSERT_TRUE(lineArrives(engine, "^ *\\d+ +-?\\d+ +\\d+ +\\d+ .*\\.\\.\\."));
    engine.send(".\n");
    auto status = engine.readUntil("stat01: ", 5s);
    ASSERT_TRUE(status);
    auto fields = engine.readUntil("\n", 5s);
    ASSERT_TRUE(fields);
    // TIME NODES DEPTH MOVESLEFT TOTALMOVES CURRMOVE; Black has 20 moves.
    EXPECT_TRUE(
        std::regex_match(*fields, std::regex("\\d+ \\d+ \\d+ \\d+ 20 [a-h][1-8][a-h][1-8]\n")))
        << *fields;

    // Taken back: the analysis goes on from the start position.
    engine.send("undo\n");
    ASSERT_TRUE(lineArrives(engine, "^ *\\d+ +-?\\d+ +\\d+ +\\d+ 1\\. [a-hN]"));
    engine.send(".\n");
    auto again = engine.readUntil("stat01: ", 5s);
    ASSERT_TRUE(again);
    fields = engine.readUntil("\n", 5s);
    ASSERT_TRUE(fields);
    EXPECT_TRUE(std::regex_search(*fields, std::regex(" 20 [a-h][12][a-h][34]\n"))) << *fields;

    // A new position and a new game are analysed at once, with no move:
    // lines of the rook ending, then of the start position, follow.
    // A status asked at once names no move of the search before: either no
    // move yet, or one of the rook ending's.
    engine.send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\n.\n");
    ASSERT_TRUE(engine.readUntil("stat01: ", 5s));
    fields = engine.readUntil("\n", 5s);
    ASSERT_TRUE(fields);
    EXPECT_TRUE(std::regex_match(
        *fields, std::regex("\\d+ \\d+ 0 0 0\n|\\d+ \\d+ \\d+ \\d+ \\d+ [ae]1[a-h][1-8]\n")))
        << *fields;
    EXPECT_TRUE(lineArrives(engine, "^ *\\d+ +-?\\d+ +\\d+ +\\d+ 1\\. [RK]"));
    engine.send("new\n");
    EXPECT_TRUE(lineArrives(engine, "^ *\\d+ +-?\\d+ +\\d+ +\\d+ 1\\. (N|[a-h][34])"));
    engine.sendLine("exit");
    EXPECT_EQ(engine.sync().value_or("<none>").find("move "), std::string::npos);
}

TEST(GuiSession, MatesInTheGuisConvention) {
    struct Case {
        const char *fen;
        const char *score; // of the last thinking line
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "100001"},  // mate in one
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "100002"},  // mate in two
        {"k7/8/2K5/8/8/8/7R/8 b - - 0 1", "-100002"}, // mated in two
    };
    for (const Case &c : cases) {
        EngineProcess engine;
        engine.send(std::string("post\neasy\nforce\nsetboard ") + c.fen + "\nsd 6\ngo\n");
        std::string got = untilMove(engine);
        std::size_t end = got.rfind("\nmove ");
        ASSERT_NE(end, std::string::npos) << c.fen;
        std::size_t start = got.rfind('\n', end - 1);
        std::string last = got.substr(start + 1, end - start - 1);
        EXPECT_TRUE(std::regex_search(last, std::regex(std::string("^ *\\d+ +") + c.score + " ")))
            << c.fen << ": " << last;
    }
}

TEST(GuiSession, StoppedSearchReportsOnlyWhatItFinished) {
    // Move now right after the start used to post and play a mate score the
    // search had not found.
    EngineProcess engine;
    engine.send("easy\npost\nnobook\n");
    for (int round = 0; round < 30; ++round) {
        engine.send("new\nsetboard 2k5/8/1K6/8/8/8/8/1R6 w - -\nlevel 40 5 0\ngo\n?\n");
        std::string got = untilMove(engine, 10s);
        ASSERT_NE(got, "") << round;
        // White wins; no line may claim anything near a loss.
        for (long score : scoresIn(got))
            EXPECT_GT(score, -10000) << round << ": " << got;
    }
}

TEST(GuiSession, TheGuisClockSetsTheBudget) {
    // An hour on the engine's own clock; the GUI says half a second is left.
    EngineProcess engine;
    engine.send("new\nnobook\nlevel 40 60 0\ntime 50\notim 50\ne2e4\n");
    EXPECT_NE(untilMove(engine, 5s), "");
}
