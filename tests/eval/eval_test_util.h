// Shared set-up of the evaluation tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board/fen.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"

class EvalTest : public ::testing::Test {
protected:
    // Runs once per suite, so hash contents and evaluation parameters carry over from one test to
    // the next.
    static void SetUpTestSuite() {
        initEval();
        initHash();
        allocHash(&mainHash, 1 << 20);
        allocHash(&pawnHash, 1 << 16);
        allocHash(&whiteHash, 1 << 16);
        allocHash(&blackHash, 1 << 16);
    }
};

// A failed assertion returns from this helper only; the calling test goes on with whatever board
// is there.
inline void setUp(const char *fen) { ASSERT_EQ(importEPD(fen), 0) << fen; }

// Value of a piece code on a square given as text ("e4").
inline float squareValue(int code, const char *square) {
    const int file = square[0] - 'a', rank = square[1] - '1';
    // Codes run from -6 to 6, hence the shift by 6; "e4" gives file 4, rank 3 and entry 52.
    return board.pieceSquareValue[code + 6][16 * rank + file];
}

// Follows undoTop, so after doMove it reads the score of the move just played.
inline float rootScore() { return board.undoTop->move.score; }

// The position seen from the other side: ranks reversed, colours swapped.
inline std::string mirrored(const std::string &fen) {
    const std::size_t space = fen.find(' ');
    std::string placement = fen.substr(0, space), ranks, rest = fen.substr(space + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = placement.find('/', start);
        const std::string rank = placement.substr(start, slash - start);
        // Putting each rank in front of the earlier ones reverses their order.
        ranks = ranks.empty() ? rank : rank + "/" + ranks;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    for (char &c : ranks)
        c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                        : static_cast<char>(std::toupper(c));
    // Castling and en passant rights are dropped: "4k3/8/8/8/8/8/4P3/4K3 w - -" becomes
    // "4k3/4p3/8/8/8/8/8/4K3 b - -".
    return ranks + (rest[0] == 'w' ? " b" : " w") + " - -";
}
