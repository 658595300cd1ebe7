// Reading and writing the position fields of FEN/EPD text, and the initial
// position.
#include "board/fen.h"

#include <cstdio>
#include <initializer_list>

#include "eval/eval.h"
#include "movegen/attacks.h"

void (*afterSetUpHook)() = nullptr;
void (*loadBookHook)() = nullptr;

namespace {

// Most moves one piece of a kind can have on an empty board (index
// code - 1: rook, bishop, queen, knight, pawn, king). A pawn may promote,
// so it counts as the queen it may become; the king's includes castling.
constexpr int MOST_MOVES_OF_KIND[6] = {14, 13, 27, 8, 27, 10};

struct PlacedPiece {
    int square;
    int code;
};

// A position read from text but not yet applied to the board.
struct ParsedPosition {
    PlacedPiece pieces[64];
    int pieceCount = 0;
    int sideToMove = 1;
    std::uint32_t castleFlags = 0;
    int epSquare = 0;
};

// Checked on this record before the real board is touched.
Board scratch;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

const char *skipBlanks(const char *p) {
    while (isBlank(*p))
        p++;
    return p;
}

int codeOfLetter(char c) {
    switch (c) {
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'Q': return QUEEN;
    case 'N': return KNIGHT;
    case 'P': return PAWN;
    case 'K': return KING;
    case 'r': return -ROOK;
    case 'b': return -BISHOP;
    case 'q': return -QUEEN;
    case 'n': return -KNIGHT;
    case 'p': return -PAWN;
    case 'k': return -KING;
    default: return 0;
    }
}

void placeOn(Board *b, const ParsedPosition &pos) {
    clearBoard(b);
    for (int i = 0; i < pos.pieceCount; i++)
        putPiece(b, pos.pieces[i].square, pos.pieces[i].code);
    b->sideToMove = pos.sideToMove;
    b->castleFlags = pos.castleFlags;
    b->epSquare = pos.epSquare;
}

// Reads the placement field; false when it holds anything but a
// placement of at most eight ranks of at most eight files.
bool readPlacement(const char *&p, ParsedPosition &pos) {
    int rank = 7;
    int file = 0;
    for (; *p != 0 && !isBlank(*p); p++) {
        char c = *p;
        if (c == '/') {
            if (rank == 0)
                return false;
            rank--;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8)
                return false;
        } else {
            int code = codeOfLetter(c);
            if (code == 0 || file >= 8)
                return false;
            pos.pieces[pos.pieceCount++] = {squareCode(rank, file), code};
            file++;
        }
    }
    return true;
}

// Piece counts the board's lists and generators rely on, now and after
// any sequence of moves: captures only remove pieces, and a promotion
// turns a pawn into another kind, so each colour's list of a kind must
// have room for all its pawns besides, and the most moves the colour could
// ever have, every pawn promoted to a queen, must fit a move list.
bool placementIsSound(const ParsedPosition &pos) {
    int perCode[13] = {};
    for (int i = 0; i < pos.pieceCount; i++) {
        const PlacedPiece &piece = pos.pieces[i];
        perCode[piece.code + 6]++;
        int rank = rankOf(piece.square);
        if ((piece.code == PAWN || piece.code == -PAWN) && (rank == 0 || rank == 7))
            return false;
    }
    if (perCode[KING + 6] != 1 || perCode[-KING + 6] != 1)
        return false;
    for (int colour : {1, -1}) {
        const int pawns = perCode[colour * PAWN + 6];
        int mostMoves = 0;
        for (int kind = ROOK; kind <= KING; kind++) {
            const int count = perCode[colour * kind + 6];
            if (kind != KING && count + (kind == PAWN ? 0 : pawns) > PIECE_LIST_SIZE)
                return false;
            mostMoves += count * MOST_MOVES_OF_KIND[kind - 1];
        }
        if (mostMoves > MAX_MOVES)
            return false;
    }
    return true;
}

void readCastling(const char *&p, ParsedPosition &pos) {
    for (; *p != 0 && !isBlank(*p); p++) {
        switch (*p) {
        case 'K': pos.castleFlags |= CASTLE_WHITE_SHORT; break;
        case 'Q': pos.castleFlags |= CASTLE_WHITE_LONG; break;
        case 'k': pos.castleFlags |= CASTLE_BLACK_SHORT; break;
        case 'q': pos.castleFlags |= CASTLE_BLACK_LONG; break;
        default: break;
        }
    }
}

// A right stands for king and rook on their initial squares; the castling
// move is made without looking, so a right without them is dropped.
void dropUnusableRights(const Board *b, ParsedPosition &pos) {
    struct Right {
        std::uint32_t flag;
        int kingSquare, rookSquare, king, rook;
    };
    static constexpr Right rights[4] = {
        {CASTLE_WHITE_LONG, SQ_E1, SQ_A1, KING, ROOK},
        {CASTLE_WHITE_SHORT, SQ_E1, SQ_H1, KING, ROOK},
        {CASTLE_BLACK_LONG, SQ_E8, SQ_A8, -KING, -ROOK},
        {CASTLE_BLACK_SHORT, SQ_E8, SQ_H8, -KING, -ROOK},
    };
    for (const Right &r : rights)
        if (pieceAt(b, r.kingSquare) != r.king || pieceAt(b, r.rookSquare) != r.rook)
            pos.castleFlags &= ~r.flag;
}

