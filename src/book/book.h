// The opening book in memory: position keys with values, looked up by
// binary search. The book stores no moves: a move of a position is a book
// move when the position it leads to is in the book, and that position's
// value becomes the move's score.
//
// The book is read once per run and changed only by addPos and delPos,
// which run on the console thread while no search runs (a lookup on the
// search thread would see the array being re-sorted under it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "book/book_file.h"

// Key of the position in b as it is looked up from its parent: the main
// key XOR the side that made the last move, sign-extended. So black to
// move gives mainKey ^ 1 and white to move gives ~mainKey.
inline std::uint64_t bookKey(const Board *b) {
    return b->mainKey ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(-b->sideToMove));
}

// The file names the book is read from and added positions written to.
inline constexpr const char *BOOK_FILE_NAME = "openings.bin";
inline constexpr const char *NEW_BOOK_FILE_NAME = "newbook.bin";

// Loads the book unless it is loaded already: the first "openings.bin" that
// opens, in the working directory, beside the executable, then in the
// installed data directory. No file gives an empty book, silently; a file
// that is too large gives an empty book and one line on standard error.
void initBook();

// Replaces the book in memory by the file's records (the book counts as
// loaded afterwards, whatever the file held). False when the file is
// missing or refused; the book is then empty. Problems with an existing
// file go to standard error as one line.
bool loadBook(const std::string &path);
// Replaces the book in memory by these records, sorted.
void setBook(std::vector<BookRecord> records);

// Number of records in memory.
int bookNum();
// Where the book was read from; empty when no file was.
const std::string &bookSource();
// The records, sorted by key.
const std::vector<BookRecord> &bookRecords();

// A record with the key, or null.
const BookRecord *bookLookup(std::uint64_t key);

// Writes the book moves of the position in b into list (room for
// MAX_MOVES), in generation order, each with its book value as score and
// its check flag set, and returns the end. Only legal moves count, and a
// record whose value is not a number is no book move. b is unchanged.
Move *bookMoves(Board *b, Move *list);
// The same for `board`: the form the root search calls.
Move *bookMoves(Move *list);

// Adds the position in `board` with value 0 (even when its key is in the
// book already) and writes the whole book to "newbook.bin" in the working
// directory. False with one line in *message when a search runs or the
// file could not be written ("book not written: ..."); the book in memory
// is then as before.
bool addPos(std::string *message);
// Deletes one record of the position in `board` from the book in memory.
// False with one line in *message when a search runs or the position is
// not in the book.
bool delPos(std::string *message);

// Lines of the "bk" reply for the position in `board`: the book moves with
// their values, or a line saying there are none. Each line starts with a
// tab and ends with a line end; a blank line closes the reply.
std::string bookMoveListing();

// The "OwnBook" setting: "1" while the engine plays from the book.
std::string ownBookSetting();
// Applies "0" or "1"; never refuses.
std::string applyOwnBookSetting(std::string_view value);

// Joins the book to the rest of the engine: initBoard loads it, the root
// search asks it for moves.
void installBookHooks();
