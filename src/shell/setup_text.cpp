#include "shell/setup_text.h"

#include <cstring>
#include <sstream>

namespace {

// cells[rank][file], rank 0 the first rank; ' ' empty.
struct Placement {
    char cells[8][8];
};

bool readPlacement(const std::string &field, Placement *p) {
    std::memset(p->cells, ' ', sizeof p->cells);
    int rank = 7, file = 0;
    for (char c : field) {
        if (c == '/') {
            if (file != 8 || rank == 0) return false;
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return false;
        } else if (std::strchr("KQRBNPkqrbnp", c)) {
            if (file >= 8) return false;
            p->cells[rank][file++] = c;
        } else {
            return false;
        }
    }
    return rank == 0 && file == 8;
}

} // namespace

bool cleanSetUpText(const std::string &text, std::string *cleaned) {
    std::istringstream in(text);
    std::string placementField, side = "w", castling = "-", ep = "-";
    if (!(in >> placementField)) return false;
    in >> side >> castling >> ep;

    Placement p;
    if (!readPlacement(placementField, &p)) return false;
    int whiteKings = 0, blackKings = 0;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            char c = p.cells[r][f];
            whiteKings += c == 'K';
            blackKings += c == 'k';
            if ((c == 'P' || c == 'p') && (r == 0 || r == 7)) return false;
        }
    if (whiteKings != 1 || blackKings != 1) return false;

    if (side == "W") side = "w";
    if (side == "B") side = "b";
    if (side != "w" && side != "b") return false;

    std::string rights;
    auto keep = [&](char letter, int rank, char king, int rookFile, char rook) {
        if (castling.find(letter) != std::string::npos && p.cells[rank][4] == king &&
            p.cells[rank][rookFile] == rook)
            rights += letter;
    };
    keep('K', 0, 'K', 7, 'R');
    keep('Q', 0, 'K', 0, 'R');
    keep('k', 7, 'k', 7, 'r');
    keep('q', 7, 'k', 0, 'r');
    if (rights.empty()) rights = "-";

    // The target square lies behind a pawn of the side that has just moved.
    std::string target = "-";
    if (ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h') {
        int file = ep[0] - 'a';
        int rank = ep[1] - '1';
        bool whiteMoved = side == "b";
        int pawnRank = whiteMoved ? 3 : 4;
        char pawn = whiteMoved ? 'P' : 'p';
        int originRank = whiteMoved ? 1 : 6;
        if (rank == (whiteMoved ? 2 : 5) && p.cells[pawnRank][file] == pawn &&
            p.cells[rank][file] == ' ' && p.cells[originRank][file] == ' ')
            target = ep;
    }

    *cleaned = placementField + " " + side + " " + rights + " " + target;
    return true;
}
