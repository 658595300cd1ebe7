// Clocks, periods and the budgets of the next search.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/fen.h"
#include "search/options.h"
#include "search/settings.h"
#include "search/time_control.h"

namespace {

constexpr int BLACK_SLOT = 0, NO_SIDE_SLOT = 1, WHITE_SLOT = 2;
constexpr std::int64_t SECOND = 1000000;

class TimeControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initTime[0] = 300 * SECOND;
        initTime[1] = 1000000000000000;
        initTime[2] = 300 * SECOND;
        initMoves[0] = 40;
        initMoves[1] = 1;
        initMoves[2] = 40;
        setTimeIncrement(0);
        setFixedMoveTime(0);
        mode = MODE_PLAY;
        board.sideToMove = 1;
        initTC();
    }
    void TearDown() override {
        setTimeIncrement(0);
        setFixedMoveTime(0);
        initTime[0] = 300 * SECOND;
        initTime[2] = 300 * SECOND;
        initMoves[0] = 40;
        initMoves[2] = 40;
        mode = MODE_PLAY;
        t0 = 0;
        t1 = 0;
    }
    // One move of the side to move, then the clock step for the other side.
    void playMove() {
        board.sideToMove = -board.sideToMove;
        setTC();
    }
};

TEST_F(TimeControlTest, DefaultControlGivesTheSpecifiedBudgets) {
    setTC(); // the first step starts White's clock
    EXPECT_EQ(timeRunning, 1);
    EXPECT_EQ(t0.load(), 3658536u);
    EXPECT_EQ(t1.load(), 14634146u);
}

TEST_F(TimeControlTest, FortyMovesInThirtySeconds) {
    setTimeControl(40, 30);
    initTC();
    EXPECT_EQ(timeRemaining[WHITE_SLOT], 30 * SECOND);
    EXPECT_EQ(timeRemaining[BLACK_SLOT], 30 * SECOND);
    setTC();
    EXPECT_EQ(t0.load(), 365853u);
}

TEST_F(TimeControlTest, ANewPeriodStartsAfterFortyMoves) {
    setTC(); // White to move, White's clock runs
    for (int move = 1; move <= 39; move++) {
        playMove(); // White moves
        playMove(); // Black moves
    }
    EXPECT_EQ(movesRemaining[WHITE_SLOT], 1);
    playMove(); // White's 40th move
    EXPECT_EQ(movesRemaining[WHITE_SLOT], 40);
    EXPECT_GT(timeRemaining[WHITE_SLOT], 599 * SECOND);
    EXPECT_LE(timeRemaining[WHITE_SLOT], 600 * SECOND);
    EXPECT_EQ(movesRemaining[BLACK_SLOT], 1);
}

TEST_F(TimeControlTest, ForceChargesTheNoSideClock) {
    setTC(); // White's clock runs
    mode = MODE_FORCE;
    timeRunning = 0;
    setTC(); // "force": White's elapsed time is charged, then no clock runs
    const std::int64_t white = timeRemaining[WHITE_SLOT];
    EXPECT_EQ(timeRunning, 0);
    // The no-side clock gets a new period at every step, so what it gives
    // is in practice unlimited.
    EXPECT_GT(t1.load(), 1000000u * SECOND);

    mode = MODE_PLAY;
    setTC(); // "go": the time since "force" goes to the no-side clock
    EXPECT_EQ(timeRemaining[WHITE_SLOT], white);
    EXPECT_EQ(timeRunning, 1);
}

TEST_F(TimeControlTest, TheFirstStepChargesNothingWithoutAnEarlierStep) {
    lastTC = 0.0;
    mode = MODE_FORCE;
    setTC();
    EXPECT_EQ(timeRemaining[NO_SIDE_SLOT], 2 * initTime[NO_SIDE_SLOT]);
    EXPECT_GT(lastTC, 0.0);
}

TEST_F(TimeControlTest, TheNoSideClockNeverWrapsHoweverLongItRuns) {
    // Every step on the no-side clock starts a period of 10^15 us; some
    // ten thousand of them would wrap a 64-bit clock.
    mode = MODE_FORCE;
    for (int step = 0; step < 20000; step++) setTC();
    EXPECT_GT(timeRemaining[NO_SIDE_SLOT], 1000 * initTime[NO_SIDE_SLOT]);
    EXPECT_GT(t1.load(), 0u);
}

TEST_F(TimeControlTest, SuddenDeathKeepsGivingSoundBudgets) {
    setTimeControl(0, 120);
    initTC();
    setTC();
    for (int move = 0; move < 200; move++) {
        const int side = board.sideToMove + 1;
        const std::int64_t left = timeRemaining[side];
        EXPECT_GT(t0.load(), 0u);
        EXPECT_LE(t0.load(), t1.load());
        EXPECT_LE(static_cast<std::int64_t>(t1.load()), left - TIME_SAFETY_MARGIN_US);
        // With no move count the clock is spread as if 30 moves remained.
        const Budgets b = clockBudgets(left, movesRemaining[side], 0);
        EXPECT_EQ(b.hard, static_cast<std::uint64_t>(2.0 * left / 31));
        playMove();
    }
    EXPECT_LT(movesRemaining[WHITE_SLOT], 0);
}

