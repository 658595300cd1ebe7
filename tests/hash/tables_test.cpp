/*
 * Checks the hash tables at two levels: the sizes allocHash and allocAllTables give for a request,
 * and how writeHash, probeHash, purgeHash and ageHash treat the two-slot buckets of the main
 * table. The tables and their counters are globals, so the fixture rebuilds, purges and zeroes
 * them before its tests count anything. Those tests store results for a made-up position, then
 * look at the raw bucket or probe for it. The rights tests instead read real positions into the
 * global board, because castling and en passant rights are part of what an entry must match.
 */
#include "hash/tables.h"

#include "board/fen.h"
#include "board/make_move.h"
#include "movegen/movegen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr std::int64_t MB = 1 << 20;

Board position; // only the keys and the side to move matter here

// Value initialisation zeroes the remaining fields of the move, so only the squares and the type
// carry information into a store.
Move moveFrom(int from, int to, int type) {
    Move m{};
    m.from = from;
    m.to = to;
    m.type = static_cast<std::int8_t>(type);
    return m;
}

class MainTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is purged after allocation because an entry counts as empty when its stale bit
        // is set, not when it is all zero. The counters are cleared last, so each test can expect
        // exact numbers.
        allocHash(&mainHash, 64 * 1024); // a few thousand buckets
        purgeHash();
        mainHash.hits = mainHash.probes = mainHash.stores = 0;
        permHash.hits = 0;
        mainStoreShifts = mainSecondLevelStores = 0;
        position.mainKey = 0x123456789abcdef0ull;
        position.sideToMove = 1;
    }
    // Works from the current key and side of the shared position, so a test that changes either
    // gets a different bucket. Element 0 is the first slot and element 1 the second.
    HashEntry *bucket() { return mainTable() + mainIndex(position.mainKey, position.sideToMove); }
    const Move none{};
};

TEST(HashSizing, ThirtyTwoMegabytesGiveTwoToTheTwentyOneEntries) {
    // 32 MB holds 2796202 entries of 12 bytes. Rounding down to a power of two leaves 2097152,
    // which take 24 MB. The mask is entries - 2, not entries - 1: its clear low bit makes each
    // index even, the start of a two-slot bucket.
    allocHash(&mainHash, 32 * MB);
    EXPECT_EQ(mainHash.entries, 1u << 21);
    EXPECT_EQ(mainHash.size, 24u * MB);
    EXPECT_EQ(mainHash.mask, (1u << 21) - 2);
    EXPECT_EQ(mainHash.fill, 0u);
}

TEST(HashSizing, SixtyFourMegabytesGiveFortyEightAndFourThousandKEntries) {
    allocHash(&mainHash, 64 * MB);
    EXPECT_EQ(mainHash.size / MB, 48u);
    EXPECT_EQ(mainHash.entries / 1024, 4096u);
}

TEST(HashSizing, CachesUseOneSlotPerIndex) {
    allocHash(&pawnHash, 1 * MB);
    EXPECT_EQ(pawnHash.entries, 65536u); // 1 MB / 12 bytes, rounded down
    EXPECT_EQ(pawnHash.mask, 65535u);
    // 1 MB divides by the 8-byte entry into exactly 131072, so nothing is lost to rounding here.
    // With one slot per index the mask is entries - 1.
    allocHash(&whiteHash, 1 * MB);
    EXPECT_EQ(whiteHash.entries, 131072u);
    EXPECT_EQ(whiteHash.mask, 131071u);
    const auto *e = static_cast<const unsigned char *>(whiteHash.table);
    for (std::uint32_t k = 0; k < whiteHash.size; ++k) ASSERT_EQ(e[k], 0) << k;
}

