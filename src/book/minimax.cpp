#include "book/minimax.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "board/make_move.h"
#include "book/book.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

std::int32_t bookMinmaxPly = 10;

namespace {

// A value below every real one: a position whose book moves are all
// illegal keeps it.
constexpr float NO_VALUE = -128.0f;
constexpr std::size_t MIN_TABLE_SLOTS = 1024;
constexpr int PROGRESS_TEXT_SIZE = 96;

// Book positions already finished, by key; key 0 marks an empty slot.
class FinishedPositions {
  public:
    explicit FinishedPositions(std::size_t slots) : slots_(slots, BookRecord{0, 0.0f}) {}

    // The slot holding key, or the empty slot where it belongs; null when
    // the table is full without it.
    BookRecord *find(std::uint64_t key) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::uint32_t>(key) & mask;
        for (std::size_t probes = 0; probes < slots_.size(); ++probes, i = (i + 1) & mask)
            if (slots_[i].key == key || slots_[i].key == 0)
                return &slots_[i];
        return nullptr;
    }

  private:
    std::vector<BookRecord> slots_;
};

struct Walk {
    const MinimaxReport &report;
    MinimaxResult &result;
    FinishedPositions finished;
    std::vector<BookRecord> records;
    Move scratch[MAX_MOVES];
};

bool hasLegalMove(Board *b) {
    Move list[MAX_MOVES];
    Move *end = movegen(b, list);
    const int mover = b->sideToMove;
    for (Move *m = list; m < end; ++m) {
        doMove(b, m);
        bool legal = !inCheck(b, mover);
        undoMove(b);
        if (legal)
            return true;
    }
    return false;
}

// Value of a book leaf for its side to move: the search's score.
float leafValue(Walk &w) {
    Board *b = &board;
    ++w.result.leaves;
    if (w.report.progress) {
        char line[PROGRESS_TEXT_SIZE];
        std::snprintf(line, sizeof line, "previous: %d, now %d, endpoints %d", w.result.previous,
                      static_cast<int>(w.records.size()), w.result.leaves);
        w.report.progress(line);
    }
    // A position without moves has no search score to report.
    if (!hasLegalMove(b))
        return inCheck(b, b->sideToMove) ? -MATE_SCORE : drawValue;
    searchm(bookMinmaxPly * ONE_PLY);
    if (w.report.leafSearched)
        w.report.leafSearched();
    return stats.bestRootScore;
}

// Value of the position on the board for its side to move.
float searchBook(Walk &w) {
    Board *b = &board;
    // A line that would leave the leaf search no room on the undo stack
    // ends here.
    if (gamePlies(b) >= MAX_GAME_PLIES)
        return leafValue(w);
    const std::vector<Move> kept(w.scratch, bookMoves(b, w.scratch));
    if (kept.empty())
        return leafValue(w);

    float best = NO_VALUE;
    for (const Move &m : kept) {
        const int mover = b->sideToMove;
        doMove(b, &m);
        if (inCheck(b, mover)) {
            undoMove(b);
            continue;
        }
        const std::uint64_t key =
            b->mainKey ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(mover));
        BookRecord *slot = w.finished.find(key);
        if (slot && slot->key == key) {
            best = std::max(best, slot->value);
            undoMove(b);
            continue;
        }
        b->sideToMove = -mover;
        if (insertRep(b)) {
            // The line repeats a position of the line or of the game.
            best = std::max(best, 0.0f);
        } else {
            const float value = -searchBook(w);
            w.records.push_back(BookRecord{key, value});
            // A full table (only a test makes one) forgets the position.
            if (slot)
                *slot = BookRecord{key, value};
            best = std::max(best, value);
            deleteRep(b);
        }
        b->sideToMove = mover;
        undoMove(b);
    }
    return best;
}

} // namespace

std::size_t minimaxTableSlots(int bookRecords) {
    std::size_t slots = MIN_TABLE_SLOTS;
    while (slots < 2 * static_cast<std::size_t>(std::max(bookRecords, 0)))
        slots *= 2;
    return slots;
}

std::vector<BookRecord> minimaxRecords(const MinimaxReport &report, MinimaxResult *result,
                                       std::size_t tableSlots) {
    initBook();
    *result = MinimaxResult{};
    result->previous = bookNum();
    t0 = 0;
    t1 = 0;
    flags.noBook = true;
    std::size_t slots = tableSlots ? std::bit_ceil(tableSlots) : minimaxTableSlots(bookNum());
    Walk w{report, *result, FinishedPositions(slots), {}, {}};
    searchBook(w);
    // The leaf searches left their root above the board's position.
    board.rootEntry = board.undoTop;
    result->written = static_cast<int>(w.records.size());
    std::stable_sort(w.records.begin(), w.records.end(), keyBefore);
    return std::move(w.records);
}

MinimaxResult minmaxBook(const MinimaxReport &report, const std::string &fileName,
                         std::size_t tableSlots) {
    MinimaxResult result;
    std::vector<BookRecord> records = minimaxRecords(report, &result, tableSlots);
    result.fileWritten = writeBookFile(fileName, records, &result.error);
    return result;
}
