#include "shell/setup_text.h"

#include <sstream>

#include "board/fen.h"
#include "shell/level.h"

namespace {

// The board reads a short placement as empty ranks and files; a set-up
// command must name all 64 squares.
bool namesEverySquare(const std::string &field) {
    int rank = 7, file = 0;
    for (char c : field) {
        if (c == '/') {
            if (file != 8 || rank == 0) return false;
            --rank;
            file = 0;
        } else {
            file += c >= '1' && c <= '8' ? c - '0' : 1;
            if (file > 8) return false;
        }
    }
    return rank == 0 && file == 8;
}

// Beyond these a counter is taken as garbage rather than clamped.
constexpr long MAX_HALFMOVE_CLOCK = 10000;
constexpr long MAX_MOVE_NUMBER = 100000;

} // namespace

bool cleanSetUpText(const std::string &text, std::string *cleaned) {
    std::istringstream in(text);
    std::string placementField, side = "w", castling = "-", ep = "-";
    if (!(in >> placementField)) return false;
    in >> side >> castling >> ep;

    // The board takes any side letter but "b" for white; here it must be one.
    if (!namesEverySquare(placementField)) return false;
    if (side != "w" && side != "W" && side != "b" && side != "B") return false;

    char position[EPD_BUFFER_SIZE];
    const std::string fields = placementField + " " + side + " " + castling + " " + ep;
    if (!normaliseEPD(fields.c_str(), position)) return false;
    *cleaned = position;
    return true;
}

void applySetUpCounters(const char *halfmoveClock, const char *moveNumber) {
    long value;
    if (halfmoveClock && readInteger(halfmoveClock, &value) && value >= 0 &&
        value <= MAX_HALFMOVE_CLOCK)
        board.halfmoveClock = static_cast<std::int32_t>(value);
    if (moveNumber && readInteger(moveNumber, &value) && value >= 1 && value <= MAX_MOVE_NUMBER)
        board.firstMoveNumber = static_cast<std::int32_t>(value);
}