TEST(HashSizing, TooSmallRequestsGiveTheSmallestUsableTable) {
    // Zero, negative, less than one entry, and room for just two 12-byte entries. Two entries
    // would give the main table a mask of 2 - 2 = 0, which the minimum size has to prevent.
    for (std::int64_t request : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{11}, std::int64_t{30}}) {
        allocHash(&mainHash, request);
        EXPECT_EQ(mainHash.entries, MIN_MAIN_ENTRIES) << request;
        EXPECT_NE(mainHash.mask, 0u) << request;
        EXPECT_EQ(mainHash.mask % 2, 0u) << request;
        ASSERT_NE(mainHash.table, nullptr);
        allocHash(&blackHash, request);
        EXPECT_EQ(blackHash.entries, MIN_CACHE_ENTRIES) << request;
        EXPECT_NE(blackHash.mask, 0u) << request;
    }
    // The smallest table works: a store can be read back.
    purgeHash();
    position.mainKey = 0xfeedull << 32 | 7;
    position.sideToMove = -1;
    Move m = moveFrom(SQ_E1, SQ_G1, MOVE_CASTLE_SHORT);
    writeHash(&position, 256, 0.5f, 0.0f, 1.0f, &m, 0);
    HashEntry *e = probeHash(&position);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(hashToScore(e->score), 0.5f);
}

TEST(HashSizing, HugeRequestsAreCappedByPhysicalMemory) {
    const std::uint64_t physical = physicalMemoryBytes();
    ASSERT_GT(physical, 0u);
    const std::uint64_t entries = tableEntriesFor(INT64_MAX, PIECE_ENTRY_SIZE, MIN_CACHE_ENTRIES);
    EXPECT_LE(entries * PIECE_ENTRY_SIZE, physical);
    // The byte size is kept in 32 bits, so a power of two that fits in memory can still be too
    // large for the table.
    EXPECT_LE(entries * PIECE_ENTRY_SIZE, UINT32_MAX); // fits the size field
    // A power of two shares no bits with the number below it, so this is zero just when the count
    // can serve as a mask.
    EXPECT_EQ(entries & (entries - 1), 0u);
    // Within physical memory the request itself decides.
    EXPECT_EQ(tableEntriesFor(32 * MB, MAIN_ENTRY_SIZE, MIN_MAIN_ENTRIES), 1u << 21);
}

TEST(HashSizing, AllTablesTogetherStayWithinTheMemoryLimit) {
    const std::uint64_t limit = tableMemoryLimit();
    auto total = [] {
        // The braces make the first operand 64 bits wide, so the whole sum is taken in 64 bits and
        // cannot wrap around to a small total that would pass the check.
        return std::uint64_t{mainHash.size} + pawnHash.size + whiteHash.size + blackHash.size;
    };
    // The pages of a new table are only mapped, never touched here.
    EXPECT_TRUE(allocAllTables(INT64_MAX, INT64_MAX, INT64_MAX));
    EXPECT_LE(total(), limit);
    // Growing a single table must still take account of what the other three already occupy.
    EXPECT_TRUE(allocHash(&pawnHash, INT64_MAX));
    EXPECT_LE(total(), limit);
    // Requests within the limit are not reported as reduced.
    EXPECT_FALSE(allocAllTables(32 * MB, 8 * MB, 8 * MB));
    EXPECT_EQ(mainHash.size, 24u * MB);
    EXPECT_FALSE(allocHash(&mainHash, 64 * MB));
    // Goes back to small tables, since the globals outlive the test.
    allocAllTables(1 * MB, 1 * MB, 1 * MB);
}

TEST_F(MainTable, PurgeMakesEveryEntryStaleAndTheFirstStoreCountsFill) {
    for (std::uint32_t k = 0; k < mainHash.entries; ++k) {
        ASSERT_EQ(mainTable()[k].stale, 1u);
        ASSERT_EQ(mainTable()[k].lock, 0u);
    }
    EXPECT_EQ(mainHash.fill, 0u);
    Move m = moveFrom(SQ_E1, SQ_E1 + 64, MOVE_NORMAL);
    writeHash(&position, 512, 0.25f, -1.0f, 1.0f, &m, 0);
    EXPECT_EQ(mainHash.fill, 1u);
    EXPECT_EQ(mainHash.stores, 1u);
    EXPECT_EQ(bucket()[0].stale, 0u);
}

