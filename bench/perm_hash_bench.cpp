// Start of a search against the size of the permanent hash file.
//
//   kelvo-bench --benchmark_filter=PermHash
//
// PermHashPreload refills the engine's default 32 MiB main table from a
// file of N records (argument) and reports the time per preload, which
// every search pays before its first move; at the kept maximum of records
// it should stay well under a short move's budget. PermHashCompaction
// reports the one-off start-up rewrite of a file just past the threshold
// down to the kept maximum.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "hash/keys.h"
#include "hash/perm_hash.h"
#include "hash/tables.h"

namespace fs = std::filesystem;

namespace {

// The start-up request of the main table.
constexpr std::int64_t MAIN_TABLE_BYTES = 32 << 20;

struct PermFiles {
    fs::path dir, info, hash, temp;
    PermFiles() {
        std::string base = (fs::temp_directory_path() / "kelvo-bench-perm-XXXXXX").string();
        if (!mkdtemp(base.data()))
            std::abort();
        dir = base;
        info = dir / "perminfo.bin";
        hash = dir / "permhash.bin";
        temp = dir / "permtemp.bin";
    }
    ~PermFiles() {
        closePermHash();
        fs::remove_all(dir);
    }
};

// Records of random positions at the depths deep stores have.
void writeRandomRecords(const fs::path &name, std::uint64_t count) {
    std::mt19937_64 random(count);
    std::vector<unsigned char> bytes(count * PERM_RECORD_SIZE);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t key = random();
        const PermRecord r{static_cast<std::uint32_t>(key),
                           static_cast<std::uint32_t>(key >> 32),
                           static_cast<std::int16_t>(random() % 400),
                           static_cast<std::int16_t>(2560 + random() % 1024),
                           0x14,
                           0x34,
                           0};
        encodePermRecord(r, bytes.data() + i * PERM_RECORD_SIZE);
    }
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void prepareTables() {
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    initHash();
    allocHash(&mainHash, MAIN_TABLE_BYTES);
}

void PermHashPreload(benchmark::State &state) {
    prepareTables();
    const std::uint64_t records = static_cast<std::uint64_t>(state.range(0));
    PermFiles files;
    writeRandomRecords(files.hash, records);
    openPermHash(files.info.c_str(), files.hash.c_str(), files.temp.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        purgeHash();
        state.ResumeTiming();
        preloadHash();
    }
    // A file past the threshold is compacted when it is opened: the
    // preload reads what is left of it.
    const std::uint64_t loaded = fs::file_size(files.hash) / PERM_RECORD_SIZE;
    state.counters["written"] = static_cast<double>(records);
    state.counters["records"] = static_cast<double>(loaded);
    state.counters["file_MiB"] = static_cast<double>(loaded * PERM_RECORD_SIZE) / (1 << 20);
}
BENCHMARK(PermHashPreload)
    ->Arg(1 << 16)
    ->Arg(1 << 18)
    ->Arg(PERM_KEEP_RECORDS)
    ->Arg(PERM_COMPACT_THRESHOLD)
    ->Arg(1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PermHashCompaction(benchmark::State &state) {
    prepareTables();
    PermFiles files;
    for (auto _ : state) {
        state.PauseTiming();
        writeRandomRecords(files.hash, PERM_COMPACT_THRESHOLD + 1);
        state.ResumeTiming();
        openPermHash(files.info.c_str(), files.hash.c_str(), files.temp.c_str());
        state.PauseTiming();
        closePermHash();
        state.ResumeTiming();
    }
    state.counters["kept"] = static_cast<double>(fs::file_size(files.hash) / PERM_RECORD_SIZE);
}
BENCHMARK(PermHashCompaction)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
