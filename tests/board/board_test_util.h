// Shared helpers of the board tests.
#pragma once

#include <string>

#include "board/board.h"

// Square code from a name such as "e4".
inline int sq(const char *name) { return squareCode(name[1] - '1', name[0] - 'a'); }

// Builds a move by hand, without the move generator. Squares are given as names such as "e2", and
// fields not set here stay zero from the empty initializer.
inline Move makeMove(int piece, const char *from, const char *to, int type, int isCapture = 0) {
    Move m{};
    m.piece = static_cast<std::int8_t>(piece);
    m.from = sq(from);
    m.to = sq(to);
    m.type = static_cast<std::int8_t>(type);
    m.isCapture = static_cast<std::uint8_t>(isCapture);
    return m;
}

// The whole observable state a make/unmake pair must restore.
struct BoardSnapshot {
    // Covers 192 entries, three times the 64 squares, so a stray write outside the playing area
    // shows up as well.
    std::int32_t squares[192];
    std::uint64_t keys[4];
    std::int32_t nonPawnMaterial, epSquare, halfmoveClock, sideToMove;
    std::uint32_t castleFlags;
    const UndoEntry *undoTop;

    // Copies the values, so a snapshot taken before a move stays as it was while the board
    // changes; compare it with a second one taken after the unmake.
    explicit BoardSnapshot(const Board *b) {
        for (int i = 0; i < 192; i++)
            squares[i] = b->squares[i];
        keys[0] = b->mainKey;
        keys[1] = b->pawnKey;
        keys[2] = b->whitePieceKey;
        keys[3] = b->blackPieceKey;
        nonPawnMaterial = b->nonPawnMaterial;
        epSquare = b->epSquare;
        halfmoveClock = b->halfmoveClock;
        sideToMove = b->sideToMove;
        castleFlags = b->castleFlags;
        undoTop = b->undoTop;
    }
    bool operator==(const BoardSnapshot &o) const {
        for (int i = 0; i < 192; i++)
            if (squares[i] != o.squares[i])
                return false;
        for (int k = 0; k < 4; k++)
            if (keys[k] != o.keys[k])
                return false;
        // undoTop is compared as a pointer: the undo stack must be back at the same entry, but the
        // contents of the entries are not looked at.
        return nonPawnMaterial == o.nonPawnMaterial && epSquare == o.epSquare &&
               halfmoveClock == o.halfmoveClock && sideToMove == o.sideToMove &&
               castleFlags == o.castleFlags && undoTop == o.undoTop;
    }
};

// Square names of a piece list in list order, e.g. "b1 g1 c3".
inline std::string listOrder(const Board *b, int code) {
    std::string text;
    // Black pieces have negative codes, so adding 6 moves code -6 to index 0. An empty list gives
    // an empty string.
    const PieceList &l = b->pieceList[code + 6];
    for (int i = 0; i < l.count; i++) {
        if (!text.empty())
            text += ' ';
        text += static_cast<char>('a' + fileOf(l.squares[i]));
        text += static_cast<char>('1' + rankOf(l.squares[i]));
    }
    return text;
}
