#include "shell/commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "control/engine.h"
#include "display/screen.h"
#include "display/thinking.h"
#include "control/input_move.h"
#include "hash/tables.h"
#include "search/options.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/clock_settings.h"
#include "shell/level.h"
#include "shell/output.h"
#include "shell/setup_text.h"
#include "shell/statistics.h"

namespace {

constexpr double BYTES_PER_MEGABYTE = 1048576.0;
// Largest table request a command accepts, in megabytes.
constexpr double MAX_TABLE_MEGABYTES = 1 << 20;
// Longest word that is read as a move; longer unknown words are no moves.
constexpr std::size_t MAX_MOVE_WORD = 6;

const char *const helpText[] = {
    "rudiridariz commands:",
    "",
    "new                 reset board to start position, set computer to black",
    "setboard <position> set board to a specific position, set computer to black",
    "                    position must be given in fen notation",
    "stat                output some more or less useful statistics in html format",
    "log                 log the game in a file kelvo000.log",
    "nolog               disable logging",
    "test <match>        load the position from a file testsuite.epd, where",
    "                    the id or c0 tag contains <match>",
    "book                use opening book",
    "nobook              don't use opening book",
    "quit                end program",
    "hash <float>        set main transposition table to <float> MBytes",
    "hashp <float>       set pawn position cache to <float> MByte",
    "hasha <float>       set piece position cache to <float> MByte",
    "level <moves> <time> <increment> set time control to <moves> moves in <time>,",
    "                    with additional <increment> seconds per move. time in",
    "                    seconds or in minutes:seconds",
    "easy                don't use the opponent thinking time",
    "hard                use it",
    "post                output main variations during search",
    "nopost              dont't do so",
    "analyze             analyze position, don't move",
    "move/go             set computer on turn and begin thinking",
    "bench               do a short benchmark",
};

const char *const featureLines[] = {
    "feature stat=1\n",     "feature ping=1\n",  "feature setboard=1\n", "feature playother=0\n",
    "feature time=0\n",     "feature draw=0\n",  "feature sigint=0\n",   "feature sigterm=0\n",
    "feature reuse=1\n",    "feature analyze=1\n", "feature colors=1\n", "feature name=0\n",
    "feature ics=0\n",
    "feature myname=\"Kelvo 0.4 by the Kelvo authors\"\n",
    "feature done=1\n",
};

void printBanner() {
    output("\n");
    output("Kelvo 0.4.4 chess engine by the Kelvo authors [08-11-06]\n");
    output("xboard protocol build by the Kelvo authors [02-02-09]\n");
    output("\n");
    output("Kelvo is running now in xboard mode\n");
    output("\n");
}

[[noreturn]] void printHelpAndExit() {
    stop();
    leaveScreen();
    for (const char *line : helpText) {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

// A search that is replaced by a new position: its result is dropped.
void abandonSearch() {
    if (!stopped()) computerTurn = false;
    stop();
    pondering = false;
    searchFini = false;
}

// A command that needs the search thread idle stops the search so that its
// result is kept; the console loop then plays it when the engine was
// thinking on its own move. Analysis and pondering are started again.
bool pauseSearch() {
    bool wasSearching = !stopped();
    stopKeepingResult();
    return wasSearching;
}

void resumeSearch(bool wasSearching) {
    if (!wasSearching || positionInvalid) return;
    if (mode == MODE_ANALYZE || pondering) {
        searchFini = false;
        start();
    }
}

// Reads a table size in megabytes; false when it is no usable number.
bool readMegabytes(const char *word, std::int64_t *bytes) {
    double megabytes;
    if (!readDecimal(word, &megabytes) || megabytes <= 0 || megabytes > MAX_TABLE_MEGABYTES)
        return false;
    *bytes = std::llround(megabytes * BYTES_PER_MEGABYTE);
    return true;
}

// The words of a command line with bounded access to its arguments.
struct WordCursor {
    char **words;
    std::size_t next = 0;
    const char *take() { return words[next] ? words[next++] : nullptr; }
    const char *peek() const { return words[next]; }
    std::size_t remaining() const {
        std::size_t n = 0;
        while (words[next + n]) ++n;
        return n;
    }
};

// The search thread writes the log while it runs, so a log is closed only
// between searches; a close asked for during a search waits for its end.
bool logClosePending = false;

void closeGameLog() {
    if (stopped()) {
        closeLog();
        logClosePending = false;
    } else {
        logClosePending = true;
    }
}

void startSearchIfValid() {
    if (!positionInvalid) start();
}

} // namespace

void closePendingLog() {
    if (logClosePending && stopped()) closeGameLog();
}

[[noreturn]] void quitEngine() {
    stop();
    leaveScreen();
    std::fflush(nullptr);
    std::_Exit(0);
}

bool setUpPosition(const char *text) {
    std::string cleaned;
    if (!cleanSetUpText(text, &cleaned)) {
        initBoard();
        return false;
    }
    // The board has accepted this text already; importing it cannot fail.
    return importEPD(cleaned.c_str()) == 0;
}

void parse(char **words) {
    WordCursor w{words};
    while (w.peek()) {
        char *word = words[w.next];
        while (*word == '-') ++word;
        words[w.next++] = word;
        const std::string_view c(word);

        if (c == "help" || c == "h") {
            printHelpAndExit();
        } else if (c == "new") {
            abandonSearch();
            closeGameLog();
            positionInvalid = false;
            initBoard();
            initTC();
            depthLimit = DEFAULT_DEPTH_LIMIT;
        } else if (c == "setboard") {
            abandonSearch();
            closeGameLog();
            if (!w.peek()) {
                output("usage: setboard <fen-board-position>");
                return;
            }
            std::string text;
            for (int field = 0; field < 4 && w.peek(); ++field) {
                if (field) text += ' ';
                text += w.take();
            }
            bool ok = setUpPosition(text.c_str());
            positionInvalid = !ok;
            initTC();
            if (!ok) output("tellusererror Illegal position\n");
        } else if (c == "stat") {
            // The table counters are the search thread's while it runs.
            if (stopped())
                printStatistics();
            else
                output("stat: not available while searching\n");
        } else if (c == "log") {
            flags.log = true;
        } else if (c == "nolog") {
            flags.log = false;
            closeGameLog();
        } else if (c == "debug") {
            const char *arg = w.take();
            if (!arg || !*arg) {
                output("debug takes one parameter");
                return;
            }
            char *end = nullptr;
            long level = std::strtol(arg, &end, 10);
            if (end == arg)
                output("debug: wrong parameter");
            else
                flags.debugLevel = static_cast<int>(level);
        } else if (c == "book") {
            flags.noBook = false;
            output("using opening book");
        } else if (c == "nobook") {
            flags.noBook = true;
            output("not using opening book");
        } else if (c == "ping") {
            if (const char *arg = w.take()) output("pong %s\n", arg);
        } else if (c == "protover") {
            w.take();
            for (const char *line : featureLines) output("%s", line);
        } else if (c == "exit" && mode == MODE_ANALYZE) {
            // An interface sends "exit" to leave analysis, not to end the
            // engine: stop analysing and wait in force mode.
            mode = MODE_FORCE;
            computerTurn = false;
            stop();
            stopClocks();
            setTC();
        } else if (c == "quit" || c == "exit") {
            quitEngine();
        } else if (c == "hash" || c == "hashp" || c == "hasha") {
            const char *arg = w.take();
            std::int64_t bytes;
            if (!arg || !readMegabytes(arg, &bytes)) {
                output("usage: %s <hashsize in MByte>", word);
                return;
            }
            bool wasSearching = pauseSearch();
            if (c == "hash") {
                allocHash(&mainHash, bytes);
                output("main hashtable set to %d MBytes, %d k Entrys",
                       static_cast<int>(mainHash.size >> 20), static_cast<int>(mainHash.entries >> 10));
            } else if (c == "hashp") {
                allocHash(&pawnHash, bytes);
                output("pawn hashtable set to %d MBytes, %d k Entrys",
                       static_cast<int>(pawnHash.size >> 20), static_cast<int>(pawnHash.entries >> 10));
            } else {
                allocHash(&whiteHash, bytes);
                allocHash(&blackHash, bytes);
                output("piece hashtables set to %d MBytes, %d k Entrys each",
                       static_cast<int>(whiteHash.size >> 20), static_cast<int>(whiteHash.entries >> 10));
            }
            resumeSearch(wasSearching);
        } else if (c == "level") {
            if (w.remaining() < 2) {
                output("usage: level <moves> <time> <increment>");
                return;
            }
            const char *moves = w.take();
            const char *time = w.take();
            const char *increment = w.take();
            LevelSetting setting;
            if (!readLevel(moves, time, increment, &setting)) {
                output("usage: level <moves> <time> <increment>");
                return;
            }
            applyLevel(setting);
            initTC();
        } else if (c == "st") {
            std::int64_t moveTime;
            const char *arg = w.take();
            if (!arg || !readSeconds(arg, &moveTime) || moveTime <= 0) {
                output("usage: st <seconds per move>");
                return;
            }
            applyMoveTime(moveTime);
            initTC();
        } else if (c == "sd") {
            long plies;
            const char *arg = w.take();
            if (!arg || !readInteger(arg, &plies) || plies < 1) {
                output("usage: sd <depth in plies>");
                return;
            }
            if (plies > DEFAULT_DEPTH_LIMIT / 256) plies = DEFAULT_DEPTH_LIMIT / 256;
            depthLimit = static_cast<int>(plies * 256);
        } else if (c == "white" || c == "black") {
            unPonder();
            stop();
            searchFini = false;
            board.sideToMove = c == "white" ? 1 : -1;
            refreshMoveList();
        } else if (c == "easy") {
            // Pondering switched off also ends a ponder search under way.
            pondermode = 0;
            unPonder();
        } else if (c == "hard") {
            pondermode = 1;
        } else if (c == "post") {
            flags.post = true;
        } else if (c == "nopost") {
            flags.post = false;
        } else if (c == "xboard") {
            leaveScreen();
            flags.xboardMode = true;
            unbufferOutput();
            printBanner();
        } else if (c == "analyze") {
            unPonder();
            mode = MODE_ANALYZE;
            t1 = 0;
            t0 = 0;
            stopClocks();
            startSearchIfValid();
        } else if (c == "move" || c == "go" || c == "auto") {
            mode = c == "auto" ? MODE_AUTO : MODE_PLAY;
            unPonder();
            computerTurn = true;
            // A running search (analysis, or thinking already) goes on under
            // the new budgets.
            clockStep();
            startSearchIfValid();
        } else if (c == "force") {
            mode = MODE_FORCE;
            unPonder();
            computerTurn = false;
            stop();
            stopClocks();
            setTC();
        } else if (c == "?") {
            // Move now: the search ends and the console loop plays its move.
            if (mode == MODE_PLAY && computerTurn && !pondering) stopKeepingResult();
        } else if (c == "perft") {
            long depth;
            const char *arg = w.take();
            if (!arg || !readInteger(arg, &depth) || depth < 0 || depth > 12) {
                output("usage: perft <depth>");
                return;
            }
            // Counted on the real position, without an assumed reply.
            unPonder();
            bool wasSearching = pauseSearch();
            runPerft(static_cast<int>(depth));
            resumeSearch(wasSearching);
        } else if (c == "usermove") {
            if (const char *arg = w.take()) {
                if (std::strlen(arg) <= MAX_MOVE_WORD)
                    inputMove(arg);
                else
                    output("\nillegal move: %s\n", arg);
            }
        } else if (c == "random" || c == "computer") {
        } else if (c == "accepted" || c == "rejected") {
            // The feature's name is an argument, never a command of its own.
            w.take();
        } else if (c == "result") {
            // The game is over: no ponder search on it, no move after it.
            // The result and its comment are not commands.
            unPonder();
            computerTurn = false;
            stop();
            return;
        } else if (c.empty()) {
        } else if (c.size() <= MAX_MOVE_WORD) {
            inputMove(word);
        } else {
            output("\n%s: unknown command", word);
        }
    }
}
