// Position record, piece codes, move and undo records, and the four
// placement primitives that keep squares, piece lists, keys and material
// in step.
#pragma once

#include <cstdint>

// Piece codes: white positive, black negative, 0 empty.
enum PieceCode : int {
    EMPTY = 0,
    ROOK = 1,
    BISHOP = 2,
    QUEEN = 3,
    KNIGHT = 4,
    PAWN = 5,
    KING = 6,
};

// Letters of the codes -6 .. 6, indexed by code + 6.
inline constexpr char pieceLetters[] = "kpnqbr RBQNPK";

// Square codes: 4 * (16 * rank + file); code / 4 is the 0x88 number.
constexpr int squareCode(int rank, int file) { return 4 * (16 * rank + file); }
constexpr int rankOf(int code) { return code / 64; }
constexpr int fileOf(int code) { return (code / 4) % 16; }
// 0 for a dark square (a1), 1 for a light one.
constexpr int squareColour(int code) { return (rankOf(code) + fileOf(code)) & 1; }

inline constexpr int SQ_A1 = 0, SQ_B1 = 4, SQ_C1 = 8, SQ_D1 = 12, SQ_E1 = 16,
                     SQ_F1 = 20, SQ_G1 = 24, SQ_H1 = 28;
inline constexpr int SQ_A8 = 448, SQ_B8 = 452, SQ_C8 = 456, SQ_D8 = 460,
                     SQ_E8 = 464, SQ_F8 = 468, SQ_G8 = 472, SQ_H8 = 476;

// Index of a square code into the 16-wide, 12-row board arrays.
constexpr int cellOf(int code) { return 34 + code / 4; }

// Square word of a border cell: +1 in the low half, -1 in the high half.
inline constexpr std::int32_t BORDER_WORD = static_cast<std::int32_t>(0xFFFF0001u);

enum CastleFlag : std::uint32_t {
    CASTLE_WHITE_LONG = 1,
    CASTLE_WHITE_SHORT = 2,
    CASTLE_BLACK_LONG = 4,
    CASTLE_BLACK_SHORT = 8,
};

enum MoveType : std::int8_t {
    MOVE_NORMAL = 0,
    MOVE_PROMOTE_QUEEN = 1,
    MOVE_PROMOTE_KNIGHT = 2,
    MOVE_PROMOTE_BISHOP = 3,
    MOVE_EN_PASSANT = 5,
    MOVE_CASTLE_LONG = 6,
    MOVE_CASTLE_SHORT = 7,
    MOVE_ROOK_WITH_RIGHTS = 8,
    MOVE_DOUBLE_STEP = 9,
    MOVE_KING_WITH_RIGHTS = 10,
    MOVE_PROMOTE_ROOK = 11,
};

// A generated move. Empty when from and to are both 0.
struct Move {
    float score;             // running score after the move, white's view
    std::int8_t piece;       // moving piece code (pawn for promotions, king for castling)
    std::uint8_t givesCheck; // 1 if the generator saw a check
    std::uint8_t isCapture;  // 1 for any capture, en passant included
    std::int8_t type;        // MoveType
    std::int32_t from;       // square code
    std::int32_t to;         // square code
};
static_assert(sizeof(Move) == 16, "move records are 16 bytes");

// Room every move buffer provides. A side's moves never exceed the bound
// the position reader enforces (every pawn counted as a future queen), so
// no generator can run past the end.
inline constexpr int MAX_MOVES = 512;

struct UndoEntry {
    Move move;
    std::int32_t epSquare;
    std::uint32_t castleFlags;
    std::int32_t captured;
    std::int32_t halfmoveClock;
};

inline constexpr int PIECE_LIST_SIZE = 15;

struct PieceList {
    std::int32_t count;
    std::int32_t squares[PIECE_LIST_SIZE];
};

// The search line is at most this many plies above its root.
inline constexpr int MAX_SEARCH_PLY = 64;
// Undo entries: the base entry, the game, the search line and slack.
inline constexpr int UNDO_STACK_SIZE = 4096;
// Longest game, in plies since the last set-up, that callers accept.
inline constexpr int MAX_GAME_PLIES = UNDO_STACK_SIZE - MAX_SEARCH_PLY - 64;
// Repetition slots: a power of two well above the undo stack so that
// probing always finds a free slot.
inline constexpr int REP_TABLE_SIZE = 8192;
inline constexpr std::uint32_t REP_TABLE_MASK = REP_TABLE_SIZE - 1;

struct Board {
    std::int32_t squares[192];
    float pieceSquareValue[13][128];
    std::int32_t checkMark[13][256];
    PieceList pieceList[13];
    std::uint64_t repTable[REP_TABLE_SIZE];
    UndoEntry undoStack[UNDO_STACK_SIZE];
    UndoEntry *undoTop;
    UndoEntry *rootEntry;
    UndoEntry *plyLimit;
    std::int32_t epSquare;
    std::uint32_t castleFlags;
    std::int32_t sideToMove;
    std::int32_t halfmoveClock;
    // Move number of the set-up position, as its FEN text gave it (1 when
    // the text had none); only move texts read it.
    std::int32_t firstMoveNumber;
    std::uint64_t mainKey;
    std::uint64_t pawnKey;
    std::uint64_t whitePieceKey;
    std::uint64_t blackPieceKey;
    std::int32_t whiteCheckStamp;
    std::int32_t blackCheckStamp;
    std::int32_t nonPawnMaterial;
};

extern Board board;

// Square word helpers.
inline std::int32_t &squareWord(Board *b, int code) { return b->squares[cellOf(code)]; }
inline int pieceAt(const Board *b, int code) { return b->squares[cellOf(code)] >> 25; }
// How many pieces of `code` (a signed piece code) stand on the board.
inline int pieceCount(const Board *b, int code) { return b->pieceList[code + 6].count; }

void clearBoard(Board *b);
int putPiece(Board *b, int square, int code);
int clrPiece(Board *b, int square);
int movePiece(Board *b, int from, int to);
void unmovePiece(Board *b, int at, int back, int captured);

// Number of moves made since the last set-up (undo entries above the base).
inline int gamePlies(const Board *b) { return static_cast<int>(b->undoTop - b->undoStack); }
// Number of the move the side to move is about to make, counted from the
// move number of the set-up position.
inline int fullMoveNumber(const Board *b) {
    const int plies = gamePlies(b);
    // The side to move at the set-up: it changes with every ply.
    const bool blackBegan = (plies % 2 == 0) == (b->sideToMove < 0);
    return b->firstMoveNumber + (plies + (blackBegan ? 1 : 0)) / 2;
}
