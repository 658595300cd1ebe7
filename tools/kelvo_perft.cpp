// kelvo-perft: counts the leaves of the legal move tree of a position.
//
//   kelvo-perft [--divide] DEPTH [FEN]   count (per root move with --divide);
//                                        the FEN may also come as separate words
//   kelvo-perft --bench                  leaves per second on two positions
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "hash/keys.h"
#include "movegen/perft.h"

namespace {

// The string stops after the en passant field, with no move counters, so importEPD has to accept
// this shorter form as well as whatever the user types.
constexpr const char *KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
// Also keeps the later casts of the parsed long to int lossless.
constexpr int MAX_DEPTH = 20;

void usage() {
    std::fprintf(stderr, "usage: kelvo-perft [--divide] DEPTH [FEN]\n"
                         "       kelvo-perft --bench\n");
}

// Loads the position into the global board, which perft and perftDivide are then given, so it has
// to succeed before either runs.
bool setUp(const char *fen) {
    if (importEPD(fen) != 0) {
        std::fprintf(stderr, "kelvo-perft: not a usable position: %s\n", fen);
        return false;
    }
    return true;
}

// Leaves per second of one perft run.
void benchPosition(const char *name, const char *fen, int depth) {
    if (!setUp(fen))
        std::exit(1);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t nodes = perft(&board, depth);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // A run too short for the clock to register would divide by zero below, so it counts as one
    // nanosecond.
    const double seconds = elapsed.count() > 0 ? elapsed.count() : 1e-9;
    std::printf("%-10s depth %d  %12" PRIu64 " leaves  %7.3f s  %6.2f M leaves/s\n", name, depth,
                nodes, seconds, nodes / seconds / 1e6);
}

} // namespace

int main(int argc, char **argv) {
    bool divide = false;
    int arg = 1;
    initHash();

    // Accepted only as the sole argument: a depth or a FEN after it gives the usage text and
    // status 2.
    if (arg < argc && std::strcmp(argv[arg], "--bench") == 0) {
        if (argc != 2) {
            usage();
            return 2;
        }
        benchPosition("initial", INITIAL_POSITION, 6);
        benchPosition("kiwipete", KIWIPETE, 5);
        return 0;
    }
    if (arg < argc && std::strcmp(argv[arg], "--divide") == 0) {
        divide = true;
        ++arg;
    }
    if (arg >= argc) {
        usage();
        return 2;
    }
    char *end = nullptr;
    const long depth = std::strtol(argv[arg], &end, 10);
    // The first test catches text without a leading number, the second trailing characters: "5x"
    // parses as 5 but leaves end on the x. A number too large for long is clamped by strtol and
    // then fails the range test.
    if (end == argv[arg] || *end != '\0' || depth < 0 || depth > MAX_DEPTH) {
        std::fprintf(stderr, "kelvo-perft: DEPTH must be a number from 0 to %d\n", MAX_DEPTH);
        return 2;
    }
    std::string fen = INITIAL_POSITION;
    if (arg + 1 < argc) {
        fen = argv[arg + 1];
        // An unquoted FEN arrives as several arguments, which are joined again with single spaces;
        // a quoted one is already whole and skips this loop.
        for (int i = arg + 2; i < argc; ++i)
            fen.append(" ").append(argv[i]);
    }
    if (!setUp(fen.c_str()))
        return 1;

    std::uint64_t nodes = 0;
    // At depth 0 there is no root move to divide by, so --divide falls back to the plain count.
    if (divide && depth > 0) {
        // Static storage keeps the array of MAX_MOVES entries off the stack.
        static PerftDivideLine lines[MAX_MOVES];
        const int count = perftDivide(&board, static_cast<int>(depth), lines);
        char text[8];
        for (int i = 0; i < count; ++i) {
            std::printf("%s %" PRIu64 "\n", moveToCoordinates(&lines[i].move, text),
                        lines[i].nodes);
            // Summing the per-move counts gives the closing total without a second walk of the
            // tree.
            nodes += lines[i].nodes;
        }
        std::printf("moves %d\n", count);
    } else {
        nodes = perft(&board, static_cast<int>(depth));
    }
    std::printf("nodes %" PRIu64 "\n", nodes);
    return 0;
}
