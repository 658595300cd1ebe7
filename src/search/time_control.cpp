// Placeholder: replaced by time control.
#include "search/time_control.h"
std::atomic<std::uint64_t> t0{0};
std::atomic<std::uint64_t> t1{0};
std::uint64_t searchTime() { return 0; }
void initTC() {}
void setTC() {}
