// Quiescence and main alpha-beta search, and the search statistics.
//
// Scores are floats in pawns from the side to move's point of view; depths
// are in 1/256 ply. A side to move that is checkmated scores -512, a mate
// found n moves deep 512 - n; every score beyond +-128 is a mate score.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/relaxed.h"

// Set to abort the running search: by the search itself when the hard
// budget runs out, or by the console thread. Cleared by searchm at start.
extern std::atomic<bool> stopSearch;

// Score of a draw by repetition or by the fifty-move rule, and of
// stalemate; also what an aborted node returns (and nobody uses).
extern float drawValue;

// A draw by repetition or by the fifty-move rule as the search sees it:
// worth `contempt` pawns less than even to the side that started the
// search (more to the other), so that a positive value avoids draws and a
// negative one seeks them. Set at each search's start.
void setDrawContempt(int rootSide, float contempt);

// First move of [list, end) that does not leave the king of the side to
// move attacked, or nullptr.
const Move *firstLegal(Board *b, const Move *list, const Move *end);

// Tuning values.
extern std::int32_t maxNullMove; // null-move reduction, 1/256 ply
extern std::int32_t extCheck;    // check extension, 1/256 ply
extern std::int32_t extLevel;    // depth up to which checks get all of extCheck
extern std::int32_t extThreat;   // threat extension setting (reported, not used)
extern const float SCORE_TOMOVE; // value of having the move, pawns

inline constexpr float ROOT_BOUND = 128.0f;      // open bound of the root window
inline constexpr float MATE_SCORE = 512.0f;      // a side to move that is mated scores -512
inline constexpr float NULL_WINDOW = 1.0f / 64;  // smallest step of a stored score
inline constexpr float MATE_STEP = 1.0f;         // mate-distance step per move
inline constexpr int ONE_PLY = 256;

// Lists of at most this many moves are searched half a ply deeper.
inline constexpr int FEW_MOVES = 10;
inline constexpr int FEW_MOVES_EXTENSION = 128;

// Extension of a move at a node of `depth` with `moveCount` moves: a check
// gets all of extCheck up to extLevel and less the deeper the node is; a
// move of a short list at least FEW_MOVES_EXTENSION.
inline int moveExtension(bool givesCheck, int moveCount, int depth) {
    int ext = 0;
    if (givesCheck) {
        ext = extLevel * extCheck / depth;
        if (ext > extCheck) ext = extCheck;
    }
    if (moveCount <= FEW_MOVES && ext < FEW_MOVES_EXTENSION) ext = FEW_MOVES_EXTENSION;
    return ext;
}

// Search statistics. The search thread is the only writer while a search
// runs; the console thread may show any field at any time (the statistics
// window redraws during the search), so every scalar is a relaxed atomic.
// bestRootMove is a plain record: it is read only by the thinking output,
// which runs on the search thread, and between searches.
using StatCounter = Relaxed<std::uint64_t>;

struct SearchStats {
    Relaxed<std::int32_t> iterationDepth; // 1/256 ply
    Relaxed<std::int32_t> rootMoveIndex;
    Relaxed<std::int32_t> rootMoves;
    StatCounter searchMoves;      // moves made by the main search and the root
    StatCounter quiesceMoves;     // moves made by the quiescence search
    StatCounter searchGenerated;  // moves generated at depth > 0 and at the root
    StatCounter quiesceGenerated; // moves generated at depth <= 0 and in quiescence
    StatCounter lowerInWindow;
    StatCounter upperInWindow;
    StatCounter preCuts;
    StatCounter staticNullCutoffs;
    StatCounter hashMoves;
    StatCounter exactReturns;
    StatCounter alphaReturns;
    StatCounter betaReturns;
    StatCounter secondLevelHits;   // written by the table probe
    // Store shifts and second-level stores are counted by the table itself
    // (mainStoreShifts, mainSecondLevelStores in hash/tables.h).
    StatCounter nullFails;
    StatCounter nullCutoffs;
    StatCounter nullTries;
    StatCounter checkExtensions;
    // Shown by the displays; this search never extends for these reasons.
    StatCounter threatExtensions;
    StatCounter recaptureExtensions;
    StatCounter mateExtensions;
    StatCounter pawnExtensions;
    Relaxed<std::uint64_t> searchStart; // wall clock at the start of the search, us
    Relaxed<std::uint64_t> preloadDone; // wall clock after the table preload, us
    Move bestRootMove;
    Relaxed<float> bestRootScore;
    Relaxed<float> previousRootScore;
};

extern SearchStats stats;

// Quiescence search: stand pat, then captures and queen promotions only.
// depth (<= 0) is only handed on, one ply lower per move.
float searchq(Board *b, float alpha, float beta, int depth);

// Refreshes the check marks of the side to move, so that the generator
// can tell which moves give check.
void refreshCheckMarks(Board *b);

// Full-width search of depth (> 0). nullReduction 0 forbids a null move at
// this node, otherwise it is the reduction (maxNullMove); verify 1 makes a
// null-move fail-high count only after a reduced verification search.
float search(Board *b, int nullReduction, int verify, float alpha, float beta, int depth);

// Tells the search that the square tables in force were built for the
// root position b holds now; nodes with tables of their own (the
// TableDepth setting) rebuild them only for other positions.
void noteRootTables(const Board *b);
