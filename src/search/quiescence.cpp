// Quiescence search: the tactical tail of a line, captures and queen
// promotions (and, where asked, quiet checks at its first ply), from a
// stand-pat score.
#include <algorithm>

#include "board/make_move.h"
#include "eval/dyn_eval.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/clock_check.h"
#include "search/correction.h"
#include "search/move_order.h"
#include "search/search.h"
#include "search/settings.h"
#include "search/sort.h"

namespace {
const Move NO_MOVE{};

// Stores a quiescence result unless quiescence stores are switched off.
inline void store(Board *b, float score, float alpha, float beta, const Move *move) {
    if (searchParams.quiesceStore)
        writeHash(b, 0, score, alpha, beta, move, 0);
}

// A node in check cannot stand pat: every evasion is tried, and with none
// the side to move is mated.
float evasions(Board *b, float alpha, float beta, int depth) {
    const int side = b->sideToMove;
    refreshCheckMarks(b);
    Move list[MAX_MOVES];
    Move *const end = movegen(b, list);
    stats.quiesceGenerated += static_cast<std::uint64_t>(end - list);
    if (end - list > 1)
        sort(list, end - 1, side);
    float best = -MATE_SCORE;
    float a = alpha;
    const Move *bestMove = &NO_MOVE;
    bool anyLegal = false;
    for (Move *m = list; m < end; m++) {
        doMove(b, m);
        ++stats.quiesceMoves;
        if (inCheck(b, side)) {
            undoMove(b);
            continue;
        }
        anyLegal = true;
        b->sideToMove = -side;
        const float r = -searchq(b, -beta, -a, depth - ONE_PLY);
        b->sideToMove = side;
        undoMove(b);
        if (stopSearch.load(std::memory_order_relaxed))
            return std::max(best, a);
        if (r > best) {
            best = r;
            bestMove = m;
            if (best >= beta)
                break;
            a = std::max(a, best);
        }
    }
    if (!anyLegal) {
        // Mated: true at any depth.
        if (searchParams.quiesceStore)
            writeHash(b, 0, best, -MATE_SCORE, MATE_SCORE, bestMove, 1);
        return best;
    }
    // A mate one move further away.
    if (best > ROOT_BOUND)
        best -= MATE_STEP;
    store(b, best, alpha, beta, bestMove);
    return best;
}
} // namespace

float searchq(Board *b, float alpha, float beta, int depth) {
    // A stopped search returns at once, as the main search does.
    if (stopSearch.load(std::memory_order_relaxed) || (clockCheckDue() && hardBudgetExpired()))
        return drawValue;
    if ((searchParams.quiesceEvasions || searchParams.quiesceChecks) && b->undoTop < b->plyLimit &&
        inCheck(b, b->sideToMove))
        return evasions(b, alpha, beta, depth);

    // 1. Stand pat: the side to move may always decline to capture.
    const int side = b->sideToMove;
    const float dyn = dynEvalInWindow(b, b->undoTop->move.score, SCORE_TOMOVE, alpha, beta);
    const float correction =
        searchParams.correction ? staticCorrection(b, side, searchParams.correction) : 0.0f;
    const float standPat = side * (dyn + b->undoTop->move.score) + SCORE_TOMOVE + correction;

    // 2.
    if (standPat >= beta) return standPat;

    // 3.
    float best = std::max(alpha, standPat);
    float upper = beta;

    // 4. Table entries count at any depth here.
    bool secondLevel;
    const HashEntry *entry = probeHash(b, &secondLevel);
    if (secondLevel) ++stats.secondLevelHits;
    if (entry) {
        const float v = hashToScore(entry->score);
        switch (entry->bound) {
        case BOUND_EXACT:
            return v;
        case BOUND_LOWER:
            if (v >= upper) return v;
            best = std::max(best, v);
            ++stats.lowerInWindow;
            break;
        case BOUND_UPPER:
            if (best >= v) return v;
            upper = std::min(upper, v);
            ++stats.upperInWindow;
            break;
        default:
            break;
        }
    }

    // 5.
    Move list[MAX_MOVES];
    Move *const end = movegenq(b, list);
    const Move *bestMove = &NO_MOVE;

    // Where asked, the first ply of quiescence tries the quiet checks too,
    // after the captures: their answers are searched in full, so that mates
    // and forks just past the horizon show.
    const bool tryChecks = searchParams.quiesceChecks && depth > -ONE_PLY;

    // 6. Nothing to resolve, or the line is as long as it may get.
    if ((end == list && !tryChecks) || b->undoTop >= b->plyLimit) {
        store(b, best, alpha, beta, bestMove);
        return best;
    }

    // 7.
    const int count = static_cast<int>(end - list);
    stats.quiesceGenerated += static_cast<std::uint64_t>(count);
    // Captures by victim and attacker, or by the score they lead to.
    std::int32_t keys[MAX_MOVES];
    const bool keyed = searchParams.mvvLva != 0;
    if (keyed)
        orderCaptures(b, list, end, keys);
    else if (count > 1)
        sort(list, end - 1, side);

    // Makes a move and searches the position it leads to; true when the
    // node is done with best as its score: the search was stopped (an
    // aborted child's score is no result, nothing is stored) or the move
    // cut. An illegal move is taken back and changes nothing.
    auto searchMove = [&](const Move *m) {
        doMove(b, m);
        ++stats.quiesceMoves;
        if (inCheck(b, side)) {
            undoMove(b);
            return false;
        }
        b->sideToMove = -side;
        const float r = -searchq(b, -upper, -best, depth - ONE_PLY);
        b->sideToMove = side;
        undoMove(b);
        if (stopSearch.load(std::memory_order_relaxed))
            return true;
        if (r > best) {
            best = r;
            bestMove = m;
            if (r >= upper) {
                if (r > ROOT_BOUND)
                    best = r - MATE_STEP;
                store(b, best, alpha, beta, bestMove);
                return true;
            }
        }
        return false;
    };

    // 8.
    const float futilityMargin = static_cast<float>(searchParams.futilityMargin) / 64.0f;
    for (Move *m = list; m < end; m++) {
        if (keyed) {
            pickBest(m, end, keys + (m - list));
            // Captures that lose material come last; where asked, they are
            // not tried at all.
            if (searchParams.quiesceSee && keys[m - list] < KEY_GOOD_CAPTURE)
                break;
        }
        // Futility: a capture that cannot lift the score to the best so far
        // even with the margin to spare is not worth making.
        if (side * (dyn + m->score) - SCORE_TOMOVE + correction + futilityMargin <= best)
            continue;
        if (searchMove(m))
            return best;
    }

    if (tryChecks) {
        refreshCheckMarks(b);
        Move *const quietEnd = movegen(b, list);
        for (Move *m = list; m < quietEnd; m++) {
            if (!m->givesCheck || !isQuiet(*m))
                continue;
            if (searchMove(m))
                return best;
        }
    }

    // 9. Stored against the window this call received.
    store(b, best, alpha, beta, bestMove);
    return best;
}
