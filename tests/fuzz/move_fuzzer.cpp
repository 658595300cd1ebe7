// Feeds arbitrary move text to the move reader, in the initial position
// and in a few positions with castling, en passant and promotions. A move
// it finds must be one of the listed moves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/movegen.h"

namespace {

const char *const POSITIONS[] = {
    INITIAL_POSITION,
    "r3k2r/pPppqpb1/bn2pnp1/2pPN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq c6",
    "r3k2r/1b4p1/8/8/3pP3/8/6pP/R3K2R b KQkq e3",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    initEval();
    initHash();
    allocAllTables(1 << 16, 1 << 14, 1 << 14);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (const char *position : POSITIONS) {
        if (importEPD(position) != 0)
            std::abort();
        Move moves[MAX_MOVES];
        Move *end = movegen(&board, moves);
        Move found{};
        if (str2move(text.c_str(), &found, moves, end)) {
            bool listed = false;
            for (const Move *m = moves; m != end; ++m)
                listed |= m->from == found.from && m->to == found.to && m->type == found.type;
            if (!listed)
                std::abort();
            doMove(&board, &found);
            undoMove(&board);
        }
    }
    return 0;
}