// The en-passant target square as written: a file letter, a rank digit and
// then anything not above "2" (a blank or the end of the text).
int readEpTarget(const char *p) {
    if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8' || p[2] > '2')
        return -1;
    return squareCode(p[1] - '1', p[0] - 'a');
}

// The pawn that just made a double step stands on `pawnSquare`; the
// squares it passed and started from are empty.
bool epIsUsable(const Board *b, int target, int side) {
    int pawnSquare = target - 64 * side;
    int startSquare = target + 64 * side;
    int targetRank = side > 0 ? 5 : 2;
    return rankOf(target) == targetRank && pieceAt(b, pawnSquare) == -PAWN * side &&
           pieceAt(b, target) == 0 && pieceAt(b, startSquare) == 0;
}

// Reads and checks the text; false when it cannot describe a position.
bool parseEPD(const char *text, ParsedPosition &pos) {
    const char *p = skipBlanks(text);
    if (!readPlacement(p, pos) || !placementIsSound(pos))
        return false;
    placeOn(&scratch, pos);

    p = skipBlanks(p);
    if (*p != 0) {
        if (*p == 'b' || *p == 'B')
            pos.sideToMove = -1;
        p++;
        scratch.sideToMove = pos.sideToMove;
        p = skipBlanks(p);
        readCastling(p, pos);
        p = skipBlanks(p);
        int target = *p != 0 ? readEpTarget(p) : -1;
        if (target >= 0 && epIsUsable(&scratch, target, pos.sideToMove))
            pos.epSquare = target - 64 * pos.sideToMove;
    }
    dropUnusableRights(&scratch, pos);

    // The side that just moved cannot have left its king attacked.
    return inCheck(&scratch, -pos.sideToMove) == 0;
}

} // namespace

int importEPD(const char *text) {
    ParsedPosition pos;
    if (text == nullptr || !parseEPD(text, pos)) {
        initBoard();
        return 1;
    }
    placeOn(&board, pos);
    eval(&board);
    board.rootEntry = board.undoTop;
    if (afterSetUpHook)
        afterSetUpHook();
    return 0;
}

bool normaliseEPD(const char *text, char *buffer) {
    ParsedPosition pos;
    if (text == nullptr || !parseEPD(text, pos))
        return false;
    placeOn(&scratch, pos);
    convert2EPD(&scratch, buffer);
    return true;
}

void convert2EPD(const Board *b, char *buffer) {
    char *out = buffer;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int code = pieceAt(b, squareCode(rank, file));
            if (code == 0) {
                empty++;
                continue;
            }
            if (empty != 0)
                *out++ = static_cast<char>('0' + empty);
            empty = 0;
            *out++ = pieceLetters[code + 6];
        }
        if (empty != 0)
            *out++ = static_cast<char>('0' + empty);
        if (rank != 0)
            *out++ = '/';
    }
    *out++ = ' ';
    *out++ = b->sideToMove > 0 ? 'w' : 'b';
    *out++ = ' ';
    if (b->castleFlags == 0) {
        *out++ = '-';
    } else {
        if (b->castleFlags & CASTLE_WHITE_SHORT)
            *out++ = 'K';
        if (b->castleFlags & CASTLE_WHITE_LONG)
            *out++ = 'Q';
        if (b->castleFlags & CASTLE_BLACK_SHORT)
            *out++ = 'k';
        if (b->castleFlags & CASTLE_BLACK_LONG)
            *out++ = 'q';
    }
    *out++ = ' ';
    if (b->epSquare == 0) {
        *out++ = '-';
    } else {
        int target = b->epSquare + 64 * b->sideToMove;
        *out++ = static_cast<char>('a' + fileOf(target));
        *out++ = static_cast<char>('1' + rankOf(target));
    }
    *out = 0;
}

void initBoard() {
    importEPD(INITIAL_POSITION);
    if (loadBookHook)
        loadBookHook();
    eval(&board);

    // The square tables are built colour-symmetric; report any square
    // where the white value differs from the mirrored black one.
    for (int c = 1; c <= 6; c++) {
        for (int f = 0; f < 8; f++) {
            for (int r = 0; r < 8; r++) {
                float white = board.pieceSquareValue[c + 6][16 * r + f];
                float black = -board.pieceSquareValue[-c + 6][16 * (7 - r) + f];
                if (white < black || white > black)
                    std::printf("%c%c %f!=%f\n", 'a' + f, '1' + r, white, black);
            }
        }
    }
}
