#include "display/thinking.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "board/make_move.h"
#include "display/print.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

std::FILE *logfile = nullptr;
void (*lineWindowSink)(const char *line) = nullptr;

namespace {

// "nolog" may close the log while a search writes to it.
std::mutex logMutex;

constexpr int SCORE_TEXT_SIZE = 256;
// A score's text is at most "+99999.99" or " -M99" long.
constexpr int SCORE_FIELD_SIZE = 16;
constexpr float MATE_BOUND = 128.0f;      // pawns; beyond it a score is a mate
constexpr float MATED_SCORE = -512.0f;    // side to move is mated
constexpr float MATING_OFFSET = 513.0f;   // a win in n scores 513 - n
constexpr double MICROS_PER_CENTISECOND = 10000.0;
constexpr double SECONDS_PER_MICRO = 1e-6;
constexpr double PLIES_PER_DEPTH_UNIT = 1.0 / 256.0;
constexpr int DEPTH_UNITS_PER_PLY = 256;
// A few moves of a line; the longest, e.g. "Qa1xh8+ ", has 8 characters.
constexpr int MOVE_TEXT_SIZE = 16;
// Highest log number tried before giving up on finding a free name.
constexpr int MAX_LOG_NUMBER = 99999;
constexpr int LOG_NAME_SIZE = 32;
// Room for the figures in front of the line text of a report.
constexpr std::size_t REPORT_HEAD_SIZE = 128;

// Letters of the piece kinds by code + 6, the same for both colours.
constexpr const char *SAN_PIECE_LETTERS = "K NQBR RBQN K";

// Appends formatted text to a fixed buffer, cutting it at the end.
struct TextBuffer {
    char *start;
    std::size_t size;
    std::size_t length = 0;
    bool full = false;

    void append(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (full) return;
        va_list args;
        va_start(args, fmt);
        int wanted = std::vsnprintf(start + length, size - length, fmt, args);
        va_end(args);
        if (wanted < 0 || static_cast<std::size_t>(wanted) >= size - length) {
            length = size - 1;
            full = true;
        } else {
            length += static_cast<std::size_t>(wanted);
        }
    }
};

int absolute(int x) { return x < 0 ? -x : x; }

char promotionLetter(int type) {
    switch (type) {
    case MOVE_PROMOTE_QUEEN: return 'Q';
    case MOVE_PROMOTE_KNIGHT: return 'N';
    case MOVE_PROMOTE_BISHOP: return 'B';
    case MOVE_PROMOTE_ROOK: return 'R';
    default: return 0;
    }
}

// Short algebraic text of m, which has just been made on b; list..end is
// the move list m was taken from. Ends with one blank.
void shortMoveText(const Board *b, const Move *m, const Move *list, const Move *end, char *out) {
    char *p = out;
    if (m->type == MOVE_CASTLE_LONG) {
        p += std::sprintf(p, "0-0-0");
    } else if (m->type == MOVE_CASTLE_SHORT) {
        p += std::sprintf(p, "0-0");
    } else {
        bool isPawn = absolute(m->piece) == PAWN;
        bool captured = b->undoTop->captured != 0;
        char fromFile = static_cast<char>('a' + fileOf(m->from));
        char fromRank = static_cast<char>('1' + rankOf(m->from));
        if (!isPawn)
            *p++ = SAN_PIECE_LETTERS[m->piece + 6];
        else if (captured)
            *p++ = fromFile;

        int sameTarget = 0, sameFile = 0, sameRank = 0;
        for (const Move *g = list; g != end; ++g) {
            if (g->to != m->to || g->piece != m->piece || g->type != m->type) continue;
            ++sameTarget;
            if (fileOf(g->from) == fileOf(m->from)) ++sameFile;
            if (rankOf(g->from) == rankOf(m->from)) ++sameRank;
        }
        if (sameTarget > 1) {
            if (sameFile == 1) {
                if (!(isPawn && captured)) *p++ = fromFile;
            } else if (sameRank == 1) {
                *p++ = fromRank;
            } else {
                *p++ = fromFile;
                *p++ = fromRank;
            }
        }
        if (captured) *p++ = 'x';
        *p++ = static_cast<char>('a' + fileOf(m->to));
        *p++ = static_cast<char>('1' + rankOf(m->to));
    }
    if (char promotion = promotionLetter(m->type)) *p++ = promotion;
    if (inCheck(b, -b->sideToMove)) *p++ = '+';
    *p++ = ' ';
    *p = 0;
}

// Looks the position up in the main table as the search does, counting the
// probe and the hit alike; gives the stored move, if any.
bool probeLineMove(const Board *b, Move *m) {
    if (!mainHash.table) return false;
    bool secondLevel = false;
    const HashEntry *entry = probeHash(b, &secondLevel);
    if (!entry) return false;
    if (secondLevel) ++stats.secondLevelHits;
    int from = 0, to = 0, type = 0;
    if (!hashMove(entry, &from, &to, &type)) return false;
    *m = Move{};
    m->from = from;
    m->to = to;
    m->type = static_cast<std::int8_t>(type);
    return true;
}

// GUIs read a score of 100000 + N as a mate in N moves and -100000 - N as
// being mated in N; other scores are centipawns.
constexpr double GUI_MATE_SCORE = 100000.0;

double guiScore(float score) {
    if (score > MATE_BOUND)
        return GUI_MATE_SCORE + std::round(MATING_OFFSET - score);
    if (score < -MATE_BOUND)
        return -GUI_MATE_SCORE - std::round(score - MATED_SCORE);
    // A draw found on the losing side's turn comes back as -0.
    return score == 0.0f ? 0.0 : 100.0 * score;
}

} // namespace

