// Root search with iterative deepening.
#include "search/root.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/make_move.h"
#include "eval/eval.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/clock_check.h"
#include "search/correction.h"
#include "search/move_order.h"
#include "search/options.h"
#include "search/search.h"
#include "search/settings.h"
#include "search/sort.h"
#include "search/time_control.h"

Move returnMove;
Move ponderMove;
Move breakMove;
std::uint64_t solutionTime = 0;
std::uint64_t solutionMoves = 0;
float bookLimit = 0.25f;
RootSearchHooks rootHooks{};
Move rootMoveList[MAX_MOVES];
int rootMoveCount = 0;
std::atomic<bool> moveNowRequest{false};
std::atomic<bool> rootResultReady{false};
std::atomic<std::int32_t> currentRootMove{0};

namespace {

// The root line may grow this many undo entries above the root.
constexpr int ROOT_PLY_LIMIT = MAX_SEARCH_PLY;
// A score that has fallen by this much keeps the iteration going past the
// soft budget (pawns).
constexpr float SOFT_STOP_FALL = 0.25f;
// A test position's expected move, best again after this long, ends the
// search (us).
constexpr std::uint64_t SOLUTION_CONFIRM_TIME = 10000000;

bool isEmpty(const Move &m) { return m.from == 0 && m.to == 0; }
bool sameSquares(const Move &a, const Move &b) { return a.from == b.from && a.to == b.to; }
bool stopped() { return stopSearch.load(std::memory_order_relaxed); }
std::uint64_t elapsed() { return searchTime() - stats.searchStart; }

// Book step: a book move within bookLimit of the best book score, chosen
// at random among those. Returns false when the book has nothing. Analysis
// asks for the engine's judgement, so it never plays from the book.
bool playFromBook() {
    if (flags.noBook || !rootHooks.bookMoves || mode == MODE_ANALYZE)
        return false;
    Move book[MAX_MOVES];
    const Move *end = rootHooks.bookMoves(book);
    // A score that is not a number can be neither best nor near it.
    int count = 0;
    for (const Move *m = book; m < end; m++)
        if (!std::isnan(m->score))
            book[count++] = *m;
    if (count <= 0) return false;
    float bestScore = book[0].score;
    for (int i = 1; i < count; i++)
        bestScore = std::max(bestScore, book[i].score);
    // Choose among the candidates themselves rather than drawing until one
    // qualifies: the best move is always a candidate, whatever the scores
    // (mate values far below -128 included), so the choice always ends.
    int candidates = 0;
    for (int i = 0; i < count; i++)
        if (book[i].score >= bestScore - bookLimit)
            book[candidates++] = book[i];
    returnMove = book[std::rand() % candidates];
    return true;
}

// Test-suite bookkeeping when the best root move changes to m.
struct SolutionWatch {
    int confirmations = 0;

