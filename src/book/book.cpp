/*
 * Keeps the opening book as one vector sorted by key and finds the legal moves that lead into it.
 * Loading fills the vector from a file or from given records, and lookups are binary searches, so
 * whatever changes the vector has to keep its order. To find book moves, each generated move is
 * played on the board, the position reached is looked up, and the move is taken back. Additions
 * and deletions act on the key of the current position and are turned away while a search runs.
 */
#include "book/book.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "control/engine.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"

namespace {

// Sorted by key; duplicates allowed. Grows as positions are added.
std::vector<BookRecord> bookBuf;
// Also set when no file was found or one was refused, so initBook tries the files once and leaves
// a book set by other means alone.
bool bookLoaded = false;
std::string loadedFrom;

// The directory of the running executable, with a trailing slash; empty
// when it cannot be found.
std::string executableDirectory() {
    // readlink writes no terminating zero; the returned length alone marks the end of the path,
    // hence the resize below.
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // The slash itself is kept: "/opt/x/prog" has its last slash at index 6, and the first 7
    // characters are "/opt/x/".
    return path.substr(0, slash + 1);
}

// Changing the book re-sorts the array that a search's lookups read.
bool refuseWhileSearching(std::string *message) {
    if (stopped())
        return false;
    *message = "book not changed: a search is running";
    return true;
}

} // namespace

bool loadBook(const std::string &path) {
    std::string problem;
    // The read clears bookBuf first, so a failed load also drops the book held before. A problem
    // can be reported with an ok result too, for example for trailing bytes, so the message does
    // not depend on the result.
    const BookReadResult result = readBookFile(path, &bookBuf, &problem);
    if (!problem.empty())
        std::fprintf(stderr, "opening book %s\n", problem.c_str());
    bookLoaded = true;
    loadedFrom = result == BookReadResult::ok ? path : std::string();
    return result == BookReadResult::ok;
}

void initBook() {
    if (bookLoaded)
        return;
    const std::string directory = executableDirectory();
    // When the executable's directory is unknown its entry stays empty and the loop skips it;
    // joining would only repeat the first candidate.
    const std::string candidates[] = {
        BOOK_FILE_NAME,
        directory.empty() ? std::string() : directory + BOOK_FILE_NAME,
        std::string(KELVO_DATA_DIR) + "/" + BOOK_FILE_NAME,
    };
    for (const std::string &path : candidates) {
        if (path.empty())
            continue;
        std::string problem;
        const BookReadResult result = readBookFile(path, &bookBuf, &problem);
        // Only a file that cannot be opened passes the turn to the next candidate. One that opens
        // but is refused ends the loop with an empty book.
        if (result == BookReadResult::missing)
            continue;
        if (!problem.empty())
            std::fprintf(stderr, "opening book %s\n", problem.c_str());
        if (result == BookReadResult::ok)
            loadedFrom = path;
        break;
    }
    bookLoaded = true;
}

void setBook(std::vector<BookRecord> records) {
    // A stable sort keeps records with equal keys in the order given, and bookLookup then returns
    // the first of them.
    std::stable_sort(records.begin(), records.end(), keyBefore);
    bookBuf = std::move(records);
    bookLoaded = true;
    loadedFrom.clear();
}

int bookNum() { return static_cast<int>(bookBuf.size()); }
const std::string &bookSource() { return loadedFrom; }
const std::vector<BookRecord> &bookRecords() { return bookBuf; }

const BookRecord *bookLookup(std::uint64_t key) {
    const BookRecord probe{key, 0.0f};
    // Finds the first record whose key is not smaller; keyBefore ignores the probe's value. With
    // keys 3, 7, 7, 9, both 5 and 7 arrive at index 1, and the key comparison below rejects the 5.
    // The pointer returned goes into the vector and holds only until the book changes.
    auto found = std::lower_bound(bookBuf.begin(), bookBuf.end(), probe, keyBefore);
    if (found == bookBuf.end() || found->key != key)
        return nullptr;
    return &*found;
}

