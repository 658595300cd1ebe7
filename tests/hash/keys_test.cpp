#include <gtest/gtest.h>

#include "hash/keys.h"
#include "hash/tables.h"

TEST(RandomNumbers, UnseededGeneratorGivesTheReferenceOutputs) {
    // Each test runs in its own process under CTest, so nothing has drawn
    // from the generator yet.
    EXPECT_EQ(genrand(), 3510405877u);
    EXPECT_EQ(genrand(), 4290933890u);
}

TEST(RandomNumbers, SixtyFourBitDrawsPutTheFirstDrawLow) {
    sgenrand(1);
    EXPECT_EQ(genrand64(), 0xf94c56fae2450886ull);
    EXPECT_EQ(genrand64(), 0xe30e887881f0eeafull);
}

TEST(KeyTable, HoldsTheReferenceDraws) {
    initHash();
    EXPECT_EQ(hashKeys[0][0x00][0], 0xf94c56fae2450886ull); // black king a1, main key
    EXPECT_EQ(hashKeys[0][0x00][2], 0xe30e887881f0eeafull); // black king a1, white-piece key
    EXPECT_EQ(hashKeys[1 + 6][0x00][1], 0xeed3e2911c971a74ull);  // white rook a1, corner key
    EXPECT_EQ(hashKeys[-1 + 6][0x77][1], 0x9ecf67fe326947d4ull); // black rook h8, last draw
}

TEST(KeyTable, ZeroEntriesConfineEachKeyToItsPieces) {
    initHash();
    for (int square = 0; square < 128; square++)
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(hashKeys[6][square][k], 0u) << "empty square code";
    for (int code = 0; code < 13; code++) {
        for (int square = 0; square < 128; square++) {
            if ((square & 0x0f) < 8)
                continue;
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(hashKeys[code][square][k], 0u) << "off-board number " << square;
        }
    }

    EXPECT_EQ(hashKeys[1 + 6][0x02][1], 0u);  // white rook c1: no corner key
    EXPECT_NE(hashKeys[1 + 6][0x00][1], 0u);  // white rook a1
    EXPECT_EQ(hashKeys[6 + 6][0x04][2], 0u);  // white king: not in the white-piece key
    EXPECT_NE(hashKeys[-6 + 6][0x74][2], 0u); // black king: in it
    EXPECT_NE(hashKeys[6 + 6][0x04][3], 0u);  // white king: in the black-piece key
    EXPECT_EQ(hashKeys[-6 + 6][0x74][3], 0u);
    EXPECT_NE(hashKeys[5 + 6][0x14][1], 0u);  // pawns in the pawn key only
    EXPECT_EQ(hashKeys[5 + 6][0x14][2], 0u);
    EXPECT_EQ(hashKeys[5 + 6][0x14][3], 0u);
}

TEST(KeyTable, InitSetsTheEntrySizes) {
    initHash();
    EXPECT_EQ(mainHash.entrySize, 12u);
    EXPECT_EQ(pawnHash.entrySize, 12u);
    EXPECT_EQ(whiteHash.entrySize, 8u);
    EXPECT_EQ(blackHash.entrySize, 8u);
}
