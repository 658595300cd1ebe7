// The running score that generated moves carry stays equal to the sum of
// the square values of the pieces on the board over long random games.
#include <gtest/gtest.h>

#include <random>

#include "board/make_move.h"
#include "eval_test_util.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"

namespace {

float valueSum() {
    float sum = 0;
    for (int c = -6; c <= 6; ++c) {
        if (c == 0) continue;
        const PieceList &l = board.pieceList[c + 6];
        for (int k = 0; k < l.count; ++k) sum += board.pieceSquareValue[c + 6][l.squares[k] / 4];
    }
    return sum;
}

// Plays one random legal move; false when there is none.
bool playRandomMove(std::mt19937 &rng) {
    board.sideToMove = -board.sideToMove;
    inCheckSig(&board);
    board.sideToMove = -board.sideToMove;
    Move moves[MAX_MOVES];
    Move *end = movegen(&board, moves);
    const int mover = board.sideToMove;
    while (end > moves) {
        Move *m = moves + rng() % static_cast<unsigned>(end - moves);
        doMove(&board, m);
        if (!inCheck(&board, mover)) {
            board.sideToMove = -mover;
            return true;
        }
        undoMove(&board);
        *m = *--end;
    }
    return false;
}

using Incremental = EvalTest;

TEST_F(Incremental, RunningScoreMatchesTheSumOfSquareValuesOnRandomWalks) {
    const char *starts[] = {
        INITIAL_POSITION,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",             // material ahead: offset D * pieces
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "4k3/1P6/8/8/8/8/6p1/4K3 w - -",                       // promotions both ways
    };
    std::mt19937 rng(20241222);
    for (const char *fen : starts) {
        setUp(fen);
        const float offset = rootScore() - valueSum(); // the trade incentive at the root
        int played = 0;
        for (int step = 0; step < 400; ++step) {
            if (board.undoTop - board.undoStack > MAX_GAME_PLIES - 2 || !playRandomMove(rng)) break;
            ++played;
            ASSERT_EQ(board.undoTop->move.score - offset, valueSum()) << fen << " after " << played;
        }
        EXPECT_GT(played, 20) << fen;
    }
}

} // namespace
