// Test-suite files for the engine under test: a fresh working directory
// for each test and small EPD fixtures of mate-in-one positions, whose
// searches end as soon as the mate is found.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// Makes a new empty directory the working directory for its lifetime; the
// engine started meanwhile reads and writes its files there.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvo-suite-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        path_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline void writeFile(const std::string &name, const std::string &text) {
    std::ofstream(name, std::ios::binary) << text;
}

inline std::string readFile(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Placement field of a board given as eight rank strings, rank 8 first,
// "." for an empty square.
inline std::string placement(const std::vector<std::string> &ranks) {
    std::string fen;
    for (std::size_t r = 0; r < ranks.size(); ++r) {
        int empty = 0;
        for (char c : ranks[r]) {
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (r + 1 < ranks.size())
            fen += '/';
    }
    return fen;
}

// Back-rank mates: black king h8 behind pawns g7 and h7, white rook a1,
// the white king on another square each time (files b to h of ranks 2 to
// 5, then of rank 1); Ra8 is the only mate.
inline std::vector<std::string> backRankMates(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> ranks = {".......k", "......pp", "........", "........",
                                          "........", "........", "........", "R......."};
        const int rank = i < 28 ? 2 + i / 7 : 1;
        ranks[static_cast<std::size_t>(8 - rank)][static_cast<std::size_t>(1 + i % 7)] = 'K';
        char id[16];
        std::snprintf(id, sizeof id, "M.%02d", i + 1);
        lines.push_back(placement(ranks) + " w - - bm Ra8#; id \"" + id + "\"; c0 \"back rank\";");
    }
    return lines;
}

inline std::string joinLines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}
