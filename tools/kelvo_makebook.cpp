// kelvo-makebook: builds an opening book from opening lines.
//
//   kelvo-makebook [--plies N] [--output FILE] INPUT...
//
// Each INPUT is Scid's ECO file or PGN movetext, in standard algebraic
// notation. Every position within N plies (default 16) of a line becomes a
// record valued 0.25 * log2(lines through it). The book goes to FILE
// (default openings.bin), replaced whole or not at all. A move that cannot
// be read ends its line with a message on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/opening_lines.h"
#include "hash/keys.h"

namespace {

void usage() {
    std::fprintf(stderr, "usage: kelvo-makebook [--plies N] [--output FILE] INPUT...\n");
}

bool readWholeFile(const char *path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    *text = buffer.str();
    return true;
}

} // namespace

int main(int argc, char **argv) {
    int plies = DEFAULT_BOOK_PLIES;
    std::string output = BOOK_FILE_NAME;
    std::vector<const char *> inputs;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--plies") == 0 && i + 1 < argc) {
            char *end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != 0 || value < 1 || value > 200) {
                std::fprintf(stderr, "kelvo-makebook: --plies takes a number from 1 to 200\n");
                return 2;
            }
            plies = static_cast<int>(value);
        } else if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            usage();
            return 2;
        } else {
            inputs.push_back(argv[i]);
        }
    }
    if (inputs.empty()) {
        usage();
        return 2;
    }

    initHash();
    OpeningLineReader reader(plies);
    for (const char *path : inputs) {
        std::string text;
        if (!readWholeFile(path, &text)) {
            std::fprintf(stderr, "kelvo-makebook: cannot read %s: %s\n", path,
                         std::strerror(errno));
            return 1;
        }
        std::vector<std::string> messages;
        reader.read(text, path, &messages);
        for (const std::string &message : messages)
            std::fprintf(stderr, "kelvo-makebook: %s\n", message.c_str());
    }

    const std::vector<BookRecord> records = reader.records();
    std::string error;
    if (!writeBookFile(output, records, &error)) {
        std::fprintf(stderr, "kelvo-makebook: book not written: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu positions from %d lines (%d plies each at most, %d unreadable moves)\n",
                output.c_str(), records.size(), reader.lineCount(), plies,
                reader.unreadableCount());
    return 0;
}
