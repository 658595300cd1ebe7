// Main alpha-beta search: repetition test, transposition table, endgame
// knowledge, verified null move, check extension, enhanced transposition
// cutoffs, internal iterative deepening and futility at the horizon.
#include "search/search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/make_move.h"
#include "eval/dyn_eval.h"
#include "eval/endgame.h"
#include "eval/eval.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/clock_check.h"
#include "search/correction.h"
#include "search/move_order.h"
#include "search/settings.h"
#include "search/sort.h"

std::atomic<bool> stopSearch{false};
float drawValue = 0.0f;

namespace {
int contemptSide = 1;
float contemptPawns = 0.0f;

// The draw's value for the side to move at this node.
inline float repetitionDraw(const Board *b) {
    if (contemptPawns == 0.0f)
        return drawValue;
    return b->sideToMove == contemptSide ? drawValue - contemptPawns : drawValue + contemptPawns;
}
} // namespace

const Move *firstLegal(Board *b, const Move *list, const Move *end) {
    const int side = b->sideToMove;
    for (const Move *m = list; m < end; m++) {
        doMove(b, m);
        const bool legal = !inCheck(b, side);
        undoMove(b);
        if (legal)
            return m;
    }
    return nullptr;
}

void setDrawContempt(int rootSide, float contempt) {
    contemptSide = rootSide;
    contemptPawns = contempt;
}

std::int32_t maxNullMove = 768;
std::int32_t extCheck = 256;
std::int32_t extLevel = 1280;
std::int32_t extThreat = 64;
const float SCORE_TOMOVE = 0.125f;

SearchStats stats;

