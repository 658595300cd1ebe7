#include "search/move_order.h"

#include <gtest/gtest.h>

#include "search_fixture.h"

#include <random>
#include <vector>

namespace {

// The order a plain selection gives: at each step the first highest key
// of the rest comes forward, exchanged with the record it displaces.
std::vector<int> selectionOrder(std::vector<std::int32_t> keys) {
    std::vector<int> tags(keys.size());
    for (std::size_t k = 0; k < tags.size(); ++k)
        tags[k] = static_cast<int>(k);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::size_t best = i;
        for (std::size_t k = i + 1; k < keys.size(); ++k)
            if (keys[k] > keys[best])
                best = k;
        std::swap(keys[i], keys[best]);
        std::swap(tags[i], tags[best]);
    }
    return tags;
}

std::vector<int> pickOrder(const std::vector<std::int32_t> &keys) {
    std::vector<Move> moves(keys.size());
    std::vector<std::int32_t> work = keys;
    for (std::size_t k = 0; k < moves.size(); ++k)
        moves[k].from = static_cast<int>(k);
    Move *const end = moves.data() + moves.size();
    for (std::size_t i = 0; i < moves.size(); ++i)
        pickBest(moves.data() + i, end, work.data() + i);
    std::vector<int> tags;
    for (const Move &m : moves)
        tags.push_back(m.from);
    return tags;
}

TEST(PickBest, FirstOfEqualKeysComesFirst) {
    const std::vector<std::vector<std::int32_t>> cases = {
        {5},
        {1, 3, 3, 2},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},             // all equal: order kept
        {1, 2, 3, 4, 9, 5, 6, 7, 9, 9},          // highest in two vector lanes
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4}, // highest only past the last full group
        {-7, INT32_MIN, KEY_TABLE_MOVE, -7, KEY_TABLE_MOVE, 0, 0, 0},
    };
    for (const auto &keys : cases)
        EXPECT_EQ(pickOrder(keys), selectionOrder(keys));
}

TEST(PickBest, MatchesPlainSelectionOnRandomLists) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 48);
        const int range = 1 + static_cast<int>(rng() % 6); // few values: many ties
        std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
        for (auto &k : keys)
            k = static_cast<std::int32_t>(rng() % range) - 2;
        ASSERT_EQ(pickOrder(keys), selectionOrder(keys)) << "trial " << trial;
    }
}

} // namespace

// A quiet move that was tried before another one cut loses what its own
// cut-offs gave it, and more, but the count stays within its bound.
TEST(History, LoweringGoesBelowZeroWithinTheBound) {
    clearOrderTables();
    searchParams.history = 1;
    Move m{};
    m.piece = KNIGHT;
    m.from = 0x21 * 4;
    m.to = 0x42 * 4;
    const std::int32_t &h = orderTables.history[KNIGHT + 6][0x42];
    noteQuietCutoff(nullptr, m, 3 * 256);
    EXPECT_EQ(h, 9);
    lowerHistory(nullptr, m, 4 * 256);
    EXPECT_EQ(h, -7);
    for (int i = 0; i < 70000; i++)
        lowerHistory(nullptr, m, 64 * 256);
    EXPECT_EQ(h, -HISTORY_LIMIT);
    searchParams = SearchParams{};
    clearOrderTables();
}

// A capture's count climbs with its cut-offs and falls with the captures
// that failed, by steps that shrink near the bound, so it never passes it.
// It moves the capture's key only where its weight is set, and never out
// of the range of the captures that win or break even.
TEST_F(SearchTest, CaptureHistoryStaysWithinItsBoundAndOrdersOnlyWithAWeight) {
    load("4k3/8/8/3p4/4N3/2N5/8/4K3 w - -");
    clearOrderTables();
    searchParams.mvvLva = 1;
    Move e4Takes{}, c3Takes{};
    e4Takes.from = sq("e4");
    c3Takes.from = sq("c3");
    e4Takes.to = c3Takes.to = sq("d5");
    e4Takes.isCapture = c3Takes.isCapture = true;
    std::int32_t plain, counted;
    orderCaptures(&board, &e4Takes, &e4Takes + 1, &plain);

    // Either knight taking the pawn on d5 adds to the same count.
    const std::int32_t &count = orderTables.captureHistory[KNIGHT + 6][sq("d5") / 4][PAWN];
    noteCaptureCutoff(&board, e4Takes, 3 * 256);
    noteCaptureCutoff(&board, c3Takes, 1 * 256);
    EXPECT_EQ(count, 10);
    for (int i = 0; i < 20000; i++)
        noteCaptureCutoff(&board, e4Takes, 40 * 256);
    EXPECT_GT(count, CAPTURE_HISTORY_LIMIT - 64);
    EXPECT_LE(count, CAPTURE_HISTORY_LIMIT);

    orderCaptures(&board, &e4Takes, &e4Takes + 1, &counted);
    EXPECT_EQ(counted, plain);
    searchParams.captureHistory = 64;
    orderCaptures(&board, &e4Takes, &e4Takes + 1, &counted);
    for (int i = 0; i < 40000; i++)
        lowerCaptureHistory(&board, c3Takes, 40 * 256);
    EXPECT_LT(count, -(CAPTURE_HISTORY_LIMIT - 64));
    EXPECT_GE(count, -CAPTURE_HISTORY_LIMIT);
    std::int32_t lowered;
    orderCaptures(&board, &e4Takes, &e4Takes + 1, &lowered);
    EXPECT_GT(counted, lowered);
    EXPECT_GT(lowered, KEY_GOOD_CAPTURE);
    EXPECT_LT(counted, KEY_TABLE_MOVE);
    searchParams = SearchParams{};
    clearOrderTables();
}
