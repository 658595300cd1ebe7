// Shared set-up of the evaluation tests.
#pragma once

#include <gtest/gtest.h>

#include "board/fen.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"

class EvalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initEval();
        initHash();
        allocHash(&mainHash, 1 << 20);
        allocHash(&pawnHash, 1 << 16);
        allocHash(&whiteHash, 1 << 16);
        allocHash(&blackHash, 1 << 16);
    }
};

inline void setUp(const char *fen) { ASSERT_EQ(importEPD(fen), 0) << fen; }

// Value of a piece code on a square given as text ("e4").
inline float squareValue(int code, const char *square) {
    const int file = square[0] - 'a', rank = square[1] - '1';
    return board.pieceSquareValue[code + 6][16 * rank + file];
}

inline float rootScore() { return board.undoTop->move.score; }