void formatScore(float score, char *text, std::size_t size) {
    if (score < -MATE_BOUND)
        std::snprintf(text, size, " -M%02.0f", score - MATED_SCORE);
    else if (score > MATE_BOUND)
        std::snprintf(text, size, " +M%02.0f", MATING_OFFSET - score);
    else
        std::snprintf(text, size, "%+2.2f", score);
}

const char *scoreText(float score) {
    static char text[SCORE_TEXT_SIZE];
    formatScore(score, text, sizeof text);
    return text;
}

void line2str(const Move *first, char *out, std::size_t outSize) {
    if (outSize == 0) return;
    Board *b = &board;
    // Keys of the positions reached so far; static because the search
    // thread's stack has better uses for 128 KiB.
    static std::uint64_t seenKeys[MAX_LINE_MOVES];
    TextBuffer text{out, outSize};
    out[0] = 0;
    if (b->sideToMove == -1) text.append("...");

    Move m = *first;
    int made = 0;
    // The line is made on top of the game; never run off the undo stack.
    const UndoEntry *lastEntry = b->undoStack + UNDO_STACK_SIZE - 1;
    while (!text.full && b->undoTop < lastEntry) {
        Move list[MAX_MOVES];
        Move *end = movegen(b, list);
        const Move *found = nullptr;
        for (const Move *g = list; g != end; ++g) {
            if (g->from == m.from && g->to == m.to && g->type == m.type) {
                found = g;
                break;
            }
        }
        if (!found) break;
        m = *found;

        doMove(b, &m);
        // A table move from a colliding key can be pseudo-legal yet leave
        // the mover's king attacked; such a line ends before it.
        if (inCheck(b, b->sideToMove)) {
            undoMove(b);
            break;
        }
        char moveText[MOVE_TEXT_SIZE];
        shortMoveText(b, &m, list, end, moveText);
        undoMove(b);
        if (b->sideToMove == 1)
            text.append("%d. ", fullMoveNumber(b));
        text.append("%s", moveText);

        doMove(b, &m);
        b->sideToMove = -b->sideToMove;
        ++made;

        bool repeated = false;
        for (int i = 0; i < made - 1; ++i) {
            if (seenKeys[i] == b->mainKey) {
                repeated = true;
                break;
            }
        }
        if (repeated || made == MAX_LINE_MOVES) break;
        seenKeys[made - 1] = b->mainKey;
        if (!probeLineMove(b, &m)) break;
    }

    if (made == 0)
        out[0] = 0;
    else if (text.length > 0 && out[text.length - 1] == ' ')
        out[text.length - 1] = 0;

    for (int i = 0; i < made; ++i) {
        b->sideToMove = -b->sideToMove;
        undoMove(b);
    }
}

void postLines() {
    // One report at a time, on the search thread only.
    static char lineText[LINE_TEXT_SIZE];
    static char report[LINE_TEXT_SIZE + REPORT_HEAD_SIZE];
    Move best = stats.bestRootMove;
    line2str(&best, lineText, sizeof lineText);

    std::int32_t depth = stats.iterationDepth;
    float score = stats.bestRootScore;
    std::uint64_t searchStart = stats.searchStart;
    double elapsed = static_cast<double>(searchTime() - searchStart);
    std::uint64_t nodes = stats.searchMoves + stats.quiesceMoves;

    if (flags.xboardMode) {
        if (flags.post) {
            // One write, so that the line never mixes with the console
            // thread's replies.
            int length = std::snprintf(report, sizeof report, "%2d %5.0f %8.0f %12lld %s\n",
                                       depth / DEPTH_UNITS_PER_PLY, guiScore(score),
                                       elapsed / MICROS_PER_CENTISECOND,
                                       static_cast<long long>(nodes), lineText);
            if (length > 0)
                std::fwrite(report, 1, std::min<std::size_t>(length, sizeof report - 1), stdout);
            std::fflush(stdout);
        }
    }
    std::lock_guard<std::mutex> logLock(logMutex);
    bool toScreen = !flags.xboardMode && lineWindowSink;
    bool toLog = flags.log && logfile;
    if (toScreen || toLog) {
        char scoreField[SCORE_FIELD_SIZE];
        formatScore(score, scoreField, sizeof scoreField);
        std::snprintf(report, sizeof report, "%4.1f %s %8.1f %s\n", depth * PLIES_PER_DEPTH_UNIT,
                      scoreField, elapsed * SECONDS_PER_MICRO, lineText);
        if (toScreen) lineWindowSink(report);
        if (toLog) std::fputs(report, logfile);
    }
}

std::FILE *openLogFile() {
    char name[LOG_NAME_SIZE];
    for (int n = 0; n <= MAX_LOG_NUMBER; ++n) {
        std::snprintf(name, sizeof name, "kelvo%04d.log", n);
        if (std::FILE *existing = std::fopen(name, "r")) {
            std::fclose(existing);
            continue;
        }
        return std::fopen(name, "w");
    }
    return nullptr;
}

void startLog() {
    if (!flags.log) return;
    std::lock_guard<std::mutex> logLock(logMutex);
    // A name that cannot be created leaves this search unlogged; the next
    // search tries again.
    if (!logfile) logfile = openLogFile();
    if (logfile) printBoard(&board, logfile);
}

void closeLog() {
    std::lock_guard<std::mutex> logLock(logMutex);
    if (logfile) {
        std::fclose(logfile);
        logfile = nullptr;
    }
}

void installDisplayHooks() {
    rootHooks.postLines = postLines;
    rootHooks.startLog = startLog;
}
