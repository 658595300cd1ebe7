// Transcripts of the engine talking to an interface over pipes.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "engine_process.h"

using namespace std::chrono_literals;

namespace {

// The fixed features, in order; the settings follow, then done=1.
const std::string featureText = "feature stat=1\n"
                                "feature ping=1\n"
                                "feature setboard=1\n"
                                "feature playother=0\n"
                                "feature time=1\n"
                                "feature draw=0\n"
                                "feature sigint=0\n"
                                "feature sigterm=0\n"
                                "feature reuse=1\n"
                                "feature analyze=1\n"
                                "feature colors=0\n"
                                "feature name=0\n"
                                "feature ics=0\n"
                                "feature memory=1\n"
                                "feature myname=\"Kelvo 0.4.4\"\n";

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
    // Reading up to the first line end and comparing the whole text also shows that nothing was
    // printed ahead of the pong.
    EXPECT_EQ(engine.readUntil("\n").value_or(""), "pong 7\n");
}

TEST(Protocol, XboardArgumentPrintsBannerBeforeInput) {
    for (const char *argument : {"xboard", "--xboard"}) {
        EngineProcess engine({argument});
        // No input is sent before this, so the banner has to come from the argument alone.
        auto banner = engine.readUntil("Kelvo is running now in xboard mode\n\n", 5s);
        ASSERT_TRUE(banner) << argument;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the banner opens with an empty line.
        EXPECT_EQ(banner->rfind("\nKelvo 0.4.4 ", 0), 0u);
        EXPECT_NE(banner->find("[08-11-06]\n"), std::string::npos);
        EXPECT_NE(banner->find("[02-02-09]\n\n"), std::string::npos);
    }
}

TEST(Protocol, FeatureLinesInOrder) {
    const std::string reply = replyTo("protover 2\n");
    ASSERT_EQ(reply.substr(0, featureText.size()), featureText);
    const std::string done = "feature done=1\n";
    // Keeps the size subtractions below from wrapping round when the reply is too short to hold
    // both the fixed features and the closing line.
    ASSERT_GE(reply.size(), featureText.size() + done.size());
    EXPECT_EQ(reply.substr(reply.size() - done.size()), done);
    // Between them only settings, each on a line of its own.
    std::string settings =
        reply.substr(featureText.size(), reply.size() - featureText.size() - done.size());
    // Steps from line start to line start; the last line end brings the position to the size of
    // the text, which ends the loop. The 16 compared characters are the length of the expected
    // prefix.
    for (std::size_t at = 0; at < settings.size(); at = settings.find('\n', at) + 1)
        EXPECT_EQ(settings.compare(at, 16, "feature option=\""), 0) << settings.substr(at);
    // These are the values of an engine that has been given no settings, each followed by its
    // lowest and highest value where it has a range.
    for (const char *option : {"\"Hash -spin 24 1 2048\"", "\"Pawn Hash -spin 6 1 1024\"",
                               "\"Piece Hash -spin 8 1 1024\"", "\"Ponder -check 1\""})
        EXPECT_NE(settings.find(std::string("feature option=") + option + "\n"), std::string::npos)
            << option;
}

