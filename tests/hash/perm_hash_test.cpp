/*
 * Drives the permanent hash file from byte layout to whole searches, inside a temporary directory.
 * The usual path is writeHash for a deep result, flushHash to bring its record to disk, then
 * purgeHash and preloadHash to bring it back into the main table, where firstSlot finds it. Other
 * tests write the files byte by byte and check what opening, compacting or searching makes of
 * them. The tables, hooks and limits are globals, so the fixture sets them before a test and
 * resets the hooks and limits after it, closing the hash file before its directory is removed.
 */
#include "hash/perm_hash.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *MIDDLEGAME =
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<unsigned char> fileBytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without append the old content is replaced; with it the bytes land directly behind whatever is
// there, even a partial record.
void writeBytes(const fs::path &p, const std::vector<unsigned char> &bytes, bool append = false) {
    std::ofstream out(p, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Packs the records without gaps or header, so record i starts at i * PERM_RECORD_SIZE, the layout
// the hash file has on disk.
std::vector<unsigned char> recordBytes(const std::vector<PermRecord> &records) {
    std::vector<unsigned char> bytes(records.size() * PERM_RECORD_SIZE);
    for (std::size_t i = 0; i < records.size(); ++i)
        encodePermRecord(records[i], bytes.data() + i * PERM_RECORD_SIZE);
    return bytes;
}

// Decodes whole records only. The loop condition drops a shorter tail, so two records followed by
// 5 stray bytes give two; tests that care about the tail check the file size as well.
std::vector<PermRecord> records(const fs::path &p) {
    const std::vector<unsigned char> bytes = fileBytes(p);
    std::vector<PermRecord> out;
    for (std::size_t i = 0; i + PERM_RECORD_SIZE <= bytes.size(); i += PERM_RECORD_SIZE)
        out.push_back(decodePermRecord(bytes.data() + i));
    return out;
}

// The move is fixed at 0x14 to 0x34 with type 0, and the bound and terminal fields keep their
// defaults, so a record made here is loaded as a move hint without a usable score.
PermRecord record(std::uint32_t indexKey, std::uint32_t lock, int depth, int score = 0) {
    return PermRecord{
        indexKey, lock, static_cast<std::int16_t>(score), static_cast<std::int16_t>(depth), 0x14,
        0x34,     0};
}

// The position's record key, as the search would store it.
std::uint32_t indexKeyOf(const Board &b) {
    // The side is mixed into the low half of the key. White's 1 flips the lowest bit, while
    // black's -1 becomes 0xffffffff and flips all 32. Tests that write a key as "... ^ 1" cancel
    // white's bit to get a round index key.
    return static_cast<std::uint32_t>(b.sideToMove) ^ static_cast<std::uint32_t>(b.mainKey);
}

// Gives moves as text, so that a failed comparison prints both of them.
std::string moveName(const Move &m) {
    return std::to_string(m.from) + "-" + std::to_string(m.to) + "/" + std::to_string(m.type);
}

// Looks the move up in the generated list of the global board and then tests for check, because
// the generator may also list moves that leave the king attacked. The board is restored before
// returning.
bool isLegal(const Move &m) {
    Move list[MAX_MOVES];
    Move *end = movegen(&board, list);
    for (Move *g = list; g < end; g++) {
        if (g->from != m.from || g->to != m.to || g->type != m.type)
            continue;
        // doMove leaves sideToMove as it was, so inCheck below asks about the king of the side
        // that has just moved.
        doMove(&board, g);
        const bool legal = !inCheck(&board, board.sideToMove);
        undoMove(&board);
        return legal;
    }
    return false;
}

// Gives each test a purged main table and three paths in a new directory. None of the three files
// exists until the test or the code under test creates it.
class PermHash : public ::testing::Test {
  protected:
    // The keys and the three caches are set up once for the suite. The main table is allocated
    // again for each test, as one of them shrinks it to 4096 bytes.
    static void SetUpTestSuite() {
        initEval();
        initHash();
        allocHash(&pawnHash, 1 << 20);
        allocHash(&whiteHash, 1 << 20);
        allocHash(&blackHash, 1 << 20);
    }
    void SetUp() override {
        allocHash(&mainHash, 1 << 20);
        purgeHash();
        char pattern[] = "kelvo-perm-XXXXXX";
        const fs::path base = fs::temp_directory_path() / pattern;
        std::string name = base.string();
        // mkdtemp replaces the X's in the buffer it is given, so it needs a writable string, and
        // name holds the real directory only after the call.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name;
        info = dir / "perminfo.bin";
        hash = dir / "permhash.bin";
        temp = dir / "permtemp.bin";
        permHash.hits = 0;
        permHashEnabled = true;
        permHashBounds = true;
        // Set explicitly because tests store at depths 2559, 2560 and above and depend on which
        // side of the limit they fall.
        deepStoreMinDepth = 2560;
        t0 = t1 = 0;
        flags.noBook = true;
        // With empty hooks a search neither preloads nor flushes. Tests that need this install the
        // functions themselves.
        rootHooks = RootSearchHooks{};
    }
    void TearDown() override {
        closePermHash();
        rootHooks = RootSearchHooks{};
        permCompactThreshold = PERM_COMPACT_THRESHOLD;
        permKeepRecords = PERM_KEEP_RECORDS;
        deepStoreMinDepth = DEEP_STORE_MIN_DEPTH;
        permHashEnabled = true;
        permHashBounds = true;
        fs::remove_all(dir);
    }
    std::string open() { return openPermHash(info.c_str(), hash.c_str(), temp.c_str()); }
    void writeInfo(const PermInfo &i) {
        std::vector<unsigned char> bytes(PERM_INFO_SIZE);
        encodePermInfo(i, bytes.data());
        writeBytes(info, bytes);
    }
    // The decoder gets a bare pointer, so the info file must already exist with its full
    // PERM_INFO_SIZE bytes.
    PermInfo readInfo() { return decodePermInfo(fileBytes(info).data()); }
    // The main table's mask has its lowest bit clear, so the result is the first entry of a
    // two-slot bucket and [1] on it is the second. Index keys 0x40 and 0x41 give the same bucket.
    HashEntry *firstSlot(std::uint32_t indexKey) {
        return mainTable() + (indexKey & mainHash.mask);
    }
    // Returns the raw bytes of the freshly loaded table, so comparing two results covers each
    // field of each entry, empty ones included.
    std::vector<unsigned char> preloadedTable() {
        purgeHash();
        preloadHash();
        const auto *p = static_cast<const unsigned char *>(mainHash.table);
        return {p, p + mainHash.size};
    }

    fs::path dir, info, hash, temp;
};

TEST(PermRecordFormat, FieldsAreLittleEndianInTheirOrder) {
    // The values are chosen to show the byte order: -2 becomes fe ff and depth 0x0a00 becomes 00
    // 0a, low byte first.
    const PermRecord r{0x04030201u, 0x08070605u, -2, 0x0a00, 0x14, 0x34, 5};
    unsigned char bytes[PERM_RECORD_SIZE];
    encodePermRecord(r, bytes);
    // The squares take seven bits each and the type follows from bit 14: 0x14 + 0x1a00 + 0x14000 =
    // 0x15a14, stored as the bytes 14 5a 01.
    const std::uint32_t move = 0x14u | (0x34u << 7) | (5u << 14);
    const unsigned char expected[PERM_RECORD_SIZE] = {1,
                                                      2,
                                                      3,
                                                      4,
                                                      5,
                                                      6,
                                                      7,
                                                      8,
                                                      0xfe,
                                                      0xff,
                                                      0x00,
                                                      0x0a,
                                                      static_cast<unsigned char>(move),
                                                      static_cast<unsigned char>(move >> 8),
                                                      static_cast<unsigned char>(move >> 16),
                                                      0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

    bytes[15] = 0xff; // high bits mean nothing
    const PermRecord back = decodePermRecord(bytes);
    EXPECT_EQ(back.indexKey, r.indexKey);
    EXPECT_EQ(back.lock, r.lock);
    EXPECT_EQ(back.score, -2);
    EXPECT_EQ(back.depth, 0x0a00);
    EXPECT_EQ(back.from, 0x14);
    EXPECT_EQ(back.to, 0x34);
    EXPECT_EQ(back.moveType, 5);
}

// Each byte of the hit count differs, so 08 at offset 16 and 01 at offset 23 prove both its place
// and its order. The 12 at offset 44 comes from the default value, as the test sets nothing but
// hits.
TEST(PermInfoFormat, HitsAtSixteenAndEntrySizeLast) {
    PermInfo i;
    i.hits = 0x0102030405060708ull;
    unsigned char bytes[PERM_INFO_SIZE];
    encodePermInfo(i, bytes);
    EXPECT_EQ(bytes[16], 0x08);
    EXPECT_EQ(bytes[23], 0x01);
    EXPECT_EQ(bytes[44], 12);
    EXPECT_EQ(decodePermInfo(bytes).hits, i.hits);
}

TEST_F(PermHash, PreloadKeepsTheDeeperRecordOfABucketAndLaterOfEqualDepths) {
    struct Case {
        int firstDepth, secondDepth;
        bool secondWins;
    };
    // A later record replaces the loaded one when its depth is equal or greater: 2600 after 3000
    // loses, 2600 after 2600 wins. Compaction relies on the same rule when it picks which record
    // to keep.
    const Case cases[] = {{3000, 2600, false}, {2600, 3000, true}, {2600, 2600, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.firstDepth) + " then " + std::to_string(c.secondDepth));
        // Closes the file opened in the previous round before it is rewritten.
        closePermHash();
        writeBytes(hash, recordBytes({record(0x40, 0xaaaa, c.firstDepth, 64),
                                      record(0x40, 0xbbbb, c.secondDepth, -64)}));
        ASSERT_EQ(open(), "");
        purgeHash();
        preloadHash();
        const HashEntry *e = firstSlot(0x40);
        EXPECT_EQ(e->lock, c.secondWins ? 0xbbbbu : 0xaaaau);
        EXPECT_EQ(e->depth, c.secondWins ? c.secondDepth : c.firstDepth);
        EXPECT_EQ(e->score, c.secondWins ? -64 : 64);
        EXPECT_EQ(e->from, 0x14u);
        EXPECT_EQ(e->to, 0x34u);
        // A record without a bound is loaded as stale, so a store of the new search can take the
        // slot whatever its depth.
        EXPECT_EQ(e->bound, BOUND_PRELOADED);
        EXPECT_EQ(e->stale, 1u);
        EXPECT_EQ(e->terminal, 0u);
        EXPECT_EQ(e[1].lock, 0u) << "the second slot is never filled";
    }
}

TEST_F(PermHash, StoresFromTenPliesAreAppendedAndPreloadedInTheSameRun) {
    ASSERT_FALSE(fs::exists(hash));
    ASSERT_EQ(open(), "");
    ASSERT_TRUE(fs::exists(hash)) << "created on opening";
    Board b{};
    b.sideToMove = -1;
    Move m{};
    // A Move carries square codes times four, while entries and records hold the plain code: 4 *
    // 0x14 is stored as 0x14.
    m.from = 4 * 0x14;
    m.to = 4 * 0x34;
    m.type = MOVE_NORMAL;
    struct Case {
        int depth;
        std::uint64_t key;
        bool appended;
    };
    // One depth step on either side of the limit: 2559 stays in memory, 2560 goes to the file.
    const Case cases[] = {{2559, 0x1111222233334444ull, false},
                          {2560, 0x5555666677778888ull, true}};
    for (const Case &c : cases) {
        b.mainKey = c.key;
        writeHash(&b, c.depth, 1.5f, -10.0f, 10.0f, &m, 0);
    }
    flushHash();
    const std::vector<PermRecord> stored = records(hash);
    ASSERT_EQ(stored.size(), 1u);
    // b still has the key of the second case. For black its low half 0x77778888 is inverted to the
    // index key 0x88887777, and the high half 0x55556666 is the lock.
    EXPECT_EQ(stored[0].indexKey, indexKeyOf(b));
    EXPECT_EQ(stored[0].lock, 0x55556666u);
    EXPECT_EQ(stored[0].depth, 2560);
    // Scores are kept in 64ths of a pawn, so 1.5 is 96.
    EXPECT_EQ(stored[0].score, 96);
    EXPECT_EQ(stored[0].from, 0x14);
    EXPECT_EQ(stored[0].to, 0x34);

    // writeHash has also put the result into the main table. Without the purge the check below
    // could find that entry instead of the one read from the file.
    purgeHash();
    preloadHash();
    EXPECT_EQ(firstSlot(indexKeyOf(b))->lock, 0x55556666u);
}

// A score of 0 may depend on the moves that led to the position, so it is written without a bound.
// The terminal flag marks a result that belongs to the position itself, and such a 0 stays exact.
TEST_F(PermHash, DrawScoresAreKeptAsMoveHintsOnly) {
    ASSERT_EQ(open(), "");
    struct Case {
        const char *what;
        float score;
        int terminal;
        bool bounds;
        std::uint8_t bound;
    };
    const Case cases[] = {{"draw, maybe by repetition", 0.0f, 0, true, BOUND_PRELOADED},
                          {"stalemate", 0.0f, 1, true, BOUND_EXACT},
                          {"any other score", 0.5f, 0, true, BOUND_EXACT},
                          {"bounds switched off", 0.5f, 0, false, BOUND_PRELOADED}};
    Board b{};
    b.sideToMove = 1;
    std::uint64_t key = 0x0000000100000010ull;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        permHashBounds = c.bounds;
        // Both halves of the key grow with each case, so each has its own lock and bucket: the
        // first case uses lock 2 and index key 0x21, the next lock 3 and index key 0x31.
        b.mainKey = key += 0x0000000100000010ull;
        writeHash(&b, 3000, c.score, -1.0f, 1.0f, nullptr, c.terminal);
        flushHash();
        const PermRecord r = records(hash).back();
        ASSERT_EQ(r.lock, lockOf(key));
        EXPECT_EQ(r.bound, c.bound);
        EXPECT_EQ(r.terminal, c.bound == BOUND_PRELOADED ? 0 : c.terminal);

        // Bounds are on again while loading. In the last case the missing bound therefore comes
        // from the record as written, not from the loading step.
        permHashBounds = true;
        purgeHash();
        preloadHash();
        const HashEntry *e = firstSlot(r.indexKey);
        EXPECT_EQ(e->bound, c.bound);
        // A record with a real bound is loaded as a current entry, a mere hint as a stale one.
        EXPECT_EQ(e->stale, c.bound == BOUND_PRELOADED ? 1u : 0u);
    }
}

TEST_F(PermHash, ResultsOneMoveBelowTheRootWaitUntilTheirIterationIsDone) {
    ASSERT_EQ(open(), "");
    ASSERT_EQ(importEPD(MIDDLEGAME), 0); // the position is the root
    Move list[MAX_MOVES];
    Move *const end = movegen(&board, list);
    ASSERT_GE(end - list, 3);
    // A result of the position after root move `index`, or after that move
    // and the reply `index` when two plies deep.
    auto storeBelowRoot = [&](int index, int plies) {
        const int side = board.sideToMove;
        doMove(&board, &list[index]);
        // doMove does not switch the side, and the side is part of the record key. It is set by
        // hand here and put back before each undoMove, so the board ends as it began.
        board.sideToMove = -side;
        Move replies[MAX_MOVES];
        if (plies == 2) {
            movegen(&board, replies);
            doMove(&board, &replies[index]);
            board.sideToMove = side;
        }
        // Read while the board still stands in the deeper position, since undoMove restores the
        // old key.
        const std::uint32_t lock = lockOf(board.mainKey);
        writeHash(&board, 3000, 0.5f, -1.0f, 1.0f, nullptr, 0);
        if (plies == 2)
            undoMove(&board);
        board.sideToMove = side;
        undoMove(&board);
        return lock;
    };
    // Flushes first, so a record missing from the file is one being held back and not one still
    // waiting in a buffer.
    auto kept = [&](std::uint32_t lock) {
        flushHash();
        const std::vector<PermRecord> stored = records(hash);
        return std::any_of(stored.begin(), stored.end(),
                           [lock](const PermRecord &r) { return r.lock == lock; });
    };

    const std::uint32_t twoPlies = storeBelowRoot(0, 2);
    EXPECT_TRUE(kept(twoPlies)) << "deeper results are written at once";
    const std::uint32_t finished = storeBelowRoot(1, 1);
    EXPECT_FALSE(kept(finished));
    // Releases the held results; the flush inside kept then brings them to the file.
    permIterationDone();
    EXPECT_TRUE(kept(finished));

    // An iteration the search left unfinished: the next search drops it.
    const std::uint32_t unfinished = storeBelowRoot(2, 1);
    // Emptying and loading the table stands for the start of the next search. Calling
    // permIterationDone afterwards shows that the held result was dropped and is not just still
    // waiting.
    purgeHash();
    preloadHash();
    permIterationDone();
    EXPECT_FALSE(kept(unfinished));
}

TEST_F(PermHash, PartialRecordsAreCutOffAndIgnored) {
    std::vector<unsigned char> bytes = recordBytes({record(0x10, 1, 2600), record(0x20, 2, 2600)});
    // Seven bytes behind two whole records, as an interrupted write would leave them. Opening cuts
    // the file back to the last whole record.
    bytes.insert(bytes.end(), 7, 0xee);
    writeBytes(hash, bytes);
    ASSERT_EQ(open(), "");
    EXPECT_EQ(fs::file_size(hash), 2 * PERM_RECORD_SIZE);

    // Another engine dies halfway through a record while this one runs.
    writeBytes(hash, std::vector<unsigned char>(5, 0xee), true);
    purgeHash();
    preloadHash();
    EXPECT_EQ(firstSlot(0x10)->lock, 1u);
    EXPECT_EQ(firstSlot(0x20)->lock, 2u);

    Board b{};
    b.sideToMove = 1;
    // The last XOR cancels white's side bit, which gives index key 0x30 and lock 3.
    b.mainKey = 0x0000000300000030ull ^ 1;
    writeHash(&b, 3000, 0.0f, -1.0f, 1.0f, nullptr, 0);
    flushHash();
    const std::vector<PermRecord> stored = records(hash);
    // The five stray bytes must be gone before the new record is appended. Behind them it would
    // start off the record grid, and it and all later records would be decoded from the wrong
    // offsets.
    ASSERT_EQ(fs::file_size(hash), 3 * PERM_RECORD_SIZE);
    EXPECT_EQ(stored[2].indexKey, 0x30u);
    EXPECT_EQ(stored[2].lock, 3u);
    EXPECT_EQ(stored[2].depth, 3000);
}

TEST_F(PermHash, HitsOfLoadedEntriesAddUpInTheInfoFile) {
    PermInfo before;
    before.size = 77;
    before.hits = 5;
    writeInfo(before);
    Board b{};
    b.sideToMove = 1;
    b.mainKey = 0x0000abcd00000040ull ^ 1;
    writeBytes(hash, recordBytes({record(indexKeyOf(b), 0xabcd, 2600)}));
    ASSERT_EQ(open(), "");
    // Counting goes on from the total in the info file, so 5 old hits and 3 probes give the 8
    // expected below.
    EXPECT_EQ(permHash.hits, 5u);
    EXPECT_EQ(permHash.table, nullptr);

    purgeHash();
    preloadHash();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(probeHash(&b), nullptr);
    flushHash();
    EXPECT_EQ(readInfo().hits, 8u);
    EXPECT_EQ(readInfo().size, 77u) << "only the hits change";

    // Another engine sharing the file adds its own hits meanwhile.
    PermInfo other = readInfo();
    // A flush adds its own new hits to the count it finds in the file: 8 + 10 from the other
    // engine + 1 new probe = 19. Writing its own total of 9 would lose the other engine's share.
    other.hits += 10;
    writeInfo(other);
    ASSERT_NE(probeHash(&b), nullptr);
    flushHash();
    EXPECT_EQ(readInfo().hits, 19u);
}

TEST_F(PermHash, ASecondSearchIsAnsweredByTheFirstOnesResults) {
    writeInfo(PermInfo{});
    ASSERT_EQ(open(), "");
    rootHooks.preloadHash = preloadHash;
    rootHooks.flushHash = flushHash;
    // The usual limit lies deeper than a five-ply search reaches, so it is lowered to make such a
    // search produce records.
    deepStoreMinDepth = 3 * ONE_PLY; // deep stores within a short search
    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    searchm(5 * ONE_PLY);
    ASSERT_GT(records(hash).size(), 0u);
    // The file was empty when the first search preloaded, so nothing could be hit yet.
    EXPECT_EQ(permHash.hits, 0u);

    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    searchm(5 * ONE_PLY);
    EXPECT_GT(permHash.hits, 0u);
    flushHash();
    // Both counts are equal because the info file began at zero and no other engine added to it.
    EXPECT_EQ(readInfo().hits, permHash.hits);
}

TEST_F(PermHash, WithBoundsLoadedResultsEndNodesOfTheNextSearch) {
    ASSERT_EQ(open(), "");
    rootHooks.preloadHash = preloadHash;
    rootHooks.flushHash = flushHash;
    deepStoreMinDepth = 3 * ONE_PLY;
    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    searchm(5 * ONE_PLY);
    const std::uint64_t firstNodes = stats.searchMoves + stats.quiesceMoves;
    const Move firstMove = returnMove;
    const std::vector<PermRecord> stored = records(hash);
    ASSERT_FALSE(stored.empty());
    // A record may lack a bound only when its score is 0; other scores must have been written with
    // one.
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](const PermRecord &r) {
        return r.bound != BOUND_PRELOADED || r.score == 0;
    }));

    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    searchm(5 * ONE_PLY);
    // Loaded bounds can end nodes outright, where a mere hint only improves the move order. The
    // repeated search must therefore take less than a quarter of the nodes and still return the
    // same move.
    EXPECT_LT(stats.searchMoves + stats.quiesceMoves, firstNodes / 4);
    EXPECT_EQ(moveName(returnMove), moveName(firstMove));

    // Switched off again, the same file gives move hints only.
    permHashBounds = false;
    purgeHash();
    preloadHash();
    const HashEntry *e = firstSlot(stored[0].indexKey);
    EXPECT_EQ(e->bound, BOUND_PRELOADED);
    EXPECT_EQ(e->terminal, 0u);
}