    void newBest(const Move &m) {
        if (!sameSquares(m, breakMove) || isEmpty(breakMove)) {
            solutionTime = 0;
            solutionMoves = 0;
            confirmations = 0;
            return;
        }
        confirmations++;
        const std::uint64_t now = elapsed();
        if (solutionTime == 0) {
            solutionMoves = stats.searchMoves + stats.quiesceMoves;
            solutionTime = now;
        } else if (confirmations >= 2 && now > SOLUTION_CONFIRM_TIME) {
            stopSearch = true;
        }
        // Half the hard budget is enough for a move already found; without
        // a hard budget there is no such limit.
        const std::uint64_t limit = t1.load(std::memory_order_relaxed);
        if (limit != 0 && now > limit / 2) stopSearch = true;
    }
};

// Number of legal moves in [list, end) for the side to move.
int legalCount(Board *b, const Move *list, const Move *end) {
    int legal = 0;
    for (const Move *m = firstLegal(b, list, end); m != nullptr; m = firstLegal(b, m + 1, end))
        legal++;
    return legal;
}

// The expected reply: the table's best move in the position after the
// chosen move, if the generator has it and it is legal there.
void findPonderMove(Board *b) {
    if (isEmpty(returnMove)) return;
    const int side = b->sideToMove;
    doMove(b, &returnMove);
    b->sideToMove = -side;
    int from, to, type;
    const HashEntry *e = findHashEntry(b->mainKey, b->sideToMove, positionRights(b, b->sideToMove));
    if (e && hashMove(e, &from, &to, &type)) {
        Move replies[MAX_MOVES];
        const Move *end = movegen(b, replies);
        for (const Move *m = replies; m < end; m++) {
            if (m->from != from || m->to != to || m->type != type) continue;
            doMove(b, m);
            const bool legal = !inCheck(b, -side);
            undoMove(b);
            if (legal) ponderMove = *m;
            break;
        }
    }
    b->sideToMove = side;
    undoMove(b);
}

// The soft budget of the running search: the standard one, or a share of
// it, and with careful timing twice that while the best move has changed
// in the iteration; less while it has held for `stableIterations`
// iterations; never past the hard budget.
std::uint64_t softBudget(bool bestChanged, int stableIterations) {
    const std::uint64_t soft = t0.load(std::memory_order_relaxed);
    const SearchParams &p = searchParams;
    if (soft == 0 || (p.timeUse == 100 && !p.timeCare && !p.timeStable))
        return soft;
    std::uint64_t budget = soft / 100 * static_cast<std::uint64_t>(p.timeUse);
    if (p.timeCare && bestChanged)
        budget *= 2;
    else if (!bestChanged)
        budget = stableBudget(budget, p.timeStable, stableIterations);
    // Leave the last quarter of the hard budget to iterations in trouble.
    const std::uint64_t hard = t1.load(std::memory_order_relaxed);
    if (hard != 0 && budget > hard / 4 * 3)
        budget = hard / 4 * 3;
    return budget;
}

void postLines() {
    if (rootHooks.postLines) rootHooks.postLines();
}

// Plies in which a root mate score is played out: a mate in N moves
// (MATE_SCORE + 1 - N) takes 2N - 1 of them, being mated in N
// (-(MATE_SCORE - N), the mating side's node having stepped it once) takes 2N.
int matePlies(float score) {
    if (score > 0)
        return 2 * static_cast<int>(std::lround(MATE_SCORE + 1 - score)) - 1;
    return 2 * static_cast<int>(std::lround(MATE_SCORE + score));
}

// Whether a mate score at the root ends the deepening. From a table
// emptied at the start it does. A kept table carries mate scores of
// earlier searches, whose lines may pass through positions played since:
// such a score ends it only once the iteration is as deep as the mate is
// long, so that a mate the search no longer sees is not played on from two
// plies.
bool mateSettles(float score, int iterationDepth, const SearchParams &p) {
    return !p.tableKeep || iterationDepth >= matePlies(score) * ONE_PLY;
}

} // namespace

