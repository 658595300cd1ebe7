#include "book/opening_lines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "board/board.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"

namespace {

bool isTerminator(const std::string &word) {
    return word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2";
}

// Scid's classification codes: A00 to E99 with an optional letter and an
// optional digit 1-4 (A00, A00b, C42c3).
bool isEcoCode(const std::string &word) {
    if (word.size() < 3 || word.size() > 5)
        return false;
    if (word[0] < 'A' || word[0] > 'E')
        return false;
    if (!std::isdigit(static_cast<unsigned char>(word[1])) ||
        !std::isdigit(static_cast<unsigned char>(word[2])))
        return false;
    std::size_t i = 3;
    if (i < word.size() && word[i] >= 'a' && word[i] <= 'z')
        i++;
    if (i < word.size() && word[i] >= '1' && word[i] <= '4')
        i++;
    return i == word.size();
}

// The move of a word: move numbers ("12." "12..." "1.e4") and the
// en-passant mark go; check and annotation marks are left to the move
// reader, which ignores them. Empty when nothing is left.
std::string moveText(const std::string &word) {
    std::size_t start = 0;
    while (start < word.size() && std::isdigit(static_cast<unsigned char>(word[start])))
        start++;
    if (start < word.size() && word[start] == '.') {
        while (start < word.size() && word[start] == '.')
            start++;
    } else {
        start = 0;
    }
    std::string move = word.substr(start);
    const std::size_t ep = move.find("e.p.");
    if (ep != std::string::npos)
        move.erase(ep, 4);
    return move;
}

// A pawn capture in algebraic notation starts with the file it leaves,
// in lower case, followed by a capture mark or the file it goes to (exd5,
// ed5, exd6e.p., bxc8=Q). Its letter names the pawn's file and no piece.
bool isPawnCapture(const std::string &move) {
    if (move.size() < 3 || move[0] < 'a' || move[0] > 'h')
        return false;
    const char next = move[1];
    return next == 'x' || next == ':' || (next >= 'a' && next <= 'h');
}

} // namespace

float linesValue(int lines) { return 0.25f * static_cast<float>(std::log2(lines)); }

OpeningLineReader::OpeningLineReader(int plyLimit) : plyLimit(plyLimit) {}

void OpeningLineReader::startLine() {
    // Taking the last line back is much cheaper than setting up the board
    // afresh for each of thousands of lines.
    if (!boardReady || board.undoTop - board.undoStack != ply) {
        importEPD(INITIAL_POSITION);
        boardReady = true;
    } else {
        for (; ply > 0; ply--) {
            board.sideToMove = -board.sideToMove;
            undoMove(&board);
        }
    }
    ply = 0;
    dead = false;
    open = true;
    lineKeys.clear();
}

void OpeningLineReader::endLine() {
    if (!open)
        return;
    // A line through one position twice counts once there.
    std::sort(lineKeys.begin(), lineKeys.end());
    lineKeys.erase(std::unique(lineKeys.begin(), lineKeys.end()), lineKeys.end());
    for (std::uint64_t key : lineKeys)
        counts[key]++;
    lines++;
    open = false;
}

bool OpeningLineReader::playMove(const std::string &text) {
    Board *b = &board;
    const int mover = b->sideToMove;
    // The generator's list holds moves that leave the own king attacked;
    // a move text is read against the legal moves alone, as its
    // disambiguation was written for them.
    Move generated[MAX_MOVES], legal[MAX_MOVES];
    const Move *end = movegen(b, generated);
    Move *legalEnd = legal;
    // The move reader takes the letter of "cxd5" for any piece leaving the
    // c-file, and a knight on c3 would make it ambiguous: pawn captures are
    // read against the pawn moves.
    const bool pawnsOnly = isPawnCapture(text);
    for (const Move *m = generated; m < end; m++) {
        if (pawnsOnly && std::abs(m->piece) != PAWN)
            continue;
        doMove(b, m);
        if (!inCheck(b, mover))
            *legalEnd++ = *m;
        undoMove(b);
    }
    Move chosen;
    if (str2move(text.c_str(), &chosen, legal, legalEnd) != 1)
        return false;
    doMove(b, &chosen);
    lineKeys.push_back(b->mainKey ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(mover)));
    b->sideToMove = -mover;
    ply++;
    return true;
}

void OpeningLineReader::read(const std::string &text, const std::string &sourceName,
                             std::vector<std::string> *messages) {
    int lineNumber = 1;
    bool lineStart = true;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Skips to the character closing a bracket, counting nested ones and
    // the lines passed.
    auto skipTo = [&](char opening, char closing) {
        int depth = 0;
        for (; i < n; i++) {
            if (text[i] == '\n')
                lineNumber++;
            if (text[i] == opening)
                depth++;
            if (text[i] == closing && --depth == 0)
                break;
        }
        if (i < n)
            i++;
    };
    auto skipLine = [&]() {
        while (i < n && text[i] != '\n')
            i++;
    };

    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            lineNumber++;
            lineStart = true;
            i++;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            i++;
            continue;
        }
        const bool atLineStart = lineStart;
        lineStart = false;
        if ((c == '#' || c == '%') && atLineStart) {
            skipLine();
        } else if (c == ';') {
            skipLine();
        } else if (c == '{') {
            skipTo('{', '}');
        } else if (c == '(') {
            skipTo('(', ')');
        } else if (c == '[') {
            // A tag pair; its value may hold brackets inside quotes.
            for (bool quoted = false; i < n; i++) {
                if (text[i] == '\n')
                    lineNumber++;
                if (text[i] == '"')
                    quoted = !quoted;
                if (text[i] == ']' && !quoted)
                    break;
            }
            if (i < n)
                i++;
        } else if (c == '"') {
            for (i++; i < n && text[i] != '"'; i++)
                if (text[i] == '\n')
                    lineNumber++;
            if (i < n)
                i++;
        } else {
            const std::size_t start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i])) &&
                   std::string_view("{}()[]\";").find(text[i]) == std::string_view::npos)
                i++;
            const std::string word = text.substr(start, i - start);
            if (isTerminator(word)) {
                endLine();
                continue;
            }
            if (isEcoCode(word)) {
                endLine();
                startLine();
                continue;
            }
            if (word[0] == '$')
                continue;
            const std::string move = moveText(word);
            if (move.empty())
                continue;
            if (!open)
                startLine();
            if (dead || ply >= plyLimit)
                continue;
            if (!playMove(move)) {
                dead = true;
                unreadable++;
                messages->push_back(sourceName + ":" + std::to_string(lineNumber) +
                                    ": unreadable move \"" + word +
                                    "\"; the rest of its line is skipped");
            }
        }
    }
    endLine();
    // Leave the board as the first line found it.
    for (; ply > 0; ply--) {
        board.sideToMove = -board.sideToMove;
        undoMove(&board);
    }
}

std::vector<BookRecord> OpeningLineReader::records() const {
    std::vector<BookRecord> result;
    result.reserve(counts.size());
    for (const auto &[key, through] : counts)
        result.push_back({key, linesValue(through)});
    std::sort(result.begin(), result.end(), keyBefore);
    return result;
}

int OpeningLineReader::linesThrough(std::uint64_t key) const {
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}
