/*
 * Pins the lookup tables that initEval fills to literal values: phase weights, the attack strength
 * curve and attack weights by piece type and offset. The fixture fills these shared globals once,
 * before the first test of the suite. The tests then only read them, so their order does not
 * matter.
 */
#include "eval/eval_tables.h"

#include <gtest/gtest.h>

#include "board/board.h"

namespace {

class Tables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initEval(); }
    // Offsets are centred on entry 136, so dx and dy from -7 to 7 reach entries 17 to 255 of the
    // 256; dx = 1, dy = 1 reads entry 153.
    static int attack(int type, int dx, int dy) { return attackTable[type][136 + 16 * dy + dx]; }
};

TEST_F(Tables, PhaseWeights) {
    EXPECT_EQ(mwght[30], 0.5f);
    EXPECT_EQ(ewght[30], 0.5f);
    EXPECT_EQ(mwght[0], 0.0f);
    EXPECT_EQ(mwght[62], 1.0f);
    EXPECT_EQ(ewght[62], 0.0f);
    EXPECT_NEAR(mwght[28], 0.17313, 1e-5);
    EXPECT_NEAR(mwght[25], 0.00927, 1e-5);
    EXPECT_NEAR(mwght[35], 0.99073, 1e-5);
    // The two weights must add up to one at every index, including those above 62.
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(mwght[i] + ewght[i], 1.0f, 1e-6) << i;
}

TEST_F(Tables, AttackStrengthCurve) {
    const int expected[31] = {-95, -95, -94, -93, -92, -90, -87, -84, -79, -73, -66,
                              -58, -48, -37, -25, -13, 0,   14,  26,  38,  49,  59,
                              67,  74,  80,  85,  88,  91,  93,  94,  95};
    for (int j = 0; j < 31; ++j) EXPECT_EQ(attstr[j], expected[j]) << j;
    // The curve crosses zero at index 16 and is flat at 96 from 31 on.
    for (int j = 31; j < 64; ++j) EXPECT_EQ(attstr[j], 96) << j;
}

TEST_F(Tables, SlidingPieceAndKingWeights) {
    for (int dy = 0; dy <= 5; ++dy) EXPECT_EQ(attack(ROOK, 0, dy), 4) << dy;
    EXPECT_EQ(attack(ROOK, 0, 6), 2);
    EXPECT_EQ(attack(ROOK, 0, 7), 0);
    EXPECT_EQ(attack(ROOK, 1, 1), 3);
    EXPECT_EQ(attack(ROOK, 1, 6), 0);
    EXPECT_EQ(attack(BISHOP, 3, 3), 4);
    EXPECT_EQ(attack(BISHOP, 6, 6), 1);
    EXPECT_EQ(attack(QUEEN, 7, 0), 1);
    EXPECT_EQ(attack(QUEEN, 0, 0), 5);
    EXPECT_EQ(attack(PAWN, 1, 1), 4);
    EXPECT_EQ(attack(KING, 3, 0), 2);
    EXPECT_EQ(attack(KING, 0, 4), 0);
    for (int index = 0; index < 256; ++index) EXPECT_EQ(attackTable[0][index], 0);
}

TEST_F(Tables, KnightWeights) {
    // Rows dy = 0 .. 5 (the table is symmetric in dy), dx = -7 .. 7.
    const int rows[6][15] = {
        {0, 0, 1, 2, 4, 4, 4, 3, 4, 4, 4, 2, 1, 0, 0},
        {0, 0, 1, 2, 3, 3, 4, 4, 4, 3, 3, 2, 1, 0, 0},
        {0, 0, 1, 2, 3, 3, 3, 4, 3, 3, 3, 2, 1, 0, 0},
        {0, 0, 1, 2, 2, 3, 3, 4, 3, 3, 2, 2, 1, 0, 0},
        {0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0},
        {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
    };
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = -7; dx <= 7; ++dx) {
            const int ady = dy < 0 ? -dy : dy;
            // rows ends at distance 5, so this test also keeps distances 6 and 7 from reading past
            // the array.
            const int expected = ady <= 5 ? rows[ady][dx + 7] : 0;
            EXPECT_EQ(attack(KNIGHT, dx, dy), expected) << dx << "," << dy;
        }
}

} // namespace
