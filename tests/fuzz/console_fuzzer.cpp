// Feeds arbitrary bytes to the console as an interface would send them:
// assembled into lines, cut into words and run by the command interpreter.
// Commands that end the process, leave force mode (new and the search
// commands) or run for long, and "debug", which writes files, are left
// out, so every input runs quickly in force mode without a search thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/consistency.h"
#include "board/fen.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/thinking.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "shell/commands.h"
#include "shell/console.h"
#include "shell/line_reader.h"

namespace {

// Short enough for fuzz inputs to reach the overlong case.
constexpr std::size_t FUZZ_LINE_LIMIT = 512;

constexpr std::string_view LEFT_OUT[] = {
    "quit",  "exit",       "help",      "h",     "new",      "go",  "move",
    "auto",  "analyze",    "playother", "bench", "workload", "lct", "benchsearch",
    "perft", "minmaxbook", "uci",       "debug", "test",     "hard"};

// Looks at the words as sepParse will see them: up to the first NUL.
bool leftOut(const char *text) {
    const std::string line(text);
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        std::string_view word(line.data() + start, end - start);
        while (!word.empty() && word.front() == '-')
            word.remove_prefix(1);
        for (std::string_view command : LEFT_OUT)
            if (word == command)
                return true;
        start = end + 1;
    }
    return false;
}

char forceWord[] = "force";
char *forceLine[] = {forceWord, nullptr};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    initEval();
    initHash();
    allocAllTables(1 << 16, 1 << 14, 1 << 14);
    installSetUpHook();
    installDisplayHooks();
    initBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    parse(forceLine);
    initBoard();
    LineReader reader(FUZZ_LINE_LIMIT);
    auto run = [&](LineReader::Result r) {
        if (r == LineReader::Result::LINE && !leftOut(reader.line().c_str()))
            sepParse(reader.line().c_str());
        // Nothing may have asked for a search; if something did, drop it.
        if (!stopped())
            stop();
    };
    for (std::size_t i = 0; i < size; ++i)
        run(reader.add(static_cast<char>(data[i])));
    run(reader.finish());
    if (!boardIsConsistent(&board))
        __builtin_trap();
    return 0;
}
