// Feeds arbitrary text to the position reader. Whatever it accepts must be
// a consistent position whose moves, and the moves after each of them,
// fit the move lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/consistency.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"

namespace {

void generateBothSides(Board *b, int depth) {
    Move moves[MAX_MOVES];
    const int toMove = b->sideToMove;
    for (int side : {1, -1}) {
        b->sideToMove = side;
        if (movegen(b, moves) - moves > MAX_MOVES)
            std::abort();
    }
    b->sideToMove = toMove;
    if (depth == 0)
        return;
    Move *end = movegen(b, moves);
    for (Move *m = moves; m != end; ++m) {
        doMove(b, m);
        b->sideToMove = -b->sideToMove;
        if (!boardIsConsistent(b))
            std::abort();
        generateBothSides(b, depth - 1);
        b->sideToMove = -b->sideToMove;
        undoMove(b);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    initEval();
    initHash();
    allocAllTables(1 << 16, 1 << 14, 1 << 14);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    char written[EPD_BUFFER_SIZE];
    const bool normalised = normaliseEPD(text.c_str(), written);
    const bool accepted = importEPD(text.c_str()) == 0;
    if (normalised != accepted || !boardIsConsistent(&board))
        std::abort();
    if (!accepted)
        return 0;
    // What is written reads back as the same position.
    char again[EPD_BUFFER_SIZE];
    convert2EPD(&board, again);
    if (std::string(again) != written)
        std::abort();
    generateBothSides(&board, 1);
    return 0;
}
