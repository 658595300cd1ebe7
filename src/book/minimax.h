// Re-valuing the opening book by minimax: every book line from the position
// on the board is walked to its leaves, positions none of whose moves leads
// into the book; each leaf is searched, and every inner position takes the
// best of its children's values. The result is a new book file with one
// record for every book position reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_file.h"

// File the minimax writes; "openings.bin" is never changed.
inline constexpr const char *MINIMAX_BOOK_FILE_NAME = "openings.tmp";

// Depth of the leaf searches in plies.
extern std::int32_t bookMinmaxPly;

// What the walk shows while it runs; each may be null.
struct MinimaxReport {
    // The progress line "previous: N, now N, endpoints N", at every leaf.
    void (*progress)(const char *line);
    // After every leaf search, with board holding the leaf.
    void (*leafSearched)();
};

struct MinimaxResult {
    int previous = 0; // records of the book walked
    int written = 0;  // records of the new book
    int leaves = 0;   // book leaves reached
    bool fileWritten = false;
    std::string error; // why the file was not written
};

// Slots of the table of finished positions for a book of n records: a
// power of two at least twice n, so that a probe always ends.
std::size_t minimaxTableSlots(int bookRecords);

// The walk and the new book from the position on the board, which must be
// the calling thread's (no search running). Leaf searches have no time
// limit; the book is switched off afterwards (flags.noBook), so that the
// searches that follow search rather than play the old values. tableSlots
// 0 sizes the table from the book; tests give a smaller one.
MinimaxResult minmaxBook(const MinimaxReport &report, const std::string &fileName,
                         std::size_t tableSlots = 0);

// The records minmaxBook writes, without writing them: the walk itself.
std::vector<BookRecord> minimaxRecords(const MinimaxReport &report, MinimaxResult *result,
                                       std::size_t tableSlots = 0);
