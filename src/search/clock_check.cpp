// Reading the clock for the hard budget.
#include "search/clock_check.h"

#include <algorithm>

#include "search/search.h"
#include "search/time_control.h"

std::uint32_t clockCounter = 0;
std::uint32_t clockCheckInterval = MAX_CLOCK_CHECK_INTERVAL;
void (*clockReadHook)() = nullptr;

namespace {
bool hardBudgetArmed = true;
}

bool hardBudgetExpired() {
    clockCounter = 0;
    if (clockReadHook)
        clockReadHook();
    const std::uint64_t limit = t1.load(std::memory_order_relaxed);
    // A limit of 0 means no hard budget. The hook has already run by now, so it is called on
    // unlimited and disarmed reads too.
    if (limit == 0 || !hardBudgetArmed) return false;
    if (searchTime() - stats.searchStart > limit) {
        stopSearch.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void startClockCheck() {
    // A cpuclock of 2 gives an interval of 128; 4 or more reaches the cap of 256. Zero or below
    // gives 0, which makes every call due for a read.
    const std::int64_t byClock = 64 * static_cast<std::int64_t>(std::max<std::int32_t>(cpuclock, 0));
    clockCheckInterval = static_cast<std::uint32_t>(
        std::min<std::int64_t>(byClock, MAX_CLOCK_CHECK_INTERVAL));
    clockCounter = 0;
    hardBudgetArmed = false;
}

void armHardBudget() { hardBudgetArmed = true; }
