// Permanent hash file: deep search results kept on disk between moves and
// between runs.
//
// Every main-table store at depth >= deepStoreMinDepth is appended to the
// hash file as a 16-byte record; at the start of every search the emptied
// main table is refilled from it. A record keeps the bound of its result,
// so that a loaded entry ends a node as it did in the search that stored
// it; a record without one (written with bounds off, a draw score, an
// older file) is loaded with bound 0 and stale: a move hint that never
// cuts. Results one ply below the root are written only once their
// iteration is complete. A 48-byte info file keeps
// the permHash descriptor, of which only the hits counter (probes answered
// by a loaded entry) changes; it accumulates across runs.
//
// Several engines may share the files. Each holds a shared advisory lock
// on the hash file while it runs, appends whole records only, and adds its
// own hits to the info file's count. At start-up an engine that finds
// itself alone (exclusive lock granted) rewrites a file grown past
// permCompactThreshold records down to at most permKeepRecords records.
//
// All functions run on the thread that runs the search (or before it
// exists); only permHashEnabled may be changed from another thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hash/tables.h"

inline constexpr std::size_t PERM_RECORD_SIZE = 16;
inline constexpr std::size_t PERM_INFO_SIZE = 48;

// One record of the hash file. On disk, little-endian: index key (u32),
// lock (u32), score (i16), depth (i16), then a u32 with the from square in
// bits 0-6, the to square in bits 7-13 and the move type in bits 14-17;
// bits 18-19 carry the bound of the stored result (0: none, a move hint)
// and bit 20 its terminal flag; bits 21-31 are 0. With permHashBounds off
// both are written as 0, and loaded entries are move hints whatever the
// file holds.
struct PermRecord {
    std::uint32_t indexKey; // side to move (as 32 bits) XOR low half of mainKey
    std::uint32_t lock;     // high half of mainKey
    std::int16_t score;     // 1/64 pawn, side to move's view
    std::int16_t depth;     // 1/256 ply
    std::uint8_t from;      // 0x88 square numbers
    std::uint8_t to;
    std::uint8_t moveType;
    std::uint8_t bound = 0;    // HashBound; 0: a move hint only
    std::uint8_t terminal = 0; // no legal move: valid at any depth
};

void encodePermRecord(const PermRecord &record, unsigned char *out);
PermRecord decodePermRecord(const unsigned char *in);

// The info record: size, entries, mask, a 4-byte slot that held a table
// pointer (meaningless, kept as found), hits, probes, stores, fill,
// entrySize. Decoding never touches the table pointer of the descriptor.
struct PermInfo {
    std::uint32_t size = 0, entries = 0, mask = 0, pointerSlot = 0;
    std::uint64_t hits = 0, probes = 0, stores = 0;
    std::uint32_t fill = 0, entrySize = MAIN_ENTRY_SIZE;
};
void encodePermInfo(const PermInfo &info, unsigned char *out);
PermInfo decodePermInfo(const unsigned char *in);

// A file holding more records than the threshold at start-up is compacted
// to at most permKeepRecords records. The gap between the two keeps the
// rewrite rare: a compacted file needs many searches to grow past the
// threshold again.
inline constexpr std::uint64_t PERM_COMPACT_THRESHOLD = 1u << 20;
inline constexpr std::uint64_t PERM_KEEP_RECORDS = 1u << 19;
extern std::uint64_t permCompactThreshold;
extern std::uint64_t permKeepRecords;

// Off: no preload and no appends, as without a file. On by default.
extern std::atomic<bool> permHashEnabled;
// On (the default): appended records keep the bound of their result,
// unless it is a draw score, and loaded entries that have one act as
// ordinary table entries (not stale, their bound), so that they may end a
// node as they did in the search that stored them. Off: loaded entries
// only order moves and never cut.
extern std::atomic<bool> permHashBounds;

// Opens the info file (only if it exists) and the hash file (created when
// missing), cuts a partial record off the end of the hash file, compacts it
// when it is past the threshold and the engine is alone, and installs the
// append hook. Returns the lines (each ending in '\n') that tell a person
// what does not work, empty when all is well or no info file exists.
// Closes any files opened before.
std::string openPermHash(const char *infoName, const char *hashName, const char *tempName);
// Writes what is pending, releases the lock and closes both files.
void closePermHash();
bool permHashReadable();
bool permHashWritable();

// Refills the main table from the hash file after purgeHash: records in
// file order into the first slot of their bucket, unless the slot holds a
// deeper one; marked loaded, stale, bound 0 and not terminal (with
// permHashBounds and a record that has a bound: not stale, the record's
// bound and terminal flag). A partial last record is ignored.
void preloadHash();
// Writes the appended records and the info file's hits.
void flushHash();
// Every root move of the running iteration has been searched: the results
// of positions one ply below the root that it stored are appended too.
// Those of an iteration the search leaves unfinished are dropped by the
// next preload.
void permIterationDone();

// What the start-up compaction did.
enum class PermCompaction { NotNeeded, Done, Busy, Failed };
// Compacts the hash file now if it holds more than `threshold` records
// and no other engine holds it: per position (index key and lock) the
// deepest record (of equal depths the later), of those the `keep` deepest
// (of equal depths the later), written in file order to tempName and
// renamed over hashName. Returns Busy when another engine holds the file.
PermCompaction compactPermHashFile(const char *hashName, const char *tempName,
                                   std::uint64_t threshold, std::uint64_t keep);