void searchm(int maxDepth) {
    Board *b = &board;

    // 1. The game log gets the position first.
    if (flags.log && rootHooks.startLog) rootHooks.startLog();

    // 2.
    solutionTime = 0;
    solutionMoves = 0;
    rootResultReady = false;
    stopSearch = false;
    ponderMove = Move{};
    returnMove = Move{};
    b->rootEntry = b->undoTop;
    rootMoveCount = 0;
    // Cleared before the new start time is stored, so that a status request
    // never names a move of the previous search.
    currentRootMove.store(0, std::memory_order_relaxed);
    stats.quiesceMoves = 0;
    stats.searchMoves = 0;
    stats.quiesceGenerated = 0;
    stats.searchGenerated = 0;
    stats.hashMoves = 0;
    stats.upperInWindow = 0;
    stats.lowerInWindow = 0;
    activateSettings();
    clearOrderTables();
    const SearchParams &params = searchParams;
    if (params.correction)
        clearStaticCorrections();

    // 3. The side that has just moved must not be in check.
    const int side = b->sideToMove;
    if (inCheck(b, -side)) return;
    setDrawContempt(side, static_cast<float>(params.contempt) / 64);

    // 4.
    if (playFromBook()) return;

    // 5. Square tables of this root, fresh check stamps (so the root moves
    // carry no check flag), the root moves in static order. The stamps
    // start again from values earlier searches used; marks those searches
    // left would count again and give moves check flags they do not have,
    // so they are cleared.
    eval(b);
    noteRootTables(b);
    std::memset(b->checkMark, 0, sizeof b->checkMark);
    b->whiteCheckStamp = 1;
    b->blackCheckStamp = 1;
    Move *const list = rootMoveList;
    Move *const end = movegen(b, list);
    int &count = rootMoveCount;
    count = static_cast<int>(end - list);
    stats.searchGenerated += static_cast<std::uint64_t>(count);
    if (count > 1) sort(list, end - 1, side);
    // The first iteration weeds out the illegal moves; a status asked
    // before it ends must still give the number of moves of this root.
    stats.rootMoves = legalCount(b, list, end);

    // 6.
    stats.searchStart = searchTime();
    if (params.tableKeep)
        ageHash(ROOT_BOUND);
    else
        purgeHash();
    if (rootHooks.preloadHash) rootHooks.preloadHash();
    stats.preloadDone = searchTime();
    startClockCheck();

    // 7.
    stats.iterationDepth = FIRST_ITERATION_DEPTH;
    SolutionWatch watch;
    bool firstIteration = true;
    bool widened = false;
    // Finished iterations in a row whose best move was the one before.
    int stableIterations = 0;
    const int verify = params.nullVerify ? 1 : 0;
    while (maxDepth >= FIRST_ITERATION_DEPTH) {
        // 8. One iteration over the root moves, each with the window
        // (alpha, 128), or, with an aspiration width, first with a window
        // around the last iteration's score: a move that fails high is
        // searched again with the open bound, an iteration where every
        // move fails low is searched again with the open window.
        stats.bestRootScore = -MATE_SCORE;
        b->plyLimit = b->undoTop + ROOT_PLY_LIMIT;
        float windowLow = -ROOT_BOUND, windowHigh = ROOT_BOUND;
        const float last = stats.previousRootScore;
        if (params.aspiration > 0 && !firstIteration && !widened && std::fabs(last) < ROOT_BOUND) {
            const float width = static_cast<float>(params.aspiration) * NULL_WINDOW;
            windowLow = std::max(-ROOT_BOUND, last - width);
            windowHigh = std::min(ROOT_BOUND, last + width);
        }
        widened = false;
        float alpha = windowLow;
        bool scored = false;
        bool bestChanged = false;
        int tried = 0;
        for (int i = 0; i < count;) {
            stats.rootMoveIndex = i;
            const Move m = list[i];
            currentRootMove.store(packRootMove(m), std::memory_order_relaxed);
            ++stats.searchMoves;
            doMove(b, &m);
            if (inCheck(b, side)) {
                undoMove(b);
                for (int k = i; k + 1 < count; k++) list[k] = list[k + 1];
                count--;
                continue;
            }
            b->sideToMove = -side;
            const int childDepth = stats.iterationDepth - ONE_PLY;
            float v;
            if (params.pvs && tried > 0) {
                v = -search(b, maxNullMove, verify, -alpha - NULL_WINDOW, -alpha, childDepth);
                if (v > alpha && !stopped())
                    v = -search(b, maxNullMove, verify, -windowHigh, -alpha, childDepth);
            } else {
                v = -search(b, maxNullMove, verify, -windowHigh, -alpha, childDepth);
            }
            if (v >= windowHigh && windowHigh < ROOT_BOUND && !stopped()) {
                windowHigh = ROOT_BOUND;
                v = -search(b, maxNullMove, verify, -windowHigh, -alpha, childDepth);
            }
            b->sideToMove = side;
            undoMove(b);
            tried++;

            // A move whose search was aborted has no score, nor has one
            // that failed low against an aspiration window.
            int position = i;
            bool mateFound = false;
            if (v > stats.bestRootScore && !stopped() &&
                (v > windowLow || windowLow <= -ROOT_BOUND)) {
                if (i > 0)
                    bestChanged = true;
                scored = true;
                returnMove = m;
                stats.bestRootMove = m;
                stats.bestRootScore = v;
                if (stats.searchGenerated > flags.postThreshold.load(std::memory_order_relaxed))
                    postLines();
                // The best moves so far go first in the next iteration.
                for (int k = i; k > 0; k--) list[k] = list[k - 1];
                list[0] = m;
                position = 0;
                watch.newBest(m);
                mateFound = v >= ROOT_BOUND && stats.iterationDepth > FIRST_ITERATION_DEPTH &&
                            mateSettles(v, stats.iterationDepth, params);
                alpha = std::max(alpha, v);
                rootResultReady = true;
            }
            // A move-now request waits for the first finished root move.
            if (rootResultReady && moveNowRequest)
                stopSearch = true;
            if (mateFound) break;
            if (rootHooks.flushHash) rootHooks.flushHash();

            // Soft budget: stop once the score holds up, never after the
            // first move of the list, and never in the two-ply iteration.
            const std::uint64_t soft = softBudget(bestChanged, stableIterations);
            if (!firstIteration && position != 0 && soft != 0 &&
                stats.bestRootScore > stats.previousRootScore - SOFT_STOP_FALL &&
                elapsed() > soft) {
                stopSearch = true;
            }
            if (stopped()) break;
            i++;
        }
        stats.rootMoves = count;

        if (!scored && windowLow > -ROOT_BOUND && !stopped()) {
            widened = true;
            continue;
        }

        // An iteration stopped before its first move was scored leaves the
        // result of the one before, whose move returnMove still holds.
        if (!scored && !firstIteration) stats.bestRootScore = stats.previousRootScore.load();

        if (firstIteration) {
            firstIteration = false;
            armHardBudget();
            if (count == 0) stats.bestRootScore = inCheck(b, side) ? -MATE_SCORE : drawValue;
        }

        // 9. Deepen while no mate is found, time remains and there is a
        // choice to make.
        const float score = stats.bestRootScore;
        const bool mate = !(std::fabs(std::trunc(score)) <= ROOT_BOUND);
        if ((mate && (!std::isfinite(score) || mateSettles(score, stats.iterationDepth, params))) ||
            stopped() || count <= 1)
            break;
        // The next iteration would be cut by the hard budget at once.
        const std::uint64_t hard = t1.load(std::memory_order_relaxed);
        if (hard != 0 && elapsed() > hard) break;
        stableIterations = bestChanged ? 0 : stableIterations + 1;
        // Careful timing: an iteration begun after half the soft budget
        // would not finish within it.
        if (params.timeCare) {
            const std::uint64_t soft = softBudget(false, stableIterations);
            if (soft != 0 && elapsed() > soft / 2)
                break;
        }
        stats.iterationDepth += ONE_PLY;
        stats.previousRootScore = score;
        if (stats.iterationDepth > maxDepth) break;
    }

    // 10. Show the last finished depth just below the next whole ply.
    if (stats.iterationDepth > maxDepth) stats.iterationDepth -= 1;

    // Something to play even when the very first root move was aborted.
    if (isEmpty(returnMove) && count > 0) {
        if (const Move *m = firstLegal(b, list, list + count)) {
            returnMove = *m;
            stats.bestRootMove = *m;
        }
    }
    findPonderMove(b);
    // A search stopped before it finished any root move has no line or
    // score of its own to report.
    if (rootResultReady)
        postLines();
}
