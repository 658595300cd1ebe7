/*
 * Writes moves and positions as text. longMoveText returns either a literal for castling or a
 * static buffer shared by its calls, so a caller who needs two texts together has to copy the
 * first. printBoard goes straight to the stream, ranks from 8 down to 1, and keeps nothing between
 * calls.
 */
#include "display/print.h"

#include "board/fen.h"

namespace {

constexpr int LONG_MOVE_TEXT_SIZE = 256;
// Four fields of EPD need at most 82 bytes; keep some slack.
constexpr int EPD_TEXT_SIZE = 128;

constexpr const char *DIAGRAM_RULE = "       +---+---+---+---+---+---+---+---+\n";

// Letters of the piece kinds by absolute code; a pawn has none.
constexpr const char *KIND_LETTERS[] = {"", "R", "B", "Q", "N", "", "K"};

const char *promotionLetter(int type) {
    switch (type) {
    case MOVE_PROMOTE_QUEEN: return "Q";
    case MOVE_PROMOTE_KNIGHT: return "N";
    case MOVE_PROMOTE_BISHOP: return "B";
    case MOVE_PROMOTE_ROOK: return "R";
    default: return "";
    }
}

} // namespace

const char *longMoveText(const Move *m) {
    static char text[LONG_MOVE_TEXT_SIZE];
    if (m->type == MOVE_CASTLE_LONG) return "0-0-0";
    if (m->type == MOVE_CASTLE_SHORT) return "0-0";
    // The sign of the piece code is its colour, so the absolute value picks the letter. A code
    // above KING gets an empty string instead of an index past the end of KIND_LETTERS.
    int kind = m->piece < 0 ? -m->piece : m->piece;
    std::snprintf(text, sizeof text, "%s%c%c%c%c%c%s%s",
                  kind <= KING ? KIND_LETTERS[kind] : "",
                  'a' + fileOf(m->from), '1' + rankOf(m->from),
                  m->isCapture ? 'x' : '-',
                  'a' + fileOf(m->to), '1' + rankOf(m->to),
                  promotionLetter(m->type), m->givesCheck ? "+" : "");
    return text;
}

void printBoard(const Board *b, std::FILE *stream) {
    std::fprintf(stream, "\n%s", DIAGRAM_RULE);
    for (int rank = 7; rank >= 0; --rank) {
        std::fprintf(stream, "   %2d  ", rank + 1);
        // Adding 6 moves piece codes -6 to 6 onto indexes 0 to 12.
        for (int file = 0; file < 8; ++file)
            std::fprintf(stream, "| %c ", pieceLetters[pieceAt(b, squareCode(rank, file)) + 6]);
        std::fprintf(stream, "|\n%s", DIAGRAM_RULE);
    }
    std::fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
    char epd[EPD_TEXT_SIZE];
    convert2EPD(b, epd);
    std::fprintf(stream, "%s\n\n", epd);
}