namespace {

// A null move needs more than this much material (rook 10, bishop and
// knight 6, queen 18, pawn 1) on the side to move: with less, zugzwang is
// too likely.
constexpr int NULL_MOVE_MATERIAL = 10;
// Nodes this deep look at their children's table entries before making
// any move; nodes deeper than IID_MIN_DEPTH search for a missing table
// move IID_REDUCTION shallower.
constexpr int ETC_MIN_DEPTH = 3 * ONE_PLY;
constexpr int IID_MIN_DEPTH = 2 * ONE_PLY;
constexpr int IID_REDUCTION = 2 * ONE_PLY;
// The check test searches this much shallower to see whether the
// extension is worth it.
constexpr int CHECK_TEST_REDUCTION = 3 * ONE_PLY;
// Late quiet moves are reduced from this depth on; quiet piece moves to
// squares a pawn attacks are skipped up to QUIET_PRUNE_MAX_DEPTH.
constexpr int LMR_MIN_DEPTH = 3 * ONE_PLY;
constexpr int QUIET_PRUNE_MAX_DEPTH = 2 * ONE_PLY;
// Very late quiet moves of nodes this deep are reduced a ply more.
constexpr int LMR_LATE_MIN_DEPTH = 5 * ONE_PLY;

// Razoring looks at nodes of at most this depth.
constexpr int RAZOR_MAX_DEPTH = 2 * ONE_PLY;
// Scores beyond this are mates: no static shortcut near them.
constexpr float MATE_BOUND = 100.0f;
// Nodes this deep may test their table move for a singular extension, with
// a table result at most this much shallower.
constexpr int SINGULAR_MIN_DEPTH = 8 * ONE_PLY;
constexpr int SINGULAR_TABLE_SLACK = 3 * ONE_PLY;
// Probable cuts look at nodes this deep, searching captures this much
// shallower.
constexpr int PROBCUT_MIN_DEPTH = 5 * ONE_PLY;
constexpr int PROBCUT_REDUCTION = 4 * ONE_PLY;

// The extension a move earns beyond the standard ones where asked: taking
// back on the square where the last move captured a piece of the same
// value completes a trade the horizon would otherwise split; a pawn
// reaching its seventh rank threatens to queen.
int tacticalExtension(const Board *b, const Move &m, const SearchParams &params) {
    int ext = 0;
    const UndoEntry &last = *b->undoTop;
    if (params.recaptureExt > 0 && m.isCapture && last.captured != 0 && m.to == last.move.to &&
        orderValue(pieceAt(b, m.to)) == orderValue(last.captured))
        ext = params.recaptureExt;
    if (params.pawnPushExt > 0 && std::abs(m.piece) == PAWN &&
        rankOf(m.to) == (m.piece > 0 ? 6 : 1))
        ext = std::max(ext, params.pawnPushExt);
    return ext;
}

// Logarithmic late-move reduction, 1/256 ply, by remaining plies and by
// the number of moves already tried: 0.75 + ln(plies) ln(moves) / 2.25.
constexpr int LOG_TABLE_SIZE = 64;
struct LogReductions {
    std::int16_t table[LOG_TABLE_SIZE][LOG_TABLE_SIZE];
    LogReductions() {
        for (int d = 0; d < LOG_TABLE_SIZE; d++)
            for (int m = 0; m < LOG_TABLE_SIZE; m++)
                table[d][m] = d == 0 || m == 0
                                  ? 0
                                  : static_cast<std::int16_t>(std::lrint(
                                        ONE_PLY * (0.75 + std::log(d) * std::log(m) / 2.25)));
    }
};
const LogReductions logReductions;

inline int logReduction(int depth, int tried) {
    const int plies = std::min(depth / ONE_PLY, LOG_TABLE_SIZE - 1);
    return logReductions.table[plies][std::min(tried, LOG_TABLE_SIZE - 1)];
}

// Static scores of the nodes of the current line by ply, each for the
// side to move there, so that a node can tell whether its side stands
// better than two plies before; UNKNOWN_STATIC where a node took none (in
// check, or not yet).
constexpr float UNKNOWN_STATIC = -2 * MATE_SCORE;
constexpr int STATIC_PLIES = MAX_SEARCH_PLY + 64;
float staticAtPly[STATIC_PLIES];

// Check stamps grow by 2 per check test; far below the 32-bit limit they
// start again.
constexpr std::int32_t CHECK_STAMP_LIMIT = 1 << 30;

const Move NO_MOVE{};

int nullMoveMaterial(const Board *b, int side) {
    auto count = [b, side](int kind) { return b->pieceList[side * kind + 6].count; };
    return 10 * count(ROOK) + 6 * count(BISHOP) + 18 * count(QUEEN) + 6 * count(KNIGHT) +
           count(PAWN);
}

// Whether a pawn of `side` attacks the square.
inline bool pawnAttacks(const Board *b, int square, int side) {
    const int rank = rankOf(square) - side, file = fileOf(square);
    if (rank < 0 || rank > 7)
        return false;
    return (file > 0 && pieceAt(b, squareCode(rank, file - 1)) == side * PAWN) ||
           (file < 7 && pieceAt(b, squareCode(rank, file + 1)) == side * PAWN);
}

// Whether the piece of `side` just moved to `square` stands where the
// enemy takes it for nothing: attacked, and guarded by no other own piece.
inline bool hangs(const Board *b, int square, int side) {
    const bool attacked = side > 0 ? attackb(b, square) != 0 : attackw(b, square) != 0;
    return attacked && (side > 0 ? attackw(b, square) == 0 : attackb(b, square) == 0);
}

// Whether a piece of `side` just moved to `square` is lost there: taken for
// nothing (`unguarded`) or by a piece of less worth (`byLesser`).
inline bool loses(const Board *b, int square, int side, bool unguarded, bool byLesser) {
    return (unguarded && hangs(b, square, side)) || (byLesser && attackedByLesser(b, square, side));
}

inline bool stopped() { return stopSearch.load(std::memory_order_relaxed); }

// Search of a node below the horizon or above it, as the depth says.
inline float searchOrQuiesce(Board *b, int nullReduction, int verify, float alpha, float beta,
                             int depth) {
    return depth > 0 ? search(b, nullReduction, verify, alpha, beta, depth)
                     : searchq(b, alpha, beta, depth);
}

// Score of a move's child in a null-window search at `bound`, from the
// mover's side; false (and nothing searched) for an illegal move.
bool nullWindowProbe(Board *b, Move *m, int verify, float bound, int depth, float *score) {
    const int side = b->sideToMove;
    doMove(b, m);
    if (inCheckSig(b)) {
        undoMove(b);
        return false;
    }
    b->sideToMove = -side;
    *score = -searchOrQuiesce(b, maxNullMove, verify, -bound, -bound + NULL_WINDOW, depth);
    b->sideToMove = side;
    undoMove(b);
    return true;
}

// Table entry of the position, counting the probe and a second-slot hit.
inline HashEntry *probe(const Board *b) {
    bool secondLevel;
    HashEntry *e = probeHash(b, &secondLevel);
    if (secondLevel) ++stats.secondLevelHits;
    return e;
}

// Square tables of the nodes above that built their own, so that each can
// give its parent's tables back. The key says for which position the
// tables in force were built: a node searched again at once (internal
// deepening, the null move, the check test) keeps the tables it has.
struct SavedTables {
    float values[13][128];
    float score;
    std::uint64_t builtFor;
};
constexpr int SAVED_TABLES = MAX_SEARCH_PLY;
SavedTables savedTables[SAVED_TABLES];
int savedCount = 0;
std::uint64_t tablesBuiltFor = 0;

// Builds tables of the node's own position; false where it keeps its
// parent's (no room left, drawn material).
bool ownTables(Board *b) {
    if (b->mainKey == tablesBuiltFor || savedCount == SAVED_TABLES)
        return false;
    SavedTables &saved = savedTables[savedCount];
    std::memcpy(saved.values, b->pieceSquareValue, sizeof saved.values);
    saved.score = b->undoTop->move.score;
    saved.builtFor = tablesBuiltFor;
    if (!evalInSearch(b))
        return false;
    ++savedCount;
    tablesBuiltFor = b->mainKey;
    return true;
}

void restoreTables(Board *b) {
    const SavedTables &saved = savedTables[--savedCount];
    std::memcpy(b->pieceSquareValue, saved.values, sizeof saved.values);
    b->undoTop->move.score = saved.score;
    tablesBuiltFor = saved.builtFor;
}

} // namespace

