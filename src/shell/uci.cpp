#include "shell/uci.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/make_move.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/screen.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/commands.h"
#include "shell/engine_options.h"
#include "shell/output.h"

namespace {

constexpr const char *ENGINE_ID_NAME = "Kelvo 0.4.4";
constexpr const char *ENGINE_ID_AUTHOR = "the Kelvo authors";
constexpr const char *MOVE_OVERHEAD_NAME = "Move Overhead";

constexpr std::int64_t MICROS_PER_MILLI = 1000;
// Times beyond this many milliseconds (about 31 years) are read as this.
constexpr long long MAX_MILLISECONDS = 1000000000000LL;
// Depths a "go depth" may ask for, in plies: the first iteration has two.
constexpr int MIN_GO_DEPTH = FIRST_ITERATION_DEPTH / ONE_PLY;
constexpr int MAX_GO_DEPTH = DEFAULT_DEPTH_LIMIT / ONE_PLY;
// Moves of a principal variation followed through the main table.
constexpr int MAX_PV_MOVES = MAX_SEARCH_PLY;
// A win in n moves scores MATE_SCORE + MATE_STEP - n, a loss in n
// -MATE_SCORE + n (pawns).
constexpr float WIN_OFFSET = MATE_SCORE + MATE_STEP;
// Largest halfmove clock a FEN may carry that is still taken as given.
constexpr long MAX_HALFMOVE_CLOCK = 1000;
constexpr long long MAX_MOVE_NUMBER = 100000;

std::atomic<bool> uciOn{false};
bool xboardChosen = false;
std::atomic<int> moveOverheadMs{DEFAULT_MOVE_OVERHEAD_MS};

// The display's reporting hook, still called for the game log.
void (*displayPostLines)() = nullptr;

// ---------------------------------------------------------------------
// Output: every line of the UCI side goes out whole under one lock, from
// the console thread (replies) and the search thread (info lines) alike.

std::mutex writeMutex;

void writeLine(const std::string &line) {
    std::string text = line;
    text += '\n';
    std::lock_guard<std::mutex> lock(writeMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void infoString(const std::string &text) { writeLine("info string " + text); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Text the rest of the engine writes through output (table sizes, refusals)
// reaches a UCI interface as info strings, one per line; protocol words of
// the xboard side are dropped from it.
void outputAsInfo(const char *text) {
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        constexpr std::string_view userError = "tellusererror ";
        if (line.substr(0, userError.size()) == userError)
            line.remove_prefix(userError.size());
        if (!line.empty())
            infoString(std::string(line));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
}

// ---------------------------------------------------------------------
// Words and numbers.

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string joinWords(const std::vector<std::string_view> &words, std::size_t from,
                      std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            text += ' ';
        text += words[i];
    }
    return text;
}

bool sameWordIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A whole word that is a decimal integer; values beyond the range of long
// long are cut to it.
bool readNumber(std::string_view word, long long *value) {
    std::string text(word);
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0')
        return false;
    *value = number;
    return true;
}

// ---------------------------------------------------------------------
// Moves and scores.

int promotionOfLetter(char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'q':
        return MOVE_PROMOTE_QUEEN;
    case 'r':
        return MOVE_PROMOTE_ROOK;
    case 'b':
        return MOVE_PROMOTE_BISHOP;
    case 'n':
        return MOVE_PROMOTE_KNIGHT;
    default:
        return -1;
    }
}

bool readSquare(std::string_view text, int *square) {
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
        return false;
    *square = squareCode(text[1] - '1', text[0] - 'a');
    return true;
}

// The legal move of the current position that the coordinate text names.
bool findCoordinateMove(std::string_view text, Move *out) {
    if (text.size() != 4 && text.size() != 5)
        return false;
    int from, to;
    if (!readSquare(text.substr(0, 2), &from) || !readSquare(text.substr(2, 2), &to))
        return false;
    int promotion = 0;
    if (text.size() == 5) {
        promotion = promotionOfLetter(text[4]);
        if (promotion < 0)
            return false;
    }
    for (const Move *m = mList; m < eList; ++m) {
        if (m->from != from || m->to != to)
            continue;
        const bool promotes = promotionLetter(m->type) != 0;
        if (promotion ? m->type == promotion : !promotes) {
            *out = *m;
            return true;
        }
    }
    return false;
}

// Follows the line from first through the main table, as the thinking
// output does: a move is taken only when the generator has it and it is
// legal; the line ends at a repetition or where the table has no move.
// Runs on the search thread, which owns the board; the board is the same
// on return.
std::string principalVariation(const Move &first) {
    Board *b = &board;
    std::string text;
    std::uint64_t seenKeys[MAX_PV_MOVES];
    Move m = first;
    int made = 0;
    const UndoEntry *lastEntry = b->undoStack + UNDO_STACK_SIZE - 1;
    while (made < MAX_PV_MOVES && b->undoTop < lastEntry) {
        Move list[MAX_MOVES];
        const Move *end = movegen(b, list);
        const Move *found = nullptr;
        for (const Move *g = list; g != end; ++g) {
            if (g->from == m.from && g->to == m.to && g->type == m.type) {
                found = g;
                break;
            }
        }
        if (!found)
            break;
        m = *found;
        const int mover = b->sideToMove;
        doMove(b, &m);
        if (inCheck(b, mover)) {
            undoMove(b);
            break;
        }
        b->sideToMove = -mover;
        if (made)
            text += ' ';
        text += uciMoveText(m);
        bool repeated = false;
        for (int i = 0; i < made; ++i)
            repeated = repeated || seenKeys[i] == b->mainKey;
        seenKeys[made++] = b->mainKey;
        if (repeated || !mainHash.table)
            break;

        bool secondLevel = false;
        const HashEntry *entry = probeHash(b, &secondLevel);
        if (!entry)
            break;
        if (secondLevel)
            ++stats.secondLevelHits;
        int from = 0, to = 0, type = 0;
        if (!hashMove(entry, &from, &to, &type))
            break;
        m = Move{};
        m.from = from;
        m.to = to;
        m.type = static_cast<std::int8_t>(type);
    }
    for (int i = 0; i < made; ++i) {
        b->sideToMove = -b->sideToMove;
        undoMove(b);
    }
    return text;
}

// The root search's report as a UCI info line; the game log still gets
// the display's lines.
void uciPostLines() {
    const Move best = stats.bestRootMove;
    const std::string pv = rootMoveCount > 0 ? principalVariation(best) : std::string();
    const std::uint64_t elapsed = searchTime() - stats.searchStart;
    const std::uint64_t nodes = stats.searchMoves + stats.quiesceMoves;
    const std::uint64_t nps = elapsed
                                  ? static_cast<std::uint64_t>(static_cast<double>(nodes) * 1e6 /
                                                               static_cast<double>(elapsed))
                                  : 0;
    char head[160];
    std::snprintf(head, sizeof head, "info depth %d score %s time %llu nodes %llu nps %llu",
                  static_cast<int>(stats.iterationDepth / ONE_PLY),
                  uciScoreText(stats.bestRootScore).c_str(),
                  static_cast<unsigned long long>(elapsed / MICROS_PER_MILLI),
                  static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(nps));
    writeLine(pv.empty() ? std::string(head) : std::string(head) + " pv " + pv);
    if (flags.log && displayPostLines)
        displayPostLines();
}

// ---------------------------------------------------------------------
// The search of one "go" and its bestmove.

struct Limits {
    std::uint64_t soft = 0; // us, 0 for none
    std::uint64_t hard = 0;
};

struct GoRequest {
    long long wtime = 0, btime = 0, winc = 0, binc = 0, movestogo = 0, movetime = 0;
    bool hasWtime = false, hasBtime = false, hasMovetime = false;
    long long depth = 0; // plies; 0 and less ask for the smallest search
    long long nodes = 0;
    bool hasDepth = false, hasNodes = false;
    bool infinite = false;
    bool ponder = false;
};

struct Session {
    bool active = false;   // a go is waiting for its bestmove
    bool finished = false; // its search has ended; best and reply hold the result
    bool hold = false;     // infinite or ponder: no bestmove before stop or ponderhit
    bool ponder = false;   // a ponder search not yet hit
    Move best{};
    Move reply{};
    std::uint64_t nodeLimit = 0;
    std::uint64_t requested = 0; // wall clock of the go, us
    Limits afterHit;             // budgets of a ponder search once it is hit
};

Session session;

// Analysis and pondering show the engine's own thinking: the book is set
// aside for those searches and given back when their move is answered.
bool bookSetAside = false;

void setBookAside() {
    if (flags.noBook)
        return;
    flags.noBook = true;
    bookSetAside = true;
}

void restoreBook() {
    if (!bookSetAside)
        return;
    flags.noBook = false;
    bookSetAside = false;
}

void setBudgets(const Limits &limits) {
    t0 = limits.soft;
    t1 = limits.hard;
}

long long milliseconds(long long value) {
    return std::clamp(value, -MAX_MILLISECONDS, MAX_MILLISECONDS);
}

void tighten(Limits *limits, const Budgets &b) {
    limits->soft = limits->soft ? std::min(limits->soft, b.soft) : b.soft;
    limits->hard = limits->hard ? std::min(limits->hard, b.hard) : b.hard;
}

// Budgets of a go for the side to move; the move overhead comes off every
// one, and no time left at all still gives the smallest search.
Limits budgetsFor(const GoRequest &go, int side) {
    Limits limits;
    const std::int64_t overhead = moveOverheadMs.load() * MICROS_PER_MILLI;
    if (go.hasMovetime) {
        const std::int64_t us = milliseconds(go.movetime) * MICROS_PER_MILLI - overhead;
        const std::uint64_t budget = us > 0 ? static_cast<std::uint64_t>(us) : MIN_BUDGET_US;
        tighten(&limits, {budget, budget});
    }
    const bool white = side > 0;
    if (white ? go.hasWtime : go.hasBtime) {
        const long long time = milliseconds(white ? go.wtime : go.btime);
        const long long increment = std::max(0LL, milliseconds(white ? go.winc : go.binc));
        const long long movesToGo = std::clamp(go.movestogo, 0LL, 1000LL);
        tighten(&limits, clockBudgets(time * MICROS_PER_MILLI - overhead,
                                      static_cast<int>(movesToGo), increment * MICROS_PER_MILLI));
    } else if (go.hasWtime || go.hasBtime) {
        // A clock that names only the opponent leaves the side to move no
        // time of its own: the smallest search, never an endless one.
        tighten(&limits, {MIN_BUDGET_US, MIN_BUDGET_US});
    }
    return limits;
}

void reportBestMove() {
    std::string text = "bestmove " + uciMoveText(session.best);
    if (!isEmptyMove(session.best) && !isEmptyMove(session.reply))
        text += " ponder " + uciMoveText(session.reply);
    session = Session{};
    restoreBook();
    writeLine(text);
}

void takeResult() {
    session.best = returnMove;
    session.reply = ponderMove;
    session.finished = true;
    // A position without a move has no line to report; its score does.
    if (isEmptyMove(returnMove) && !positionInvalid && eList == mList)
        writeLine(inCheck(&board, board.sideToMove) ? "info depth 0 score mate 0"
                                                    : "info depth 0 score cp 0");
}

// Ends the search of the current go at once and answers it.
void finishSearch() {
    if (!session.active)
        return;
    if (!session.finished) {
        stopKeepingResult();
        takeFinishedSearch();
        takeResult();
    }
    reportBestMove();
}

GoRequest readGo(const std::vector<std::string_view> &words) {
    GoRequest go;
    auto isKeyword = [](std::string_view w) {
        for (const char *k : {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth",
                              "nodes", "mate", "infinite", "ponder", "searchmoves"})
            if (w == k)
                return true;
        return false;
    };
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w == "infinite") {
            go.infinite = true;
            continue;
        }
        if (w == "ponder") {
            go.ponder = true;
            continue;
        }
        if (w == "searchmoves") {
            // Restricting the root moves is not offered; the moves are skipped.
            while (i + 1 < words.size() && !isKeyword(words[i + 1]))
                ++i;
            continue;
        }
        if (!isKeyword(w))
            continue;
        // A value that is no number is ignored; it is taken only when it is
        // no keyword itself.
        long long value = 0;
        if (i + 1 >= words.size() || isKeyword(words[i + 1]))
            continue;
        const bool numeric = readNumber(words[++i], &value);
        if (!numeric)
            continue;
        if (w == "wtime") {
            go.wtime = value;
            go.hasWtime = true;
        } else if (w == "btime") {
            go.btime = value;
            go.hasBtime = true;
        } else if (w == "winc") {
            go.winc = value;
        } else if (w == "binc") {
            go.binc = value;
        } else if (w == "movestogo") {
            go.movestogo = value;
        } else if (w == "movetime") {
            go.movetime = value;
            go.hasMovetime = true;
        } else if (w == "depth") {
            go.depth = value;
            go.hasDepth = true;
        } else if (w == "nodes") {
            go.nodes = value;
            go.hasNodes = true;
        }
    }
    return go;
}

