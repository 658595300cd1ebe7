// Pacing of the clock reads that enforce the hard budget t1.
//
// Both searches count their calls; every clockCheckInterval calls the
// clock is read. The interval follows the processor clock figure but is
// capped, so that a search overruns its hard budget by well under a
// millisecond on any machine whatever that figure says.
#pragma once

#include <cstdint>

// Calls between two clock reads at most: about a tenth of a millisecond
// at the usual node rates, and a clock read costs tens of nanoseconds.
inline constexpr std::uint32_t MAX_CLOCK_CHECK_INTERVAL = 256;

extern std::uint32_t clockCounter;
extern std::uint32_t clockCheckInterval;

inline bool clockCheckDue() { return ++clockCounter > clockCheckInterval; }

// Called at every clock read, on the thread that runs the search: the
// screen copies the line being searched from here. Null in line mode.
extern void (*clockReadHook)();

// Resets the counter and reads the clock. When the hard budget is set,
// armed, and used up, sets stopSearch and returns true.
bool hardBudgetExpired();

// Called by the root search when a search starts: the interval from
// cpuclock, the counter cleared, the budget disarmed.
void startClockCheck();
// The root search arms the hard budget once its first iteration is done,
// so that even the smallest budget leaves a two-ply answer.
void armHardBudget();