void noteRootTables(const Board *b) {
    tablesBuiltFor = b->mainKey;
    savedCount = 0;
}

void refreshCheckMarks(Board *b) {
    if (b->whiteCheckStamp > CHECK_STAMP_LIMIT || b->blackCheckStamp > CHECK_STAMP_LIMIT) {
        std::memset(b->checkMark, 0, sizeof b->checkMark);
        b->whiteCheckStamp = 1;
        b->blackCheckStamp = 1;
    }
    const int side = b->sideToMove;
    b->sideToMove = -side;
    inCheckSig(b);
    b->sideToMove = side;
}

float search(Board *b, int nullReduction, int verify, float alpha, float beta, int depth) {
    // 1. Hard budget: the clock is read every few hundred nodes. Once the
    // search is stopped every node returns at once; otherwise each one
    // below the stop would still search its null move, its shallower
    // searches and its first move before its loop saw the flag, which deep
    // in an ending takes seconds.
    if (stopped() || (clockCheckDue() && hardBudgetExpired()))
        return drawValue;

    // 2. A position of the current line or of the game repeated, or fifty
    // moves without capture or pawn move: a draw, whatever the table says.
    const std::uint64_t key = b->mainKey;
    std::uint32_t repSlot = repIndex(b);
    while (b->repTable[repSlot] != 0) {
        if (b->repTable[repSlot] == key)
            return repetitionDraw(b);
        repSlot = (repSlot + 1) & REP_TABLE_MASK;
    }
    if (b->halfmoveClock >= 100)
        return repetitionDraw(b);

    // 3. Transposition table: deep enough entries end the node or narrow
    // what it needs; bounds inside the window forbid the null move, whose
    // verdict the table already contradicts.
    const std::uint32_t lock = lockOf(key);
    HashEntry *entry = probe(b);
    const bool hadEntry = entry != nullptr;
    if (entry && (entry->depth >= depth || entry->terminal)) {
        const float v = hashToScore(entry->score);
        switch (entry->bound) {
        case BOUND_EXACT:
            ++stats.exactReturns;
            return v;
        case BOUND_UPPER:
            if (alpha >= v) {
                ++stats.alphaReturns;
                return v;
            }
            if (v < beta) {
                nullReduction = 0;
                ++stats.upperInWindow;
            }
            break;
        case BOUND_LOWER:
            if (v >= beta) {
                ++stats.betaReturns;
                return v;
            }
            if (v > alpha) {
                nullReduction = 0;
                ++stats.lowerInWindow;
            }
            break;
        default:
            break;
        }
    }

    // 4. Positions with a known result need no search.
    float known;
    if (endgame(b, &known)) return known;

    // 5.
    const int side = b->sideToMove;
    const bool inCheckHere = inCheck(b, side) != 0;

    // Near the horizon a null-window node may take its verdict from the
    // static score: far enough above beta it is the node's result; far
    // below alpha only captures can save the node, and when the quiescence
    // search agrees, its verdict is the node's.
    const SearchParams &params = searchParams;
    const bool staticNull = params.staticNull > 0 && depth <= params.staticNullDepth * ONE_PLY &&
                            std::fabs(beta) < MATE_BOUND;
    const bool razor =
        params.razor > 0 && depth <= RAZOR_MAX_DEPTH && std::fabs(alpha) < MATE_BOUND;
    const bool nullWindowHere = beta - alpha <= NULL_WINDOW;
    const bool shortcuts = (staticNull || razor) && !inCheckHere && nullWindowHere;
    const bool nullMayTry = nullReduction != 0 && !inCheckHere && depth > ONE_PLY &&
                            nullMoveMaterial(b, side) > NULL_MOVE_MATERIAL;
    // The null move may ask for the same static score.
    const bool nullNeedsStatic =
        nullMayTry && ((params.nullStatic && nullWindowHere) || params.nullEval > 0);
    float standPat = 0.0f;
    if (shortcuts || nullNeedsStatic)
        standPat = side * (dynEvalInWindow(b, b->undoTop->move.score, SCORE_TOMOVE, alpha, beta) +
                           b->undoTop->move.score) +
                   SCORE_TOMOVE;
    if (params.correction && (shortcuts || nullNeedsStatic))
        standPat += staticCorrection(b, side, params.correction);
    const int linePly = static_cast<int>(b->undoTop - b->rootEntry);
    const bool tracksStatic = params.improving > 0 && linePly >= 0 && linePly < STATIC_PLIES;
    if (tracksStatic)
        staticAtPly[linePly] =
            (shortcuts || nullNeedsStatic) && !inCheckHere ? standPat : UNKNOWN_STATIC;
    if (shortcuts) {
        // Margins are given in 1/64 pawn per ply.
        const float marginScale = static_cast<float>(depth) / (64.0f * ONE_PLY);
        if (staticNull && standPat - params.staticNull * marginScale >= beta) {
            ++stats.staticNullCutoffs;
            return standPat - params.staticNull * marginScale;
        }
        if (razor && standPat + params.razor * marginScale <= alpha) {
            const float v = searchq(b, alpha, beta, 0);
            if (v <= alpha) return v;
        }
    }

    // 6. Null move: if passing still reaches beta, a real move would too.
    // Verification keeps zugzwang positions from being cut. Where asked,
    // only null-window nodes whose static score reaches beta pass: below
    // it passing rarely holds, and the try is wasted.
    if (nullMayTry && (!params.nullStatic || (nullWindowHere && standPat >= beta))) {
        ++stats.nullTries;
        int reduced = depth - nullReduction - ONE_PLY;
        if (params.nullDepth > 0)
            reduced -= depth / (params.nullDepth * ONE_PLY) * ONE_PLY;
        // Far above beta the null move may search shallower still.
        if (params.nullEval > 0 && standPat > beta)
            reduced -= std::min(static_cast<int>((standPat - beta) * 64.0f / params.nullEval), 3) *
                       ONE_PLY;
        b->sideToMove = -side;
        const float s = -searchOrQuiesce(b, 0, verify, -beta, -beta + NULL_WINDOW, reduced);
        b->sideToMove = side;
        if (s >= beta) {
            if (!verify) {
                ++stats.nullCutoffs;
                return s;
            }
            const float v =
                searchOrQuiesce(b, maxNullMove, 0, beta - NULL_WINDOW, beta, depth - ONE_PLY);
            if (v >= beta) {
                ++stats.nullCutoffs;
                return s;
            }
        } else {
            ++stats.nullFails;
        }
    }

    // 7. Check extension, unless the checking move was extended already;
    // a reduced test that fails low takes a ply back. Without the test
    // every check is extended, which costs less than the test itself.
    if (inCheckHere) {
        const int extended = b->undoTop->move.givesCheck ? depth : depth + extCheck;
        if (searchParams.checkTest) {
            const float v = searchOrQuiesce(b, maxNullMove, verify, alpha, alpha + NULL_WINDOW,
                                            extended - CHECK_TEST_REDUCTION);
            depth = (v <= alpha && extended > ONE_PLY) ? extended - ONE_PLY : extended;
        } else {
            depth = extended;
        }
    }

    // Deep enough nodes judge the lines below them by square tables of
    // their own position; the moves generated next carry those values.
    const bool tablesOwned =
        params.tableDepth > 0 && depth >= params.tableDepth * ONE_PLY && ownTables(b);

    // 8. Check marks of the moves that would check the other king, then
    // the moves. Every mark is used right after the call that wrote it, so
    // the stamps can start again before they could overflow in a long
    // analysis.
    refreshCheckMarks(b);
    Move list[MAX_MOVES];
    Move *const end = movegen(b, list);
    const int count = static_cast<int>(end - list);
    if (depth > 0)
        stats.searchGenerated += static_cast<std::uint64_t>(count);
    else
        stats.quiesceGenerated += static_cast<std::uint64_t>(count);

    // Probable cut: where a capture that does not give up its capturer's
    // value beats beta by a wide margin in a much shallower search, the
    // full search would most likely cut too.
    if (params.probCut > 0 && nullWindowHere && !inCheckHere && depth >= PROBCUT_MIN_DEPTH &&
        std::fabs(beta) < MATE_BOUND) {
        const float probBeta = beta + static_cast<float>(params.probCut) / 64.0f;
        const int probDepth = depth - PROBCUT_REDUCTION;
        for (Move *m = list; m < end; m++) {
            if (!m->isCapture || orderValue(pieceAt(b, m->to)) < orderValue(m->piece))
                continue;
            float v;
            if (!nullWindowProbe(b, m, verify, probBeta, probDepth, &v))
                continue;
            if (stopped())
                break;
            if (v >= probBeta) {
                writeHash(b, probDepth + ONE_PLY, v, alpha, beta, m, 0);
                if (tablesOwned)
                    restoreTables(b);
                return v;
            }
        }
    }

    // 9. Enhanced transposition cutoff: a child already known to be bad
    // enough for the opponent cuts without making a move. The child key is
    // formed for single piece moves only; other moves are passed over.
    // All child keys come first and their buckets are fetched together:
    // probed one by one, each probe would wait for its own cache miss.
    if (params.etc && depth >= ETC_MIN_DEPTH) {
        std::uint64_t childKeys[MAX_MOVES];
        for (int i = 0; i < count; i++) {
            const Move *m = list + i;
            const std::uint64_t *pieceKeys = &hashKeys[m->piece + 6][0][0];
            const std::uint64_t childKey = key ^ pieceKeys[(m->from / 4) * 4] ^
                                           pieceKeys[(m->to / 4) * 4] ^
                                           hashKeys[pieceAt(b, m->to) + 6][m->to / 4][0];
            childKeys[i] = childKey;
            prefetchHashBucket(childKey, -side);
        }
        for (Move *m = list; m < end; m++) {
            if (!isSingleMove(m->type))
                continue;
            const HashEntry *child =
                findHashEntry(childKeys[m - list], -side, rightsAfterSingleMove(b, m, side));
            if (!child || !(child->depth >= depth - ONE_PLY || child->terminal)) continue;
            if (child->bound != BOUND_EXACT && child->bound != BOUND_UPPER) continue;
            float v = -hashToScore(child->score);
            if (v >= beta) {
                if (v > ROOT_BOUND) v -= MATE_STEP;
                ++stats.preCuts;
                writeHash(b, depth, v, alpha, beta, m, 0);
                if (tablesOwned)
                    restoreTables(b);
                return v;
            }
        }
    }

    // 10. With dynamic ordering the moves are picked by key in the loop.
    const bool keyed = params.keyedOrder();
    if (count > 1 && !keyed)
        sort(list, end - 1, side);

    // 11. Table move first; without one, a shallower search finds it. A
    // move an earlier search kept was found for other windows and lines,
    // and orders worse than no table move at all: only its result counts.
    const HashEntry *moveEntry = nullptr;
    const bool keptEarlier = entry && entry->stale && !entry->loaded && params.tableKeep;
    const bool ownEntry = entry && entry->lock == lock && !keptEarlier;
    if (ownEntry && entry->depth >= depth - IID_REDUCTION) {
        moveEntry = entry;
    } else if (params.iir > 0 && depth >= params.iir * ONE_PLY) {
        // Cheaper than the shallower search: a node that knows no good
        // move is most likely not on the main line, and is searched a ply
        // shallower with what move the table has.
        if (ownEntry)
            moveEntry = entry;
        else
            depth -= ONE_PLY;
    } else if (depth > IID_MIN_DEPTH) {
        search(b, maxNullMove, verify, alpha, beta, depth - IID_REDUCTION);
        // A shallower entry found at first gives way to the deeper move
        // the internal search has just stored, where that is asked for.
        if (!hadEntry || params.keepIidMove)
            moveEntry = probe(b);
    }
    bool tableMoveFirst = false;
    if (moveEntry) {
        ++stats.hashMoves;
        int from, to, type;
        if (hashMove(moveEntry, &from, &to, &type)) {
            for (Move *m = list; m < end; m++) {
                if (m->from == from && m->to == to && m->type == type) {
                    swapMoves(m, list);
                    tableMoveFirst = true;
                    break;
                }
            }
        }
    }
    // The other moves' keys wait until the table move has failed to cut,
    // which it mostly does not.
    std::int32_t keys[MAX_MOVES];
    bool keysReady = !keyed || !tableMoveFirst;
    if (keyed && !tableMoveFirst)
        orderMoves(b, list, end, side, keys);
    else if (keyed)
        keys[0] = KEY_TABLE_MOVE;

    // Singular extension: where the table says the table move holds the
    // node, and a shallower null-window search finds no other move close
    // to its score, the table move alone keeps the node and is searched a
    // ply deeper. The test runs before the position joins the line, as its
    // children are searched for this node, not below it; lines already
    // twice as long as the iteration extend no further.
    bool singular = false;
    if (params.singular > 0 && tableMoveFirst && count > 1 && !inCheckHere &&
        depth >= SINGULAR_MIN_DEPTH && entry && entry->lock == lock && moveEntry == entry &&
        (entry->bound == BOUND_LOWER || entry->bound == BOUND_EXACT) &&
        entry->depth >= depth - SINGULAR_TABLE_SLACK &&
        std::fabs(hashToScore(entry->score)) < MATE_BOUND &&
        (b->undoTop - b->rootEntry) * ONE_PLY < 2 * stats.iterationDepth.load()) {
        const float margin =
            static_cast<float>(params.singular) * static_cast<float>(depth) / (64.0f * ONE_PLY);
        const float singularBeta = hashToScore(entry->score) - margin;
        const int testDepth = depth / 2 - ONE_PLY;
        if (keyed && !keysReady) {
            orderMoves(b, list + 1, end, side, keys + 1);
            keysReady = true;
        }
        singular = true;
        for (Move *m = list + 1; m < end; m++) {
            if (keyed)
                pickBest(m, end, keys + (m - list));
            float v;
            if (!nullWindowProbe(b, m, verify, singularBeta, testDepth, &v))
                continue;
            if (stopped() || v >= singularBeta) {
                singular = false;
                break;
            }
        }
    }

    // 12. From here on the position is part of the line.
    b->repTable[repSlot] = key;

    // 13.
    const float dyn = dynEvalInWindow(b, b->undoTop->move.score, SCORE_TOMOVE, alpha, beta);
    const float staticScore = side * (dyn + b->undoTop->move.score) + SCORE_TOMOVE;
    const float correction =
        params.correction ? staticCorrection(b, side, params.correction) : 0.0f;
    const float futilityMargin = static_cast<float>(params.futilityMargin) / 64.0f;
    float best = -MATE_SCORE;
    float a = alpha;
    bool noMove = true;
    // Whether a move has passed the legality test. The horizon clears
    // noMove before that test, so noMove alone cannot tell a stalemate
    // there from a node whose moves were left out.
    bool legalSeen = false;
    const Move *bestMove = &NO_MOVE;
    // A side whose static score has not risen since its last move here is
    // less likely to find a move that beats alpha late in the list.
    bool improving = true;
    if (tracksStatic) {
        const float staticHere = staticScore + correction;
        if (!inCheckHere && linePly >= 2 && staticAtPly[linePly - 2] != UNKNOWN_STATIC)
            improving = staticHere > staticAtPly[linePly - 2];
        staticAtPly[linePly] = inCheckHere ? UNKNOWN_STATIC : staticHere;
    }

    // 14. Moves in order. Late quiet moves may be reduced (and searched
    // again at full depth if they beat alpha) or, near the horizon, not
    // tried at all; after the first move a null window asks only whether a
    // move beats the best so far.
    const bool mayReduce =
        (params.lmrReduction > 0 || params.lmrLog > 0) && !inCheckHere && depth >= LMR_MIN_DEPTH;
    const int pliesLeft = (depth + ONE_PLY - 1) / ONE_PLY;
    const int lateMoves = params.lmpMoves > 0 && !inCheckHere && pliesLeft <= params.lmpDepth
                              ? std::max(1, params.lmpMoves * pliesLeft / (improving ? 1 : 2))
                              : MAX_MOVES;
    const bool quietPrune = params.quietPrune && !inCheckHere && depth <= QUIET_PRUNE_MAX_DEPTH;
    // Above the horizon a quiet move must promise the futility margin for
    // every ply left to be worth a search.
    const bool deepFutility = params.futilityDepth > 0 && !inCheckHere &&
                              pliesLeft <= params.futilityDepth && std::fabs(alpha) < MATE_BOUND;
    const float deepFutilityMargin = futilityMargin * static_cast<float>(pliesLeft);
    const bool tacticalExtensions = params.recaptureExt > 0 || params.pawnPushExt > 0;
    // Near the horizon the ordering keys may rule moves out: captures that
    // lose the capturer, and quiet moves whose history says they fail.
    const bool badCapturePrune =
        keyed && params.mvvLva && !inCheckHere && pliesLeft <= params.badCaptureDepth;
    const bool historyPrune =
        keyed && params.history && !inCheckHere && pliesLeft <= params.historyPruneDepth;
    const bool hangPrune = params.hangPrune > 0 && !inCheckHere && pliesLeft <= params.hangPrune;
    const bool lesserPrune =
        params.lesserPrune > 0 && !inCheckHere && pliesLeft <= params.lesserPrune;
    const bool safetyPrune = hangPrune || lesserPrune;
    const bool captureHistory = keyed && params.mvvLva && params.captureHistory > 0;
    int tried = 0, quietTried = 0;
    for (Move *m = list; m < end; m++) {
        if (keyed && (m > list || !tableMoveFirst)) {
            if (!keysReady) {
                orderMoves(b, m, end, side, keys + (m - list));
                keysReady = true;
            }
            pickBest(m, end, keys + (m - list));
        }
        const bool quiet = isQuiet(*m) && !m->givesCheck;
        // A piece is left out only once the node has a score from another
        // move: at the horizon an illegal first move clears noMove too, and
        // leaving out all the rest would score the node as mated.
        const bool pieceMove = safetyPrune && quiet && !noMove && best > -MATE_SCORE &&
                               std::abs(m->piece) != PAWN && std::abs(m->piece) != KING;
        const bool mayHang = pieceMove && hangPrune, mayBeLost = pieceMove && lesserPrune;
        if (quiet && !noMove && quietTried >= lateMoves)
            continue;
        if ((badCapturePrune || historyPrune) && !noMove && keysReady &&
            (m > list || !tableMoveFirst)) {
            const std::int32_t key = keys[m - list];
            if (badCapturePrune && !isQuiet(*m) && !m->givesCheck && key >= KEY_BAD_CAPTURE &&
                key < KEY_COUNTER)
                continue;
            if (historyPrune && quiet && key < KEY_COUNTER &&
                orderTables.history[m->piece + 6][m->to / 4] < 0)
                continue;
        }
        // Near the horizon a piece put where a pawn takes it is not worth
        // a look.
        if (quietPrune && quiet && !noMove && std::abs(m->piece) != PAWN &&
            std::abs(m->piece) != KING && pawnAttacks(b, m->to, -side))
            continue;
        if (m->givesCheck) ++stats.checkExtensions;
        int extension = moveExtension(m->givesCheck, count, depth);
        if (tacticalExtensions)
            extension = std::max(extension, tacticalExtension(b, *m, params));
        const int next = depth - ONE_PLY + extension + (singular && m == list ? ONE_PLY : 0);
        const bool nullWindow = params.pvs && tried > 0 && beta - a > NULL_WINDOW;
        const float childBeta = nullWindow ? a + NULL_WINDOW : beta;

        float s;
        if (next > 0 && b->undoTop < b->plyLimit) {
            if (deepFutility && quiet && !noMove) {
                const float estimate =
                    side * (dyn + m->score) - SCORE_TOMOVE + correction + deepFutilityMargin;
                if (estimate <= a) {
                    best = std::max(best, estimate);
                    continue;
                }
            }
            ++stats.searchMoves;
            doMove(b, m);
            if (inCheckSig(b)) {
                undoMove(b);
                continue;
            }
            legalSeen = true;
            if (loses(b, m->to, side, mayHang, mayBeLost)) {
                undoMove(b);
                continue;
            }
            noMove = false;
            b->sideToMove = -side;
            int reduction = 0;
            if (mayReduce && quiet && tried >= params.lmrMoves &&
                !(keyed && keys[m - list] >= KEY_COUNTER)) {
                int r;
                if (params.lmrLog > 0) {
                    r = logReduction(depth, tried) * params.lmrLog / 100;
                    // Lines that may become the principal one keep more depth.
                    if (beta - a > NULL_WINDOW)
                        r -= ONE_PLY;
                } else {
                    r = params.lmrReduction;
                    if (params.lmrLate > 0 && tried >= params.lmrLate &&
                        depth >= LMR_LATE_MIN_DEPTH)
                        r += ONE_PLY;
                    // A line that may become the principal one is where a
                    // reduced move's mistake costs the game.
                    if (beta - a > NULL_WINDOW)
                        r -= params.lmrPv;
                }
                // A move that failed more often than it cut is reduced a
                // ply more.
                if (params.lmrHistory && orderTables.history[m->piece + 6][m->to / 4] < 0)
                    r += ONE_PLY;
                if (!improving)
                    r += params.improving;
                // A move that attacks a greater piece asks for an answer
                // that a shallower search may not find.
                if (params.lmrThreat && threatensGreater(b, m->to, side))
                    r = 0;
                // So does a piece that leaves a square where a pawn takes it.
                if (params.lmrEscape && std::abs(m->piece) != PAWN && std::abs(m->piece) != KING &&
                    pawnAttacks(b, m->from, -side))
                    r = 0;
                reduction = std::clamp(r, 0, next - ONE_PLY);
            }
            s = -search(b, maxNullMove, verify, -childBeta, -a, next - reduction);
            if (reduction > 0 && s > a && !stopped())
                s = -search(b, maxNullMove, verify, -childBeta, -a, next);
            if (nullWindow && s > a && s < beta && !stopped())
                s = -search(b, maxNullMove, verify, -beta, -a, next);
            b->sideToMove = side;
            undoMove(b);
        } else {
            // Horizon: a move whose static gain cannot lift the best score
            // (or, where asked, alpha) even by the futility margin is not
            // looked at; its estimate still bounds the node's score.
            noMove = false;
            const float estimate =
                side * (dyn + m->score) - SCORE_TOMOVE + correction + futilityMargin;
            if (estimate <= best) continue;
            if (params.futilityAlpha && estimate <= a) {
                best = estimate;
                continue;
            }
            ++stats.searchMoves;
            doMove(b, m);
            if (inCheck(b, side)) {
                undoMove(b);
                continue;
            }
            legalSeen = true;
            if (loses(b, m->to, side, mayHang, mayBeLost)) {
                undoMove(b);
                continue;
            }
            b->sideToMove = -side;
            s = -searchq(b, -childBeta, -a, next);
            if (nullWindow && s > a && s < beta && !stopped())
                s = -searchq(b, -beta, -a, next);
            b->sideToMove = side;
            undoMove(b);
        }
        tried++;
        if (quiet)
            quietTried++;

        if (stopped()) break;
        if (s > best) {
            best = s;
            bestMove = m;
            if (best >= beta) {
                if (captureHistory) {
                    // A capture that cuts counts up, and the captures
                    // placed before the move that cut count down.
                    if (!isQuiet(*m))
                        noteCaptureCutoff(b, *m, depth);
                    for (const Move *earlier = list; earlier < m; earlier++)
                        if (!isQuiet(*earlier))
                            lowerCaptureHistory(b, *earlier, depth);
                }
                if (keyed && isQuiet(*m)) {
                    noteQuietCutoff(b, *m, depth);
                    // The quiet moves tried first did not cut: they were
                    // ordered too early.
                    if (params.historyMalus)
                        for (const Move *earlier = list; earlier < m; earlier++)
                            if (isQuiet(*earlier))
                                lowerHistory(b, *earlier, depth);
                }
                break;
            }
            a = std::max(a, best);
        }
    }

    // 15. No move tried: mate or stalemate, true at any depth. Where no
    // move passed the legality test although noMove was cleared, the moves
    // not looked at decide: if none of them is legal either, the node is
    // mate or stalemate; if one is, the node left out all its legal moves
    // and fails low.
    float storeAlpha = alpha, storeBeta = beta;
    int terminal = 0;
    if (!noMove && !legalSeen && !stopped()) {
        if (firstLegal(b, list, end) == nullptr)
            noMove = true;
        else if (best <= -MATE_BOUND)
            best = alpha;
    }
    if (noMove) {
        best = inCheckHere ? -MATE_SCORE : drawValue;
        storeAlpha = -MATE_SCORE;
        storeBeta = MATE_SCORE;
        terminal = 1;
    }

    // What the moves achieved against what the static score promised, where
    // the best move kept the material as it was and the result says more
    // than the bound it is.
    if (params.correction && !noMove && !inCheckHere && !stopped() && isQuiet(*bestMove) &&
        std::fabs(best) < MATE_BOUND) {
        const float corrected = staticScore + correction;
        const bool informative = best >= beta    ? best > corrected
                                 : best <= alpha ? best < corrected
                                                 : true;
        if (informative)
            noteSearchResult(b, side, staticScore, best, depth / ONE_PLY);
    }

    // 16. A mate one move further away.
    if (best > ROOT_BOUND) best -= MATE_STEP;

    // 17. An aborted node's score is not a result.
    if (!stopped()) writeHash(b, depth, best, storeAlpha, storeBeta, bestMove, terminal);

    // 18.
    b->repTable[repSlot] = 0;
    if (tablesOwned)
        restoreTables(b);
    return best;
}
