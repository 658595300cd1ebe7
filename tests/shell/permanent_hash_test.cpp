// The permanent hash files as a user configures them: a directory of their
// own named through KELVO_CONFIG, or one that is not there.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "engine_process.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/perm_hash.h"
#include "hash/tables.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/permanent_hash.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct FilesCase {
    const char *name;
    const char *dataDir; // below the test's directory
    int errorLines;
};

TEST(PermanentHashFiles, AConfiguredDirectoryIsUsedAndAMissingOneToldInOneLine) {
    const FilesCase cases[] = {{"user directory", "kelvo", 0}, {"missing directory", "none", 1}};
    for (const FilesCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string base = (fs::temp_directory_path() / "kelvo-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        fs::create_directory(fs::path(base) / "kelvo");
        const fs::path data = fs::path(base) / c.dataDir;
        const fs::path config = fs::path(base) / "kelvorc";
        std::ofstream(config) << "permInfoFileName " << (data / "perminfo.bin").string() << "\n"
                              << "permHashFileName " << (data / "permhash.bin").string() << "\n"
                              << "permTempFileName " << (data / "permtemp.bin").string() << "\n";

        setenv("KELVO_CONFIG", config.c_str(), 1);
        EngineProcess engine;
        unsetenv("KELVO_CONFIG");
        engine.sendLine("xboard");
        engine.sendLine("new");
        engine.sendLine("sd 3");
        engine.sendLine("go");
        EXPECT_TRUE(engine.readUntil("move ", 30s)) << engine.pending();
        engine.sendLine("quit");
        EXPECT_EQ(engine.waitExit(), 0);

        const std::string errors = engine.errorOutput();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.errorLines) << errors;
        if (c.errorLines)
            EXPECT_NE(errors.find((data / "permhash.bin").string()), std::string::npos) << errors;
        else
            EXPECT_TRUE(fs::exists(data / "permhash.bin"));
        EXPECT_FALSE(fs::exists(data / "perminfo.bin")) << "never created";
        fs::remove_all(base);
    }
}

// A search stopped by the clock within an iteration, then the same root
// searched again: the iterations the first search finished come back
// from the file, with their move and score, in a few nodes.
TEST(PermanentHashSearch, ASearchAgainPassesThroughTheFinishedIterations) {
    constexpr const char *MIDDLEGAME =
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
    constexpr int FINISHED = 6 * 256, STOPPED = FINISHED + 256;
    initEval();
    initHash();
    allocAllTables(1 << 20, 1 << 20, 1 << 20);
    flags.noBook = true;
    t0 = t1 = 0;
    deepStoreMinDepth = 3 * 256;
    std::string dir = (fs::temp_directory_path() / "kelvo-again-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string hash = dir + "/permhash.bin";

    // What a search that is never stopped finds at the finished depth.
    permHashEnabled = false;
    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    searchm(FINISHED);
    const Move expectedMove = returnMove;
    const float expectedScore = stats.bestRootScore;
    const std::uint64_t freshNodes = stats.searchMoves + stats.quiesceMoves;
    permHashEnabled = true;

    ASSERT_EQ(openPermHash((dir + "/perminfo.bin").c_str(), hash.c_str(),
                           (dir + "/permtemp.bin").c_str()),
              "");
    rootHooks.preloadHash = preloadHash;
    // The clock runs out after the third root move of the next iteration.
    rootHooks.flushHash = [] {
        flushAfterRootMove();
        if (stats.iterationDepth == STOPPED && stats.rootMoveIndex == 2)
            stopSearch = true;
    };
    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    searchm(STOPPED);
    ASSERT_EQ(stats.iterationDepth, STOPPED) << "stopped within the iteration";
    ASSERT_NE(stats.bestRootScore, expectedScore) << "the iteration changed the score";

    rootHooks.flushHash = flushAfterRootMove;
    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    searchm(FINISHED);
    EXPECT_EQ(returnMove.from, expectedMove.from);
    EXPECT_EQ(returnMove.to, expectedMove.to);
    EXPECT_EQ(stats.bestRootScore, expectedScore);
    EXPECT_LT(stats.searchMoves + stats.quiesceMoves, freshNodes / 10);

    closePermHash();
    rootHooks = RootSearchHooks{};
    fs::remove_all(dir);
}

TEST(PermanentHashSearch, TheRootMoveTheFileKnowsBestGoesFirst) {
    constexpr const char *MIDDLEGAME =
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
    initEval();
    initHash();
    allocAllTables(1 << 20, 1 << 20, 1 << 20);
    std::string dir = (fs::temp_directory_path() / "kelvo-order-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string hash = dir + "/permhash.bin";
    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    rootMoveCount = static_cast<int>(movegen(&board, rootMoveList) - rootMoveList);
    ASSERT_GE(rootMoveCount, 12);

    // Results of the positions after some root moves, scores for the side
    // to move there (1/64 pawn).
    struct Result {
        int move;
        int depth;
        int score;
        std::uint8_t bound;
    };
    const Result results[] = {
        {5, 3000, 40, BOUND_EXACT},
        {7, 3000, -20, BOUND_EXACT},  // the best of the deepest exact ones
        {9, 3200, -90, BOUND_LOWER},  // deeper, but a bound only
        {11, 2800, -99, BOUND_EXACT}, // better, but from a shallower search
    };
    std::vector<unsigned char> bytes;
    const int side = board.sideToMove;
    for (const Result &r : results) {
        doMove(&board, &rootMoveList[r.move]);
        PermRecord record{static_cast<std::uint32_t>(-side) ^
                              static_cast<std::uint32_t>(board.mainKey),
                          lockOf(board.mainKey),
                          static_cast<std::int16_t>(r.score),
                          static_cast<std::int16_t>(r.depth),
                          0,
                          0,
                          0,
                          r.bound,
                          0};
        undoMove(&board);
        bytes.resize(bytes.size() + PERM_RECORD_SIZE);
        encodePermRecord(record, bytes.data() + bytes.size() - PERM_RECORD_SIZE);
    }
    std::ofstream(hash, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(openPermHash((dir + "/perminfo.bin").c_str(), hash.c_str(),
                           (dir + "/permtemp.bin").c_str()),
              "");

    std::vector<Move> before(rootMoveList, rootMoveList + rootMoveCount);
    purgeHash();
    preloadAndOrderRoot();
    // Move 7 first, the moves before it one place down, the rest as before.
    std::vector<Move> expected{before[7]};
    for (int i = 0; i < rootMoveCount; ++i)
        if (i != 7)
            expected.push_back(before[i]);
    for (int i = 0; i < rootMoveCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rootMoveList[i].from, expected[i].from);
        EXPECT_EQ(rootMoveList[i].to, expected[i].to);
    }

    closePermHash();
    fs::remove_all(dir);
}

} // namespace
