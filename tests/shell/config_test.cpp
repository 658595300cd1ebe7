// Start-up settings, line assembly and the numbers of the clock commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "search/settings.h"
#include "search/time_control.h"
#include "shell/clock_settings.h"
#include "shell/config.h"
#include "shell/level.h"
#include "shell/setup_text.h"

namespace {

// Rewinding lets the reader start at the first byte. The caller closes the file, which also
// deletes it.
std::FILE *textFile(const std::string &text) {
    std::FILE *f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return f;
}

} // namespace

TEST(Config, LaterKeyLineWinsAndIndentedKeysAreIgnored) {
    // The settings are globals, so each check starts from the defaults. The blank before
    // pawnHashSize makes that line no setting, while a tab after the key and a carriage return at
    // the line end do no harm. The unknown key is passed over without a problem being reported.
    setConfigDefaults();
    std::FILE *f = textFile("mainHashSize 1000\nmainHashSize 2000\n pawnHashSize 5\n"
                            "pieceHashSize\t77\r\nunknown 3\npermHashFileName /a/b\n");
    EXPECT_TRUE(readConfig(f).empty());
    std::fclose(f);
    EXPECT_EQ(configuredSizes.mainBytes, 2000);
    EXPECT_TRUE(configuredSizes.mainFromFile);
    EXPECT_EQ(configuredSizes.pawnBytes, 4194304);
    EXPECT_FALSE(configuredSizes.pawnFromFile);
    EXPECT_EQ(configuredSizes.pieceBytes, 77);
    EXPECT_STREQ(permHashFileName, "/a/b");
    EXPECT_EQ(std::string(permInfoFileName), std::string(DATA_DIR) + "/perminfo.bin");
}

TEST(Config, SizesAreWholeNumbersOfBytesOrWithAUnit) {
    struct Case {
        const char *value;
        std::int64_t bytes; // 0: refused, the setting keeps its value
    };
    // Units are powers of 1024: 64M is 64 * 1048576 = 67108864. The largest 64-bit value is
    // accepted and one more is refused. 9000000000G has digits that fit, but the product, about
    // 9.7e18, does not.
    const Case cases[] = {
        {"67108864", 67108864},
        {"64M", 67108864},
        {"512k", 524288},
        {"2G", 2147483648},
        {"9223372036854775807", INT64_MAX},
        {"1e9", 0},
        {"-5", 0},
        {"0", 0},
        {"12 34", 0},
        {"64MB", 0},
        {"", 0},
        {"9223372036854775808", 0},
        {"9000000000G", 0},
    };
    for (const Case &c : cases) {
        // Resetting in every round keeps a size accepted in one case from hiding a refusal in the
        // next.
        setConfigDefaults();
        std::FILE *f = textFile(std::string("mainHashSize ") + c.value + "\n");
        const std::vector<std::string> problems = readConfig(f);
        std::fclose(f);
        if (c.bytes) {
            EXPECT_TRUE(problems.empty()) << c.value;
            EXPECT_EQ(configuredSizes.mainBytes, c.bytes) << c.value;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.value;
            // rfind from position 0 tests for a prefix.
            EXPECT_EQ(problems[0].rfind("line 1: mainHashSize", 0), 0u) << problems[0];
            EXPECT_FALSE(configuredSizes.mainFromFile) << c.value;
        }
    }
    setConfigDefaults();
    std::FILE *f = textFile("pawnHashSize 1e9\n");
    EXPECT_EQ(readConfig(f),
              std::vector<std::string>{
                  "line 1: pawnHashSize 1e9: not a whole number of bytes, not changed"});
    std::fclose(f);
    EXPECT_EQ(configuredSizes.pawnBytes, 4194304);
}

TEST(Config, OverlongLinesAndPathsAreRefusedWhole) {
    setConfigDefaults();
    const std::string before = permTempFileName;
    std::string text = "permTempFileName " + std::string(400, 'p') + "\n" + std::string(5000, 'x') +
                       "mainHashSize 4096\n" + "permHashFileName /a b\nmainHashSize 8192";
    std::FILE *f = textFile(text);
    const std::vector<std::string> problems = readConfig(f);
    std::fclose(f);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "line 1: permTempFileName: path longer than 255 bytes, not changed");
    EXPECT_EQ(problems[1], "line 2: longer than 4096 bytes, ignored");
    EXPECT_EQ(problems[2], "line 3: permHashFileName: a path cannot hold blanks, not changed");
    EXPECT_EQ(permTempFileName, before);
    EXPECT_EQ(configuredSizes.mainBytes, 8192); // the last line needs no line end
}

TEST(Config, ProcessorClockFromCpuinfo) {
    std::FILE *f = textFile("processor\t: 0\ncpu MHz\t\t: 2893.204\n");
    readCpuClock(f);
    std::fclose(f);
    EXPECT_EQ(cpuclock, 2893);
    // A file without a clock line must give 1000, not leave the 2893 read before.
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
    // Time is minutes or minutes:seconds and the increment is seconds, both stored in
    // microseconds: "2:30" is 150 s, or 150000000. A null increment counts as zero.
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
    // Refused are a move count that is no number, a time without its minutes and a negative
    // increment.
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
    // Slots 0 and 2 belong to the two players. Slot 1 must keep its single move, as its clock runs
    // when neither side's does.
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
    // The e3 square stays because a white pawn stands on e4 with Black to move. The two move
    // counters are dropped.
    ASSERT_TRUE(cleanSetUpText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", &out));
    EXPECT_EQ(out, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    // Only White's king and h1 rook stand where castling needs them, so KQkq shrinks to K. No
    // black pawn is on d5, so d6 goes too.
    ASSERT_TRUE(cleanSetUpText("4k3/8/8/8/8/8/8/4K2R w KQkq d6", &out));
    EXPECT_EQ(out, "4k3/8/8/8/8/8/8/4K2R w K -");
    // A placement alone is completed with White to move and no rights.
    ASSERT_TRUE(cleanSetUpText("4k3/8/8/8/8/8/8/4K3", &out));
    EXPECT_EQ(out, "4k3/8/8/8/8/8/8/4K3 w - -");
    // Refused are an unknown side, a ninth rank, a rank with too many squares and an empty text.
    EXPECT_FALSE(cleanSetUpText("4k3/8/8/8/8/8/8/4K3 x - -", &out));
    EXPECT_FALSE(cleanSetUpText("4k3/8/8/8/8/8/8/4K3/8 w - -", &out));
    EXPECT_FALSE(cleanSetUpText("4k3/8/8/8/8/8/8/4K9 w - -", &out));
    EXPECT_FALSE(cleanSetUpText("", &out));
}

TEST(Config, SearchKeyChoosesThePresetAndRefusesBadSettings) {
    // The two bad lines are reported and leave the preset chosen by the first line in force.
    std::FILE *f = textFile("search tuned\nsearch LmrReduction -1\nsearch quick\n");
    const std::vector<std::string> problems = readConfig(f);
    std::fclose(f);
    EXPECT_EQ(currentSearchPreset(), PRESET_TUNED);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("LmrReduction: -1 is not a whole number from 0 to 1024"),
              std::string::npos);
    EXPECT_NE(problems[1].find("Search: quick is not one of specified, tuned"), std::string::npos);
    std::string message;
    // The preset outlives this test, so it is put back for whatever runs next in the process.
    applySearchPreset(PRESET_SPECIFIED, &message);
}