TEST_F(PermHash, CompactionLeavesThePreloadedTableAsItWas) {
    allocHash(&mainHash, 4096); // few buckets: many records share one
    std::mt19937 random(7);
    std::vector<PermRecord> many;
    for (int i = 0; i < 3000; ++i) {
        // 3000 records spread over 700 positions and four depths from 2560 to 2860 give many
        // duplicates, often of equal depth. The odd multiplier maps different positions to
        // different index keys, also after 32-bit overflow.
        const std::uint32_t position = random() % 700;
        many.push_back(record(position * 2654435761u, position, 2560 + random() % 4 * 100,
                              static_cast<int>(random() % 200)));
    }
    writeBytes(hash, recordBytes(many));
    ASSERT_EQ(open(), "");
    // The reference is loaded before the threshold is lowered, from the file with its duplicates.
    const std::vector<unsigned char> before = preloadedTable();
    closePermHash();

    permCompactThreshold = 2000;
    ASSERT_EQ(open(), "");
    EXPECT_LE(records(hash).size(), 700u);
    EXPECT_FALSE(fs::exists(temp));
    // Equality also depends on the order of the kept records, because the later one of equal depth
    // wins a shared bucket.
    EXPECT_EQ(preloadedTable(), before);
}

TEST_F(PermHash, CompactionKeepsTheDeepestPerPositionUpToTheCapInFileOrder) {
    // Without a place for the temporary file the file is rewritten in place.
    const fs::path temps[] = {temp, dir / "missing" / "permtemp.bin"};
    for (const fs::path &tempName : temps) {
        SCOPED_TRACE(tempName.string());
        // Position 1 keeps score 3 for its greater depth, and position 2 keeps 5 as the later of
        // two equal depths. Of the four positions left, the cap of three drops position 3, the
        // shallowest at 2560. The others stay in file order: 3, 5, 6.
        writeBytes(hash, recordBytes({record(1, 1, 2600, 1), record(2, 2, 3000, 2),
                                      record(1, 1, 2700, 3), record(3, 3, 2560, 4),
                                      record(2, 2, 3000, 5), record(4, 4, 2800, 6)}));
        // An unusual mode, so that a file newly created with default permissions would be noticed
        // after the compaction.
        fs::permissions(hash, fs::perms(0646));
        // Six records at a threshold of six are left alone; compaction starts only above the
        // threshold.
        EXPECT_EQ(compactPermHashFile(hash.c_str(), tempName.c_str(), 6, 3),
                  PermCompaction::NotNeeded);
        EXPECT_EQ(compactPermHashFile(hash.c_str(), tempName.c_str(), 5, 3), PermCompaction::Done);
        std::vector<int> scores;
        for (const PermRecord &r : records(hash))
            scores.push_back(r.score);
        EXPECT_EQ(scores, (std::vector<int>{3, 5, 6}));
        EXPECT_EQ(fs::status(hash).permissions(), fs::perms(0646));
        EXPECT_FALSE(fs::exists(temp));
    }
}

