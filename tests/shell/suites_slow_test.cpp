// The benchmarks that run for their fixed time: about 45 s and 27 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "engine_process.h"

using namespace std::chrono_literals;

// Runs the two long commands, bench and workload, each in its own engine that must exit by itself
// with status 0. The output is read after the exit and judged by its shape, since rates and times
// differ from run to run. The workload test first gets an analysis going, so the command has to
// end a search already under way.
TEST(Bench, PrintsRatesSearchesAndTheMeanThenEnds) {
    EngineProcess engine;
    engine.sendLine("bench");
    EXPECT_EQ(engine.waitExit(180s), 0);
    std::istringstream text(engine.readFor(100ms));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // Four rates, 34 positions and the mean make 39 lines, so the mean is lines[38].
    ASSERT_EQ(lines.size(), 4u + 34u + 1u);
    const std::regex rates[] = {
        std::regex(R"(doing/undoing +[0-9.]+ M moves per sec)"),
        std::regex(R"(generating +[0-9.]+ M moves per sec)"),
        std::regex(R"(doing/undoing +[0-9.]+ M cap moves per sec)"),
        std::regex(R"(generating +[0-9.]+ M cap moves per sec)"),
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::regex_match(lines[i], rates[i])) << lines[i];
    for (int i = 0; i < 34; ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "position %2d: ", i);
        EXPECT_EQ(lines[4 + i].rfind(prefix, 0), 0u) << lines[4 + i];
        EXPECT_TRUE(std::regex_search(lines[4 + i], std::regex(R"(pos: +[1-9][0-9]*, time: )")))
            << lines[4 + i];
    }
    EXPECT_TRUE(std::regex_match(lines[38], std::regex(R"( *[1-9][0-9]* nps)"))) << lines[38];
}

TEST(Workload, StopsARunningAnalysisFirst) {
    EngineProcess engine;
    engine.send("post\nanalyze\n");
    // One line of analysis shows that the search is running before workload is sent.
    ASSERT_TRUE(engine.readUntil("\n", 20s));
    engine.sendLine("workload");
    EXPECT_EQ(engine.waitExit(120s), 0);
    std::string text = engine.readFor(100ms);
    EXPECT_EQ(std::count(text.begin(), text.end(), '.') >= 27, true);
}
