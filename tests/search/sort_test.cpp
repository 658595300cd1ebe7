/*
 * Checks that sort() brings the best records to the front of a move list, the largest scores for
 * side 1 and the smallest for side -1. It takes pointers to the first and the last record, both
 * included. Small lists are checked by hand, longer ones by comparing them with a copy taken
 * before the call.
 */
#include "search/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The third score, for example, gets from = 8, so records with equal scores can still be told
// apart.
std::vector<Move> movesWithScores(const std::vector<float> &scores) {
    std::vector<Move> moves;
    for (std::size_t k = 0; k < scores.size(); ++k) {
        Move m{};
        m.score = scores[k];
        m.from = static_cast<int>(k) * 4; // tags the record
        m.to = 4 * 16;
        moves.push_back(m);
    }
    return moves;
}

// The head is in exact order, nothing behind it is better than its last
// record, and no record was lost or duplicated.
void expectPartiallySorted(const std::vector<Move> &before, const std::vector<Move> &after,
                           int side) {
    ASSERT_EQ(before.size(), after.size());
    auto better = [side](float a, float b) { return side > 0 ? a > b : a < b; };
    std::vector<float> expected;
    for (const Move &m : before) expected.push_back(m.score);
    std::sort(expected.begin(), expected.end(), better);
    const std::size_t head = std::min<std::size_t>(SORTED_HEAD, after.size());
    for (std::size_t k = 0; k < head; ++k) EXPECT_EQ(after[k].score, expected[k]) << "position " << k;
    // Behind the head any order passes, and so do scores equal to the last head record.
    for (std::size_t k = head; k < after.size(); ++k)
        EXPECT_FALSE(better(after[k].score, after[head - 1].score)) << "position " << k;
    std::vector<int> tagsBefore, tagsAfter;
    for (const Move &m : before) tagsBefore.push_back(m.from);
    for (const Move &m : after) tagsAfter.push_back(m.from);
    // Tags are compared as sorted lists because equal scores may change places.
    std::sort(tagsBefore.begin(), tagsBefore.end());
    std::sort(tagsAfter.begin(), tagsAfter.end());
    EXPECT_EQ(tagsBefore, tagsAfter);
}

TEST(Sort, OneMoveIsLeftAlone) {
    auto moves = movesWithScores({0.5f});
    sort(moves.data(), moves.data(), 1);
    EXPECT_EQ(moves[0].score, 0.5f);
    EXPECT_EQ(moves[0].from, 0);
}

TEST(Sort, TwoMovesEndInOrderForEitherSide) {
    auto moves = movesWithScores({0.25f, 1.0f});
    sort(moves.data(), moves.data() + 1, 1);
    EXPECT_EQ(moves[0].score, 1.0f);
    EXPECT_EQ(moves[1].score, 0.25f);
    // This starts from the order the first call left, so both records must move again.
    sort(moves.data(), moves.data() + 1, -1);
    EXPECT_EQ(moves[0].score, 0.25f);
    EXPECT_EQ(moves[1].score, 1.0f);
}

TEST(Sort, TwentyDistinctScoresGiveTheFiveBestFirstForBothColours) {
    std::vector<float> scores;
    // 7 and 20 share no factor, so each value from 0 to 19 comes up once: k = 3 gives 21 % 20 = 1
    // and the score -0.875.
    for (int k = 0; k < 20; ++k) scores.push_back(static_cast<float>((k * 7) % 20) / 8.0f - 1.0f);
    for (int side : {1, -1}) {
        auto moves = movesWithScores(scores);
        const auto before = moves;
        sort(moves.data(), moves.data() + moves.size() - 1, side);
        expectPartiallySorted(before, moves, side);
    }
}

TEST(Sort, RandomListsWithRepeatedScores) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        // At least one record, since n - 1 is the offset of the last one.
        const int n = 1 + static_cast<int>(rng() % 60);
        std::vector<float> scores;
        // Nine possible scores, so a list of ten or more must repeat some.
        for (int k = 0; k < n; ++k) scores.push_back(static_cast<float>(rng() % 9) / 4.0f);
        const int side = (round % 2) ? 1 : -1;
        auto moves = movesWithScores(scores);
        const auto before = moves;
        sort(moves.data(), moves.data() + n - 1, side);
        expectPartiallySorted(before, moves, side);
    }
}

} // namespace