TEST(Protocol, RepliesToSimpleCommands) {
    struct Case {
        const char *input;
        const char *reply;
    };
    // Replies are compared whole, so an empty one means the command was taken in silence. The last
    // case shows the rounding of table sizes: 4096 k entries in 48 MB are 12 bytes each, and
    // doubling them would need 96 MB, more than the 64 asked for.
    const Case cases[] = {
        {"setboard\n", "usage: setboard <fen-board-position>\n"},
        {"hash\n", "usage: hash <hashsize in MByte>\n"},
        {"hashp\n", "usage: hashp <hashsize in MByte>\n"},
        {"hasha\n", "usage: hasha <hashsize in MByte>\n"},
        {"level 40\n", "usage: level <moves> <time> <increment>\n"},
        {"level 40 5 0\nlevel 40 0:30 0\nlevel 0 2:30 0\nlevel 0 0:05 0.1\n", ""},
        {"debug  ping 3\n", "debug takes one parameter\n"},
        {"debug x\n", "debug: wrong parameter\n"},
        {"debug 3\n", ""},
        {"book\n", "using opening book\n"},
        {"nobook\n", "not using opening book\n"},
        {"rejected stat\nping 3\n", "pong 3\n"},
        {"result 1-0 {White mates}\nping 4\n", "pong 4\n"},
        {"foobarbaz\n", "Error (unknown command): foobarbaz\n"},
        {"hint\nundo\n", "Error (nothing to undo): undo\n"},
        {"remove\n", "Error (nothing to undo): remove\n"},
        {"book\r\nping 3\r\n", "using opening book\npong 3\n"},
        {"accepted ping\n", ""},
        {"random computer easy hard post nopost draw\n", ""},
        {"name Some Body\nrating 2100 1800\nics freechess.org\ncores 2\n", ""},
        {"sd 0\n", "usage: sd <depth in plies>\n"},
        {"st x\n", "usage: st <seconds per move>\n"},
        {"perft\n", "usage: perft <depth>\n"},
        {"hash 64\n", "main hashtable set to 48 MBytes, 4096 k Entrys\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(replyTo(c.input), c.reply) << c.input;
}

TEST(Protocol, LongLineIsReadWhole) {
    std::string line(300, 'a');
    // The word comes back in full and in a single error; a line cut or split on the way in would
    // give a shorter echo or a second reply.
    EXPECT_EQ(replyTo(line + "\n"), "Error (unknown command): " + line + "\n");
}

// One input line may hold several commands, so a counter left unread after the position would be
// taken for the next command and draw an error. Silence shows that setboard consumed it.
TEST(Protocol, SetboardReadsTheCountersOfASixFieldFen) {
    // Counters are never moves, whether they read or not.
    for (const char *counters : {"0 1", "12 40", "x -3", "-1 0", "7"})
        EXPECT_EQ(
            replyTo(std::string("force\nsetboard 4k3/8/8/8/8/8/8/4K3 w - - ") + counters + "\n"),
            "")
            << counters;

    // The fifty-move rule counts from the halfmove clock: at 100 even a
    // mate in one is a draw already.
    struct Case {
        const char *counters;
        const char *line; // depth and score of a thinking line
    } cases[] = {{"0 1", " 2 100001 "}, {"100 80", "\n 3     0 "}};
    // The same position is searched twice and only the counters differ: with a clock of 0 the rook
    // mates at once and scores 100001, with 100 the third ply still reports 0.
    for (const Case &c : cases) {
        EngineProcess engine;
        engine.send(std::string("post\nforce\nsetboard 7k/8/6K1/8/8/8/8/R7 w - - ") + c.counters +
                    "\nsd 3\ngo\n");
        auto got = engine.readUntil("move ", 20s);
        ASSERT_TRUE(got) << c.counters;
        EXPECT_NE(got->find(c.line), std::string::npos) << *got;
    }

    // The move number numbers the principal variation.
    EngineProcess engine;
    // Black is to move at number 57, so the line opens with dots before the king move and White's
    // answer is numbered 58. Two plies are needed for that second number to appear.
    engine.send("post\nforce\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 57\nsd 2\ngo\n");
    auto got = engine.readUntil("move ", 20s);
    ASSERT_TRUE(got);
    EXPECT_NE(got->find(" ...K"), std::string::npos) << *got;
    EXPECT_NE(got->find(" 58. "), std::string::npos) << *got;
}

TEST(Protocol, RejectedSetboardRefusesMovesUntilNextSetUp) {
    EngineProcess engine;
    engine.sendLine("force");
    // The X in the last rank is no piece letter. The move tried next would be legal in the start
    // position, so its refusal shows that the engine does not fall back on the board it had
    // before.
    engine.sendLine("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -");
    EXPECT_EQ(engine.sync().value_or(""), "tellusererror Illegal position\n");
    engine.sendLine("e2e4");
    engine.sendLine("go");
    EXPECT_EQ(engine.sync().value_or(""), "Illegal move: e2e4\n");
    // Listens a little longer, so that a move from a search wrongly started by "go" would still be
    // noticed.
    EXPECT_EQ(engine.readFor(300ms), "");
    engine.sendLine("new");
    engine.sendLine("force");
    engine.sendLine("e2e4");
    EXPECT_EQ(engine.sync().value_or(""), "");
}

// In order: no kings, two white kings, nine ranks, a last rank of nine squares (4+1+4), a pawn on
// the eighth rank, and Black in check from the rook on e1 although White is to move.
TEST(Protocol, SetboardRejectsPositionsTheBoardCannotHold) {
    for (const char *fen : {"8/8/8/8/8/8/8/8 w - -", "4k3/8/8/8/8/8/8/4K2K w - -",
                            "4k3/8/8/8/8/8/8/4K3/8 w - -", "4k3/8/8/8/8/8/8/4K4 w - -",
                            "P3k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4RK2 w - -"}) {
        EXPECT_EQ(replyTo(std::string("force\nsetboard ") + fen + "\n"),
                  "tellusererror Illegal position\n")
            << fen;
    }
}

// The two spaces leave an empty word between "force" and the move. It must neither draw an error
// nor stop the rest of the line from being read.
TEST(Protocol, EmptyWordBetweenCommandsDoesNothing) {
    EngineProcess engine;
    engine.send("new\nforce  e2e4\ne7e5\n");
    EXPECT_EQ(engine.sync().value_or("<none>"), "");
    // Refused only because the pawn has already left e2, which proves that the move after the
    // empty word was played.
    engine.sendLine("e2e4");
    EXPECT_EQ(engine.sync().value_or(""), "Illegal move: e2e4\n");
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
        // An answer here shows the first "exit" left the process running.
        EXPECT_EQ(engine.sync().value_or("no answer"), "");
        engine.sendLine("exit");
        EXPECT_EQ(engine.waitExit(5s), 0);
    }
    {
        EngineProcess engine;
        engine.sendLine("ping 1");
        // The ping is already in the pipe when the input closes, so the engine has to answer it
        // before it ends. The reply can still be read after the exit.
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
    // From the start position there are 8902 sequences of three plies; after e2e4 Black has 20
    // replies. The second count is right only if the first perft left the board as it found it.
    EXPECT_EQ(got->rfind("nodes 8902\ntime ", 0), 0u) << *got;
    EXPECT_NE(got->find(" s\nnodes 20\ntime "), std::string::npos) << *got;
}

TEST(Protocol, GameMovesStopAtTheLongestGame) {
    EngineProcess engine;
    std::string moves = "force\n";
    const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // The knights go out and back, so the start position returns every four plies and the game can
    // grow to any length with legal moves. Force mode must accept the endless repetition without a
    // word.
    for (int ply = 0; ply < MAX_GAME_PLIES; ++ply) moves += std::string(cycle[ply % 4]) + "\n";
    engine.send(moves);
    EXPECT_EQ(engine.sync(60s).value_or("<none>"), "");
    // The next move of the cycle is legal on the board, so only the length of the game can be the
    // reason for refusing it.
    engine.sendLine(cycle[MAX_GAME_PLIES % 4]);
    EXPECT_EQ(engine.sync().value_or(""),
              std::string("Illegal move (game too long): ") + cycle[MAX_GAME_PLIES % 4] + "\n");
    // With no room for another ply the engine must answer "go" with an error in place of a move.
    engine.send("sd 2\ngo\n");
    EXPECT_EQ(engine.readUntil("\n", 30s).value_or(""), "tellusererror Game too long\n");
}
