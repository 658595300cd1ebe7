// Placeholder: replaced by the key table.
#include "hash/keys.h"
std::uint64_t hashKeys[13][128][4];
void sgenrand(std::uint32_t) {}
std::uint32_t genrand() { return 0; }
std::uint64_t genrand64() { return 0; }
void initHash() {}
