// Reading typed moves against a generated move list, and writing the
// engine's long move text.
#include "board/notation.h"

#include <cstdlib>

namespace {

// Characters that can carry meaning in a move; the rest ("x", "-", "+",
// "=", "!", blanks ...) are marks and dropped.
bool isMoveCharacter(char c) {
    return (c >= 'a' && c <= 'r') || (c >= 'A' && c <= 'R') || (c >= '0' && c <= '9');
}

// A cleaned move has at most this many characters (e.g. Nb1c3 or e7e8q).
constexpr int MAX_CLEANED_LENGTH = 5;

int pieceKindOfLetter(char c) {
    switch (c) {
    case 'R': case 'r': return ROOK;
    case 'B': case 'b': return BISHOP;
    case 'Q': case 'q': return QUEEN;
    case 'N': case 'n': return KNIGHT;
    case 'K': case 'k': return KING;
    default: return 0;
    }
}

int promotionOfLetter(char c) {
    switch (c) {
    case 'R': case 'r': return MOVE_PROMOTE_ROOK;
    case 'Q': case 'q': return MOVE_PROMOTE_QUEEN;
    case 'B': case 'b': return MOVE_PROMOTE_BISHOP;
    case 'N': case 'n': return MOVE_PROMOTE_KNIGHT;
    default: return -1;
    }
}

// What the text fixes about the move; -1 leaves a part free.
struct MovePattern {
    int to = -1;
    int fromFile = -1;
    int fromRank = -1;
    int pieceKind = -1;
    int type = -1;

    bool matches(const Move &m) const {
        return (to < 0 || m.to == to) && (fromFile < 0 || fileOf(m.from) == fromFile) &&
               (fromRank < 0 || rankOf(m.from) == fromRank) &&
               (pieceKind < 0 || std::abs(m.piece) == pieceKind) && (type < 0 || m.type == type);
    }
};

bool equals(const char *a, const char *b) {
    while (*a != 0 && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

char moveStrBuffer[256];

} // namespace

int str2move(const char *text, Move *out, const Move *first, const Move *end) {
    char work[MAX_CLEANED_LENGTH + 2];
    int n = 0;
    for (const char *p = text; *p != 0 && n <= MAX_CLEANED_LENGTH; p++)
        if (isMoveCharacter(*p))
            work[n++] = *p;
    work[n] = 0;
    if (n < 2 || n > MAX_CLEANED_LENGTH)
        return 0;

    MovePattern pattern;
    int found = 0;

    if (equals(work, "000") || equals(work, "ooo") || equals(work, "OOO")) {
        pattern.type = MOVE_CASTLE_LONG;
    } else if (equals(work, "00") || equals(work, "oo") || equals(work, "OO")) {
        pattern.type = MOVE_CASTLE_SHORT;
    } else {
        // Read backwards from the end; `left` characters are unconsumed.
        int left = n;
        int promotion = promotionOfLetter(work[left - 1]);
        if (promotion >= 0) {
            pattern.type = promotion;
            left--;
        }
        if (left < 2)
            return 0;
        pattern.to = squareCode(work[left - 1] - '1', work[left - 2] - 'a');
        left -= 2;
        if (left == 0) {
            pattern.pieceKind = PAWN;
        } else {
            if (work[left - 1] >= '1' && work[left - 1] <= '8') {
                pattern.fromRank = work[left - 1] - '1';
                left--;
            }
            if (left > 0 && work[left - 1] >= 'a' && work[left - 1] <= 'h') {
                char c = work[left - 1];
                if (left == 1 && c == 'b' && pattern.fromRank < 0) {
                    // "bc3" is first a pawn capture from the b-file, and
                    // only failing that a bishop move.
                    for (const Move *m = first; m < end; m++) {
                        if (m->to == pattern.to && std::abs(m->piece) == PAWN &&
                            fileOf(m->from) == 1 && fileOf(m->to) != 1 &&
                            (pattern.type < 0 || m->type == pattern.type)) {
                            *out = *m;
                            found++;
                        }
                    }
                    if (found == 1)
                        return 1;
                } else {
                    pattern.fromFile = c - 'a';
                    left--;
                }
            }
            if (left > 0) {
                int kind = pieceKindOfLetter(work[left - 1]);
                if (kind != 0) {
                    pattern.pieceKind = kind;
                    left--;
                }
            }
            if (left > 0)
                return 0;
        }
    }

    // Copies the last match to *out; the number of matches.
    auto matchesOf = [&](const MovePattern &wanted) {
        int matches = 0;
        for (const Move *m = first; m < end; m++) {
            if (wanted.matches(*m)) {
                *out = *m;
                matches++;
            }
        }
        return matches;
    };
    // A file letter without a piece letter names a pawn ("cxd5"), even
    // when a piece on that file could also go to the square; only without
    // such a pawn move is it read as any piece from that file.
    if (pattern.pieceKind < 0 && pattern.fromFile >= 0 && pattern.fromRank < 0) {
        MovePattern pawnMove = pattern;
        pawnMove.pieceKind = PAWN;
        if (matchesOf(pawnMove) == 1)
            return 1;
    }
    // Pawn captures from the b-file counted above make a bishop move
    // ambiguous too.
    return found + matchesOf(pattern) == 1 ? 1 : 0;
}

const char *moveToStr(const Move *m) {
    if (m->type == MOVE_CASTLE_LONG)
        return "0-0-0";
    if (m->type == MOVE_CASTLE_SHORT)
        return "0-0";

    // Letters of the absolute piece codes; pawns get none.
    static constexpr char pieceLetter[7] = {0, 'R', 'B', 'Q', 'N', 0, 'K'};
    char *p = moveStrBuffer;
    char letter = pieceLetter[std::abs(m->piece) % 7];
    if (letter != 0)
        *p++ = letter;
    *p++ = static_cast<char>('a' + fileOf(m->from));
    *p++ = static_cast<char>('1' + rankOf(m->from));
    *p++ = m->isCapture ? 'x' : '-';
    *p++ = static_cast<char>('a' + fileOf(m->to));
    *p++ = static_cast<char>('1' + rankOf(m->to));
    switch (m->type) {
    case MOVE_PROMOTE_QUEEN: *p++ = 'Q'; break;
    case MOVE_PROMOTE_KNIGHT: *p++ = 'N'; break;
    case MOVE_PROMOTE_BISHOP: *p++ = 'B'; break;
    case MOVE_PROMOTE_ROOK: *p++ = 'R'; break;
    default: break;
    }
    if (m->givesCheck)
        *p++ = '+';
    *p = 0;
    return moveStrBuffer;
}

char promotionLetter(int type) {
    switch (type) {
    case MOVE_PROMOTE_QUEEN:
        return 'q';
    case MOVE_PROMOTE_ROOK:
        return 'r';
    case MOVE_PROMOTE_BISHOP:
        return 'b';
    case MOVE_PROMOTE_KNIGHT:
        return 'n';
    default:
        return 0;
    }
}

std::string coordinateMoveText(const Move &m) {
    std::string text;
    text += static_cast<char>('a' + fileOf(m.from));
    text += static_cast<char>('1' + rankOf(m.from));
    text += static_cast<char>('a' + fileOf(m.to));
    text += static_cast<char>('1' + rankOf(m.to));
    if (char promotion = promotionLetter(m.type))
        text += promotion;
    return text;
}