void goCommand(const std::vector<std::string_view> &words) {
    finishSearch();
    const GoRequest go = readGo(words);
    session = Session{};
    session.active = true;
    session.hold = go.infinite || go.ponder;
    session.ponder = go.ponder;
    session.requested = searchTime();
    session.nodeLimit = go.hasNodes ? static_cast<std::uint64_t>(std::max(go.nodes, 1LL)) : 0;
    const Limits limits = budgetsFor(go, board.sideToMove);
    session.afterHit = limits;
    if (session.hold)
        setBookAside();
    if (positionInvalid) {
        // No position to search: the answer is that there is no move.
        session.finished = true;
        if (!session.hold)
            reportBestMove();
        return;
    }
    depthLimit =
        go.hasDepth
            ? static_cast<int>(std::clamp<long long>(go.depth, MIN_GO_DEPTH, MAX_GO_DEPTH)) *
                  ONE_PLY
            : DEFAULT_DEPTH_LIMIT;
    const Limits now = session.hold ? Limits{} : limits;
    computerTurn = false;
    searchFini = false;
    setBudgets(now);
    start();
    // The first search of the run starts from the clocks of the xboard
    // side (start runs their step); the budgets of this go replace them
    // before the two-ply iteration that ignores budgets is over.
    setBudgets(now);
}

