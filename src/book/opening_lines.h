// Builds book records from opening lines written in standard algebraic
// notation: Scid's ECO file (entries `CODE "name" 1.e4 e5 *`, some over two
// lines) or PGN movetext (tags, comments, variations and move numbers are
// skipped). Every position a line reaches within the ply limit becomes a
// record; its value grows with the number of lines through it, so that the
// main lines stay close together and sidelines fall far behind.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/book_file.h"

// Plies of each line that are taken into the book.
inline constexpr int DEFAULT_BOOK_PLIES = 16;

// Value of a position that n lines pass through: 0.25 * log2(n) pawns.
float linesValue(int lines);

class OpeningLineReader {
  public:
    explicit OpeningLineReader(int plyLimit = DEFAULT_BOOK_PLIES);

    // Reads every line of the text, playing it on `board`, which is back at
    // the initial position on return. A move that is not one legal move of
    // its position ends its line: the positions before it count, and one
    // message (source:line: ...) is appended to *messages.
    void read(const std::string &text, const std::string &sourceName,
              std::vector<std::string> *messages);

    // One record per position, sorted by key.
    std::vector<BookRecord> records() const;

    int lineCount() const { return lines; }
    int unreadableCount() const { return unreadable; }
    // How many lines pass through the position of this book key (0 if none).
    int linesThrough(std::uint64_t key) const;

  private:
    void startLine();
    void endLine();
    // False when the text is no legal move here.
    bool playMove(const std::string &text);

    int plyLimit;
    int lines = 0;
    int unreadable = 0;
    // The current line: its plies so far, the keys it reached, and whether
    // an unreadable move has ended it.
    int ply = 0;
    bool open = false;
    bool boardReady = false;
    bool dead = false;
    std::vector<std::uint64_t> lineKeys;
    std::unordered_map<std::uint64_t, int> counts;
};
