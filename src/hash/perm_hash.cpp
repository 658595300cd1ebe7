// Permanent hash file: appends, preload, info record, start-up compaction.
#include "hash/perm_hash.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "board/little_endian.h"

std::uint64_t permCompactThreshold = PERM_COMPACT_THRESHOLD;
std::uint64_t permKeepRecords = PERM_KEEP_RECORDS;
std::atomic<bool> permHashEnabled{true};
std::atomic<bool> permHashBounds{true};

namespace {

// Records read per block by the preload and the compaction.
constexpr std::size_t READ_BLOCK_RECORDS = 4096;
// Records ahead of the one being loaded whose table slot is prefetched.
constexpr std::size_t PRELOAD_PREFETCH_DISTANCE = 16;
// Records gathered before they are written; flushHash writes the rest.
constexpr std::size_t APPEND_BUFFER_RECORDS = 256;
// Attempts to open the hash file while other engines keep replacing it.
constexpr int OPEN_ATTEMPTS = 8;
// Records the compaction reads before it thins out what it has gathered;
// bounds its memory to about (keep + this) candidates.
constexpr std::uint64_t MIN_COMPACT_CHUNK = 65536;

int hashFd = -1;
bool hashWritable = false;
int infoFd = -1;
// The info file's hits as this engine last read or wrote them.
std::uint64_t savedHits = 0;

unsigned char appendBuffer[APPEND_BUFFER_RECORDS * PERM_RECORD_SIZE];
std::size_t pendingRecords = 0;
// Results of positions one ply below the root, held back until every root
// move of their iteration has been searched (permIterationDone). The root
// moves that an iteration cut short by the clock did search come out
// deeper than the rest, and the best of them with a new score: a later
// search of the same root would take that score at every shallower
// iteration and find that the other moves' results, bounds against the
// old score, no longer decide anything, and search them all again. Room
// for several stores (internal deepening, verification, the result) of
// every root move; what does not fit is simply not kept.
constexpr std::size_t HELD_RECORDS = 2048;
unsigned char heldBuffer[HELD_RECORDS * PERM_RECORD_SIZE];
std::size_t heldRecords = 0;
unsigned char readBuffer[READ_BLOCK_RECORDS * PERM_RECORD_SIZE];

std::int16_t depthOf(const unsigned char *record) {
    return static_cast<std::int16_t>(loadLittle16(record + 10));
}
std::uint64_t positionOf(const unsigned char *record) { return loadLittle64(record); }

bool readWhole(int fd, unsigned char *buffer, std::size_t length, off_t offset, std::size_t *got) {
    *got = 0;
    while (*got < length) {
        const ssize_t n = pread(fd, buffer + *got, length - *got, offset + *got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeWhole(int fd, const unsigned char *data, std::size_t length, std::size_t *done) {
    *done = 0;
    while (*done < length) {
        const ssize_t n = write(fd, data + *done, length - *done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        *done += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint64_t recordsIn(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0 || status.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size) / PERM_RECORD_SIZE;
}

// A record cut short (full disk, killed engine) would shift every later
// append off the record grid; the partial bytes are dropped.
void cutPartialRecord(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0)
        return;
    const off_t partial = status.st_size % static_cast<off_t>(PERM_RECORD_SIZE);
    if (partial != 0 && ftruncate(fd, status.st_size - partial) != 0) {
        // Nothing else to do: the preload ignores the partial record.
    }
}

bool lockFile(int fd, int operation) {
    while (flock(fd, operation) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Whether the path still names the file open on fd (a compaction by
// another engine replaces it).
bool namesFile(const char *path, int fd) {
    struct stat byName, byFd;
    if (stat(path, &byName) != 0 || fstat(fd, &byFd) != 0)
        return false;
    return byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

void writePending() {
    if (pendingRecords == 0)
        return;
    const std::size_t length = pendingRecords * PERM_RECORD_SIZE;
    pendingRecords = 0;
    if (hashFd < 0 || !hashWritable)
        return;
    cutPartialRecord(hashFd); // left by another engine
    std::size_t done;
    if (!writeWhole(hashFd, appendBuffer, length, &done) && done % PERM_RECORD_SIZE != 0)
        cutPartialRecord(hashFd);
}

// Adds one encoded record to those the next write appends.
void queueRecord(const unsigned char *record) {
    std::memcpy(appendBuffer + pendingRecords * PERM_RECORD_SIZE, record, PERM_RECORD_SIZE);
    if (++pendingRecords == APPEND_BUFFER_RECORDS)
        writePending();
}

void appendRecord(const Board *b, const HashEntry *e) {
    if (!permHashEnabled.load(std::memory_order_relaxed))
        return;
    PermRecord r;
    r.indexKey = static_cast<std::uint32_t>(b->sideToMove) ^ static_cast<std::uint32_t>(b->mainKey);
    r.lock = lockOf(b->mainKey);
    r.score = e->score;
    r.depth = e->depth;
    r.from = static_cast<std::uint8_t>(e->from);
    r.to = static_cast<std::uint8_t>(e->to);
    r.moveType = static_cast<std::uint8_t>(e->moveType);
    // A draw score may come from a repetition of the line or of the game,
    // or from the fifty-move count, none of which the key holds: another
    // search of the position may not share them, so such a result only
    // orders moves there. A position without legal moves is a draw or a
    // mate by itself.
    const bool pathDraw = e->score == 0 && !e->terminal;
    if (permHashBounds.load(std::memory_order_relaxed) && !pathDraw) {
        r.bound = static_cast<std::uint8_t>(e->bound);
        r.terminal = static_cast<std::uint8_t>(e->terminal);
    }
    if (b->undoTop - b->rootEntry == 1) {
        if (heldRecords < HELD_RECORDS)
            encodePermRecord(r, heldBuffer + heldRecords++ * PERM_RECORD_SIZE);
        return;
    }
    unsigned char record[PERM_RECORD_SIZE];
    encodePermRecord(r, record);
    queueRecord(record);
}

void saveHits() {
    if (infoFd < 0)
        return;
    if (permHash.hits < savedHits)
        savedHits = permHash.hits; // counter was reset
    if (permHash.hits == savedHits)
        return;
    if (!lockFile(infoFd, LOCK_EX))
        return;
    unsigned char bytes[PERM_INFO_SIZE];
    std::size_t got;
    if (readWhole(infoFd, bytes, sizeof bytes, 0, &got) && (got == 0 || got == sizeof bytes)) {
        PermInfo info;
        if (got == sizeof bytes)
            info = decodePermInfo(bytes);
        // Other engines add their hits to the same file: add ours to what
        // it holds now rather than overwrite it.
        info.hits += permHash.hits - savedHits;
        encodePermInfo(info, bytes);
        std::size_t written = 0;
        while (written < sizeof bytes) {
            const ssize_t n = pwrite(infoFd, bytes + written, sizeof bytes - written,
                                     static_cast<off_t>(written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        if (written == sizeof bytes)
            permHash.hits = savedHits = info.hits;
    }
    lockFile(infoFd, LOCK_UN);
}

std::string failureLine(const char *what, const char *name, int error, const char *consequence) {
    return std::string(what) + " " + name + ": " + std::strerror(error) + "; " + consequence + "\n";
}

// Opens a regular file without blocking on a FIFO or a device.
int openRegular(const char *name, int flags, int *error) {
    const int fd = open(name, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        *error = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        *error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string openInfo(const char *infoName) {
    int error = 0;
    infoFd = openRegular(infoName, O_RDWR, &error);
    if (infoFd < 0) {
        // An absent info file is not created; the hits are then not kept.
        if (error == ENOENT)
            return {};
        return failureLine("permanent hash info file", infoName, error,
                           "its hit count is not kept");
    }
    unsigned char bytes[PERM_INFO_SIZE];
    std::size_t got = 0;
    lockFile(infoFd, LOCK_SH);
    const bool read = readWhole(infoFd, bytes, sizeof bytes, 0, &got);
    struct stat status;
    const bool sized =
        fstat(infoFd, &status) == 0 && (status.st_size == 0 || status.st_size == PERM_INFO_SIZE);
    lockFile(infoFd, LOCK_UN);
    if (!read || !sized || (got != 0 && got != sizeof bytes)) {
        close(infoFd);
        infoFd = -1;
        return std::string("permanent hash info file ") + infoName +
               ": not a 48-byte info record; left as it is, its hit count is not kept\n";
    }
    const PermInfo info = got ? decodePermInfo(bytes) : PermInfo{};
    permHash.size = info.size;
    permHash.entries = info.entries;
    permHash.mask = info.mask;
    permHash.hits = info.hits;
    permHash.probes = info.probes;
    permHash.stores = info.stores;
    permHash.fill = info.fill;
    permHash.entrySize = info.entrySize;
    savedHits = info.hits;
    return {};
}

struct Candidate {
    unsigned char bytes[PERM_RECORD_SIZE];
    std::uint64_t sequence; // place in the file
};

// Deeper first; of equal depths the later.
bool ranksBefore(const Candidate &a, const Candidate &b) {
    const int da = depthOf(a.bytes), db = depthOf(b.bytes);
    if (da != db)
        return da > db;
    return a.sequence > b.sequence;
}

// Keeps per position the best-ranked candidate, and of those the `keep`
// best. Thinning in steps gives the same result as thinning once: a
// candidate dropped here has `keep` better ones of other positions, which
// can only improve.
void thinOut(std::vector<Candidate> *candidates, std::uint64_t keep) {
    std::vector<Candidate> &c = *candidates;
    std::sort(c.begin(), c.end(), [](const Candidate &a, const Candidate &b) {
        const std::uint64_t pa = positionOf(a.bytes), pb = positionOf(b.bytes);
        if (pa != pb)
            return pa < pb;
        return ranksBefore(a, b);
    });
    c.erase(std::unique(c.begin(), c.end(),
                        [](const Candidate &a, const Candidate &b) {
                            return positionOf(a.bytes) == positionOf(b.bytes);
                        }),
            c.end());
    if (c.size() > keep) {
        std::nth_element(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(keep), c.end(),
                         ranksBefore);
        c.resize(keep);
    }
}

// Copies the candidates' records into block, from index `first`; returns
// how many.
std::size_t fillBlock(const std::vector<Candidate> &candidates, std::size_t first,
                      unsigned char *block) {
    const std::size_t n = std::min(READ_BLOCK_RECORDS, candidates.size() - first);
    for (std::size_t k = 0; k < n; ++k)
        std::memcpy(block + k * PERM_RECORD_SIZE, candidates[first + k].bytes, PERM_RECORD_SIZE);
    return n;
}

bool replaceThroughTemp(const struct stat &original, const std::vector<Candidate> &candidates,
                        const char *hashName, const char *tempName, unsigned char *block) {
    // A temporary name that is one of the engine's own files is no place
    // to write.
    struct stat existing;
    if (lstat(tempName, &existing) == 0 &&
        ((existing.st_dev == original.st_dev && existing.st_ino == original.st_ino) ||
         (infoFd >= 0 && namesFile(tempName, infoFd))))
        return false;
    // The temporary file is made afresh, never followed through a link
    // someone else may have put in its place.
    if (unlink(tempName) != 0 && errno != ENOENT)
        return false;
    const int out = open(tempName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    // Same owner and permissions as before, so that other users of a
    // shared file can still write it; a change of owner needs privileges
    // and is tried only.
    if (fchown(out, original.st_uid, original.st_gid) != 0) {
        // Kept by the engine's user; the permissions below still apply.
    }
    bool written = fchmod(out, original.st_mode & 07777) == 0;
    for (std::size_t i = 0; written && i < candidates.size(); i += READ_BLOCK_RECORDS) {
        const std::size_t n = fillBlock(candidates, i, block);
        std::size_t done;
        written = writeWhole(out, block, n * PERM_RECORD_SIZE, &done);
    }
    written = written && fsync(out) == 0;
    written = close(out) == 0 && written;
    if (!written || rename(tempName, hashName) != 0) {
        unlink(tempName);
        return false;
    }
    return true;
}

bool rewriteInPlace(int fd, const std::vector<Candidate> &candidates, unsigned char *block) {
    // Positioned writes on a descriptor opened for appending would append.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0)
        return false;
    bool written = true;
    off_t offset = 0;
    for (std::size_t i = 0; written && i < candidates.size(); i += READ_BLOCK_RECORDS) {
        const std::size_t n = fillBlock(candidates, i, block);
        std::size_t done = 0;
        while (done < n * PERM_RECORD_SIZE) {
            const ssize_t w = pwrite(fd, block + done, n * PERM_RECORD_SIZE - done,
                                     offset + static_cast<off_t>(done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                written = false;
                break;
            }
            done += static_cast<std::size_t>(w);
        }
        offset += static_cast<off_t>(done);
    }
    written = written && ftruncate(fd, offset) == 0 && fsync(fd) == 0;
    fcntl(fd, F_SETFL, flags);
    return written;
}

// Rewrites the file open on fd (held exclusively) through tempName, or in
// place when that cannot be done.
PermCompaction compactLocked(int fd, const char *hashName, const char *tempName,
                             std::uint64_t keep) {
    struct stat status;
    if (fstat(fd, &status) != 0)
        return PermCompaction::Failed;
    const std::uint64_t records = static_cast<std::uint64_t>(status.st_size) / PERM_RECORD_SIZE;
    const std::uint64_t chunk = std::max(keep, MIN_COMPACT_CHUNK);

    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<std::size_t>(std::min(records, keep + chunk)));
    std::vector<unsigned char> block(READ_BLOCK_RECORDS * PERM_RECORD_SIZE);
    std::uint64_t sequence = 0;
    while (sequence < records) {
        const std::uint64_t want = std::min<std::uint64_t>(READ_BLOCK_RECORDS, records - sequence);
        std::size_t got;
        if (!readWhole(fd, block.data(), want * PERM_RECORD_SIZE,
                       static_cast<off_t>(sequence * PERM_RECORD_SIZE), &got) ||
            got != want * PERM_RECORD_SIZE)
            return PermCompaction::Failed;
        for (std::uint64_t i = 0; i < want; ++i) {
            Candidate c;
            std::memcpy(c.bytes, block.data() + i * PERM_RECORD_SIZE, PERM_RECORD_SIZE);
            c.sequence = sequence + i;
            candidates.push_back(c);
        }
        sequence += want;
        if (candidates.size() >= keep + chunk)
            thinOut(&candidates, keep);
    }
    thinOut(&candidates, keep);
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.sequence < b.sequence; });

    if (replaceThroughTemp(status, candidates, hashName, tempName, block.data()))
        return PermCompaction::Done;
    // A data directory the engine's users may not write still holds a file
    // they may: rewrite that in place. The kept records are a subsequence
    // of the file, written front to back in whole records over ones
    // already read, so the file is a valid record sequence at every moment.
    return rewriteInPlace(fd, candidates, block.data()) ? PermCompaction::Done
                                                        : PermCompaction::Failed;
}

} // namespace

void encodePermRecord(const PermRecord &r, unsigned char *out) {
    storeLittle32(out, r.indexKey);
    storeLittle32(out + 4, r.lock);
    storeLittle16(out + 8, static_cast<std::uint16_t>(r.score));
    storeLittle16(out + 10, static_cast<std::uint16_t>(r.depth));
    storeLittle32(out + 12, (static_cast<std::uint32_t>(r.from) & 0x7F) |
                        ((static_cast<std::uint32_t>(r.to) & 0x7F) << 7) |
                        ((static_cast<std::uint32_t>(r.moveType) & 0xF) << 14) |
                        ((static_cast<std::uint32_t>(r.bound) & 0x3) << 18) |
                        ((static_cast<std::uint32_t>(r.terminal) & 0x1) << 20));
}

PermRecord decodePermRecord(const unsigned char *in) {
    PermRecord r;
    r.indexKey = loadLittle32(in);
    r.lock = loadLittle32(in + 4);
    r.score = static_cast<std::int16_t>(loadLittle16(in + 8));
    r.depth = static_cast<std::int16_t>(loadLittle16(in + 10));
    const std::uint32_t move = loadLittle32(in + 12);
    r.from = static_cast<std::uint8_t>(move & 0x7F);
    r.to = static_cast<std::uint8_t>((move >> 7) & 0x7F);
    r.moveType = static_cast<std::uint8_t>((move >> 14) & 0xF);
    r.bound = static_cast<std::uint8_t>((move >> 18) & 0x3);
    r.terminal = static_cast<std::uint8_t>((move >> 20) & 0x1);
    return r;
}

void encodePermInfo(const PermInfo &info, unsigned char *out) {
    storeLittle32(out, info.size);
    storeLittle32(out + 4, info.entries);
    storeLittle32(out + 8, info.mask);
    storeLittle32(out + 12, info.pointerSlot);
    storeLittle64(out + 16, info.hits);
    storeLittle64(out + 24, info.probes);
    storeLittle64(out + 32, info.stores);
    storeLittle32(out + 40, info.fill);
    storeLittle32(out + 44, info.entrySize);
}

PermInfo decodePermInfo(const unsigned char *in) {
    PermInfo info;
    info.size = loadLittle32(in);
    info.entries = loadLittle32(in + 4);
    info.mask = loadLittle32(in + 8);
    info.pointerSlot = loadLittle32(in + 12);
    info.hits = loadLittle64(in + 16);
    info.probes = loadLittle64(in + 24);
    info.stores = loadLittle64(in + 32);
    info.fill = loadLittle32(in + 40);
    info.entrySize = loadLittle32(in + 44);
    return info;
}

std::string openPermHash(const char *infoName, const char *hashName, const char *tempName) {
    closePermHash();
    std::string report = openInfo(infoName);

    bool compacted = false;
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
        // One descriptor serves appends and the preload's reads; opened for
        // appending, it creates a missing file before the first preload.
        int error = 0;
        bool writable = true;
        int fd = openRegular(hashName, O_RDWR | O_APPEND | O_CREAT, &error);
        if (fd < 0 && error != EISDIR && error != EINVAL) {
            writable = false;
            int readError = 0;
            fd = openRegular(hashName, O_RDONLY, &readError);
            if (fd < 0)
                error = readError;
        }
        if (fd < 0) {
            report += failureLine("permanent hash file", hashName, error, "searching without it");
            break;
        }

        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // No other engine uses the file: it may be rewritten.
            if (writable)
                cutPartialRecord(fd);
            if (writable && !compacted && recordsIn(fd) > permCompactThreshold) {
                compacted = true;
                if (compactLocked(fd, hashName, tempName, permKeepRecords) ==
                    PermCompaction::Done) {
                    close(fd);
                    continue; // open the new file
                }
            }
            lockFile(fd, LOCK_SH);
        } else if (errno == EWOULDBLOCK) {
            lockFile(fd, LOCK_SH); // waits out another engine's compaction
        }
        if (!namesFile(hashName, fd)) {
            close(fd);
            continue;
        }
        if (writable)
            cutPartialRecord(fd);
        hashFd = fd;
        hashWritable = writable;
        if (!writable)
            report += failureLine("permanent hash file", hashName, error,
                                  "read only, deep results are not kept");
        break;
    }
    if (infoFd >= 0 && hashFd >= 0 && namesFile(infoName, hashFd)) {
        close(infoFd);
        infoFd = -1;
        report += std::string("permanent hash info file ") + infoName +
                  ": the hash file itself; its hit count is not kept\n";
    }
    if (hashFd >= 0 && hashWritable)
        deepStoreHook = appendRecord;
    return report;
}

void closePermHash() {
    flushHash();
    if (deepStoreHook == appendRecord)
        deepStoreHook = nullptr;
    if (hashFd >= 0)
        close(hashFd);
    if (infoFd >= 0)
        close(infoFd);
    hashFd = infoFd = -1;
    hashWritable = false;
    pendingRecords = 0;
    heldRecords = 0;
    savedHits = 0;
}

bool permHashReadable() { return hashFd >= 0; }
bool permHashWritable() { return hashFd >= 0 && hashWritable; }

void preloadHash() {
    // Held results of the last search belong to an iteration it did not
    // finish.
    heldRecords = 0;
    if (hashFd < 0 || !permHashEnabled.load(std::memory_order_relaxed))
        return;
    writePending(); // this engine's latest records count as well
    HashEntry *const table = mainTable();
    const std::uint32_t mask = mainHash.mask;
    const bool withBounds = permHashBounds.load(std::memory_order_relaxed);
    off_t offset = 0;
    for (;;) {
        std::size_t got;
        if (!readWhole(hashFd, readBuffer, sizeof readBuffer, offset, &got))
            break;
        const std::size_t records = got / PERM_RECORD_SIZE;
        for (std::size_t i = 0; i < records; ++i) {
            // Slots are scattered over the table: ask for a later record's
            // slot while this one is stored.
            if (i + PRELOAD_PREFETCH_DISTANCE < records)
                __builtin_prefetch(table + (loadLittle32(readBuffer + (i + PRELOAD_PREFETCH_DISTANCE) *
                                                                   PERM_RECORD_SIZE) &
                                            mask),
                                   1);
            const PermRecord r = decodePermRecord(readBuffer + i * PERM_RECORD_SIZE);
            HashEntry *e = table + (r.indexKey & mask);
            if (r.depth < e->depth)
                continue;
            *e = HashEntry{};
            e->lock = r.lock;
            e->score = r.score;
            e->depth = r.depth;
            e->from = r.from;
            e->to = r.to;
            e->moveType = r.moveType;
            e->rights = RIGHTS_ANY;
            e->loaded = 1;
            // A result with its bound is kept as one of this search's own,
            // so that shallower results of the position do not push it
            // out; a move hint may always be replaced.
            if (withBounds && r.bound != BOUND_PRELOADED) {
                e->bound = r.bound;
                e->terminal = r.terminal;
            } else {
                e->stale = 1;
                e->bound = BOUND_PRELOADED;
            }
        }
        if (got < sizeof readBuffer)
            break; // end of file; a partial record is left
        offset += static_cast<off_t>(got);
    }
}

void flushHash() {
    writePending();
    saveHits();
}

void permIterationDone() {
    for (std::size_t i = 0; i < heldRecords; ++i)
        queueRecord(heldBuffer + i * PERM_RECORD_SIZE);
    heldRecords = 0;
}

PermCompaction compactPermHashFile(const char *hashName, const char *tempName,
                                   std::uint64_t threshold, std::uint64_t keep) {
    int error = 0;
    const int fd = openRegular(hashName, O_RDWR, &error);
    if (fd < 0)
        return PermCompaction::Failed;
    PermCompaction result = PermCompaction::NotNeeded;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        result = errno == EWOULDBLOCK ? PermCompaction::Busy : PermCompaction::Failed;
    else if (recordsIn(fd) > threshold)
        result = compactLocked(fd, hashName, tempName, keep);
    close(fd);
    return result;
}