void stopCommand() { finishSearch(); }

void ponderHitCommand() {
    if (!session.active || !session.ponder)
        return;
    session.ponder = false;
    session.hold = false;
    if (session.finished) {
        reportBestMove();
        return;
    }
    // The search measures its budgets from its own start; the budgets of
    // the go count from now.
    const std::uint64_t now = searchTime();
    const std::uint64_t base = std::max<std::uint64_t>(session.requested, stats.searchStart);
    const std::uint64_t spent = now > base ? now - base : 0;
    Limits limits = session.afterHit;
    if (limits.soft)
        limits.soft += spent;
    if (limits.hard)
        limits.hard += spent;
    setBudgets(limits);
}

// ---------------------------------------------------------------------
// Positions.

// Move number of the set-up position and its side to move, for the
// position's FEN.
long setUpMoveNumber = 1;
bool setUpWithBlack = false;

void noteSetUp(long moveNumber) {
    setUpMoveNumber = moveNumber > 0 ? moveNumber : 1;
    setUpWithBlack = board.sideToMove < 0;
}

bool readHalfmoveClock(std::string_view word, long *clock) {
    long long value;
    if (!readNumber(word, &value) || value < 0)
        return false;
    *clock = static_cast<long>(std::min<long long>(value, MAX_HALFMOVE_CLOCK));
    return true;
}

