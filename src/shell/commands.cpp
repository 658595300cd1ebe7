#include "shell/commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "book/book.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/screen.h"
#include "display/thinking.h"
#include "hash/tables.h"
#include "search/options.h"
#include "search/search.h"
#include "search/settings.h"
#include "search/time_control.h"
#include "shell/bench.h"
#include "shell/clock_settings.h"
#include "shell/diagnostics.h"
#include "shell/level.h"
#include "shell/minimax_command.h"
#include "shell/output.h"
#include "shell/setup_text.h"
#include "shell/suites.h"
#include "shell/statistics.h"
#include "shell/uci.h"
#include "shell/xboard.h"

namespace {

constexpr double BYTES_PER_MEGABYTE = 1048576.0;
// Largest table request a command accepts, in megabytes.
constexpr double MAX_TABLE_MEGABYTES = 1 << 20;
// Longest word that is read as a move; longer unknown words are no moves.
constexpr std::size_t MAX_MOVE_WORD = 6;

const char *const helpText[] = {
    "Kelvo commands:",
    "",
    "new                 reset board to start position, set computer to black",
    "setboard <position> set board to a specific position, set computer to black",
    "                    position must be given in fen notation",
    "stat                output some more or less useful statistics in html format",
    "log                 log the next game in a file kelvoNNNN.log",
    "nolog               disable logging",
    "test <match>        load the position from a file testsuite.epd, where",
    "                    the id or c0 tag contains <match>",
    "book                use opening book",
    "nobook              don't use opening book",
    "bk                  show the book moves of the position and their values",
    "minmaxbook          re-value the book by minimax from here, write openings.tmp",
    "quit                end program",
    "hash <float>        set main transposition table to <float> MBytes",
    "hashp <float>       set pawn position cache to <float> MByte",
    "hasha <float>       set piece position cache to <float> MByte",
    "level <moves> <time> <increment> set time control to <moves> moves in <time>,",
    "                    with additional <increment> seconds per move. time in",
    "                    minutes or in minutes:seconds",
    "st <seconds>        think at most <seconds> per move",
    "sd <plies>          search at most <plies> deep",
    "search [specified|tuned|<setting> <value>] choose the search; alone: list settings",
    "easy                don't use the opponent thinking time",
    "hard                use it",
    "post                output main variations during search",
    "nopost              don't do so",
    "analyze             analyze position, don't move",
    "move/go             set computer on turn and begin thinking",
    "?                   move now",
    "force               stop thinking, only make the moves typed",
    "undo                take back one ply",
    "remove              take back the last move of each side",
    "hint                show the expected reply",
    "memory <MBytes>     share <MBytes> among all hash tables",
    "option <name>=<value> change an engine setting (listed by protover 2)",
    "xboard              leave the full screen, use the xboard protocol",
    "uci                 as the first command: speak UCI for the rest of the run",
    "perft <depth>       count the leaves of the move tree to <depth>",
    "debug <level>       at level 1 or more, write the evaluation tables to eval.csv",
    "bench               do a short benchmark",
    "bench <plies>       search the benchmark positions to <plies>, print the nodes",
    "workload            search 27 test positions for a second each",
    "lct                 run the 35 positions of LCT2.EPD, report in out1.txt",
    "benchsearch         run all.epd, add the positions solved in 1 to 100 s to 100.epd",
    "help                show this list and end the engine",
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

// A table request the common memory limit cut down.
void reportTableLimit() {
    output("table size reduced to fit: at most 4096 MBytes a table, %llu MBytes for all tables\n",
           static_cast<unsigned long long>(tableMemoryLimit() >> 20));
}

void startSearchIfValid() {
    if (!positionInvalid) start();
}

// The rest of the line as one text, its words joined by single blanks.
std::string restOfLine(WordCursor &w) {
    std::string text;
    while (const char *word = w.take()) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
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
            // Searches may keep their results for the next one; a new game
            // starts from an empty table, so that it plays the same whatever
            // came before.
            purgeHash();
            closeGameLog();
            positionInvalid = false;
            initBoard();
            initTC();
            depthLimit = DEFAULT_DEPTH_LIMIT;
            // A new game: the engine plays Black; analysis goes on with it.
            if (mode == MODE_ANALYZE)
                start();
            else
                mode = MODE_PLAY;
        } else if (c == "setboard") {
            abandonSearch();
            closeGameLog();
            if (!w.peek()) {
                output("usage: setboard <fen-board-position>\n");
                return;
            }
            std::string text;
            for (int field = 0; field < 4 && w.peek(); ++field) {
                if (field) text += ' ';
                text += w.take();
            }
            // The halfmove clock and the move number; a bad one is ignored.
            const char *halfmoveClock = w.take();
            const char *moveNumber = w.take();
            bool ok = setUpPosition(text.c_str());
            if (ok)
                applySetUpCounters(halfmoveClock, moveNumber);
            positionInvalid = !ok;
            initTC();
            if (!ok) output("tellusererror Illegal position\n");
            if (ok && mode == MODE_ANALYZE)
                start();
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
                output("debug takes one parameter\n");
                return;
            }
            char *end = nullptr;
            long level = std::strtol(arg, &end, 10);
            if (end == arg)
                output("debug: wrong parameter\n");
            else
                setDebugLevel(static_cast<int>(level));
        } else if (c == "minmaxbook") {
            runBookMinimax();
        } else if (c == "book") {
            flags.noBook = false;
            output("using opening book\n");
        } else if (c == "nobook") {
            flags.noBook = true;
            output("not using opening book\n");
        } else if (c == "bk") {
            // The board is the search's while it runs: analysis pauses for
            // the answer, thinking on a move is not disturbed.
            if (stopped() || (mode == MODE_ANALYZE && !pondering)) {
                bool wasSearching = pauseSearch();
                output("%s", bookMoveListing().c_str());
                resumeSearch(wasSearching);
            } else {
                output("\tbook moves not available while thinking\n\n");
            }
        } else if (c == "ping") {
            if (const char *arg = w.take())
                answerPing(arg);
        } else if (c == "protover") {
            noteXboardProtocol();
            w.take();
            printFeatures();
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
                output("usage: %s <hashsize in MByte>\n", word);
                return;
            }
            bool wasSearching = pauseSearch();
            bool reduced = false;
            if (c == "hash") {
                reduced = allocHash(&mainHash, bytes);
                output("main hashtable set to %d MBytes, %d k Entrys\n",
                       static_cast<int>(mainHash.size >> 20),
                       static_cast<int>(mainHash.entries >> 10));
            } else if (c == "hashp") {
                reduced = allocHash(&pawnHash, bytes);
                output("pawn hashtable set to %d MBytes, %d k Entrys\n",
                       static_cast<int>(pawnHash.size >> 20),
                       static_cast<int>(pawnHash.entries >> 10));
            } else {
                reduced = allocHash(&whiteHash, bytes);
                reduced |= allocHash(&blackHash, bytes);
                output("piece hashtables set to %d MBytes, %d k Entrys each\n",
                       static_cast<int>(whiteHash.size >> 20),
                       static_cast<int>(whiteHash.entries >> 10));
            }
            if (reduced) reportTableLimit();
            resumeSearch(wasSearching);
        } else if (c == "level") {
            if (w.remaining() < 2) {
                output("usage: level <moves> <time> <increment>\n");
                return;
            }
            const char *moves = w.take();
            const char *time = w.take();
            const char *increment = w.take();
            LevelSetting setting;
            if (!readLevel(moves, time, increment, &setting)) {
                output("usage: level <moves> <time> <increment>\n");
                return;
            }
            applyLevel(setting);
            initTC();
        } else if (c == "st") {
            std::int64_t moveTime;
            const char *arg = w.take();
            if (!arg || !readSeconds(arg, &moveTime) || moveTime <= 0) {
                output("usage: st <seconds per move>\n");
                return;
            }
            applyMoveTime(moveTime);
            initTC();
        } else if (c == "sd") {
            long plies;
            const char *arg = w.take();
            if (!arg || !readInteger(arg, &plies) || plies < 1) {
                output("usage: sd <depth in plies>\n");
                return;
            }
            if (plies > DEFAULT_DEPTH_LIMIT / 256) plies = DEFAULT_DEPTH_LIMIT / 256;
            depthLimit = static_cast<int>(plies * 256);
        } else if (c == "search") {
            std::string arguments, reply;
            while (const char *arg = w.take())
                (arguments += arg) += ' ';
            searchCommand(arguments, &reply);
            output("%s", reply.c_str());
            return;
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
            noteXboardProtocol();
            flags.xboardMode = true;
            unbufferOutput();
            printBanner();
        } else if (c == "uci" && uciMaySwitch()) {
            // The rest of the run speaks UCI; the console loop hands it
            // the input from the next line on.
            enterUci();
            return;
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
                output("usage: perft <depth>\n");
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
                    output("Illegal move: %s\n", arg);
            }
        } else if (c == "undo" || c == "remove") {
            runTakeBack(word, c == "undo" ? 1 : 2);
        } else if (c == ".") {
            printAnalysisStatus();
        } else if (c == "hint") {
            printHint();
        } else if (c == "time" || c == "otim") {
            runTimeCommand(word, w.take());
        } else if (c == "memory") {
            runMemoryCommand(w.take());
        } else if (c == "option") {
            runOptionCommand(restOfLine(w));
        } else if (c == "name" || c == "rating" || c == "ics" || c == "egtpath") {
            // Facts about the opponent and the server: the rest of the line.
            restOfLine(w);
        } else if (c == "cores") {
            w.take();
        } else if (c == "draw") {
            // Declined by saying nothing.
        } else if (c == "bench") {
            // With a number of plies: the fixed-depth search of the signature.
            long plies;
            if (w.peek() && readInteger(w.peek(), &plies)) {
                w.take();
                if (plies < 2 || plies > DEFAULT_DEPTH_LIMIT / 256) {
                    output("usage: bench [<plies from 2 to %d>]\n", DEFAULT_DEPTH_LIMIT / 256);
                    return;
                }
                fixedDepthBenchCommand(static_cast<int>(plies));
            }
            benchCommand();
        } else if (c == "test") {
            const char *match = w.take();
            if (!match || !*match) {
                output("test takes one parameter\n");
                return;
            }
            testCommand(match);
        } else if (c == "workload") {
            workloadCommand();
        } else if (c == "lct") {
            lctCommand();
        } else if (c == "benchsearch") {
            benchsearchCommand();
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
            output("Error (unknown command): %s\n", word);
        }
    }
}
