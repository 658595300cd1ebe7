#include "shell/console.h"

#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "book/book.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/screen.h"
#include "display/thinking.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "search/options.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/config.h"
#include "shell/line_reader.h"
#include "shell/output.h"
#include "shell/permanent_hash.h"
#include "shell/uci.h"
#include "shell/xboard.h"

namespace {

// Start-up table requests in bytes, used unless the configuration sets them.
constexpr std::int64_t MAIN_TABLE_REQUEST = 33554432;
constexpr std::int64_t CACHE_REQUEST = 8388608;
// Longest wait for input before the loop looks at the search thread.
constexpr long INPUT_POLL_MICROSECONDS = 100000;
constexpr std::size_t READ_CHUNK = 4096;

LineReader inputLine;

void readStartUpFiles() {
    if (std::FILE *cpuinfo = std::fopen(CPUINFO_FILE_NAME, "r")) {
        readCpuClock(cpuinfo);
        std::fclose(cpuinfo);
    }
    setConfigDefaults();
    const char *configName = configFileName();
    if (std::FILE *config = std::fopen(configName, "r")) {
        // Standard output belongs to the protocol: problems go to the error stream.
        for (const std::string &problem : readConfig(config))
            std::fprintf(stderr, "kelvo: %s: %s\n", configName, problem.c_str());
        std::fclose(config);
    } else if (std::strcmp(configName, CONFIG_FILE_NAME) != 0) {
        // A file named on purpose; the usual one may well be missing.
        std::fprintf(stderr, "kelvo: %s: %s; using the defaults\n", configName,
                     std::strerror(errno));
    }
}

void reportReducedTables() {
    std::fprintf(stderr,
                 "kelvo: table sizes reduced: all tables together may take at most %llu MBytes\n",
                 static_cast<unsigned long long>(tableMemoryLimit() >> 20));
}

void allocateTables() {
    const TableSizes &s = configuredSizes;
    const bool reduced = allocAllTables(s.mainFromFile ? s.mainBytes : MAIN_TABLE_REQUEST,
                                        s.pawnFromFile ? s.pawnBytes : CACHE_REQUEST,
                                        s.pieceFromFile ? s.pieceBytes : CACHE_REQUEST);
    if (reduced)
        reportReducedTables();
}

bool inputIsPipeOrSocket() {
    struct stat status;
    if (fstat(0, &status) != 0) return false;
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

void runScreenLine(const char *line) {
    clearResponse();
    sepParse(line);
}

void sayOnScreen(const char *text) { output("%s", text); }

void chooseConsoleMode() {
    if (inputIsPipeOrSocket()) {
        std::signal(SIGINT, SIG_IGN);
    } else {
        // A person at a terminal gets the screen; anything else that is
        // no pipe (a file, /dev/null, a terminal curses cannot drive)
        // talks in lines and ends with its input.
        ScreenHooks hooks{runScreenLine, sayOnScreen, copyResponse, quitEngine};
        if (startScreen(hooks))
            return;
    }
    flags.xboardMode = true;
    unbufferOutput();
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    if (isatty(0))
        greetTerminal();
}

void handleLineEnd(LineReader::Result result) {
    if (result == LineReader::Result::LINE) {
        clearResponse();
        if (uciActive())
            uciCommand(inputLine.line());
        else
            sepParse(inputLine.line().c_str());
    } else if (result == LineReader::Result::TOO_LONG) {
        reportLineTooLong(inputLine.overlongBytes());
    }
}

void feedInput(const char *bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        handleLineEnd(inputLine.add(bytes[i]));
}

// One turn of the loop in line mode.
void pollInput() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(0, &readable);
    int searchEnd = searchEndDescriptor();
    if (searchEnd >= 0) FD_SET(searchEnd, &readable);
    timeval timeout{0, INPUT_POLL_MICROSECONDS};
    int ready = select(std::max(searchEnd, 0) + 1, &readable, nullptr, nullptr, &timeout);
    if (ready < 0) {
        if (errno == EINTR) return;
        // Standard input can no longer be waited on: end as "quit" does.
        quitEngine();
    }
    if (ready == 0) return;
    if (searchEnd >= 0 && FD_ISSET(searchEnd, &readable)) {
        drainSearchEnd();
        if (!FD_ISSET(0, &readable)) return;
    }
    char bytes[READ_CHUNK];
    ssize_t n = read(0, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        // End of input or a read error: nobody can talk to the engine any more.
        handleLineEnd(inputLine.finish());
        quitEngine();
    }
    feedInput(bytes, static_cast<std::size_t>(n));
}

} // namespace

void reportLineTooLong(std::size_t bytes) {
    if (uciActive())
        uciLineTooLong();
    else
        output("Error (line too long): %zu bytes\n", bytes);
}

void sepParse(const char *line) {
    std::vector<std::string> words;
    const char *start = line;
    for (const char *p = line;; ++p) {
        if (*p == ' ' || *p == 0) {
            words.emplace_back(start, p);
            if (*p == 0) break;
            start = p + 1;
        }
    }
    // An empty line has no words at all.
    if (words.size() == 1 && words[0].empty()) words.clear();
    std::vector<char *> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string &w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    parse(pointers.data());
}

void engineMain(int argc, char **argv) {
    readStartUpFiles();
    initEval();
    installPermanentHash();
    initHash();
    allocateTables();
    installSetUpHook();
    installDisplayHooks();
    installBookHooks();
    initBoard();
    startWorkthread();
    chooseConsoleMode();

    std::vector<char *> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    arguments.push_back(nullptr);
    parse(arguments.data());
    flags.log = false;

    for (;;) {
        if (screenActive())
            screenTurn();
        else
            pollInput();
        if (uciActive())
            uciPoll();
        else
            handleSearchEnd();
        answerPendingPings();
        closePendingLog();
    }
}