// Sets up the FEN's fields; false (and "bad fen" to the interface) when
// they describe no legal position.
bool setUpFen(const std::vector<std::string_view> &fields) {
    long clock = 0;
    long long moveNumber = 1;
    bool ok = !fields.empty() && fields.size() <= 6;
    if (ok && fields.size() >= 5)
        ok = readHalfmoveClock(fields[4], &clock);
    if (ok && fields.size() == 6)
        ok = readNumber(fields[5], &moveNumber) && moveNumber >= 0;
    if (ok) {
        const std::vector<std::string_view> position(
            fields.begin(), fields.begin() + std::min<std::size_t>(fields.size(), 4));
        ok = setUpPosition(joinWords(position, 0, position.size()).c_str());
    }
    if (!ok) {
        setUpPosition(INITIAL_POSITION);
        positionInvalid = true;
        infoString("bad fen");
        return false;
    }
    board.halfmoveClock = static_cast<std::int32_t>(clock);
    noteSetUp(static_cast<long>(std::min<long long>(moveNumber, MAX_MOVE_NUMBER)));
    positionInvalid = false;
    return true;
}

void positionCommand(const std::vector<std::string_view> &words) {
    finishSearch();
    std::size_t i = 1;
    if (i < words.size() && words[i] == "startpos") {
        setUpPosition(INITIAL_POSITION);
        noteSetUp(1);
        positionInvalid = false;
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        std::size_t end = ++i;
        while (end < words.size() && words[end] != "moves")
            ++end;
        const std::vector<std::string_view> fields(words.begin() + static_cast<std::ptrdiff_t>(i),
                                                   words.begin() +
                                                       static_cast<std::ptrdiff_t>(end));
        i = end;
        if (!setUpFen(fields))
            return;
    } else {
        infoString("usage: position startpos|fen FEN [moves MOVE ...]");
        return;
    }
    if (i >= words.size() || words[i] != "moves")
        return;
    for (++i; i < words.size(); ++i) {
        const std::string text(words[i]);
        if (!roomForGameMove()) {
            infoString("game too long: " + text + " and the moves after it are not made");
            return;
        }
        Move m;
        if (!findCoordinateMove(words[i], &m)) {
            infoString("illegal move " + text);
            return;
        }
        makeGameMove(m);
        refreshMoveList();
    }
}