TEST_F(MainTable, PurgeEmptiesEveryEntryThatHeldAResult) {
    Move m = moveFrom(SQ_E1, SQ_E1 + 64, MOVE_NORMAL);
    // The odd multiplier spreads the keys over the table, and the changing depths send results to
    // first and second slots alike. A purge that missed one kind of slot would show up below.
    for (std::uint64_t k = 1; k <= 5000; ++k) {
        position.mainKey = k * 0x9E3779B97F4A7C15ull;
        writeHash(&position, static_cast<int>(k % 3000), 0.5f, -1.0f, 1.0f, &m, 0);
    }
    purgeHash();
    // The comparison covers the whole entry, so a purge that only set the stale bit and left an
    // old lock, score or move behind fails.
    HashEntry empty{};
    empty.stale = 1;
    for (std::uint32_t k = 0; k < mainHash.entries; ++k)
        ASSERT_EQ(std::memcmp(&mainTable()[k], &empty, sizeof empty), 0) << k;
    EXPECT_EQ(mainHash.fill, 0u);
}

TEST_F(MainTable, AgedEntriesKeepTheirResultsAndGiveWayToAnyStore) {
    Move m = moveFrom(SQ_E1, SQ_E1 + 64, MOVE_NORMAL);
    writeHash(&position, 2048, 1.5f, -5.0f, 5.0f, &m, 0);
    ageHash(128.0f);
    // Fill counts fresh entries only, so ageing brings it to zero although the result is still
    // there to be probed.
    EXPECT_EQ(mainHash.fill, 0u);
    const HashEntry *e = probeHash(&position);
    ASSERT_EQ(e, bucket());
    EXPECT_EQ(e->stale, 1u);
    EXPECT_EQ(e->depth, 2048);
    EXPECT_EQ(e->bound, BOUND_EXACT);
    EXPECT_EQ(hashToScore(e->score), 1.5f);
    int from, to, type;
    ASSERT_TRUE(hashMove(e, &from, &to, &type));
    EXPECT_EQ(from, SQ_E1);
    EXPECT_EQ(to, SQ_E1 + 64);
    // Entries never used stay empty.
    HashEntry empty{};
    empty.stale = 1;
    EXPECT_EQ(std::memcmp(&bucket()[1], &empty, sizeof empty), 0);
    // A shallower result of another position takes the aged first slot.
    Board other = position;
    other.mainKey = position.mainKey ^ (0x55ull << 40);
    // Depth 256 against 2048 would normally go to the second slot. The stale bit overrides the
    // depth comparison, and the reused slot counts towards fill again.
    writeHash(&other, 256, 0.5f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(bucket()[0].lock, lockOf(other.mainKey));
    EXPECT_EQ(bucket()[0].stale, 0u);
    EXPECT_EQ(mainHash.fill, 1u);
}

TEST_F(MainTable, AgeingDropsMateScoresButKeepsMatedAndStalematedPositions) {
    struct Case {
        float score;
        int terminal;
        bool kept;
    };
    const Case cases[] = {
        {500.0f, 0, false},  // a mate in 12
        {-500.0f, 0, false}, // mated in 12
        {128.0f, 0, false},  // a mate whose distance ran out
        {127.0f, 0, true},   {-127.0f, 0, true}, {-512.0f, 1, true}, // mated on the board
        {0.0f, 1, true},                                             // stalemated
    };
    for (const Case &c : cases) {
        // Without the purge, the entry of the previous case would still be in the bucket and could
        // answer the probe.
        purgeHash();
        writeHash(&position, 2048, c.score, c.score, c.score, &none, c.terminal);
        // The limit itself is dropped: 128 goes and 127 stays. Terminal entries are exempt,
        // because mate or stalemate on the board does not depend on a distance.
        ageHash(128.0f);
        const HashEntry *e = probeHash(&position);
        EXPECT_EQ(e != nullptr, c.kept) << c.score;
        if (e) {
            EXPECT_EQ(e->stale, 1u) << c.score;
        }
    }
}

TEST(HashSizing, LargeTablesStartOnAHugePageBoundary) {
    allocHash(&mainHash, 32 * MB);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mainHash.table) % (2 * MB), 0u);
    allocHash(&whiteHash, 8 * MB);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(whiteHash.table) % (2 * MB), 0u);
    // 64 KB gives 4096 entries of 12 bytes, 48 KB in all.
    allocHash(&pawnHash, 64 * 1024); // below a huge page: cache-line aligned
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pawnHash.table) % 64, 0u);
    allocAllTables(1 * MB, 1 * MB, 1 * MB);
}