Move *bookMoves(Board *b, Move *list) {
    Move *const end = movegen(b, list);
    Move *kept = list;
    const int mover = b->sideToMove;
    if (bookBuf.empty())
        return list;
    for (Move *m = list; m < end; m++) {
        doMove(b, m);
        // A record may match the position of a move that leaves the own
        // king attacked; such a move is never offered. doMove leaves
        // sideToMove naming the side that moved.
        const bool legal = !inCheck(b, mover);
        // bookKey negates sideToMove and so expects the side already switched. Here it still names
        // the mover, so the key is built from mover directly and comes out the same as bookKey
        // gives once the side is switched.
        const BookRecord *record =
            legal ? bookLookup(b->mainKey ^
                               static_cast<std::uint64_t>(static_cast<std::int64_t>(mover)))
                  : nullptr;
        // Has to be asked before undoMove, while the reply side's king still faces the move just
        // played.
        const bool checks = record && inCheck(b, -mover);
        undoMove(b);
        if (!record || std::isnan(record->value))
            continue;
        // Book moves are packed to the front of the same array. kept never passes m, so only
        // entries already read are overwritten: if the second and third of three moves are in the
        // book, they end up at indexes 0 and 1.
        Move move = *m;
        move.score = record->value;
        move.givesCheck = checks ? 1 : 0;
        *kept++ = move;
    }
    return kept;
}

Move *bookMoves(Move *list) { return bookMoves(&board, list); }

bool addPos(std::string *message) {
    if (refuseWhileSearching(message))
        return false;
    assert(stopped());
    const BookRecord added{bookKey(&board), 0.0f};
    // Equal keys stay in the order they were added.
    const auto place = std::upper_bound(bookBuf.begin(), bookBuf.end(), added, keyBefore);
    // insert may move the array and invalidate place, so the position is remembered as an index.
    // The rollback below then removes exactly this record, not an older one with the same key.
    const auto index = place - bookBuf.begin();
    bookBuf.insert(place, added);
    std::string error;
    if (!writeBookFile(NEW_BOOK_FILE_NAME, bookBuf, &error)) {
        bookBuf.erase(bookBuf.begin() + index);
        *message = "book not written: " + error;
        return false;
    }
    return true;
}

bool delPos(std::string *message) {
    if (refuseWhileSearching(message))
        return false;
    assert(stopped());
    const std::uint64_t key = bookKey(&board);
    const BookRecord probe{key, 0.0f};
    // The last of equal keys goes first, so an addition is undone first.
    auto past = std::upper_bound(bookBuf.begin(), bookBuf.end(), probe, keyBefore);
    // upper_bound points one past the last equal key. The test against begin comes first because
    // there is no record before it. With keys 3, 7, 7, 9, deleting 7 gets index 3 and erases index
    // 2.
    if (past == bookBuf.begin() || (past - 1)->key != key) {
        *message = "position not in book";
        return false;
    }
    // Only memory changes here; the deletion reaches a file when a later addPos writes the whole
    // book.
    bookBuf.erase(past - 1);
    return true;
}

std::string bookMoveListing() {
    if (bookBuf.empty())
        return "\tno book\n\n";
    Move list[MAX_MOVES];
    const Move *end = bookMoves(&board, list);
    if (end == list)
        return "\tno book moves\n\n";
    std::string text;
    char line[64];
    for (const Move *m = list; m < end; m++) {
        std::snprintf(line, sizeof line, "\t%s %.2f\n", moveToStr(m), m->score);
        text += line;
    }
    return text + "\n";
}

std::string ownBookSetting() { return flags.noBook ? "0" : "1"; }

std::string applyOwnBookSetting(std::string_view value) {
    // The flag has the opposite sense of the setting: "0" sets noBook, and any other text clears
    // it.
    flags.noBook = value == "0";
    return {};
}

void installBookHooks() {
    loadBookHook = initBook;
    // The type of the hook selects the overload that takes only a list and works on the global
    // board.
    rootHooks.bookMoves = bookMoves;
}
