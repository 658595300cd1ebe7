// Chess clocks and search budgets.
//
// Every per-side array is indexed by side + 1: slot 0 is Black, slot 2 is
// White and slot 1 is the no-side clock, which is charged while no side's
// clock runs (analysis, force mode, the first search) and holds so much
// time that budgets taken from it are in practice unlimited.
//
// All times are wall-clock microseconds. The clocks are written by the
// console thread (and once by the search thread when it first wakes up)
// and read by the screen while a search runs, so each element is a relaxed
// atomic. t0 and t1 may be changed by the console thread while a search is
// running (a ponder hit gives the running search its budgets).
#pragma once

#include <atomic>
#include <cstdint>

#include "board/relaxed.h"

// Wall clock: seconds * 1000000 + microseconds of the time of day.
std::uint64_t searchTime();

// Fills every clock from initTime/initMoves and stops them (timeRunning 0).
// lastTC, t0, t1, the increment and the fixed move time are left alone.
void initTC();

// The clock step after a move (or a change of who thinks): charges the
// time since the last step to the clock that was running, adds that side's
// increment, starts the clock of the side to move (in play and auto mode)
// and sets t0/t1 for the next search from that clock. Reads `mode` and
// board.sideToMove, so it runs after the move is made and the side negated.
// The very first step (lastTC still 0) charges nothing, and a clock stops
// gaining period time near a quarter of the 64-bit range (the no-side
// clock gains 10^15 us at each of its steps).
void setTC();
// The same step with the side to move given, for a caller that may not read
// the board (a ponder hit while the ponder search owns it).
void setTCForSide(int sideToMove);

// Soft budget: the root search stops after a root move once this much time
// has passed and the score has not dropped. Hard budget: the main search
// aborts once this much time has passed. 0 means no limit.
extern std::atomic<std::uint64_t> t0;
extern std::atomic<std::uint64_t> t1;

extern Relaxed<std::int64_t> initTime[3];      // time added at each period start
extern Relaxed<std::int32_t> initMoves[3];     // moves per period; <= 0: no periods
extern Relaxed<std::int64_t> timeRemaining[3]; // may go negative
extern Relaxed<std::int32_t> movesRemaining[3]; // including the move being thought on
extern Relaxed<std::int32_t> timeRunning;      // +1, -1, or 0 for none
extern Relaxed<double> lastTC;                 // wall clock of the last setTC

// Processor clock in MHz read at start-up; only sets how often the main
// search looks at the clock, and that interval is capped (see search.cpp).
extern Relaxed<std::int32_t> cpuclock;

// Increment added to a side's clock after each of its moves, per slot.
// The no-side slot keeps 0.
extern Relaxed<std::int64_t> timeIncrement[3];

// Fixed time per move; when non-zero setTC gives both budgets this much
// less TIME_SAFETY_MARGIN_US (half of it when it is shorter than twice the
// margin), whatever the clocks say. 0 switches it off.
extern Relaxed<std::int64_t> fixedMoveTime;

// Budget constants of the clock step.
// Moves assumed to remain when the control has no move count (sudden
// death), or the count has run out.
inline constexpr int NO_PERIOD_MOVES = 30;
// Part of the clock a budget never touches: the time to send the move and
// for the interface to stop the clock (microseconds).
inline constexpr std::int64_t TIME_SAFETY_MARGIN_US = 100000;
// Budget of a side with no time to spare: any non-zero value makes the
// search answer as soon as its two-ply iteration is complete.
inline constexpr std::uint64_t MIN_BUDGET_US = 1;

// Setters for game control (times in seconds, fractions allowed).
// Increment of both sides; 0 restores the plain control.
void setTimeIncrement(double seconds);
// Fixed time per move ("st"); 0 returns to budgets from the clocks.
void setFixedMoveTime(double seconds);
// Moves per period and time per period for both sides, as "level" sets
// them; call initTC afterwards to start the new control.
void setTimeControl(int moves, double seconds);

// Budgets for a clock with `timeLeft` microseconds, `movesToGo` moves to the
// end of the period (<= 0: no period) and `increment` per move: the soft
// budget T / (2 (m + 1)) and the hard budget 2 T / (m + 1) with T the time
// left plus the increments of the moves to go, capped so that neither comes
// closer than TIME_SAFETY_MARGIN_US to the end of the clock. A clock at or
// below the margin gets MIN_BUDGET_US for both.
struct Budgets {
    std::uint64_t soft;
    std::uint64_t hard;
};
Budgets clockBudgets(std::int64_t timeLeft, int movesToGo, std::int64_t increment);

// The EarlyTime setting moves time between the first moves of a game and the
// later moves of the period: above 100 the first moves take more, below 100
// they leave more for the rest. This is the last move it acts on.
inline constexpr int EARLY_TIME_LAST_MOVE = 20;
// Budgets of move `moveNumber` of the game: up to EARLY_TIME_LAST_MOVE both
// budgets of `b` scaled by `percent`, still capped as clockBudgets caps them
// for a clock with `timeLeft` microseconds; later moves keep `b`.
Budgets earlyBudgets(Budgets b, std::int64_t timeLeft, int moveNumber, int percent);

// Iterations after which a best move that has not changed takes the whole
// cut of stableBudget.
inline constexpr int STABLE_ITERATIONS = 4;
// A soft budget less `percent` of it once the best move has held for
// STABLE_ITERATIONS iterations, and a share of that cut for fewer: time a
// settled move does not need is left on the clock for the moves after it.
std::uint64_t stableBudget(std::uint64_t soft, int percent, int stableIterations);
