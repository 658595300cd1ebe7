// kelvo-permhash: makes and inspects the permanent hash files.
//
//   kelvo-permhash init INFO HASH        a fresh info record and an empty hash
//                                        file; existing files are kept
//   kelvo-permhash stat HASH [INFO]      records, positions, move hints (records
//                                        without a bound), depths, hits
//   kelvo-permhash compact HASH TEMP [KEEP]
//                                        the start-up compaction, now: per
//                                        position the deepest record, at most
//                                        KEEP of them (default as at start-up)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hash/perm_hash.h"

namespace {

void usage() {
    std::fprintf(stderr, "usage: kelvo-permhash init INFO HASH\n"
                         "       kelvo-permhash stat HASH [INFO]\n"
                         "       kelvo-permhash compact HASH TEMP [KEEP]\n");
}

// Creates a new file with the given bytes; an existing file stays as it is.
bool createFile(const char *name, const unsigned char *bytes, std::size_t length) {
    // O_EXCL makes open fail when the name exists, so the test and the creation are one step and
    // no existing file is truncated.
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "kelvo-permhash: %s: %s\n", name, std::strerror(errno));
        return false;
    }
    // A length of 0 skips the write, so bytes may be null then. A short write counts as failure,
    // not as something to resume.
    bool ok = length == 0 || write(fd, bytes, length) == static_cast<ssize_t>(length);
    // close stands first so that it runs even after a failed write; its own failure also makes the
    // file count as not written.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "kelvo-permhash: %s: cannot be written\n", name);
        // Only a file that this call created can reach this point, so removing the partial one
        // loses no earlier data.
        unlink(name);
    }
    return ok;
}

// Loads the whole file into memory. *ok tells whether it could be opened, so an empty file gives
// an empty vector with *ok true.
std::vector<unsigned char> readFile(const char *name, bool *ok) {
    std::ifstream in(name, std::ios::binary);
    *ok = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The info record comes first: if it cannot be created, for instance because it exists, the hash
// file is not attempted. If only the hash file fails, the new info record stays.
int init(const char *infoName, const char *hashName) {
    unsigned char info[PERM_INFO_SIZE];
    encodePermInfo(PermInfo{}, info);
    if (!createFile(infoName, info, sizeof info))
        return 1;
    return createFile(hashName, nullptr, 0) ? 0 : 1;
}

int showStats(const char *hashName, const char *infoName) {
    bool ok;
    const std::vector<unsigned char> bytes = readFile(hashName, &ok);
    if (!ok) {
        std::fprintf(stderr, "kelvo-permhash: cannot read %s\n", hashName);
        return 1;
    }
    // The division drops an incomplete record at the end, so the loop decodes whole records only;
    // the leftover bytes are reported separately below.
    const std::size_t records = bytes.size() / PERM_RECORD_SIZE;
    // The index key and the lock together identify a position, so several records of one position
    // count once here but each time in records.
    std::set<std::pair<std::uint32_t, std::uint32_t>> positions;
    int shallowest = 0, deepest = 0;
    std::size_t hints = 0; // records without a bound: they only order moves
    for (std::size_t i = 0; i < records; ++i) {
        const PermRecord r = decodePermRecord(bytes.data() + i * PERM_RECORD_SIZE);
        positions.insert({r.indexKey, r.lock});
        if (r.bound == 0)
            ++hints;
        // The first record sets both limits; starting from the initial 0 would otherwise hide a
        // smallest depth above 0.
        if (i == 0 || r.depth < shallowest)
            shallowest = r.depth;
        if (i == 0 || r.depth > deepest)
            deepest = r.depth;
    }
    std::printf("records %zu\npositions %zu\nmove hints %zu\n", records, positions.size(), hints);
    // Depths are stored in 1/256 ply, so 640 prints as 2.50. Without records there is no range to
    // print.
    if (records)
        std::printf("depth %.2f to %.2f plies\n", shallowest / 256.0, deepest / 256.0);
    if (bytes.size() % PERM_RECORD_SIZE)
        std::printf("partial record %zu bytes\n", bytes.size() % PERM_RECORD_SIZE);
    if (infoName) {
        const std::vector<unsigned char> info = readFile(infoName, &ok);
        // decodePermInfo gets a bare pointer without a length, so the size must match exactly
        // before the call. The hash figures have already been printed when this check fails.
        if (!ok || info.size() != PERM_INFO_SIZE) {
            std::fprintf(stderr, "kelvo-permhash: %s is not a 48-byte info record\n", infoName);
            return 1;
        }
        std::printf("hits %" PRIu64 "\n", decodePermInfo(info.data()).hits);
    }
    return 0;
}

int compact(const char *hashName, const char *tempName, const char *keepText) {
    std::uint64_t keep = PERM_KEEP_RECORDS;
    if (keepText) {
        char *end = nullptr;
        // strtoull reports overflow through errno and leaves it alone on success, so an old value
        // must be cleared first.
        errno = 0;
        keep = std::strtoull(keepText, &end, 10);
        // strtoull accepts a minus sign and wraps the value: "-1" would become
        // 18446744073709551615 and keep practically everything, hence the test of the first
        // character.
        if (errno || end == keepText || *end || keepText[0] == '-') {
            std::fprintf(stderr, "kelvo-permhash: KEEP must be a whole number: %s\n", keepText);
            return 1;
        }
    }
    // A file that needs no compaction counts as success, so scripts can run the command
    // repeatedly. Busy and Failed both give status 1 and differ only in the message.
    switch (compactPermHashFile(hashName, tempName, 0, keep)) {
    case PermCompaction::Done:
    case PermCompaction::NotNeeded:
        return 0;
    case PermCompaction::Busy:
        std::fprintf(stderr, "kelvo-permhash: %s is in use by an engine; left as it is\n",
                     hashName);
        return 1;
    case PermCompaction::Failed:
        break;
    }
    std::fprintf(stderr, "kelvo-permhash: %s could not be compacted\n", hashName);
    return 1;
}

} // namespace

// Each command needs its exact number of arguments; a wrong count matches no branch and ends in
// the usage text with status 2, while failures inside a command return 1.
int main(int argc, char **argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "init" && argc == 4)
        return init(argv[2], argv[3]);
    if (command == "stat" && (argc == 3 || argc == 4))
        return showStats(argv[2], argc == 4 ? argv[3] : nullptr);
    if (command == "compact" && (argc == 4 || argc == 5))
        return compact(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    usage();
    return 2;
}