TEST_F(MainTable, StoredFieldsReadBack) {
    Move m = moveFrom(squareCode(6, 4), squareCode(7, 4), MOVE_PROMOTE_KNIGHT);
    writeHash(&position, 1024, 0.3f, -1.0f, 1.0f, &m, 0);
    // Starts out true so that the check below proves probeHash clears the flag for a first-slot
    // hit.
    bool second = true;
    HashEntry *e = probeHash(&position, &second);
    ASSERT_EQ(e, bucket());
    EXPECT_FALSE(second);
    // 0.3 * 64 is 19.2 and the fraction is cut off, so the score reads back as 19/64, about 0.297.
    EXPECT_EQ(e->score, 19); // 0.3 pawn is 19/64
    EXPECT_EQ(e->depth, 1024);
    EXPECT_EQ(e->terminal, 0u);
    int from, to, type;
    ASSERT_TRUE(hashMove(e, &from, &to, &type));
    EXPECT_EQ(from, squareCode(6, 4));
    EXPECT_EQ(to, squareCode(7, 4));
    EXPECT_EQ(type, MOVE_PROMOTE_KNIGHT);
    EXPECT_EQ(e->bound, BOUND_EXACT);
    EXPECT_EQ(mainHash.probes, 1u);
    EXPECT_EQ(mainHash.hits, 1u);
}

TEST_F(MainTable, BoundsFollowTheWindow) {
    // The edges belong to the bounds: a score equal to alpha is an upper bound, one equal to beta
    // a lower bound. The last case also sits on alpha, but being terminal it is exact whatever the
    // window.
    struct Case {
        float score, alpha, beta;
        int terminal;
        std::uint32_t bound;
    } cases[] = {
        {0.5f, 0.0f, 1.0f, 0, BOUND_EXACT}, {0.0f, 0.0f, 1.0f, 0, BOUND_UPPER},
        {-2.0f, 0.0f, 1.0f, 0, BOUND_UPPER}, {1.0f, 0.0f, 1.0f, 0, BOUND_LOWER},
        {-512.0f, -512.0f, 512.0f, 1, BOUND_EXACT},
    };
    for (const Case &c : cases) {
        purgeHash();
        writeHash(&position, 256, c.score, c.alpha, c.beta, &none, c.terminal);
        EXPECT_EQ(bucket()[0].bound, c.bound) << c.score;
        EXPECT_EQ(bucket()[0].terminal, static_cast<std::uint32_t>(c.terminal));
    }
}

TEST_F(MainTable, ScoresOutsideTheFieldAreClampedNotWrapped) {
    // 512 * 64 is 32768, one more than the field holds, and wrapping would turn a win into a loss.
    // -512 * 64 is -32768 and just fits.
    EXPECT_EQ(scoreToHash(512.0f), INT16_MAX);
    EXPECT_EQ(scoreToHash(-512.0f), INT16_MIN);
    EXPECT_EQ(scoreToHash(-600.0f), INT16_MIN);
    EXPECT_EQ(scoreToHash(511.0f), 511 * 64);
    writeHash(&position, 256, 512.0f, -1.0f, 1.0f, &none, 0);
    EXPECT_GT(hashToScore(bucket()[0].score), 511.9f);
}

