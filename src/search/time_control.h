// Chess clocks and search budgets.
#pragma once

#include <atomic>
#include <cstdint>

std::uint64_t searchTime();
void initTC();
void setTC();

extern std::atomic<std::uint64_t> t0;
extern std::atomic<std::uint64_t> t1;
