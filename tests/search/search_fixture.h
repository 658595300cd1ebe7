// Shared set-up of the search tests: tables allocated once, budgets off,
// no hooks, a position loaded from FEN.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

// Converts between square names and codes, names and checks moves, and provides the fixture that
// the search tests derive from. Everything works on the global board, so load has to come first. A
// test then either calls searchm for a whole root search, or calls prepareNode followed by
// searchNode or searchq to examine a single node.
inline int sq(const char *name) { return squareCode(name[1] - '1', name[0] - 'a'); }

inline std::string squareName(int code) {
    std::string s;
    s += static_cast<char>('a' + fileOf(code));
    s += static_cast<char>('1' + rankOf(code));
    return s;
}

inline std::string moveName(const Move &m) {
    // No real move starts and ends on the same square, so two zeros can stand for no move.
    if (m.from == 0 && m.to == 0) return "none";
    return squareName(m.from) + squareName(m.to);
}

// Whether the move is one of the position's legal moves.
inline bool isLegalHere(const Move &m) {
    Move list[MAX_MOVES];
    Move *end = movegen(&board, list);
    for (Move *g = list; g < end; g++) {
        // The type has to match as well, so a move with the right squares but the wrong kind is
        // not accepted.
        if (g->from != m.from || g->to != m.to || g->type != m.type) continue;
        doMove(&board, g);
        // movegen can list moves that leave the own king in check, so the move is tried on the
        // board. doMove does not switch sides, hence sideToMove is still the mover; the answer is
        // kept until the move is undone.
        const bool legal = !inCheck(&board, board.sideToMove);
        undoMove(&board);
        return legal;
    }
    return false;
}

class SearchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // GoogleTest calls this once for every suite derived from the fixture, and the flag keeps
        // the tables from being allocated again.
        static bool ready = false;
        if (ready) return;
        ready = true;
        initEval();
        initHash();
        allocHash(&mainHash, 4 << 20);
        allocHash(&pawnHash, 1 << 20);
        allocHash(&whiteHash, 1 << 20);
        allocHash(&blackHash, 1 << 20);
    }
    void SetUp() override {
        t0 = 0;
        t1 = 0;
        rootHooks = RootSearchHooks{};
        flags.noBook = true;
        drawValue = 0.0f;
        breakMove = Move{};
    }
    void TearDown() override {
        // Hooks point to functions of one test, so they are removed before another test can search
        // with them.
        rootHooks = RootSearchHooks{};
        drawValue = 0.0f;
        t0 = 0;
        t1 = 0;
    }
    static void load(const char *fen) { ASSERT_EQ(importEPD(fen), 0) << fen; }

    // What searchm prepares before it calls search on a node of its own.
    static void prepareNode() {
        eval(&board);
        // The current position becomes the root, and the ply limit is measured from the same entry
        // of the undo stack.
        board.rootEntry = board.undoTop;
        board.plyLimit = board.undoTop + MAX_SEARCH_PLY;
        // Marks of 0 differ from stamps of 1, so no square counts as marked at the start.
        std::memset(board.checkMark, 0, sizeof board.checkMark);
        board.whiteCheckStamp = 1;
        board.blackCheckStamp = 1;
        stopSearch = false;
        purgeHash();
    }
    static float searchNode(int depth, float alpha = -ROOT_BOUND, float beta = ROOT_BOUND,
                            int nullReduction = maxNullMove, int verify = 1) {
        return search(&board, nullReduction, verify, alpha, beta, depth);
    }
    // The counters run on between node searches, so those tests compare differences.
    static std::uint64_t nodes() { return stats.searchMoves + stats.quiesceMoves; }
};
