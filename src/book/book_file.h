// Book files: a plain sequence of 16-byte records without a header, sorted
// by key as unsigned 64-bit numbers. Equal keys may occur.
//
//   offset 0   key    unsigned 64-bit, little-endian
//   offset 8   value  IEEE 754 single, little-endian: the position's value
//                     in pawns for the side that moved into it
//   offset 12  4 bytes padding, written as zeros, never read
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BookRecord {
    std::uint64_t key;
    float value;
};

inline constexpr std::size_t BOOK_RECORD_BYTES = 16;

// Largest book a file may hold; a larger file is refused rather than
// allocated (16 Mi records, 256 MiB).
inline constexpr std::size_t MAX_BOOK_RECORDS = std::size_t{1} << 24;

// -1, 0 or 1: the order of two records by key as unsigned numbers.
int compare(const BookRecord &a, const BookRecord &b);

inline bool keyBefore(const BookRecord &a, const BookRecord &b) { return a.key < b.key; }

void encodeBookRecord(const BookRecord &record, unsigned char *bytes);
BookRecord decodeBookRecord(const unsigned char *bytes);

// What reading a book file found besides its records.
enum class BookReadResult {
    ok,
    missing, // the file could not be opened; records is empty
    refused, // too large, or memory ran out; records is empty
};

// Reads every whole record of the file into *records, sorted by key (a
// file that is not in order is sorted here, so no lookup misses). Trailing
// bytes short of a record and a read that ends before the file's size are
// tolerated: the records read count. *problem gets one line without a
// line end whenever something was wrong with a file that exists (empty
// when nothing was).
BookReadResult readBookFile(const std::string &path, std::vector<BookRecord> *records,
                            std::string *problem);

// Writes the records to path through a temporary file in the same
// directory that is renamed over it, so that a failure leaves an existing
// file whole. False with the reason in *error when anything fails.
bool writeBookFile(const std::string &path, const std::vector<BookRecord> &records,
                   std::string *error);