// The position as a FEN, for a person at the console.
void showPositionCommand() {
    if (!stopped()) {
        infoString("the position is not shown while the engine searches");
        return;
    }
    if (positionInvalid) {
        infoString("no position: the last FEN was bad");
        return;
    }
    char epd[EPD_BUFFER_SIZE];
    convert2EPD(&board, epd);
    const long moveNumber = setUpMoveNumber + (gamePlies(&board) + (setUpWithBlack ? 1 : 0)) / 2;
    infoString("fen " + std::string(epd) + " " + std::to_string(board.halfmoveClock) + " " +
               std::to_string(moveNumber));
}

void newGameCommand() {
    finishSearch();
    char newWord[] = "new";
    char *newCommand[] = {newWord, nullptr};
    parse(newCommand);
    noteSetUp(1);
}

// ---------------------------------------------------------------------
// Options.

std::string moveOverheadLine() {
    return std::string("option name ") + MOVE_OVERHEAD_NAME + " type spin default " +
           std::to_string(moveOverheadMs.load()) + " min 0 max " +
           std::to_string(MAX_MOVE_OVERHEAD_MS);
}

const EngineOption *findOptionIgnoringCase(std::string_view name) {
    for (const EngineOption &option : engineOptions())
        if (sameWordIgnoringCase(option.name, name))
            return &option;
    return nullptr;
}