TEST_F(TimeControlTest, LittleOrNegativeTimeGivesTheSmallestSearch) {
    struct Case {
        std::int64_t left;
        int moves;
    } cases[] = {{-5 * SECOND, 10}, {0, 40}, {TIME_SAFETY_MARGIN_US, 1}, {50000, 0}};
    for (const Case &c : cases) {
        const Budgets b = clockBudgets(c.left, c.moves, 0);
        EXPECT_EQ(b.soft, MIN_BUDGET_US) << c.left;
        EXPECT_EQ(b.hard, MIN_BUDGET_US) << c.left;
    }
}

TEST_F(TimeControlTest, NoBudgetComesCloseToTheEndOfTheClock) {
    // The last move of a period would get the whole clock as hard budget.
    const Budgets b = clockBudgets(300000, 1, 0);
    EXPECT_EQ(b.hard, static_cast<std::uint64_t>(300000 - TIME_SAFETY_MARGIN_US));
    EXPECT_EQ(b.soft, 300000u / 4);
}

TEST_F(TimeControlTest, IncrementIsAddedAfterEachMoveOfTheSide) {
    setTimeIncrement(2.5);
    setTC();
    playMove(); // White moves
    EXPECT_GT(timeRemaining[WHITE_SLOT], 302 * SECOND);
    EXPECT_LE(timeRemaining[WHITE_SLOT], 302 * SECOND + SECOND / 2);
    EXPECT_EQ(timeRemaining[BLACK_SLOT], 300 * SECOND);
    // Black's budgets count the increments of its moves to go.
    const Budgets b = clockBudgets(300 * SECOND, 40, 2500000);
    EXPECT_EQ(t1.load(), b.hard);
    EXPECT_GT(b.hard, 14634146u);
}

TEST_F(TimeControlTest, EarlyTimeScalesTheBudgetsOfTheFirstMovesOnly) {
    const Budgets clock{1000000, 4000000};
    struct Case {
        std::int64_t left;
        int moveNumber, percent;
        std::uint64_t soft, hard;
    } cases[] = {
        {60 * SECOND, 10, 100, 1000000, 4000000}, // the clock's own budgets
        {60 * SECOND, 1, 150, 1500000, 6000000},
        {60 * SECOND, EARLY_TIME_LAST_MOVE, 150, 1500000, 6000000},
        {60 * SECOND, EARLY_TIME_LAST_MOVE + 1, 150, 1000000, 4000000},
        {60 * SECOND, 1, 50, 500000, 2000000}, // saves time for later moves
        // Never closer to the end of the clock than the margin.
        {5 * SECOND, 5, 200, 2000000, 5 * SECOND - TIME_SAFETY_MARGIN_US},
        {TIME_SAFETY_MARGIN_US, 5, 200, 1000000, 4000000},
    };
    for (const Case &c : cases) {
        const Budgets b = earlyBudgets(clock, c.left, c.moveNumber, c.percent);
        EXPECT_EQ(b.soft, c.soft) << c.moveNumber << " " << c.percent;
        EXPECT_EQ(b.hard, c.hard) << c.moveNumber << " " << c.percent;
    }
}

TEST_F(TimeControlTest, StableBudgetCutsAQuarterOfItsShareForEachIterationHeld) {
    struct Case {
        int percent, held;
        std::uint64_t soft;
    } cases[] = {
        {0, 9, 1000000},  // none
        {40, 0, 1000000}, // the best move has just changed
        {40, 1, 900000},
        {40, 2, 800000},
        {40, STABLE_ITERATIONS, 600000},
        {40, STABLE_ITERATIONS + 5, 600000}, // no more than the share
        {75, 3, 437500},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stableBudget(1000000, c.percent, c.held), c.soft) << c.percent << " " << c.held;
}

TEST_F(TimeControlTest, TheClockStepGivesEarlyTimeByTheGamesMoveNumber) {
    std::string message;
    ASSERT_TRUE(setSearchSetting("EarlyTime", "150", &message)) << message;
    initBoard();
    setTC();
    EXPECT_EQ(t0.load(), 3658536u * 3 / 2);
    EXPECT_EQ(t1.load(), 14634146u * 3 / 2);
    initTC();
    board.firstMoveNumber = EARLY_TIME_LAST_MOVE + 1;
    setTC();
    EXPECT_EQ(t0.load(), 3658536u);
    EXPECT_EQ(t1.load(), 14634146u);
    ASSERT_TRUE(setSearchSetting("EarlyTime", "100", &message)) << message;
    initBoard();
}

TEST_F(TimeControlTest, FixedTimePerMoveOverridesTheClock) {
    setFixedMoveTime(5);
    setTC();
    EXPECT_EQ(t0.load(), static_cast<std::uint64_t>(5 * SECOND - TIME_SAFETY_MARGIN_US));
    EXPECT_EQ(t1.load(), t0.load());
    setFixedMoveTime(0);
    setTC();
    EXPECT_LT(t1.load(), 20u * SECOND);
}

TEST_F(TimeControlTest, SearchTimeIsTheWallClockInMicroseconds) {
    const std::uint64_t a = searchTime();
    const std::uint64_t b = searchTime();
    EXPECT_LE(a, b);
    EXPECT_GT(a, 1500000000ull * 1000000ull); // later than 2017
}

} // namespace
