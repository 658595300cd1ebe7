// Commands that start, stop and replace searches in quick succession: the
// engine must answer every round and stay free of data races.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"
#include "game_board.h"

using namespace std::chrono_literals;

namespace {

constexpr int ROUNDS = 300;

// Waits for one "move" line and checks it is legal in game; the rest of
// the round's output may hold no complaint.
void expectEngineMove(EngineProcess &engine, GameBoard &game, const std::string &round) {
    auto got = engine.readUntil("\n", 30s);
    while (got && got->find("move ") == std::string::npos) {
        ASSERT_EQ(got->find("llegal"), std::string::npos) << round << ": " << *got;
        got = engine.readUntil("\n", 30s);
    }
    ASSERT_TRUE(got) << "lost answer in round " << round;
    ASSERT_TRUE(game.play(engineMoveText(*got))) << round << ": " << *got;
}

} // namespace

TEST(Stress, QuickSearchCommandsNeverLoseAnAnswer) {
    EngineProcess engine;
    GameBoard game;
    // Small tables: every search empties the main table first.
    engine.send("xboard\nprotover 2\nhash 1\nhashp 1\nhasha 1\n");
    ASSERT_TRUE(engine.sync());
    for (int round = 0; round < ROUNDS; ++round) {
        std::string name = std::to_string(round);
        game.reset();
        switch (round % 7) {
        case 0: // engine plays White right after a reset
            engine.send("new\nsd 3\ngo\n");
            expectEngineMove(engine, game, name);
            break;
        case 1: // a search stopped by force, then a fresh one moved at once
            engine.send("new\nsd 3\nforce\ne2e4\ngo\nforce\nnew\nsd 3\ngo\n?\n");
            expectEngineMove(engine, game, name);
            break;
        case 2: // analysis with moves typed into it, then a game move
            engine.send("new\nsd 3\nanalyze\ne2e4\ne7e5\nforce\nnew\nsd 3\ne2e4\ngo\n");
            ASSERT_TRUE(game.play("e2e4"));
            expectEngineMove(engine, game, name);
            break;
        case 3: // two quick searches in a row
            engine.send("new\nsd 3\nforce\ngo\ngo\n");
            expectEngineMove(engine, game, name);
            break;
        case 4: // moved at once
            engine.send("new\nsd 3\ngo\n?\n");
            expectEngineMove(engine, game, name);
            break;
        case 5: // answers while pondering
            engine.send("new\nsd 3\nhard\nforce\nd2d4\ngo\n");
            ASSERT_TRUE(game.play("d2d4"));
            expectEngineMove(engine, game, name);
            engine.send("g1f3\n");
            ASSERT_TRUE(game.play("g1f3"));
            expectEngineMove(engine, game, name);
            break;
        case 6: // "go" while analysing: the analysis becomes the engine's search
            engine.send("new\nanalyze\ngo\n?\n");
            expectEngineMove(engine, game, name);
            break;
        }
        engine.sendLine("force");
        auto rest = engine.sync();
        ASSERT_TRUE(rest) << "no pong in round " << name;
        ASSERT_EQ(rest->find("llegal"), std::string::npos) << name << ": " << *rest;
        ASSERT_EQ(rest->find("move "), std::string::npos) << name << ": " << *rest;
        if (HasFatalFailure()) return;
    }
    engine.sendLine("quit");
    EXPECT_EQ(engine.waitExit(30s), 0);
    EXPECT_EQ(engine.errorOutput().find("ThreadSanitizer"), std::string::npos) << engine.errorOutput();
}
