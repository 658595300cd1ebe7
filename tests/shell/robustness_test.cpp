// Hostile input over pipes: every bad line gets its answer and the engine
// goes on answering.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine_process.h"

using namespace std::chrono_literals;

namespace {

struct HostileCase {
    const char *name;
    std::string input;
    std::string reply; // everything the engine says before the next pong
};

void expectAnswerThenPong(const HostileCase &c) {
    EngineProcess engine;
    engine.send(c.input);
    auto got = engine.sync(30s);
    ASSERT_TRUE(got) << c.name << ": no pong";
    EXPECT_EQ(*got, c.reply) << c.name;
    // Still alive and well after it.
    EXPECT_EQ(engine.sync().value_or("<none>"), "") << c.name;
}

} // namespace

TEST(Robustness, OverlongLinesRunNothingOfTheirTail) {
    const std::string megabyte(std::size_t{1} << 20, 'x');
    const std::string longField(200, '8');
    const HostileCase cases[] = {
        {"254 bytes then quit", std::string(254, 'x') + "quit\n",
         "\n" + std::string(254, 'x') + "quit: unknown command"},
        {"over a mebibyte then quit", megabyte + " quit\n",
         "Error (line too long): 1048581 bytes\n"},
        {"setboard with a 200-character field",
         "force\nsetboard 7k/" + longField + "/8/8/8/8/8/K7 w - - e2e4\n",
         "tellusererror Illegal position\n\nillegal move: e2e4\n"},
    };
    for (const HostileCase &c : cases)
        expectAnswerThenPong(c);
}
