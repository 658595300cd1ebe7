// Chess clocks and the budgets they give the next search.
#include "search/time_control.h"

#include <sys/time.h>

#include <cmath>
#include <limits>

#include "board/board.h"
#include "search/options.h"
#include "search/settings.h"

std::atomic<std::uint64_t> t0{0};
std::atomic<std::uint64_t> t1{0};

// Default control: 40 moves in 5 minutes for each side; the no-side clock
// restarts with more than 31 years at every step.
Relaxed<std::int64_t> initTime[3] = {300000000, 1000000000000000, 300000000};
Relaxed<std::int32_t> initMoves[3] = {40, 1, 40};
Relaxed<std::int64_t> timeRemaining[3];
Relaxed<std::int32_t> movesRemaining[3];
Relaxed<std::int32_t> timeRunning{0};
Relaxed<double> lastTC{0.0};
Relaxed<std::int32_t> cpuclock{1000};
Relaxed<std::int64_t> timeIncrement[3];
Relaxed<std::int64_t> fixedMoveTime{0};
// Full-move number of the side to move at the last clock step that could
// read the board; a ponder hit, which cannot, takes the budgets of that move.
Relaxed<std::int32_t> clockMoveNumber{1};

namespace {

constexpr int NO_SIDE = 1;

// The no-side clock gains 10^15 us at every step it is charged; stop adding
// well before a 64-bit clock could wrap.
constexpr std::int64_t CLOCK_CEILING_US = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t secondsToMicros(double seconds) {
    if (!(seconds > 0.0)) return 0;
    double us = std::floor(seconds * 1e6 + 0.5);
    if (us > static_cast<double>(CLOCK_CEILING_US)) return CLOCK_CEILING_US;
    return static_cast<std::int64_t>(us);
}

std::int64_t addToClock(std::int64_t clock, std::int64_t amount) {
    if (clock > CLOCK_CEILING_US - amount) return clock;
    return clock + amount;
}

} // namespace

std::uint64_t searchTime() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<std::uint64_t>(tv.tv_sec) * 1000000u + static_cast<std::uint64_t>(tv.tv_usec);
}

void initTC() {
    for (int i = 0; i < 3; i++) {
        timeRemaining[i] = initTime[i].load();
        movesRemaining[i] = initMoves[i].load();
    }
    timeRunning = 0;
}

Budgets clockBudgets(std::int64_t timeLeft, int movesToGo, std::int64_t increment) {
    const std::int64_t available = timeLeft - TIME_SAFETY_MARGIN_US;
    if (available <= 0) return {MIN_BUDGET_US, MIN_BUDGET_US};

    // Without a period (sudden death) or past its end the count says
    // nothing; spread the clock as if a typical rest of a game remained.
    const int m = movesToGo > 0 ? movesToGo : NO_PERIOD_MOVES;
    const double base = static_cast<double>(timeLeft) +
                        static_cast<double>(m) * static_cast<double>(increment > 0 ? increment : 0);
    const double r = 1.0 / (m + 1.0);
    const double cap = static_cast<double>(available);
    double soft = base * 0.5 * r;
    double hard = 2.0 * base * r;
    if (soft > cap) soft = cap;
    if (hard > cap) hard = cap;
    Budgets b{static_cast<std::uint64_t>(soft), static_cast<std::uint64_t>(hard)};
    if (b.soft < MIN_BUDGET_US) b.soft = MIN_BUDGET_US;
    if (b.hard < MIN_BUDGET_US) b.hard = MIN_BUDGET_US;
    return b;
}

Budgets earlyBudgets(Budgets b, std::int64_t timeLeft, int moveNumber, int percent) {
    if (percent == 100 || moveNumber > EARLY_TIME_LAST_MOVE)
        return b;
    const std::int64_t available = timeLeft - TIME_SAFETY_MARGIN_US;
    if (available <= 0)
        return b;
    const auto scaled = [&](std::uint64_t budget) {
        const double t = static_cast<double>(budget) * percent / 100.0;
        const double cap = static_cast<double>(available);
        const std::uint64_t v = static_cast<std::uint64_t>(t < cap ? t : cap);
        return v < MIN_BUDGET_US ? MIN_BUDGET_US : v;
    };
    return {scaled(b.soft), scaled(b.hard)};
}

std::uint64_t stableBudget(std::uint64_t soft, int percent, int stableIterations) {
    if (percent <= 0 || stableIterations <= 0)
        return soft;
    const int held = stableIterations < STABLE_ITERATIONS ? stableIterations : STABLE_ITERATIONS;
    const std::uint64_t cut = static_cast<std::uint64_t>(percent) * held;
    return soft / (100u * STABLE_ITERATIONS) * (100u * STABLE_ITERATIONS - cut);
}

void setTC() {
    clockMoveNumber = fullMoveNumber(&board);
    setTCForSide(board.sideToMove);
}

void setTCForSide(int sideToMove) {
    const double now = static_cast<double>(searchTime());

    // 1. The clock that was running has had its move.
    const int i = timeRunning + 1;
    movesRemaining[i] -= 1;
    if (movesRemaining[i] == 0) {
        movesRemaining[i] = initMoves[i].load();
        timeRemaining[i] = addToClock(timeRemaining[i], initTime[i]);
    }

    // 2. Charge the time since the last step. Before the first step there
    // is nothing to charge: lastTC 0 would charge the whole epoch.
    if (lastTC != 0.0) timeRemaining[i] -= static_cast<std::int64_t>(now - lastTC);
    if (i != NO_SIDE) timeRemaining[i] = addToClock(timeRemaining[i], timeIncrement[i]);

    // 3. Start the clock of the side to move when the engine plays.
    timeRunning = mode.load(std::memory_order_relaxed) > MODE_ANALYZE ? sideToMove : 0;
    lastTC = now;

    // 4. Budgets of the next search.
    const int j = timeRunning + 1;
    if (fixedMoveTime > 0) {
        // The interface flags a move that takes longer than the fixed time,
        // so keep the margin when the time allows it.
        const std::int64_t fixed = fixedMoveTime;
        const std::int64_t budget =
            fixed > 2 * TIME_SAFETY_MARGIN_US ? fixed - TIME_SAFETY_MARGIN_US : fixed / 2;
        t0 = static_cast<std::uint64_t>(budget > 0 ? budget : 1);
        t1 = static_cast<std::uint64_t>(budget > 0 ? budget : 1);
        return;
    }
    static const int earlyTimeSetting = findSearchSetting("EarlyTime");
    const Budgets b =
        earlyBudgets(clockBudgets(timeRemaining[j], movesRemaining[j], timeIncrement[j]),
                     timeRemaining[j], clockMoveNumber, searchSettingValue(earlyTimeSetting));
    t0 = b.soft;
    t1 = b.hard;
}

void setTimeIncrement(double seconds) {
    const std::int64_t us = secondsToMicros(seconds);
    timeIncrement[0] = us;
    timeIncrement[2] = us;
}

void setFixedMoveTime(double seconds) { fixedMoveTime = secondsToMicros(seconds); }

void setTimeControl(int moves, double seconds) {
    initMoves[0] = moves;
    initMoves[2] = moves;
    const std::int64_t us = secondsToMicros(seconds);
    initTime[0] = us;
    initTime[2] = us;
}
