// The search thread hand-over, typed moves and pondering, in process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "board/consistency.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "search/options.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/console.h"
#include "shell/output.h"

using namespace std::chrono_literals;

namespace {

constexpr std::int64_t SMALL_TABLE_BYTES = 1 << 20;

class EngineState : public ::testing::Test {
  protected:
    // Runs once for the suite. The board, the hash tables and the search thread are then shared by
    // the tests, so SetUp and TearDown have to bring them back to an idle new game.
    static void SetUpTestSuite() {
        initEval();
        initHash();
        allocHash(&mainHash, SMALL_TABLE_BYTES);
        allocHash(&pawnHash, SMALL_TABLE_BYTES);
        allocHash(&whiteHash, SMALL_TABLE_BYTES);
        allocHash(&blackHash, SMALL_TABLE_BYTES);
        installSetUpHook();
        initBoard();
        startWorkthread();
        // Replies go to the response line, where the tests can read them.
        flags.xboardMode = false;
    }
    // A new game with typed moves only, searches of two plies and pondering off; tests that need a
    // search or pondering ask for it with "go" or "hard".
    void SetUp() override { run("new force sd 2 easy"); }
    void TearDown() override { run("new force"); }

    static void run(const std::string &line) { sepParse(line.c_str()); }

    // Runs the console loop's end-of-search step until the game has the
    // given number of plies.
    static bool waitForPlies(int plies, std::chrono::milliseconds limit = 20s) {
        // The engine's move is made by handleSearchEnd on this thread, not by the search thread,
        // so waiting has to keep calling it. The deadline turns a lost search into a failed test
        // instead of a hang.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            handleSearchEnd();
            // While pondering, the expected reply already stands on the board: after e2e4 and the
            // engine's answer gamePlies gives 3, which counts as 2 here.
            if (stopped() && gamePlies(&board) - (pondering ? 1 : 0) == plies) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    static std::string coordinates(const Move &m) {
        std::string text;
        for (int square : {m.from, m.to}) {
            text += static_cast<char>('a' + fileOf(square));
            text += static_cast<char>('1' + rankOf(square));
        }
        if (m.type == MOVE_PROMOTE_QUEEN) text += 'q';
        return text;
    }
};

} // namespace

TEST_F(EngineState, StopWhenIdleReturnsAtOnce) {
    // Cleared by hand first, so a raised flag afterwards could come only from stop(), which must
    // not raise it when no search is running.
    stopSearch = false;
    EXPECT_TRUE(stopped());
    stop();
    EXPECT_FALSE(stopSearch);
    EXPECT_TRUE(stopped());
}

TEST_F(EngineState, ForceModeMovesStartNoSearch) {
    run("e2e4 e7e5");
    EXPECT_EQ(gamePlies(&board), 2);
    EXPECT_TRUE(stopped());
    // No finished search may be waiting either, or the next handleSearchEnd would find a result
    // nobody asked for.
    EXPECT_FALSE(searchFini);
    // The pawn has left e2, so the same text is now illegal, and the refusal goes to the response
    // line because xboardMode is off.
    inputMove("e2e4");
    EXPECT_STREQ(responseBuffer, "Illegal move: e2e4\n");
}

TEST_F(EngineState, GoRightAfterNewIsAnswered) {
    // Repeated because a hand-over lost between the two threads would show only in some rounds.
    for (int i = 0; i < 20; ++i) {
        run("new sd 2 go");
        ASSERT_TRUE(waitForPlies(1)) << "round " << i;
        run("force");
    }
}

TEST_F(EngineState, SecondGoWhileSearchingPlaysOneMove) {
    run("go go");
    ASSERT_TRUE(waitForPlies(1));
    // The pause and the extra console step give a wrongly queued second search time to end and
    // play its move, which would make two plies.
    std::this_thread::sleep_for(100ms);
    handleSearchEnd();
    ASSERT_TRUE(stopped());
    EXPECT_EQ(gamePlies(&board), 1);
}

TEST_F(EngineState, MoveInAnalysisRestartsTheAnalysis) {
    // A depth of 64 keeps the analysis running when the move is typed 50 ms later.
    run("sd 64 analyze");
    std::this_thread::sleep_for(50ms);
    inputMove("e2e4");
    // A new analysis was started for the new position; the typed move is
    // the only one made.
    EXPECT_TRUE(!stopped() || searchFini);
    // The end of an analysis must not put a move on the board, so the count below stays at 1 even
    // if the search has finished.
    handleSearchEnd();
    run("force");
    EXPECT_TRUE(stopped());
    EXPECT_EQ(gamePlies(&board), 1);
}

TEST_F(EngineState, PonderHitLeadsToAMoveAfterThePonderSearchEnded) {
    run("hard e2e4 go");
    ASSERT_TRUE(waitForPlies(2));
    if (!pondering) GTEST_SKIP() << "the search left no expected reply";
    // The two-ply ponder search ends by itself and is dropped.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!stopped() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    // Handling the end of the ponder search must neither play its result nor leave ponder mode,
    // since the opponent has not moved yet.
    handleSearchEnd();
    ASSERT_TRUE(pondering);
    // Typing the expected reply is the ponder hit. With the old search gone, a new one must supply
    // the fourth ply after e2e4, the answer and this move.
    inputMove(coordinates(ponderMoveOld).c_str());
    EXPECT_FALSE(pondering);
    EXPECT_TRUE(computerTurn);
    EXPECT_TRUE(waitForPlies(4));
}

TEST_F(EngineState, PonderMissLeavesTheBoardAsWithoutPondering) {
    run("hard e2e4 go");
    ASSERT_TRUE(waitForPlies(2));
    if (!pondering) GTEST_SKIP() << "the search left no expected reply";
    // Any move but the expected reply makes a ponder miss; the reply standing on the board must be
    // taken back before the typed move is played.
    const Move *other = mList;
    while (other < eList && sameMove(*other, ponderMoveOld)) ++other;
    ASSERT_LT(other, eList);
    inputMove(coordinates(*other).c_str());
    EXPECT_FALSE(pondering);
    ASSERT_TRUE(waitForPlies(4));
    run("force");

    // Replaying the game's moves gives the same position and repetitions.
    EXPECT_EQ(boardDifference(&board), "");
    static Board played;
    // The copy is taken before initBoard overwrites the global board, and its undo stack then
    // supplies the moves, the first of them at index 1.
    played = board;
    const int plies = gamePlies(&board);
    initBoard();
    for (int i = 1; i <= plies; ++i) {
        Move m = played.undoStack[i].move;
        doMove(&board, &m);
        // doMove does not change the side to move, so it is flipped here before insertRep records
        // the position.
        board.sideToMove = -board.sideToMove;
        insertRep(&board);
    }
    EXPECT_EQ(board.mainKey, played.mainKey);
    EXPECT_EQ(board.sideToMove, played.sideToMove);
    // Compares the whole table, so an entry left behind by the dropped reply would show.
    EXPECT_EQ(std::memcmp(board.repTable, played.repTable, sizeof board.repTable), 0);
}

TEST_F(EngineState, PonderHitDuringThePonderSearchStartsTheEnginesClock) {
    // The time control is 40 moves in two seconds, so the search after the hit has to end by the
    // clock.
    run("new level 40 0:02 0 hard e2e4 go");
    // The engine's move is made by the console step; pondering starts there.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Also ends when the engine has moved without starting to ponder; the test is then skipped.
    while (!pondering && !(stopped() && !computerTurn) && std::chrono::steady_clock::now() < deadline) {
        handleSearchEnd();
        std::this_thread::sleep_for(5ms);
    }
    if (!pondering) GTEST_SKIP() << "the search left no expected reply";
    // Without a limit of its own the ponder search runs until the hit.
    std::this_thread::sleep_for(50ms);
    // The hit has to arrive in the middle of the search, unlike in the test above where the ponder
    // search was already over.
    ASSERT_FALSE(stopped());
    inputMove(coordinates(ponderMoveOld).c_str());
    EXPECT_FALSE(pondering);
    // The engine plays Black, whose sign is -1, and the hit makes it Black's turn.
    EXPECT_EQ(timeRunning, -1);
    EXPECT_GT(t1, 0u);
    // The engine's move clears computerTurn.
    deadline = std::chrono::steady_clock::now() + 10s;
    while (computerTurn && std::chrono::steady_clock::now() < deadline) {
        handleSearchEnd();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(computerTurn);
}
