// Engine options that the search and the displays read and game control
// sets. Each field is shared between the console and the search thread.
#pragma once

#include <atomic>
#include <cstdint>

struct EngineFlags {
    std::atomic<int> debugLevel{0};
    std::atomic<bool> xboardMode{false};
    std::atomic<bool> post{false};
    std::atomic<bool> noBook{false};
    std::atomic<bool> log{false};
    std::atomic<std::uint64_t> postThreshold{0};
};

enum EngineMode : int { MODE_FORCE = 0, MODE_ANALYZE = 1, MODE_PLAY = 2, MODE_AUTO = 3 };

extern EngineFlags flags;
extern std::atomic<int> mode;
