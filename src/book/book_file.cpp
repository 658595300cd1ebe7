/*
 * Converts book records to and from their 16-byte file form and moves whole books between vectors
 * and files, one block at a time. Reading checks the kind and size of the open file before
 * reserving memory, then decodes the records and sorts them if they are out of order. Writing
 * fills a temporary file and renames it as the last step. Failures come back as a result and a
 * text, and running out of memory while records are read in counts as a refusal.
 */
#include "book/book_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "board/little_endian.h"

namespace {

// Reads errno as it stands, so callers build this text before any cleanup call that could change
// it.
std::string systemError(const std::string &path) { return path + ": " + std::strerror(errno); }

void appendProblem(std::string *problem, const std::string &text) {
    if (!problem->empty())
        *problem += "; ";
    *problem += text;
}

// Records are read and written in blocks of this many.
constexpr std::size_t BLOCK_RECORDS = 4096;

} // namespace

// Compares instead of subtracting, because a difference of unsigned keys wraps around: 1 - 2 would
// be a huge positive number.
int compare(const BookRecord &a, const BookRecord &b) {
    if (a.key < b.key)
        return -1;
    if (a.key > b.key)
        return 1;
    return 0;
}

void encodeBookRecord(const BookRecord &record, unsigned char *bytes) {
    storeLittle64(bytes, record.key);
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof record.value);
    // Copying the bytes carries over the float's exact bit pattern, NaN included, without a
    // pointer cast that would break the aliasing rules.
    std::memcpy(&bits, &record.value, sizeof bits);
    storeLittle32(bytes + 8, bits);
    storeLittle32(bytes + 12, 0);
}

BookRecord decodeBookRecord(const unsigned char *bytes) {
    BookRecord record{};
    record.key = loadLittle64(bytes);
    const std::uint32_t bits = loadLittle32(bytes + 8);
    std::memcpy(&record.value, &bits, sizeof bits);
    return record;
}

BookReadResult readBookFile(const std::string &path, std::vector<BookRecord> *records,
                            std::string *problem) {
    records->clear();
    problem->clear();
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return BookReadResult::missing;

    struct stat status;
    // On Linux a directory can be opened for reading, so success of fopen is not enough. Asking
    // the descriptor, not the path, checks the very file that will be read.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        *problem = path + ": not a regular file";
        std::fclose(file);
        return BookReadResult::refused;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // Division drops a partial record: 40 bytes count as 2 records.
    const std::uint64_t whole = size / BOOK_RECORD_BYTES;
    if (whole > MAX_BOOK_RECORDS) {
        *problem = path + ": " + std::to_string(size) + " bytes is more than a book of " +
                   std::to_string(MAX_BOOK_RECORDS) + " records";
        std::fclose(file);
        return BookReadResult::refused;
    }

    try {
        records->reserve(static_cast<std::size_t>(whole));
        std::vector<unsigned char> block(BLOCK_RECORDS * BOOK_RECORD_BYTES);
        std::uint64_t bytesRead = 0;
        // Read to the end of the file whatever its size said, but never
        // beyond the largest book.
        while (records->size() < MAX_BOOK_RECORDS) {
            // With an item size of 1 the result counts bytes, so a partial record at the end stays
            // visible. A block is a whole number of records, so none is split between two full
            // blocks.
            const std::size_t got = std::fread(block.data(), 1, block.size(), file);
            bytesRead += got;
            const std::size_t complete = got / BOOK_RECORD_BYTES;
            for (std::size_t i = 0; i < complete && records->size() < MAX_BOOK_RECORDS; i++)
                records->push_back(decodeBookRecord(&block[i * BOOK_RECORD_BYTES]));
            if (got < block.size()) {
                // A partial block is the end of the file (or an error);
                // its last partial record is dropped below.
                break;
            }
        }
        // The error state belongs to the stream and must be read before fclose.
        const bool readError = std::ferror(file) != 0;
        std::fclose(file);
        // Building the messages below can also run out of memory; the null tells the handler that
        // the file is already closed.
        file = nullptr;
        if (readError || bytesRead < size)
            appendProblem(problem, path + ": read ended after " + std::to_string(bytesRead) +
                                       " of " + std::to_string(size) + " bytes");
        const std::uint64_t trailing = bytesRead % BOOK_RECORD_BYTES;
        if (trailing != 0)
            appendProblem(problem, path + ": " + std::to_string(trailing) +
                                       " bytes after the last whole record ignored");
    } catch (const std::bad_alloc &) {
        if (file)
            std::fclose(file);
        records->clear();
        // clear keeps the capacity, so this asks for the reserved memory to be given back as well.
        records->shrink_to_fit();
        *problem = path + ": not enough memory for " + std::to_string(whole) + " records";
        return BookReadResult::refused;
    }

    if (!std::is_sorted(records->begin(), records->end(), keyBefore)) {
        // Stable, so records with equal keys keep their order in the file.
        std::stable_sort(records->begin(), records->end(), keyBefore);
        appendProblem(problem, path + ": records were not in key order; sorted");
    }
    return BookReadResult::ok;
}

bool writeBookFile(const std::string &path, const std::vector<BookRecord> &records,
                   std::string *error) {
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the X's in place, so temporary then holds the real name that the messages,
    // rename and unlink need.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = systemError(temporary);
        return false;
    }
    // mkstemp creates the file for its owner only; a book is for all.
    fchmod(fd, 0644);
    std::FILE *file = fdopen(fd, "wb");
    if (!file) {
        *error = systemError(temporary);
        // A failed fdopen leaves the descriptor with the caller; after a successful one, fclose
        // closes it.
        close(fd);
        unlink(temporary.c_str());
        return false;
    }

    bool ok = true;
    std::vector<unsigned char> block(BLOCK_RECORDS * BOOK_RECORD_BYTES);
    for (std::size_t start = 0; ok && start < records.size(); start += BLOCK_RECORDS) {
        // The last block may be short: 10000 records go out as 4096, 4096 and 1808. An empty book
        // skips the loop and produces an empty file.
        const std::size_t count = std::min(BLOCK_RECORDS, records.size() - start);
        for (std::size_t i = 0; i < count; i++)
            encodeBookRecord(records[start + i], &block[i * BOOK_RECORD_BYTES]);
        const std::size_t bytes = count * BOOK_RECORD_BYTES;
        ok = std::fwrite(block.data(), 1, bytes, file) == bytes;
    }
    // fwrite may only have filled the stream's buffer, so an error such as a full disk can first
    // show up here.
    if (ok)
        ok = std::fflush(file) == 0;
    if (!ok)
        *error = systemError(temporary);
    // fclose stands first in the condition so that it runs after an earlier failure too; ok then
    // keeps the first error text from being overwritten.
    if (std::fclose(file) != 0 && ok) {
        *error = systemError(temporary);
        ok = false;
    }
    // Reached with ok set only after every write and the close succeeded, so an incomplete file
    // never takes the place of path.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = systemError(path);
        ok = false;
    }
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}
