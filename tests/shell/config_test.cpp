// Start-up settings, line assembly and the numbers of the clock commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "search/time_control.h"
#include "shell/clock_settings.h"
#include "shell/config.h"
#include "shell/level.h"
#include "shell/setup_text.h"

namespace {

std::FILE *textFile(const std::string &text) {
    std::FILE *f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return f;
}

} // namespace

TEST(Config, LaterKeyLineWinsAndIndentedKeysAreIgnored) {
    setConfigDefaults();
    std::FILE *f = textFile("mainHashSize 1000\nmainHashSize 2000\n pawnHashSize 5\n"
                            "pieceHashSize\t77\nunknown 3\npermHashFileName /a/b c\n");
    readConfig(f);
    std::fclose(f);
    EXPECT_EQ(configuredSizes.mainBytes, 2000);
    EXPECT_TRUE(configuredSizes.mainFromFile);
    EXPECT_EQ(configuredSizes.pawnBytes, 4194304);
    EXPECT_FALSE(configuredSizes.pawnFromFile);
    EXPECT_EQ(configuredSizes.pieceBytes, 77);
    EXPECT_STREQ(permHashFileName, "/a/b");
    EXPECT_EQ(std::string(permInfoFileName), std::string(DATA_DIR) + "/perminfo.bin");
}

TEST(Config, LongLinesAreReadInPiecesAndLongPathsCut) {
    setConfigDefaults();
    std::string longPath(400, 'p');
    std::string text = "permTempFileName " + longPath + "\n" + std::string(254, 'x') +
                       "mainHashSize 4096\nmainHashSize x\n";
    std::FILE *f = textFile(text);
    readConfig(f);
    std::fclose(f);
    // The key line itself is cut at 254 characters, and so is the path.
    EXPECT_EQ(std::string(permTempFileName), std::string(254 - 17, 'p'));
    EXPECT_EQ(configuredSizes.mainBytes, 4096);
}

TEST(Config, ProcessorClockFromCpuinfo) {
    std::FILE *f = textFile("processor\t: 0\ncpu MHz\t\t: 2893.204\n");
    readCpuClock(f);
    std::fclose(f);
    EXPECT_EQ(cpuclock, 2893);
    f = textFile("processor\t: 0\n");
    readCpuClock(f);
    std::fclose(f);
    EXPECT_EQ(cpuclock, 1000);
}

TEST(Level, ReadsMovesTimeAndIncrement) {
    struct Case {
        const char *moves, *time, *increment;
        int periodMoves;
        std::int64_t periodTime, incrementTime;
    };
    const Case cases[] = {
        {"40", "5", "0", 40, 300000000, 0},
        {"0", "2:30", "0", 0, 150000000, 0},
        {"40", "0:30", "0", 40, 30000000, 0},
        {"0", "0:05", "0.1", 0, 5000000, 100000},
        {"0", "1", "1", 0, 60000000, 1000000},
        {"40", "1", nullptr, 40, 60000000, 0},
    };
    for (const Case &c : cases) {
        LevelSetting s;
        ASSERT_TRUE(readLevel(c.moves, c.time, c.increment, &s)) << c.time;
        EXPECT_EQ(s.moves, c.periodMoves);
        EXPECT_EQ(s.periodTime, c.periodTime);
        EXPECT_EQ(s.increment, c.incrementTime);
    }
    LevelSetting s;
    EXPECT_FALSE(readLevel("x", "5", "0", &s));
    EXPECT_FALSE(readLevel("40", ":30", "0", &s));
    EXPECT_FALSE(readLevel("40", "5", "-1", &s));
    std::int64_t us;
    ASSERT_TRUE(readSeconds("10.0", &us));
    EXPECT_EQ(us, 10000000);
}

TEST(Level, ReachesBothSidesClocksAndLeavesTheNoSideSlot) {
    LevelSetting s;
    ASSERT_TRUE(readLevel("40", "5", "0.5", &s));
    applyLevel(s);
    EXPECT_EQ(initMoves[0], 40);
    EXPECT_EQ(initMoves[2], 40);
    EXPECT_EQ(initTime[0], 300000000);
    EXPECT_EQ(initTime[2], 300000000);
    EXPECT_EQ(initMoves[1], 1);
    EXPECT_EQ(timeIncrement[2], 500000);
}

TEST(SetUpText, KeepsOnlyRightsAndSquaresThePositionSupports) {
    std::string out;
    ASSERT_TRUE(cleanSetUpText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", &out));
    EXPECT_EQ(out, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    ASSERT_TRUE(cleanSetUpText("4k3/8/8/8/8/8/8/4K2R w KQkq d6", &out));
    EXPECT_EQ(out, "4k3/8/8/8/8/8/8/4K2R w K -");
    ASSERT_TRUE(cleanSetUpText("4k3/8/8/8/8/8/8/4K3", &out));
    EXPECT_EQ(out, "4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_FALSE(cleanSetUpText("4k3/8/8/8/8/8/8/4K3 x - -", &out));
    EXPECT_FALSE(cleanSetUpText("4k3/8/8/8/8/8/8/4K3/8 w - -", &out));
    EXPECT_FALSE(cleanSetUpText("4k3/8/8/8/8/8/8/4K9 w - -", &out));
    EXPECT_FALSE(cleanSetUpText("", &out));
}
