// Hostile input over pipes: every bad line gets its answer and the engine
// goes on answering.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine_process.h"

using namespace std::chrono_literals;

namespace {

// Feeds oversized, impossible or malformed input to an engine run as a child process and checks
// what comes back. For the input cases one helper starts a new engine, sends the text, compares
// the reply up to the next pong or looks for a phrase in it, and then asks for another pong. The
// later tests start engines with a configuration file or an argument and look at exit status and
// output streams.
struct HostileCase {
    std::string name;
    std::string input;
    std::string reply; // everything the engine says before the next pong
    bool exact = true; // else the engine only has to say this text at some point
};

void expectAnswerThenPong(const HostileCase &c) {
    EngineProcess engine;
    engine.send(c.input);
    if (c.exact) {
        auto got = engine.sync(30s);
        // A fatal assertion leaves this helper, not the test that called it, so the caller's loop
        // still runs its remaining cases.
        ASSERT_TRUE(got) << c.name << ": no pong";
        EXPECT_EQ(*got, c.reply) << c.name;
    } else {
        EXPECT_TRUE(engine.readUntil(c.reply, 30s)) << c.name << ": " << engine.pending();
    }
    // Still alive and well after it.
    EXPECT_TRUE(engine.sync()) << c.name;
}

} // namespace

TEST(Robustness, OverlongLinesRunNothingOfTheirTail) {
    // 1 << 20 is 1048576 characters; with the five of " quit" the line has 1048581 bytes, the
    // number in the expected reply, so the line end is not counted. Had the tail run as a command,
    // the engine would have quit and no pong would come.
    const std::string megabyte(std::size_t{1} << 20, 'x');
    const std::string longField(200, '8');
    const HostileCase cases[] = {
        {"254 bytes then quit", std::string(254, 'x') + "quit\n",
         "Error (unknown command): " + std::string(254, 'x') + "quit\n"},
        {"over a mebibyte then quit", megabyte + " quit\n",
         "Error (line too long): 1048581 bytes\n"},
        {"setboard with a 200-character field",
         "force\nsetboard 7k/" + longField + "/8/8/8/8/8/K7 w - - 0 1 e2e4\n",
         "tellusererror Illegal position\nIllegal move: e2e4\n"},
    };
    for (const HostileCase &c : cases)
        expectAnswerThenPong(c);
}

TEST(Robustness, NoAcceptedPositionOverflowsAListByPromotion) {
    const std::string illegal = "tellusererror Illegal position\n";
    // A side's pawns count as possible pieces of the kind: fifteen knights and a pawn could become
    // sixteen knights and are refused, while fifteen queens without a pawn are accepted.
    std::vector<HostileCase> cases = {
        {"fifteen knights and a pawn", "setboard 7k/P7/8/8/NNNNN3/NNNNN3/NNNNN3/K7 w - -\ngo\n",
         illegal},
        {"fifteen queens, many moves", "force\nsetboard 8/QQQQQQQQ/QQQQQQQ1/8/3k4/8/8/K7 b - -\nperft 2\n",
         "nodes ", false},
    };
    // Fourteen pieces of a kind and a pawn that promotes to the fifteenth;
    // one more piece of the kind cannot be held.
    for (std::string kind : {"R", "B", "Q", "N"}) {
        std::string seven;
        for (int i = 0; i < 7; ++i) seven += kind;
        const std::string full = "setboard k7/1p1P4/8/8/8/8/1" + seven + "/K" + seven + " w - -\n";
        // Adding 32 turns an ASCII capital into its small letter, so "R" gives the move d7d8r.
        const std::string promotion = "d7d8" + std::string(1, static_cast<char>(kind[0] + 32));
        // perft 3 promotes inside the tree; then the pawn is promoted for good and perft 2 runs
        // with fifteen on the board. The pong asked for afterwards has to wait for both counts.
        cases.push_back({kind + " list filled by promotion",
                         "force\n" + full + "perft 3\n" + promotion + "\nperft 2\n", "nodes ", false});
        cases.push_back({kind + " search with promotions", full + "sd 3\ngo\n", "move ", false});
        // The extra piece on the third rank makes 1 + 7 + 7 = 15, and the pawn on d7 could add a
        // sixteenth.
        cases.push_back({kind + " one too many",
                         "force\nsetboard k7/1p1P4/8/8/8/2" + kind + "5/1" + seven + "/K" + seven +
                             " w - -\n",
                         illegal});
    }
    for (const HostileCase &c : cases) expectAnswerThenPong(c);
}

TEST(Robustness, HugeAndMalformedConfiguredSizesStartAtOnceAndAreReported) {
    char name[] = "/tmp/kelvo-config-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(name) << "mainHashSize 9223372036854775807\n"
                           "pawnHashSize 9223372036854775807\n"
                           "pieceHashSize 9223372036854775807\n"
                           "mainHashSize 1e9\n"
                           "pawnHashSize -1\n";
    // The child inherits the environment when it starts, so the variable is set just before the
    // engine is created and removed right after.
    setenv("KELVO_CONFIG", name, 1);
    EngineProcess engine;
    unsetenv("KELVO_CONFIG");
    engine.send("xboard\nprotover 2\n");
    // Interfaces wait a few seconds at most for the end of the features.
    EXPECT_TRUE(engine.readUntil("feature done=1\n", 10s));
    EXPECT_TRUE(engine.sync());
    engine.sendLine("quit");
    EXPECT_EQ(engine.waitExit(), 0);
    const std::string errors = engine.errorOutput();
    for (const char *line : {"line 4: mainHashSize 1e9: not a whole number of bytes, not changed\n",
                             "line 5: pawnHashSize -1: not a whole number of bytes, not changed\n",
                             "table sizes reduced"})
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
    // With the file gone, the same name now serves as the missing configuration.
    std::remove(name);

    // A configuration file named on purpose but missing is reported.
    setenv("KELVO_CONFIG", name, 1);
    EngineProcess missing;
    unsetenv("KELVO_CONFIG");
    EXPECT_TRUE(missing.sync());
    missing.sendLine("quit");
    EXPECT_EQ(missing.waitExit(), 0);
    EXPECT_NE(missing.errorOutput().find(std::string(name) + ": No such file"), std::string::npos)
        << missing.errorOutput();
}

TEST(CommandLine, VersionHelpAndUnknownOptions) {
    struct Case {
        const char *argument;
        int status;
        const char *out; // the start of standard output
        const char *err; // text on standard error
    };
    const Case cases[] = {
        {"--version", 0, "Kelvo 0.4.4\n", ""},
        {"-v", 0, "Kelvo 0.4.4\n", ""},
        {"--help", 0, "Usage: ", ""},
        {"--bogus", 2, "", "unknown option --bogus\nUsage: "},
    };
    for (const Case &c : cases) {
        EngineProcess engine({c.argument});
        EXPECT_EQ(engine.waitExit(5s), c.status) << c.argument;
        const std::string out = engine.readFor(100ms);
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << c.argument << ": " << out;
        // A prefix test accepts whatever follows the prefix, so a row that expects silence needs
        // this exact comparison.
        if (!*c.out) {
            EXPECT_EQ(out, "") << c.argument;
        }
        EXPECT_NE(engine.errorOutput().find(c.err), std::string::npos) << c.argument;
    }
}
