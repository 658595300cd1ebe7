#include "control/input_move.h"

#include <algorithm>
#include <cstdint>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "control/engine.h"
#include "control/gui_clock.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/time_control.h"
#include "shell/output.h"

Move mList[MAX_MOVES];
Move *eList = mList;
std::atomic<bool> positionInvalid{false};
void (*shownPositionHook)() = nullptr;
void (*ponderStartHook)() = nullptr;
void (*ponderHitHook)() = nullptr;

namespace {

// Legal moves after the assumed reply, prepared before the ponder search
// takes the board, so that a hit can refresh mList without touching it.
Move ponderList[MAX_MOVES];
int ponderListLength = 0;

// Plies of the game since the set-up in the position mList belongs to; the
// board's own count is the search's to change while a search runs.
int shownGamePlies = 0;

int legalMoves(Move *out) {
    // Fresh check marks of the side to move, so the generator flags checks.
    board.sideToMove = -board.sideToMove;
    inCheckSig(&board);
    board.sideToMove = -board.sideToMove;
    Move pseudo[MAX_MOVES];
    Move *end = movegen(&board, pseudo);
    int n = 0;
    int mover = board.sideToMove;
    for (Move *p = pseudo; p < end; ++p) {
        doMove(&board, p);
        bool legal = !inCheck(&board, mover);
        undoMove(&board);
        if (legal) out[n++] = *p;
    }
    return n;
}

void moveListAfterSetUp() {
    refreshMoveList();
    board.rootEntry = board.undoTop;
}

// The legal move of mList with the same type, from and to, or null.
const Move *listedMove(const Move &m) {
    for (const Move *p = mList; p < eList; ++p)
        if (sameMove(*p, m)) return p;
    return nullptr;
}

void startPondering() {
    if (!pondermode || mode != MODE_PLAY || isEmptyMove(ponderMove) || !roomForGameMove()) return;
    const Move *reply = listedMove(ponderMove);
    if (!reply) return;
    Move assumed = *reply;
    doMove(&board, &assumed);
    board.sideToMove = -board.sideToMove;
    ponderMoveOld = assumed;
    insertRep(&board);
    ponderListLength = legalMoves(ponderList);
    if (ponderStartHook)
        ponderStartHook();
    pondering = true;
    t1 = 0;
    t0 = 0;
    start();
}

} // namespace

void refreshMoveList() {
    eList = mList + legalMoves(mList);
    shownGamePlies = gamePlies(&board);
    if (shownPositionHook)
        shownPositionHook();
}

void installSetUpHook() { afterSetUpHook = moveListAfterSetUp; }

int findTypedMove(const char *text, Move *out) { return str2move(text, out, mList, eList); }

bool roomForGameMove() { return gamePlies(&board) < MAX_GAME_PLIES; }

void makeGameMove(const Move &m) {
    Move copy = m;
    doMove(&board, &copy);
    board.sideToMove = -board.sideToMove;
    insertRep(&board);
}

// Makes the opponent's move on the board, starts the clock of the side to
// move and, unless in force mode, the engine's answer.
static void answerTypedMove(const Move &typed, const char *text) {
    if (!roomForGameMove()) {
        output("Illegal move (game too long): %s\n", text);
        return;
    }
    makeGameMove(typed);
    refreshMoveList();
    if (mode != MODE_FORCE)
        applyGuiClock(board.sideToMove);
    setTC();
    computerTurn = true;
    if (mode != MODE_FORCE) start();
}

void inputMove(const char *text) {
    Move typed{};
    if (positionInvalid || !findTypedMove(text, &typed)) {
        output("Illegal move: %s\n", text);
        return;
    }
    if (!flags.xboardMode) output("\nmove %s accepted\n", text);

    if (pondering) {
        if (sameMove(typed, ponderMoveOld)) {
            // Ponder hit: the running search becomes the engine's own.
            clockStep();
            computerTurn = true;
            pondering = false;
            // The ponder search may already have ended and been dropped;
            // then search the position again so the engine still moves.
            if (stopped() && !searchFini) start();
            std::copy(ponderList, ponderList + ponderListLength, mList);
            eList = mList + ponderListLength;
            ++shownGamePlies;
            if (ponderHitHook)
                ponderHitHook();
            return;
        }
        // Ponder miss: take the assumed reply back, make the real one.
        stop();
        searchFini = false;
        deleteRep(&board);
        board.sideToMove = -board.sideToMove;
        undoMove(&board);
        pondering = false;
        answerTypedMove(typed, text);
        return;
    }

    if (!stopped()) {
        // Thinking on its own move: the typed move is dropped.
        if (mode == MODE_PLAY) return;
        stop();
        searchFini = false;
    }
    answerTypedMove(typed, text);
}

void handleSearchEnd() {
    if (!takeFinishedSearch()) return;
    int m = mode;
    if (m != MODE_PLAY && m != MODE_AUTO) return;
    if (m == MODE_PLAY && !computerTurn) return;
    if (pondering) return;

    // The search's move, checked against the legal moves; should a search
    // be stopped before it completed a root move, any legal move is better
    // than claiming the game has ended.
    const Move *chosen = isEmptyMove(returnMove) ? nullptr : listedMove(returnMove);
    if (!chosen && eList > mList) chosen = mList;
    if (!chosen) {
        output("game has ended.\n");
        if (m == MODE_PLAY) computerTurn = false;
        return;
    }
    if (!roomForGameMove()) {
        output("tellusererror Game too long\n");
        if (m == MODE_PLAY) computerTurn = false;
        return;
    }
    bool searchedMove = !isEmptyMove(returnMove) && sameMove(*chosen, returnMove);
    Move played = searchedMove ? returnMove : *chosen;
    output("move %s\n", moveToStr(&played));
    makeGameMove(played);
    setTC();
    refreshMoveList();
    if (m == MODE_PLAY) {
        if (searchedMove) startPondering();
        computerTurn = false;
    }
}

namespace {

// The clock step of a ply that is taken back: the side that made it has
// that move to make again in its period.
void giveBackPeriodMove(int side) {
    const int slot = side + 1;
    const int perPeriod = initMoves[slot];
    int left = movesRemaining[slot] + 1;
    // The ply had started a new period: it is the last one of the old.
    if (perPeriod > 0 && left > perPeriod)
        left = 1;
    movesRemaining[slot] = left;
}

} // namespace

bool takeBackMoves(int plies) {
    if (plies <= 0 || positionInvalid || shownGamePlies < plies)
        return false;
    unPonder();
    // Whatever runs was searching a position that no longer comes.
    computerTurn = false;
    stop();
    searchFini = false;
    for (int i = 0; i < plies; ++i) {
        deleteRep(&board);
        board.sideToMove = -board.sideToMove;
        undoMove(&board);
        giveBackPeriodMove(board.sideToMove);
    }
    refreshMoveList();
    if (mode == MODE_ANALYZE)
        start();
    return true;
}

bool enginesMovePending() {
    const int m = mode;
    const bool engineToMove = (m == MODE_PLAY && computerTurn) || m == MODE_AUTO;
    return engineToMove && !pondering && (searchFini || !stopped());
}
