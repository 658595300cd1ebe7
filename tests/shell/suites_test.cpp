// The test-suite commands on small fixture files, and the rules they score
// and read records by.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>

#include <optional>
#include <string>

#include "engine_process.h"
#include "shell/suite_support.h"
#include "suite_files.h"

using namespace std::chrono_literals;

namespace {

// Checks the suite commands twice over: the parsing and scoring functions are called directly with
// boundary values, and the commands run in a real engine on small files. Each command test first
// enters a scratch directory, writes its fixture there and then starts the engine, which inherits
// that directory and finds the files by their plain names. Results come from the engine's output,
// its exit status and the report files it leaves, so these have to be read before the scratch
// directory is removed at the end of the scope.
const std::string pawnEnding = "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -";

// Runs one exiting command in the current directory: its output and status.
struct CommandRun {
    std::string output;
    std::optional<int> status;
};
// The engine starts in the directory current at the call, so the scratch directory and its files
// must exist before. The command has to end the engine by itself, as no quit is sent.
CommandRun runCommand(const std::string &command) {
    EngineProcess engine;
    engine.sendLine(command);
    CommandRun run;
    run.status = engine.waitExit(120s);
    run.output = engine.readFor(100ms);
    return run;
}

// Count of non-overlapping occurrences of text.
int occurrences(const std::string &haystack, const std::string &text) {
    // The search resumes behind each match, so "aa" is found twice in "aaaa". The text must not be
    // empty, or the position would stop advancing and the loop would not end.
    int n = 0;
    for (std::size_t p = haystack.find(text); p != std::string::npos;
         p = haystack.find(text, p + text.size()))
        ++n;
    return n;
}

} // namespace

