/*
 * Turns xboard commands into calls on the engine's settings, clock, board and search state, and
 * writes the replies through output(). Most functions here run one command and keep nothing
 * between calls. The exception is the ping queue: answerPing fills it while a move is owed, and
 * answerPendingPings empties it in arrival order once enginesMovePending() turns false. Status and
 * hint output only read the search's shared variables, so they must cope with values left by an
 * earlier search.
 */
#include "shell/xboard.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "board/notation.h"
#include "control/engine.h"
#include "control/gui_clock.h"
#include "control/input_move.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/engine_options.h"
#include "shell/game_settings.h"
#include "shell/level.h"
#include "shell/output.h"

namespace {

constexpr std::int64_t MICROS_PER_CENTISECOND = 10000;
// Centiseconds that still fit a clock in microseconds with room to spare.
constexpr long MAX_CENTISECONDS = 1L << 40;

const char *const featureLines[] = {
    "feature stat=1\n",      "feature ping=1\n",    "feature setboard=1\n",
    "feature playother=0\n", "feature time=1\n",    "feature draw=0\n",
    "feature sigint=0\n",    "feature sigterm=0\n", "feature reuse=1\n",
    "feature analyze=1\n",   "feature colors=0\n",  "feature name=0\n",
    "feature ics=0\n",       "feature memory=1\n",  "feature myname=\"Kelvo 0.4.4\"\n",
};

// Replies to "ping" that wait for the engine's move, oldest first.
std::deque<std::string> pendingPongs;

// The legal move of the shown position with the same type, from and to.
const Move *shownMove(const Move &m) {
    for (const Move *p = mList; p < eList; ++p)
        if (sameMove(*p, m))
            return p;
    return nullptr;
}

} // namespace

void printFeatures() {
    for (const char *line : featureLines)
        output("%s", line);
    for (const EngineOption &option : engineOptions())
        output("feature %s\n", xboardOptionFeature(option).c_str());
    output("feature done=1\n");
}

// Splits at the first '=', so "A=b=c" gives name "A" and value "b=c". Without '=', find returns
// npos, the whole text becomes the name and the value is empty.
void runOptionCommand(const std::string &text) {
    const std::size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    std::string refusal;
    if (!setEngineOption(name, value, &refusal))
        output("Error (%s): option %s\n", refusal.c_str(), text.c_str());
}

void runMemoryCommand(const char *megabytes) {
    long value;
    if (!megabytes || !readInteger(megabytes, &value)) {
        output("Error (memory takes a whole number of megabytes): memory %s\n",
               megabytes ? megabytes : "");
        return;
    }
    // The setter returns the size really in use, so a difference from the request is how an
    // adjusted value is noticed and reported.
    long long used = setTableMemory(value);
    if (used != value)
        output("memory: %ld MB is out of range, using %lld MB\n", value, used);
}

void runTimeCommand(const char *word, const char *centiseconds) {
    long value;
    if (!centiseconds || !readInteger(centiseconds, &value)) {
        output("Error (%s takes centiseconds): %s %s\n", word, word,
               centiseconds ? centiseconds : "");
        return;
    }
    if (value < 0)
        value = 0;
    // Clamping comes before the multiplication: 2^40 * 10000 is about 1.1e16, well inside 64 bits,
    // while an unbounded input could overflow.
    if (value > MAX_CENTISECONDS)
        value = MAX_CENTISECONDS;
    const std::int64_t micros = static_cast<std::int64_t>(value) * MICROS_PER_CENTISECOND;
    // Only the first letter is tested: "time" sets the engine's clock, and any other word, such as
    // "otim", the opponent's.
    if (word[0] == 't')
        setGuiEngineTime(micros);
    else
        setGuiOpponentTime(micros);
}

void runTakeBack(const char *word, int plies) {
    if (!takeBackMoves(plies))
        output("Error (nothing to undo): %s\n", word);
}

void printAnalysisStatus() {
    if (mode != MODE_ANALYZE)
        return;
    const bool running = !stopped();
    // Until the search has recorded its start, the figures are those of the
    // request: no time, no nodes.
    const std::uint64_t now = searchTime();
    const std::uint64_t start = stats.searchStart;
    // A start older than the request belongs to the previous search, so the later of the two
    // counts. With request 5000000, start 5010000 and now 5260000, elapsed is 250000, printed as
    // 25. The since <= now test below keeps the unsigned subtraction from wrapping.
    const std::uint64_t since = std::max<std::uint64_t>(start, searchRequestTime());
    const std::uint64_t elapsed = running && since <= now ? now - since : 0;
    const bool started = start >= searchRequestTime();
    const Move current = unpackRootMove(currentRootMove.load(std::memory_order_relaxed));
    const auto centis = static_cast<unsigned long long>(elapsed / MICROS_PER_CENTISECOND);
    const auto nodes =
        started ? static_cast<unsigned long long>(stats.searchMoves + stats.quiesceMoves) : 0;
    if (!started || isEmptyMove(current)) {
        // No root move searched yet: the depth and move counts would be the
        // previous search's, and there is no move to name.
        output("stat01: %llu %llu 0 0 0\n", centis, nodes);
        return;
    }
    // Taking at least index + 1 keeps the total consistent with the move being searched: 30 root
    // moves at index 4 leave 25.
    const int total = std::max<int>(stats.rootMoves, stats.rootMoveIndex + 1);
    const int left = std::max(0, total - stats.rootMoveIndex - 1);
    output("stat01: %llu %llu %d %d %d %s\n", centis, nodes, stats.iterationDepth / ONE_PLY, left,
           total, coordinateMoveText(current).c_str());
}

void printHint() {
    Move hint{};
    if (pondering)
        hint = ponderMoveOld;
    else if (stopped() && !isEmptyMove(ponderMove))
        hint = ponderMove;
    // The stored move may not fit the position now shown, so it is printed only if found in the
    // current move list.
    if (isEmptyMove(hint) || !shownMove(hint))
        return;
    output("Hint: %s\n", coordinateMoveText(hint).c_str());
}

void answerPing(const char *argument) {
    // A non-empty queue also forces waiting; otherwise a new ping could overtake older ones once
    // the move is out.
    if (!pendingPongs.empty() || enginesMovePending())
        pendingPongs.emplace_back(argument);
    else
        output("pong %s\n", argument);
}

void answerPendingPings() {
    while (!pendingPongs.empty() && !enginesMovePending()) {
        output("pong %s\n", pendingPongs.front().c_str());
        pendingPongs.pop_front();
    }
}
