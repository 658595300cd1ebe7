// From-scratch check of the position record.
#include "board/consistency.h"

#include <cstdint>
#include <cstdio>

#include "board/placement_inline.h"
#include "hash/keys.h"

namespace {

// Recomputes from the square words what the position record also stores elsewhere, and reports the
// first disagreement as text. The words are checked first, because the later passes decode them
// and use code + 6 as an index. Piece lists, keys, material and flags are then compared with what
// the squares gave.
std::string squareName(int code) {
    char text[3] = {static_cast<char>('a' + fileOf(code)), static_cast<char>('1' + rankOf(code)), 0};
    return text;
}

std::string keyDifference(const char *name, std::uint64_t have, std::uint64_t want) {
    char text[96];
    std::snprintf(text, sizeof text, "%s is %016llx, recomputed %016llx", name,
                  static_cast<unsigned long long>(have), static_cast<unsigned long long>(want));
    return text;
}

} // namespace

std::string boardDifference(const Board *b) {
    // Square words: border cells everywhere off the 8x8 board, a scaled
    // piece code or 0 on it.
    for (int cell = 0; cell < 192; cell++) {
        int row = cell / 16;
        int column = cell % 16;
        // Matches cellOf: a1 is cell 34, row 2 column 2, and h8 is cell 34 + 119 = 153, row 9
        // column 9.
        bool onBoard = row >= 2 && row <= 9 && column >= 2 && column <= 9;
        std::int32_t word = b->squares[cell];
        if (!onBoard) {
            if (word != BORDER_WORD)
                return "border cell " + std::to_string(cell) + " overwritten";
            continue;
        }
        // The shift keeps the sign but drops the low 25 bits, so the whole word is compared as
        // well: a word of 1 decodes to 0, yet is refused because an empty square must be exactly
        // 0.
        int code = word >> 25;
        if (code < -6 || code > 6 || word != (code == 0 ? 0 : placement::scaledWord(code)))
            return "bad square word on " + squareName(squareCode(row - 2, column - 2));
    }

    std::uint64_t keys[4] = {0, 0, 0, 0};
    std::int32_t material = 0;
    int onBoard[13] = {};
    for (int rank = 0; rank < 8; rank++) {
        for (int file = 0; file < 8; file++) {
            int square = squareCode(rank, file);
            int code = pieceAt(b, square);
            if (code == 0)
                continue;
            onBoard[code + 6]++;
            // XOR makes the visiting order irrelevant. Only pieces enter here, so side to move,
            // castling rights and en passant must stay out of the stored keys.
            for (int k = 0; k < 4; k++)
                keys[k] ^= hashKeys[code + 6][square / 4][k];
            material += placement::matlist[code + 6];
        }
    }

    // Piece lists: each holds exactly the squares of its code, once each.
    for (int code = -6; code <= 6; code++) {
        if (code == 0)
            continue;
        const PieceList &list = b->pieceList[code + 6];
        std::string name(1, pieceLetters[code + 6]);
        // Tested before any entry is read, since the array has room for 15.
        if (list.count < 0 || list.count > 15)
            return "piece list " + name + " has count " + std::to_string(list.count);
        if (list.count != onBoard[code + 6])
            return "piece list " + name + " has " + std::to_string(list.count) + " entries, board " +
                   std::to_string(onBoard[code + 6]) + " pieces";
        for (int i = 0; i < list.count; i++) {
            int square = list.squares[i];
            // The file test rejects the gaps between ranks: 32 is a multiple of 4 in range, but
            // its file is 8.
            if (square < 0 || square > 476 || square % 4 != 0 || fileOf(square) > 7)
                return "piece list " + name + " holds bad square " + std::to_string(square);
            if (pieceAt(b, square) != code)
                return "piece list " + name + " names " + squareName(square) +
                       " which holds another code";
            // With equal counts and matching codes, a repeated square would hide a missing one;
            // ruling out repeats makes the list complete.
            for (int j = 0; j < i; j++)
                if (list.squares[j] == square)
                    return "piece list " + name + " names " + squareName(square) + " twice";
        }
    }

    if (b->mainKey != keys[0])
        return keyDifference("mainKey", b->mainKey, keys[0]);
    if (b->pawnKey != keys[1])
        return keyDifference("pawnKey", b->pawnKey, keys[1]);
    if (b->whitePieceKey != keys[2])
        return keyDifference("whitePieceKey", b->whitePieceKey, keys[2]);
    if (b->blackPieceKey != keys[3])
        return keyDifference("blackPieceKey", b->blackPieceKey, keys[3]);
    if (b->nonPawnMaterial != material)
        return "nonPawnMaterial is " + std::to_string(b->nonPawnMaterial) + ", recomputed " +
               std::to_string(material);

    if (b->castleFlags > 15)
        return "castleFlags has unknown bits";
    // The field names the pawn's own square, not the target behind it: for target e3 (144) the
    // position reader stores e4 (208).
    if (b->epSquare != 0) {
        int code = pieceAt(b, b->epSquare);
        if (code != PAWN && code != -PAWN)
            return "epSquare " + squareName(b->epSquare) + " holds no pawn";
    }
    return std::string();
}