TEST_F(PermHash, AFileInUseByAnotherEngineIsNotCompacted) {
    writeBytes(hash, recordBytes({record(1, 1, 2600), record(1, 1, 2600), record(1, 1, 2600)}));
    const int other = ::open(hash.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // flock locks belong to the open file, not to the process, so this second descriptor acts like
    // another engine's. Its shared lock is enough to keep the compaction out.
    ASSERT_EQ(flock(other, LOCK_SH), 0);
    EXPECT_EQ(compactPermHashFile(hash.c_str(), temp.c_str(), 1, 1), PermCompaction::Busy);
    permCompactThreshold = 1;
    permKeepRecords = 1;
    // Opening still succeeds without a report, although the file is above the threshold and stays
    // uncompacted.
    ASSERT_EQ(open(), "");
    EXPECT_EQ(records(hash).size(), 3u);
    close(other);
}

TEST_F(PermHash, GarbageRecordsNeverGiveAnIllegalMove) {
    ASSERT_EQ(importEPD(MIDDLEGAME), 0);
    // Records with random moves for the position and every position one
    // move away.
    std::mt19937 random(3);
    // The index key and lock are genuine, so probes accept the record and its random content
    // reaches the search. Squares range over 0 to 127, which includes off-board codes, and types
    // and bounds over 0 to 15 and 0 to 3.
    auto garbage = [&](const Board &b) {
        PermRecord r = record(indexKeyOf(b), static_cast<std::uint32_t>(b.mainKey >> 32), 3000,
                              static_cast<int>(random() % 2000) - 1000);
        r.from = static_cast<std::uint8_t>(random() % 128);
        r.to = static_cast<std::uint8_t>(random() % 128);
        r.moveType = static_cast<std::uint8_t>(random() % 16);
        r.bound = static_cast<std::uint8_t>(random() % 4);
        r.terminal = static_cast<std::uint8_t>(random() % 2);
        return r;
    };
    std::vector<PermRecord> bad{garbage(board)};
    Move list[MAX_MOVES];
    Move *end = movegen(&board, list);
    for (Move *m = list; m < end; ++m) {
        doMove(&board, m);
        // The side must be switched before the record is made, as its index key depends on it.
        board.sideToMove = -board.sideToMove;
        bad.push_back(garbage(board));
        board.sideToMove = -board.sideToMove;
        undoMove(&board);
    }
    writeBytes(hash, recordBytes(bad));
    ASSERT_EQ(open(), "");
    rootHooks.preloadHash = preloadHash;
    searchm(4 * ONE_PLY);
    EXPECT_TRUE(isLegal(returnMove));
    // Both squares zero means there is no ponder move. Otherwise it is a reply, so it is judged
    // after returnMove has been played and the side switched.
    if (ponderMove.from || ponderMove.to) {
        doMove(&board, &returnMove);
        board.sideToMove = -board.sideToMove;
        EXPECT_TRUE(isLegal(ponderMove));
        board.sideToMove = -board.sideToMove;
        undoMove(&board);
    }
}

TEST_F(PermHash, UnusableFilesGiveOneLineAndNoPermanentTable) {
    struct Case {
        const char *what;
        fs::path hashName;
    };
    fs::create_directory(dir / "a-directory");
    // In the first case the file cannot be created because its parent is missing; in the second
    // the name exists but is a directory.
    const Case cases[] = {{"missing directory", dir / "missing" / "permhash.bin"},
                          {"directory", dir / "a-directory"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = openPermHash(info.c_str(), c.hashName.c_str(), temp.c_str());
        EXPECT_NE(report.find(c.hashName.string()), std::string::npos) << report;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
        EXPECT_FALSE(permHashReadable());
        // Without a hook writeHash has nowhere to send deep results, so the search runs on with
        // the main table alone.
        EXPECT_EQ(deepStoreHook, nullptr);
        EXPECT_FALSE(fs::exists(info)) << "an absent info file is not created";
    }
}

TEST_F(PermHash, AnInfoFileOfTheWrongSizeIsLeftAlone) {
    const std::vector<unsigned char> odd(20, 0x5a);
    writeBytes(info, odd);
    EXPECT_NE(open().find("info"), std::string::npos);
    EXPECT_TRUE(permHashWritable());
    // Gives the flush new hits to write; otherwise an unchanged file would prove nothing.
    permHash.hits += 4;
    flushHash();
    EXPECT_EQ(fileBytes(info), odd);
}

TEST_F(PermHash, OneNameForTwoFilesLosesNothing) {
    // The info file named as the hash file: its count is not kept in it.
    writeInfo(PermInfo{});
    const std::vector<unsigned char> info48 = fileBytes(info);
    EXPECT_NE(openPermHash(info.c_str(), info.c_str(), temp.c_str()).find("hash file itself"),
              std::string::npos);
    // As above, there must be a count to write before the unchanged bytes mean anything.
    permHash.hits += 3;
    flushHash();
    EXPECT_EQ(fileBytes(info), info48);
    closePermHash();

    // The temporary name of the compaction is the info file or the hash
    // file itself: both stay, the hash file compacted.
    for (const fs::path &tempName : {info, hash}) {
        SCOPED_TRACE(tempName.string());
        // Three records exceed the threshold of 2, and the two for position 1 become one, which
        // leaves two.
        writeBytes(hash, recordBytes({record(1, 1, 2600), record(1, 1, 2700), record(2, 2, 2600)}));
        permCompactThreshold = 2;
        ASSERT_EQ(openPermHash(info.c_str(), hash.c_str(), tempName.c_str()), "");
        EXPECT_EQ(records(hash).size(), 2u);
        EXPECT_EQ(fileBytes(info), info48);
        closePermHash();
    }
}

TEST_F(PermHash, SwitchedOffNothingIsLoadedOrKept) {
    writeBytes(hash, recordBytes({record(0x40, 0xaaaa, 3000)}));
    ASSERT_EQ(open(), "");
    // Switched off after opening, so the file is ready for use and the setting alone must stop
    // both loading and appending.
    permHashEnabled = false;
    purgeHash();
    preloadHash();
    EXPECT_EQ(firstSlot(0x40)->lock, 0u);
    Board b{};
    b.sideToMove = 1;
    b.mainKey = 0x0123456789abcdefull;
    writeHash(&b, 3000, 0.0f, -1.0f, 1.0f, nullptr, 0);
    flushHash();
    // Depth 3000 would have been enough for a second record.
    EXPECT_EQ(records(hash).size(), 1u);
}

} // namespace
