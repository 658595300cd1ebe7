// Games and analysis against the engine binary.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <thread>

#include "engine_process.h"
#include "game_board.h"

using namespace std::chrono_literals;

namespace {

// Plays `moves` moves for White against the engine; each reply must be a
// legal move that arrives within the time limit.
void playAsWhite(EngineProcess &engine, GameBoard &game, int moves, unsigned seed) {
    std::mt19937 pick(seed);
    for (int i = 0; i < moves; ++i) {
        std::vector<Move> mine = game.legalMoves();
        if (mine.empty()) return;
        std::string sent = GameBoard::coordinates(mine[pick() % mine.size()]);
        ASSERT_TRUE(game.play(sent));
        engine.sendLine(sent);
        if (game.legalMoves().empty()) return;
        auto reply = engine.readUntil("\n", 30s);
        while (reply && reply->find("move ") == std::string::npos) {
            ASSERT_EQ(reply->find("llegal"), std::string::npos) << *reply;
            reply = engine.readUntil("\n", 30s);
        }
        ASSERT_TRUE(reply) << "no answer to " << sent;
        std::string text = engineMoveText(*reply);
        ASSERT_EQ(reply->rfind("move ", 0), 0u) << *reply;
        ASSERT_TRUE(game.play(text)) << "illegal engine move " << text << " after " << sent;
    }
}

} // namespace

TEST(Game, EngineAnswersEveryMoveWithALegalMove) {
    EngineProcess engine;
    GameBoard game;
    engine.send("xboard\nprotover 2\nnew\neasy\nst 0.05\n");
    ASSERT_TRUE(engine.sync());
    playAsWhite(engine, game, 12, 1);
    EXPECT_EQ(engine.sync().value_or("<none>"), "");
}

TEST(Game, PonderingEngineAnswersHitsAndMisses) {
    EngineProcess engine;
    GameBoard game;
    engine.send("new\nhard\nlevel 0 0:05 0.1\n");
    ASSERT_TRUE(engine.sync());
    playAsWhite(engine, game, 12, 2);
}

TEST(Game, GoMakesTheEnginePlayTheSideToMove) {
    EngineProcess engine;
    GameBoard game;
    engine.send("new\nforce\ne2e4\ne7e5\nsd 3\ngo\n");
    ASSERT_TRUE(game.play("e2e4"));
    ASSERT_TRUE(game.play("e7e5"));
    auto reply = engine.readUntil("\n", 30s);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->rfind("move ", 0), 0u) << *reply;
    EXPECT_TRUE(game.play(engineMoveText(*reply)));
}

// A table that keeps its results from search to search starts every game
// empty: the same game searches the same, whatever came before it.
TEST(Game, NewGameSearchesAsTheFirstDid) {
    EngineProcess engine;
    engine.send("xboard\nprotover 2\neasy\noption Search=tuned\noption TableKeep=1\npost\n");
    ASSERT_TRUE(engine.sync());
    std::string games[2];
    for (std::string &thinking : games) {
        // Out of the book, so that the engine searches.
        engine.send(
            "new\nforce\nsetboard r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 "
            "b - - 0 1\nsd 6\ngo\n");
        auto reply = engine.readUntil("move ", 30s);
        ASSERT_TRUE(reply);
        // Depth, score, nodes and line of each thinking line; the time may differ.
        std::istringstream lines(*reply);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string depth, score, time, nodes, rest;
            if (words >> depth >> score >> time >> nodes && std::getline(words, rest))
                thinking += depth + " " + score + " " + nodes + rest + "\n";
        }
        ASSERT_TRUE(engine.sync());
    }
    EXPECT_NE(games[0].find("\n6 "), std::string::npos) << games[0];
    EXPECT_EQ(games[0], games[1]);
}

TEST(Game, MoveNowPlaysAtOnce) {
    EngineProcess engine;
    GameBoard game;
    engine.send("new\nlevel 1 60 0\ngo\n");
    std::this_thread::sleep_for(300ms);
    engine.sendLine("?");
    auto reply = engine.readUntil("\n", 5s);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->rfind("move ", 0), 0u) << *reply;
    EXPECT_TRUE(game.play(engineMoveText(*reply)));
}

TEST(Game, AnalysisFollowsMovesAndNeverPlays) {
    EngineProcess engine;
    engine.send("new\npost\nanalyze\n");
    std::this_thread::sleep_for(200ms);
    engine.sendLine("e2e4");
    std::this_thread::sleep_for(200ms);
    engine.sendLine("e7e5");
    auto got = engine.sync();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->find("move "), std::string::npos);
    EXPECT_EQ(got->find("llegal"), std::string::npos);
    // Both moves were made: the next one in the game is White's.
    engine.sendLine("e7e5");
    got = engine.sync();
    ASSERT_TRUE(got);
    EXPECT_NE(got->find("Illegal move: e7e5\n"), std::string::npos);
    engine.sendLine("exit");
    engine.sendLine("quit");
    EXPECT_EQ(engine.waitExit(10s), 0);
}

TEST(Game, EngineWithNoLegalMoveSaysTheGameHasEnded) {
    EngineProcess engine;
    // Black is mated.
    engine.send("force\nsetboard 7k/6Q1/6K1/8/8/8/8/8 b - -\ngo\n");
    EXPECT_EQ(engine.readUntil("game has ended.", 10s).value_or(""), "game has ended.");
}

TEST(Game, TableSizeChangeWhileThinkingPlaysTheBestMoveSoFar) {
    EngineProcess engine;
    GameBoard game;
    // The book would answer at once, before there is a search to interrupt.
    engine.sendLine("nobook");
    ASSERT_TRUE(engine.readUntil("not using opening book\n"));
    engine.send("new\nlevel 1 60 0\ngo\n");
    std::this_thread::sleep_for(300ms);
    engine.sendLine("hash 8");
    auto reply = engine.readUntil("\n", 5s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, "main hashtable set to 6 MBytes, 512 k Entrys\n");
    reply = engine.readUntil("\n", 5s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->rfind("move ", 0), 0u) << *reply;
    EXPECT_TRUE(game.play(engineMoveText(*reply)));
}
