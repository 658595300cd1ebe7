// Transcripts of the engine talking to an interface over pipes.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "engine_process.h"

using namespace std::chrono_literals;

namespace {

const std::string featureText =
    "feature stat=1\n"
    "feature ping=1\n"
    "feature setboard=1\n"
    "feature playother=0\n"
    "feature time=0\n"
    "feature draw=0\n"
    "feature sigint=0\n"
    "feature sigterm=0\n"
    "feature reuse=1\n"
    "feature analyze=1\n"
    "feature colors=1\n"
    "feature name=0\n"
    "feature ics=0\n"
    "feature myname=\"Kelvo 0.4 by the Kelvo authors\"\n"
    "feature done=1\n";

std::string replyTo(const std::string &lines) {
    EngineProcess engine;
    engine.send(lines);
    auto got = engine.sync();
    EXPECT_TRUE(got) << "no answer to: " << lines;
    return got.value_or("<none>");
}

} // namespace

TEST(Protocol, SilentUntilAskedThenPong) {
    EngineProcess engine;
    EXPECT_EQ(engine.readFor(300ms), "");
    engine.sendLine("ping 7");
    EXPECT_EQ(engine.readUntil("\n").value_or(""), "pong 7\n");
}

TEST(Protocol, XboardArgumentPrintsBannerBeforeInput) {
    for (const char *argument : {"xboard", "--xboard"}) {
        EngineProcess engine({argument});
        auto banner = engine.readUntil("Kelvo is running now in xboard mode\n\n", 5s);
        ASSERT_TRUE(banner) << argument;
        EXPECT_EQ(banner->rfind("\nKelvo 0.4.4 ", 0), 0u);
        EXPECT_NE(banner->find("[08-11-06]\n"), std::string::npos);
        EXPECT_NE(banner->find("[02-02-09]\n\n"), std::string::npos);
    }
}

TEST(Protocol, FeatureLinesInOrder) { EXPECT_EQ(replyTo("protover 2\n"), featureText); }

TEST(Protocol, RepliesToSimpleCommands) {
    struct Case {
        const char *input;
        const char *reply;
    };
    const Case cases[] = {
        {"setboard\n", "usage: setboard <fen-board-position>"},
        {"hash\n", "usage: hash <hashsize in MByte>"},
        {"hashp\n", "usage: hashp <hashsize in MByte>"},
        {"hasha\n", "usage: hasha <hashsize in MByte>"},
        {"level 40\n", "usage: level <moves> <time> <increment>"},
        {"level 40 5 0\nlevel 40 0:30 0\nlevel 0 2:30 0\nlevel 0 0:05 0.1\n", ""},
        {"debug  ping 3\n", "debug takes one parameter"},
        {"debug x\n", "debug: wrong parameter"},
        {"debug 3\n", ""},
        {"book\n", "using opening book"},
        {"nobook\n", "not using opening book"},
        {"rejected stat\nping 3\n", "pong 3\n"},
        {"result 1-0 {White mates}\nping 4\n", "pong 4\n"},
        {"book\r\nping 3\r\n", "using opening bookpong 3\n"},
        {"hint\nundo\n", "\nillegal move: hint\n\nillegal move: undo\n"},
        {"remove otim\n", "\nillegal move: remove\n\nillegal move: otim\n"},
        {"accepted ping\n", ""},
        {"random computer easy hard post nopost\n", ""},
        {"sd 0\n", "usage: sd <depth in plies>"},
        {"st x\n", "usage: st <seconds per move>"},
        {"perft\n", "usage: perft <depth>"},
        {"hash 64\n", "main hashtable set to 48 MBytes, 4096 k Entrys"},
    };
    for (const Case &c : cases) EXPECT_EQ(replyTo(c.input), c.reply) << c.input;
}

TEST(Protocol, LongLineIsReadWhole) {
    std::string line(300, 'a');
    EXPECT_EQ(replyTo(line + "\n"), "\n" + line + ": unknown command");
}

TEST(Protocol, SixFieldSetboardPassesCountersOnAsMoves) {
    EXPECT_EQ(replyTo("force\nsetboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"),
              "\nillegal move: 0\n\nillegal move: 1\n");
}