TEST(EpdOperations, TextOfAnOperationWhereOneStarts) {
    // The four position fields end in a blank, so the operations can be appended directly.
    const std::string fen = "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - ";
    struct Case {
        std::string operations;
        const char *opcode;
        // Quotes belong to the text, while the closing ";" or a carriage return does not. No value
        // means that no operation has this opcode.
        std::optional<std::string> text;
    } cases[] = {
        {"bm Kb1; id \"VA.01\"; c0 \"pawn endgame\";", "id", "\"VA.01\""},
        {"bm Kb1; id \"VA.01\"; c0 \"pawn endgame\";", "c0", "\"pawn endgame\""},
        {"bm Kb1; id \"VA.01\"; c0 \"pawn endgame\";", "bm", "Kb1"},
        // The same letters inside another operation's text are no opcode.
        {"bm Kb1; c0 \"Hybrid attack\"; id \"H.1\";", "id", "\"H.1\""},
        {"bm Kb1; c0 \"Hybrid attack\";", "id", std::nullopt},
        {"c0 \"bm Qh5\"; id \"Q.1\";", "bm", std::nullopt},
        // A ";" inside quotes does not end the text; the line end does.
        {"c0 \"a; b\"; id \"S.1\";", "c0", "\"a; b\""},
        {"id \"E.1\"; bm Kb1\r", "bm", "Kb1"},
        {"", "id", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(epdOperation(fen + c.operations, c.opcode), c.text)
            << c.opcode << " in: " << c.operations;
}

TEST(SuiteScoring, TimedSuitePointsAndGroups) {
    const struct {
        std::uint64_t micros;
        int points;
    } cases[] = {
        {9999999, 30},   {10000000, 25}, {12500000, 25}, {29999999, 25}, {30000000, 20},
        {389900000, 10}, {599900000, 5}, {0, 0},         {600000000, 0},
    };
    // A bound belongs to the slower band: 9999999 microseconds still earn 30 points, 10000000 earn
    // 25. A time of 0 earns nothing although it is below every bound.
    for (const auto &c : cases)
        EXPECT_EQ(lctPoints(c.micros), c.points) << c.micros;
    // Positions count from 1. The edges tested give groups of 14, 12 and 9 positions, which at 30
    // points each allow 420, 360 and 270.
    EXPECT_EQ(lctGroup(1), 0);
    EXPECT_EQ(lctGroup(14), 0);
    EXPECT_EQ(lctGroup(15), 1);
    EXPECT_EQ(lctGroup(26), 1);
    EXPECT_EQ(lctGroup(27), 2);
    EXPECT_EQ(lctGroup(35), 2);
}

TEST(SuiteScoring, HarderSuiteTakesSolutionsAfterOneUpToHundredSeconds) {
    const struct {
        std::uint64_t micros; // 0: not solved
        bool kept;
    } cases[] = {
        {800000, false},  {1000000, false},   {1000001, true}, {37000000, true},
        {99999999, true}, {100000000, false}, {0, false},
    };
    // Both ends are excluded: 1000000 microseconds are dropped and 1000001 kept, 99999999 kept and
    // 100000000 dropped.
    for (const auto &c : cases)
        EXPECT_EQ(keepsForHarderSuite(c.micros), c.kept) << c.micros;
}

TEST(Lct, AllMatesInOneScoreFullPoints) {
    ScratchDirectory dir;
    writeFile("LCT2.EPD", joinLines(backRankMates(35)));
    CommandRun run = runCommand("lct");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[1/35, "), std::string::npos);
    EXPECT_NE(run.output.find("*** \"back rank\" *** Ra8#\n"), std::string::npos);
    const std::string report = readFile("out1.txt");
    EXPECT_EQ(occurrences(report, " solution time, "), 35) << report;
    // A match searched for at position 0 alone means that the report starts with the first
    // record's id.
    EXPECT_EQ(report.rfind("\"M.01\": ", 0), 0u) << report;
    // Full marks are 14 * 30 = 420, 12 * 30 = 360 and 9 * 30 = 270, together 1050; the total of
    // 2950 is 1900 more.
    EXPECT_NE(
        report.find("\n***** 40 100 500 300 pos 420, cmb 360, end 270, total 2950, mean time "),
        std::string::npos)
        << report;
    EXPECT_NE(run.output.find("pos 420, cmb 360, end 270, total 2950"), std::string::npos);
}

TEST(Lct, BadPositionAndUnreadableMoveScoreNothing) {
    ScratchDirectory dir;
    std::vector<std::string> lines = backRankMates(35);
    // An unreadable expected move must not inherit the line before's.
    lines[1].replace(lines[1].find("bm Ra8#"), 7, "bm Zz9");
    // A cmb line that holds no position: 0 points, 600 s.
    lines[19] = "8/8/8/8/8/8/8/8 w - - bm Ra8; id \"EMPTY\";";
    writeFile("LCT2.EPD", joinLines(lines));
    CommandRun run = runCommand("lct");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("line 2: bm \"Zz9\" names no single legal move\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("line 20: bad position\n"), std::string::npos);
    const std::string report = readFile("out1.txt");
    EXPECT_NE(report.find("\"EMPTY\": 600.000 solution time, "), std::string::npos) << report;
    EXPECT_NE(report.find("pos 390, cmb 330, end 270, total 2890, "), std::string::npos) << report;
    // The mean has to remain a number although two of the lines were not solved.
    EXPECT_EQ(run.output.find("nan"), std::string::npos);
}

TEST(Lct, RefusesAShortFileBeforeSearching) {
    ScratchDirectory dir;
    writeFile("LCT2.EPD", joinLines(backRankMates(34)));
    writeFile("out1.txt", "earlier report\n");
    CommandRun run = runCommand("lct");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "LCT2.EPD: 34 positions, 35 needed\n");
    // The count must be checked before the report is opened for writing, or the refused run would
    // wipe the earlier one.
    EXPECT_EQ(readFile("out1.txt"), "earlier report\n");
}

TEST(Benchsearch, RunsEveryLineOnceAndKeepsNoQuickSolution) {
    ScratchDirectory dir;
    std::string text = joinLines(backRankMates(3));
    text.pop_back(); // the last line has no line end
    writeFile("all.epd", text);
    CommandRun run = runCommand("benchsearch");
    EXPECT_EQ(run.status, 0);
    // Three matches also show that the last record is read although it lacks a line end.
    EXPECT_EQ(occurrences(run.output, " solution time\n\n"), 3) << run.output;
    EXPECT_NE(run.output.find("\"M.03\": "), std::string::npos);
    EXPECT_NE(run.output.find("[3/3, "), std::string::npos);
    EXPECT_NE(run.output.find("Mean time (geometric) "), std::string::npos);
    // These mates are found within a second, and solutions that quick are not passed on to the
    // harder suite.
    EXPECT_EQ(readFile("100.epd"), "");
}

TEST(Benchsearch, EmptyFileHasNoMean) {
    ScratchDirectory dir;
    writeFile("all.epd", "");
    CommandRun run = runCommand("benchsearch");
    EXPECT_EQ(run.status, 0);
    // Without times there is nothing to average, so a plain message replaces the mean line. Unlike
    // a short file for lct, this counts as success.
    EXPECT_EQ(run.output, "no positions\n");
}

TEST(SuiteFiles, MissingOrUnwritableFilesAreNamedBeforeAnySearch) {
    const struct {
        const char *command;
        const char *presentFile;   // written with 35 mates first, or null
        const char *directoryName; // a directory where a file should be, or null
        std::string output;
        std::optional<int> status; // nothing: the engine goes on
    } cases[] = {
        {"test VA.01", nullptr, nullptr, "file testsuite.epd not found\n", std::nullopt},
        {"lct", nullptr, nullptr, "file LCT2.EPD not found\n", 1},
        {"lct", "LCT2.EPD", "out1.txt", "cannot write out1.txt: Is a directory\n", 1},
        {"benchsearch", nullptr, nullptr, "file all.epd not found\n", 1},
        {"benchsearch", "all.epd", "100.epd", "cannot write 100.epd: Is a directory\n", 1},
    };
    for (const auto &c : cases) {
        // Created before the engine, so the engine starts inside it, and destroyed after the
        // engine, as locals go in reverse order.
        ScratchDirectory dir;
        if (c.presentFile)
            writeFile(c.presentFile, joinLines(backRankMates(35)));
        // A directory of that name cannot be opened for writing whatever rights the user has, so
        // the case also holds for root.
        if (c.directoryName)
            std::filesystem::create_directory(c.directoryName);
        EngineProcess engine;
        engine.sendLine(c.command);
        if (c.status) {
            EXPECT_EQ(engine.waitExit(20s), c.status) << c.command;
            // Comparing the whole output shows that no search printed anything before the error.
            EXPECT_EQ(engine.readFor(100ms), c.output) << c.command;
        } else {
            EXPECT_EQ(engine.sync().value_or("<none>"), c.output) << c.command;
        }
    }
}

TEST(TestCommand, LoadsTheFirstReadableMatch) {
    ScratchDirectory dir;
    // A line longer than any read buffer whose tail alone looks like a
    // record: the tail is no line of its own.
    std::string longLine = std::string(1100, 'x') + " " +
                           placement({".......k", "......pp", "........", "........", "........",
                                      "........", ".K......", "R......."}) +
                           " w - - id \"TAIL.01\";";
    // The text so far has 1142 characters, so 358 blanks are added. It must not grow past 1500,
    // because the unsigned subtraction would wrap.
    longLine += std::string(1500 - longLine.size(), ' ');
    writeFile("testsuite.epd", longLine + "\n" + "8/8/8/8/8/8/8/8 w - - id \"EMPTY.01\";\n" +
                                   pawnEnding + " bm Kb1; id \"VA.01\"; c0 \"pawn endgame\";\n" +
                                   pawnEnding + " id \"VA.02\";\n");
    const struct {
        const char *command;
        std::string reply;
        // In the pawn ending the pawns block each other and the king on a1 has a2, b1 and b2,
        // hence 3. A count of 20 shows that a failed lookup left the initial position in place.
        int legalMoves; // perft 1 afterwards: 20 for the initial position
    } cases[] = {
        {"test VA.01", "position \"VA.01\" (\"pawn endgame\") loaded\n", 3},
        {"test VA.02", "position \"VA.02\" loaded\n", 3},
        {"test xyz", "position xyz not found\n", 20},
        {"test EMPTY", "line 2: bad position\nposition EMPTY not found\n", 20},
        {"test TAIL", "line 1: bad position\nposition TAIL not found\n", 20},
        {"test", "test takes one parameter\n", 20},
    };
    for (const auto &c : cases) {
        EngineProcess engine;
        engine.sendLine(c.command);
        EXPECT_EQ(engine.sync().value_or("<none>"), c.reply) << c.command;
        engine.sendLine("perft 1");
        EXPECT_EQ(engine.readUntil("\n").value_or(""),
                  "nodes " + std::to_string(c.legalMoves) + "\n")
            << c.command;
    }
}

TEST(TestCommand, ClosesTheFileEachTime) {
    ScratchDirectory dir;
    writeFile("testsuite.epd", pawnEnding + " id \"VA.01\";\n");
    // The engine inherits a small limit of open files, so that a handle
    // left open by each lookup would soon make the file unreadable.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit small = saved;
    // Taking the smaller value keeps the soft limit from being raised where it is already below
    // 128.
    small.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 128);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &small), 0);
    EngineProcess engine;
    // The engine has inherited the small limit by now, so the test process takes its own back.
    // That is possible because the hard limit was left alone.
    setrlimit(RLIMIT_NOFILE, &saved);
    std::string lines;
    // Found and missing names alternate, 150 of each. Either kind alone exceeds the limit of 128,
    // so a handle left open on just one of the two paths would show as well.
    for (int i = 0; i < 300; ++i)
        lines += i % 2 ? "test xyz\n" : "test VA.01\n";
    engine.send(lines);
    engine.sync(60s);
    engine.sendLine("test VA.01");
    EXPECT_EQ(engine.sync().value_or("<none>"), "position \"VA.01\" loaded\n");
}