void setOptionCommand(const std::vector<std::string_view> &words) {
    if (words.size() < 3 || words[1] != "name") {
        infoString("usage: setoption name NAME [value VALUE]");
        return;
    }
    std::size_t valueAt = 2;
    while (valueAt < words.size() && words[valueAt] != "value")
        ++valueAt;
    const std::string name = joinWords(words, 2, valueAt);
    std::string value =
        valueAt < words.size() ? joinWords(words, valueAt + 1, words.size()) : std::string();
    if (name.empty()) {
        infoString("usage: setoption name NAME [value VALUE]");
        return;
    }
    // Settings change between searches, never under one.
    finishSearch();
    if (sameWordIgnoringCase(name, MOVE_OVERHEAD_NAME)) {
        long long ms;
        if (!readNumber(value, &ms) || ms < 0 || ms > MAX_MOVE_OVERHEAD_MS) {
            infoString(std::string(MOVE_OVERHEAD_NAME) + ": " + value +
                       " is not a whole number from 0 to " + std::to_string(MAX_MOVE_OVERHEAD_MS));
            return;
        }
        moveOverheadMs = static_cast<int>(ms);
        return;
    }
    const EngineOption *option = findOptionIgnoringCase(name);
    if (!option) {
        infoString("unknown option " + name);
        return;
    }
    if (option->type == OptionType::Check)
        for (char &c : value)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string refusal;
    if (!setEngineOption(option->name, value, &refusal)) {
        infoString(refusal);
        return;
    }
    if (option->name == "Hash")
        infoString("main hashtable set to " + std::to_string(mainHash.size >> 20) + " MBytes, " +
                   std::to_string(mainHash.entries >> 10) + " k Entrys");
}

void handshake() {
    writeLine(std::string("id name ") + ENGINE_ID_NAME);
    writeLine(std::string("id author ") + ENGINE_ID_AUTHOR);
    for (const EngineOption &option : engineOptions())
        writeLine(uciOptionLine(option));
    writeLine(moveOverheadLine());
    writeLine("uciok");
}

} // namespace

bool uciActive() { return uciOn.load(std::memory_order_relaxed); }

bool uciMaySwitch() { return !xboardChosen && !uciActive(); }

void noteXboardProtocol() { xboardChosen = true; }

void enterUci() {
    // Nothing of the console's own game goes on: the interface drives every
    // search, and a finished one is never played on the board.
    unPonder();
    stop();
    mode = MODE_PLAY;
    computerTurn = false;
    leaveScreen();
    flags.xboardMode = true;
    unbufferOutput();
    // Info lines take the place of the xboard thinking lines.
    flags.post = false;
    displayPostLines = rootHooks.postLines;
    rootHooks.postLines = uciPostLines;
    outputSink = outputAsInfo;
    uciOn = true;
    handshake();
}

void uciLineTooLong() { infoString("line too long"); }

void uciPoll() {
    if (!session.active)
        return;
    if (!session.finished) {
        if (session.nodeLimit && stats.searchMoves + stats.quiesceMoves >= session.nodeLimit)
            stopKeepingResult();
        if (!takeFinishedSearch())
            return;
        takeResult();
    }
    if (!session.hold)
        reportBestMove();
}

void uciCommand(std::string_view line) {
    const std::vector<std::string_view> words = splitWords(line);
    if (words.empty())
        return;
    const std::string_view command = words[0];
    if (command == "isready") {
        writeLine("readyok");
    } else if (command == "uci") {
        handshake();
    } else if (command == "quit") {
        quitEngine();
    } else if (command == "stop") {
        stopCommand();
    } else if (command == "ponderhit") {
        ponderHitCommand();
    } else if (command == "ucinewgame") {
        newGameCommand();
    } else if (command == "position") {
        positionCommand(words);
    } else if (command == "go") {
        goCommand(words);
    } else if (command == "setoption") {
        setOptionCommand(words);
    } else if (command == "d") {
        showPositionCommand();
    } else if (command == "debug" || command == "register") {
        // Nothing to register, and no debug output to switch.
    } else {
        infoString("unknown command " + std::string(command));
    }
}

std::string uciMoveText(const Move &m) {
    return isEmptyMove(m) ? "0000" : coordinateMoveText(m);
}

std::string uciScoreText(float score) {
    if (score > ROOT_BOUND)
        return "mate " + std::to_string(std::lround(WIN_OFFSET - score));
    if (score < -ROOT_BOUND)
        return "mate " + std::to_string(-std::lround(score + MATE_SCORE));
    return "cp " + std::to_string(std::lround(score * 100.0f));
}