TEST_F(MainTable, ShallowerResultForTheDeeperFirstSlotChangesNothing) {
    writeHash(&position, 2048, 1.0f, -5.0f, 5.0f, &none, 0);
    HashEntry before[2];
    std::memcpy(before, bucket(), sizeof before);
    const std::uint32_t fill = mainHash.fill;
    // The first slot already has a deeper result for this same position, so the store is dropped
    // rather than sent to the second slot.
    writeHash(&position, 1024, -3.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(std::memcmp(before, bucket(), sizeof before), 0);
    EXPECT_EQ(mainHash.fill, fill);
}

TEST_F(MainTable, ShallowerOtherPositionGoesToTheSecondSlot) {
    writeHash(&position, 2048, 1.0f, -5.0f, 5.0f, &none, 0);
    Board other = position;
    other.mainKey = position.mainKey ^ (0x55ull << 40); // same bucket, other lock
    writeHash(&other, 1024, 2.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(bucket()[0].lock, lockOf(position.mainKey));
    EXPECT_EQ(bucket()[1].lock, lockOf(other.mainKey));
    EXPECT_EQ(mainSecondLevelStores, 1u);
    // Second-slot traffic is kept apart: the store went to mainSecondLevelStores, and the probe
    // below leaves the hit counter alone.
    EXPECT_EQ(mainHash.stores, 1u);
    EXPECT_EQ(mainHash.fill, 2u);
    bool second = false;
    EXPECT_EQ(probeHash(&other, &second), bucket() + 1);
    EXPECT_TRUE(second);
    EXPECT_EQ(mainHash.hits, 0u);
    // A second shallow store overwrites the second slot without new fill.
    Board third = position;
    third.mainKey = position.mainKey ^ (0x66ull << 40);
    // Depth 256 replaces depth 1024, so the second slot takes the latest result without comparing
    // depths.
    writeHash(&third, 256, 3.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(bucket()[1].lock, lockOf(third.mainKey));
    EXPECT_EQ(mainHash.fill, 2u);
}

TEST_F(MainTable, DeeperResultForTheSamePositionShiftsTheOldOneDown) {
    // The older, shallower result moves to the second slot instead of being lost, so one store
    // leaves two used entries and raises fill to 2.
    writeHash(&position, 512, 1.0f, -5.0f, 5.0f, &none, 0);
    writeHash(&position, 1024, 2.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(bucket()[0].depth, 1024);
    EXPECT_EQ(bucket()[1].depth, 512);
    EXPECT_EQ(bucket()[1].lock, lockOf(position.mainKey));
    EXPECT_EQ(mainStoreShifts, 1u);
    EXPECT_EQ(mainHash.fill, 2u);
    EXPECT_EQ(mainHash.stores, 2u);
}

TEST_F(MainTable, DeeperOtherPositionReplacesTheFirstSlotWithoutShift) {
    writeHash(&position, 512, 1.0f, -5.0f, 5.0f, &none, 0);
    Board other = position;
    other.mainKey = position.mainKey ^ (0x77ull << 40);
    writeHash(&other, 512, 2.0f, -5.0f, 5.0f, &none, 0); // equal depth replaces
    EXPECT_EQ(bucket()[0].lock, lockOf(other.mainKey));
    // Only a result of the same position is shifted down. Here the old one is overwritten, the
    // second slot stays as purged, and fill does not grow because the first slot was already
    // fresh.
    EXPECT_EQ(bucket()[1].stale, 1u);
    EXPECT_EQ(mainStoreShifts, 0u);
    EXPECT_EQ(mainHash.fill, 1u);
}

TEST_F(MainTable, SideToMoveSelectsTheBucket) {
    writeHash(&position, 256, 1.0f, -5.0f, 5.0f, &none, 0);
    Board black = position;
    black.sideToMove = -1;
    EXPECT_EQ(probeHash(&black), nullptr);
    EXPECT_NE(probeHash(&position), nullptr);
    // A miss counts as a probe too.
    EXPECT_EQ(mainHash.probes, 2u);
}

TEST_F(MainTable, AnEntryAnswersOnlyForTheRightsItWasStoredWith) {
    Board castling = position;
    castling.castleFlags = CASTLE_WHITE_SHORT | CASTLE_BLACK_LONG;
    writeHash(&castling, 1024, 1.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(probeHash(&position), nullptr);
    EXPECT_EQ(probeHash(&castling), bucket());
    // The placement without the rights is another position: a shallower
    // result of it takes the second slot and each probe finds its own.
    writeHash(&position, 512, 2.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(probeHash(&castling), bucket());
    EXPECT_EQ(probeHash(&position), bucket() + 1);
    // findHashEntry takes key, side and rights directly, so the same two entries are found without
    // a board.
    EXPECT_EQ(findHashEntry(position.mainKey, 1, positionRights(&castling, 1)), bucket());
    EXPECT_EQ(findHashEntry(position.mainKey, 1, 0), bucket() + 1);
    // A preloaded entry keeps no rights and answers for any.
    bucket()[0].rights = RIGHTS_ANY;
    // The second slot still matches this position exactly, but the first slot is examined first
    // and now accepts any rights.
    EXPECT_EQ(probeHash(&position), bucket());
    EXPECT_EQ(probeHash(&castling), bucket());
}

TEST(PositionRights, CastlingAndAnEnPassantFileWhereAPawnCanTakeThere) {
    struct Case {
        const char *fen;
        std::uint32_t rights;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", CASTLE_WHITE_SHORT | CASTLE_BLACK_LONG},
        {"4k3/8/8/8/3P4/8/8/4K3 b - d3", 0},       // no pawn to take
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", 4 << 4}, // the d-file, plus one
        {"4k3/8/8/8/2pP4/8/8/4K3 b - d3", 4 << 4},
        {"4k3/8/8/8/3P1p2/8/8/4K3 b - d3", 0}, // not beside it
        {"4k3/8/8/8/3PP3/8/8/4K3 b - d3", 0},  // the mover's own pawn
    };
    for (const Case &c : cases) {
        ASSERT_EQ(importEPD(c.fen), 0) << c.fen;
        EXPECT_EQ(positionRights(&board, board.sideToMove), c.rights) << c.fen;
    }
    // After a null move White is to move with its own double step still
    // marked; the pawn beside it cannot take its own side's pawn.
    ASSERT_EQ(importEPD("4k3/8/8/8/3PP3/8/8/4K3 b - d3"), 0);
    // The side is passed in and need not be the board's own side to move, which is still Black
    // here.
    EXPECT_EQ(positionRights(&board, 1), 0u);
}

TEST(PositionRights, ASingleMoveLeavesTheRightsWorkedOutWithoutMakingIt) {
    // Double steps beside an enemy pawn and not, king and rook moves that
    // give rights up, and a capture on a corner.
    for (const char *fen : {"r3k2r/8/8/8/1p4p1/8/PPPPPPPP/R3K2R w KQkq -",
                            "r3k2r/pppppppp/8/P3P3/8/8/6b1/R3K2R b KQkq -"}) {
        ASSERT_EQ(importEPD(fen), 0) << fen;
        const int side = board.sideToMove;
        Move list[MAX_MOVES];
        const Move *end = movegen(&board, list);
        int single = 0;
        for (const Move *m = list; m < end; ++m) {
            if (!isSingleMove(m->type))
                continue;
            ++single;
            // Has to come before doMove, since it works from the board as it stands before the
            // move. The opponent's rights are then read with -side, because doMove leaves
            // sideToMove alone.
            const std::uint32_t expected = rightsAfterSingleMove(&board, m, side);
            doMove(&board, m);
            EXPECT_EQ(positionRights(&board, -side), expected)
                << fen << " " << m->from << "-" << m->to;
            undoMove(&board);
        }
        // Guards against a loop that skips nearly everything. The first position offers White 16
        // pawn, 5 rook and 2 king moves besides castling, 23 in all.
        EXPECT_GT(single, 20) << fen;
    }
}

TEST_F(MainTable, PreloadedEntriesCountAsPermanentHits) {
    // The entry is filled in by hand and keeps the stale bit from the purge, which does not stop a
    // probe from finding it.
    HashEntry *e = bucket();
    e->lock = lockOf(position.mainKey);
    e->bound = BOUND_PRELOADED;
    e->loaded = 1;
    ASSERT_EQ(probeHash(&position), e);
    EXPECT_EQ(permHash.hits, 1u);
    EXPECT_EQ(mainHash.hits, 0u);
}

TEST_F(MainTable, DeepStoresReachTheHook) {
    // A lambda converts to a plain function pointer only if it captures nothing, so the counter
    // must be static. It is reset by hand in case the test runs again in the same process.
    static int calls;
    calls = 0;
    deepStoreHook = [](const Board *, const HashEntry *) { ++calls; };
    writeHash(&position, deepStoreMinDepth - 1, 1.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(calls, 0);
    // The threshold is inclusive: one below it stays silent, the exact depth calls the hook.
    writeHash(&position, deepStoreMinDepth, 1.0f, -5.0f, 5.0f, &none, 0);
    EXPECT_EQ(calls, 1);
    // The hook is global, and deep stores of later tests would otherwise still call it.
    deepStoreHook = nullptr;
}

} // namespace
