#include "search/correction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

StaticCorrections staticCorrections;

namespace {
// A single result moves the entry by at most this much of the way, and
// a difference beyond the bound is a tactic, not a misjudged structure.
constexpr int WEIGHT_SCALE = 256;
constexpr int MAX_WEIGHT = 16;
constexpr float DIFFERENCE_BOUND = 2.0f; // pawns
} // namespace

void clearStaticCorrections() { std::memset(&staticCorrections, 0, sizeof staticCorrections); }

void noteSearchResult(const Board *b, int side, float staticScore, float result, int depthPlies) {
    const float difference = std::clamp(result - staticScore, -DIFFERENCE_BOUND, DIFFERENCE_BOUND);
    const std::int64_t target = std::lround(difference * CORRECTION_UNIT);
    const std::int64_t weight = std::min(depthPlies + 1, MAX_WEIGHT);
    std::int32_t &entry = correctionEntry(b, side);
    entry = static_cast<std::int32_t>((entry * (WEIGHT_SCALE - weight) + target * weight) /
                                      WEIGHT_SCALE);
}
