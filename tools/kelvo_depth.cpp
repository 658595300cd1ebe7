// Time and nodes to a fixed depth on the built-in benchmark positions,
// with any search settings.
//
//   kelvo-depth DEPTH [-v] [FIRST COUNT] [SETTING ...]
//
// DEPTH in plies; FIRST and COUNT pick positions of the list (default all);
// each SETTING is a preset name ("tuned") or NAME=VALUE. For every depth
// from two plies to DEPTH it prints the nodes (moves made by both searches)
// and the time summed over the positions, and the growth of the node
// count from the depth before: each depth is a search of its own from an
// empty table, as a game's search would be.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "search/bench_positions.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/settings.h"
#include "search/time_control.h"

namespace {

std::string moveText(const Move &m) {
    std::string text;
    for (int square : {m.from, m.to}) {
        text += static_cast<char>('a' + fileOf(square));
        text += static_cast<char>('1' + rankOf(square));
    }
    return text;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvo-depth DEPTH [-v] [FIRST COUNT] [SETTING ...]\n");
        return 2;
    }
    const int depth = std::atoi(argv[1]);
    int first = 0, count = BENCH_POSITION_COUNT;
    int arg = 2;
    // -v after the depth: the move and score of every position at the
    // last depth.
    bool verbose = false;
    if (argc >= 3 && std::strcmp(argv[2], "-v") == 0) {
        verbose = true;
        arg = 3;
    }
    if (argc >= arg + 2 && std::isdigit(static_cast<unsigned char>(argv[arg][0]))) {
        first = std::atoi(argv[arg]);
        count = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    if (depth < 2 || first < 0 || count < 1 || first + count > BENCH_POSITION_COUNT) {
        std::fprintf(stderr, "kelvo-depth: depth from 2, positions 0 to %d\n",
                     BENCH_POSITION_COUNT - 1);
        return 2;
    }
    for (; arg < argc; arg++) {
        std::string word = argv[arg];
        std::string message;
        const std::size_t eq = word.find('=');
        const bool ok = eq == std::string::npos
                            ? applySearchPreset(word, &message)
                            : setSearchSetting(word.substr(0, eq), word.substr(eq + 1), &message);
        if (!ok) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return 2;
        }
    }

    initEval();
    initHash();
    allocHash(&mainHash, 64 << 20);
    allocHash(&pawnHash, 8 << 20);
    allocHash(&whiteHash, 8 << 20);
    allocHash(&blackHash, 8 << 20);
    flags.noBook = true;
    t0 = 0;
    t1 = 0;

    double lastNodes = 0;
    for (int d = 2; d <= depth; d++) {
        double nodes = 0, seconds = 0;
        std::string moves;
        for (int p = first; p < first + count; p++) {
            importEPD(benchPos[p]);
            const std::uint64_t start = searchTime();
            searchm(d * 256);
            seconds += static_cast<double>(searchTime() - start) / 1e6;
            nodes += static_cast<double>(stats.searchMoves + stats.quiesceMoves);
            if (verbose && d == depth)
                std::printf("position %2d  move %s  score %.3f\n", p, moveText(returnMove).c_str(),
                            static_cast<double>(stats.bestRootScore));
        }
        std::printf("depth %2d  nodes %12.0f  time %8.2f s  nps %5.2f M", d, nodes, seconds,
                    nodes / seconds / 1e6);
        if (lastNodes > 0)
            std::printf("  growth %.2f", nodes / lastNodes);
        if (count == 1)
            std::printf("  score %.3f", static_cast<double>(stats.bestRootScore));
        std::printf("\n");
        std::fflush(stdout);
        lastNodes = nodes;
    }
    return 0;
}