TEST(Protocol, RejectedSetboardRefusesMovesUntilNextSetUp) {
    EngineProcess engine;
    engine.sendLine("force");
    engine.sendLine("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -");
    EXPECT_EQ(engine.sync().value_or(""), "tellusererror Illegal position\n");
    engine.sendLine("e2e4");
    engine.sendLine("go");
    EXPECT_EQ(engine.sync().value_or(""), "\nillegal move: e2e4\n");
    EXPECT_EQ(engine.readFor(300ms), "");
    engine.sendLine("force");
    engine.sendLine("new");
    engine.sendLine("e2e4");
    EXPECT_EQ(engine.sync().value_or(""), "");
}

TEST(Protocol, SetboardRejectsPositionsTheBoardCannotHold) {
    for (const char *fen : {"8/8/8/8/8/8/8/8 w - -", "4k3/8/8/8/8/8/8/4K2K w - -",
                            "4k3/8/8/8/8/8/8/4K3/8 w - -", "4k3/8/8/8/8/8/8/4K4 w - -",
                            "P3k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4RK2 w - -"}) {
        EXPECT_EQ(replyTo(std::string("force\nsetboard ") + fen + "\n"),
                  "tellusererror Illegal position\n")
            << fen;
    }
}

TEST(Protocol, NewAfterForceAnswersNoMove) {
    EngineProcess engine;
    engine.send("force\nnew\ne2e4\n");
    EXPECT_EQ(engine.sync().value_or("<none>"), "");
    EXPECT_EQ(engine.readFor(500ms), "");
    // The move was made: it cannot be made again.
    engine.sendLine("e2e4");
    EXPECT_EQ(engine.sync().value_or(""), "\nillegal move: e2e4\n");
}

TEST(Protocol, EmptyWordBetweenCommandsDoesNothing) {
    EngineProcess engine;
    engine.send("force\nnew  e2e4\ne7e5\n");
    EXPECT_EQ(engine.sync().value_or("<none>"), "");
    engine.sendLine("e2e4");
    EXPECT_EQ(engine.sync().value_or(""), "\nillegal move: e2e4\n");
}

TEST(Protocol, QuitAndEndOfInputEndTheEngine) {
    {
        EngineProcess engine;
        engine.sendLine("quit");
        EXPECT_EQ(engine.waitExit(5s), 0);
    }
    {
        // "exit" leaves analysis; a second "exit" ends the engine.
        EngineProcess engine;
        engine.sendLine("analyze");
        engine.sendLine("exit");
        EXPECT_EQ(engine.sync().value_or("no answer"), "");
        engine.sendLine("exit");
        EXPECT_EQ(engine.waitExit(5s), 0);
    }
    {
        EngineProcess engine;
        engine.sendLine("ping 1");
        engine.closeInput();
        EXPECT_EQ(engine.waitExit(5s), 0);
        EXPECT_EQ(engine.readFor(100ms), "pong 1\n");
    }
}

TEST(Protocol, HelpPrintsTheCommandsAndEnds) {
    EngineProcess engine;
    engine.sendLine("help");
    EXPECT_EQ(engine.waitExit(5s), 0);
    std::string text = engine.readFor(100ms);
    EXPECT_EQ(text.rfind("Kelvo commands:\n\nnew ", 0), 0u);
    EXPECT_NE(text.find("\nmove/go             set computer on turn and begin thinking\n"),
              std::string::npos);
}

TEST(Protocol, PerftCountsTheCurrentPosition) {
    EngineProcess engine;
    engine.send("force\nperft 3\ne2e4\nperft 1\n");
    auto got = engine.sync();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->rfind("nodes 8902\ntime ", 0), 0u) << *got;
    EXPECT_NE(got->find(" s\nnodes 20\ntime "), std::string::npos) << *got;
}

TEST(Protocol, GameMovesStopAtTheLongestGame) {
    EngineProcess engine;
    std::string moves = "force\n";
    const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < MAX_GAME_PLIES; ++ply) moves += std::string(cycle[ply % 4]) + "\n";
    engine.send(moves);
    EXPECT_EQ(engine.sync(60s).value_or("<none>"), "");
    engine.sendLine(cycle[MAX_GAME_PLIES % 4]);
    EXPECT_EQ(engine.sync().value_or(""),
              std::string("\nillegal move (game too long): ") + cycle[MAX_GAME_PLIES % 4] + "\n");
    engine.send("sd 2\ngo\n");
    EXPECT_EQ(engine.readUntil("\n", 30s).value_or(""), "tellusererror Game too long\n");
}
