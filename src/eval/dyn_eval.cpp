// Dynamic evaluation: pawn structure, king shelter, bishop pair and king
// attack, each cached by what it depends on.
#include "eval/dyn_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "eval/activity.h"
#include "eval/eval_tables.h"
#include "eval/passers.h"
#include "hash/tables.h"

namespace {

// Terms in 1/64 pawn.
constexpr int EIGHT_PAWNS_BONUS = 8;
// The pawn-structure, bishop-pair and shelter weights are evalParams.weights:
// rearmost (a pawn behind both neighbours), rearmostOpen (... on a file
// without enemy pawns), shelterStep (per shelter point while castling is
// possible), shelterBase (uncastled king without castling rights),
// shieldNear and shieldFar (pawns on the second and third rank).

// A pawn table entry scaled by a weight in percent.
int scaled(std::int32_t entry, int percent) { return entry * percent / 100; }
// Attack against a king with an even shelter counts ATTACK_SCALE /
// ATTACK_DIVISOR (1.25) times; a weak shelter raises the factor.
constexpr long double ATTACK_SCALE = 300;
constexpr long double ATTACK_DIVISOR = 240;

constexpr int NO_PASSED_FILE = 99;

struct PawnFiles {
    int wcount[10], bcount[10];
    int wlow[10], whigh[10];
    int blow[10], bhigh[10];
};

void summarise(const Board *b, PawnFiles *p) {
    for (int f = 0; f < 10; ++f) {
        p->wcount[f] = p->bcount[f] = 0;
        p->wlow[f] = p->blow[f] = 7;
        p->whigh[f] = p->bhigh[f] = 0;
    }
    const PieceList &white = b->pieceList[PAWN + 6];
    for (int k = 0; k < white.count; ++k) {
        const int f = fileOf(white.squares[k]) + 1, r = rankOf(white.squares[k]);
        ++p->wcount[f];
        p->wlow[f] = std::min(p->wlow[f], r);
        p->whigh[f] = std::max(p->whigh[f], r);
    }
    const PieceList &black = b->pieceList[-PAWN + 6];
    for (int k = 0; k < black.count; ++k) {
        const int f = fileOf(black.squares[k]) + 1, r = rankOf(black.squares[k]);
        ++p->bcount[f];
        p->blow[f] = std::min(p->blow[f], r);
        p->bhigh[f] = std::max(p->bhigh[f], r);
    }
}

// Pawn structure in white's view; *passed gets the part the passed pawns
// (with their connected and supported bonuses) make of it.
int pawnScore(const Board *b, const PawnFiles &p, int *passed) {
    const EvalWeights &w = evalParams.weights;
    const int whiteKing = b->pieceList[KING + 6].squares[0];
    const int blackKing = b->pieceList[-KING + 6].squares[0];
    const int wkFile = fileOf(whiteKing) + 1, wkRank = rankOf(whiteKing);
    const int bkFile = fileOf(blackKing) + 1, bkRank = rankOf(blackKing);
    int score = 0, passedPart = 0;
    int lastWhitePassed = NO_PASSED_FILE, lastBlackPassed = NO_PASSED_FILE;
    for (int f = 1; f <= 8; ++f) {
        if (p.wcount[f] > 0) {
            score += scaled(doublepawn[std::min(p.wcount[f], 7)], w.doubled);
            if (p.wlow[f] < p.wlow[f - 1] && p.wlow[f] < p.wlow[f + 1])
                score -= p.bcount[f] == 0 ? w.rearmostOpen : w.rearmost;
            if (p.bhigh[f - 1] <= p.whigh[f] && p.bhigh[f] < p.whigh[f] &&
                p.bhigh[f + 1] <= p.whigh[f]) {
                const int l = 7 - p.whigh[f];
                int value = scaled(passedPawn[l], w.passed);
                if (f == lastWhitePassed + 1)
                    value += scaled(connectedPPawn[l], w.connected);
                lastWhitePassed = f;
                if (std::abs(wkFile - f) <= 1 && wkRank >= p.whigh[f])
                    value += scaled(supportedPPawn[l], w.supported);
                score += value;
                passedPart += value;
            } else if (p.bhigh[f] < p.whigh[f]) {
                const int sentries = (p.whigh[f] < p.bhigh[f - 1]) + (p.whigh[f] < p.bhigh[f + 1]);
                const int helpers = (p.wlow[f - 1] < p.bhigh[f - 1] - 1) +
                                    (p.wlow[f + 1] < p.bhigh[f + 1] - 1);
                if (sentries <= helpers)
                    score += scaled(possiblePPawn[p.whigh[f]], w.candidate);
            }
        }
        if (p.bcount[f] > 0) {
            score -= scaled(doublepawn[std::min(p.bcount[f], 7)], w.doubled);
            if (p.bhigh[f] > p.bhigh[f - 1] && p.bhigh[f] > p.bhigh[f + 1])
                score += p.wcount[f] == 0 ? w.rearmostOpen : w.rearmost;
            if (p.blow[f] <= p.wlow[f - 1] && p.blow[f] < p.wlow[f] && p.blow[f] <= p.wlow[f + 1]) {
                const int l = p.blow[f];
                int value = scaled(passedPawn[l], w.passed);
                if (f == lastBlackPassed + 1)
                    value += scaled(connectedPPawn[l], w.connected);
                lastBlackPassed = f;
                if (std::abs(bkFile - f) <= 1 && bkRank <= l)
                    value += scaled(supportedPPawn[l], w.supported);
                score -= value;
                passedPart -= value;
            } else if (p.blow[f] < p.wlow[f]) {
                const int sentries = (p.wlow[f - 1] < p.blow[f]) + (p.wlow[f + 1] < p.blow[f]);
                const int helpers = (p.wlow[f - 1] - 1 < p.bhigh[f - 1]) +
                                    (p.wlow[f + 1] - 1 < p.bhigh[f + 1]);
                if (sentries <= helpers)
                    score -= scaled(possiblePPawn[p.blow[f]], w.candidate);
            }
        }
    }
    if (b->pieceList[PAWN + 6].count == 8 || b->pieceList[-PAWN + 6].count == 8)
        score += EIGHT_PAWNS_BONUS;
    *passed = passedPart;
    return score;
}

bool holds(const Board *b, int rank, int file, int code) {
    return pieceAt(b, squareCode(rank, file)) == code;
}

// Shelter of the king of `side` (+1 white, -1 black) in its own view:
// `home` and `front` are the ranks of its second and third rows.
int shelter(const Board *b, const PawnFiles &p, int side) {
    const EvalWeights &w = evalParams.weights;
    const int pawn = side * PAWN, rook = side * ROOK;
    const int home = side > 0 ? 1 : 6, front = side > 0 ? 2 : 5, back = side > 0 ? 0 : 7;
    const std::uint32_t shortRight = side > 0 ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
    const std::uint32_t longRight = side > 0 ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
    auto shield = [&](int firstFile, int nearWeight, int farWeight) {
        int s = 0;
        for (int f = firstFile; f < firstFile + 3; ++f)
            s += nearWeight * holds(b, home, f, pawn) + farWeight * holds(b, front, f, pawn);
        return s;
    };

    if (b->castleFlags & (shortRight | longRight)) {
        const int kingSide = shield(5, 2, 1), queenSide = shield(0, 2, 1);
        if (kingSide >= queenSide && (b->castleFlags & shortRight))
            return w.shelterStep * (kingSide - 6);
        return w.shelterStep * (queenSide - 6);
    }

    const int king = b->pieceList[side * KING + 6].squares[0];
    const int kf = fileOf(king), kr = rankOf(king);
    const int *ownCount = side > 0 ? p.wcount : p.bcount;
    const int *enemyCount = side > 0 ? p.bcount : p.wcount;
    int s = w.shelterBase;
    if (ownCount[kf + 1] == 0)
        s += w.noOwnPawn;
    if (enemyCount[kf + 1] == 0)
        s += w.noEnemyPawn;
    // The file counts run one file past each edge, where they are always
    // zero: a king on the edge has one neighbouring file, not two.
    if (evalParams.kingFiles != 0)
        for (const int file : {kf - 1, kf + 1})
            if (file >= 0 && file <= 7 && ownCount[file + 1] == 0)
                s -= evalParams.kingFiles;
    if (kr == back) {
        auto shutIn = [&](int rookFile) {
            return holds(b, back, rookFile, rook) && ownCount[rookFile + 1] > 0;
        };
        const bool trapped = (kf == 6 && shutIn(7)) || (kf == 5 && (shutIn(7) || shutIn(6))) ||
                             (kf == 1 && shutIn(0)) || (kf == 2 && (shutIn(0) || shutIn(1)));
        if (trapped)
            s += w.rookShutIn;
    }
    if (kf <= 2)
        s += shield(0, w.shieldNear, w.shieldFar);
    else if (kf >= 5)
        s += shield(5, w.shieldNear, w.shieldFar);
    return s;
}

// Summed attack weight of the pieces of `side` around the enemy king,
// bounded by the last entry of the strength curve (promotions can exceed it).
int attackSum(const Board *b, int side) {
    const int enemyKing = b->pieceList[-side * KING + 6].squares[0] / 4;
    int sum = 0;
    for (int t = ROOK; t <= KNIGHT; ++t) {
        const PieceList &l = b->pieceList[side * t + 6];
        for (int k = 0; k < l.count; ++k)
            sum += attackTable[t][ATTACK_TABLE_ORIGIN + l.squares[k] / 4 - enemyKing];
    }
    return std::min(sum, ATTACK_SUM_LIMIT);
}

// Space and development in white's view, 1/64 pawn, for the middle game:
// centre pawns (c- to f-file) on their fourth to sixth rank gain ground,
// knights and bishops still on their first squares have not come out, and
// a queen that has left its square before them is out early, once for each
// of them. Cheap enough per node: at most eight pawns and four minor pieces
// a side.
int spaceAndDevelopment(const Board *b, int space, int undeveloped, int earlyQueen) {
    // Pieces of one code that stand within the given ranks and files.
    auto count = [b](int code, int firstRank, int lastRank, auto onFile) {
        const PieceList &l = b->pieceList[code + 6];
        int n = 0;
        for (int k = 0; k < l.count; ++k) {
            const int r = rankOf(l.squares[k]);
            n += r >= firstRank && r <= lastRank && onFile(fileOf(l.squares[k]));
        }
        return n;
    };
    const auto centre = [](int f) { return f >= 2 && f <= 5; };
    const auto knightHome = [](int f) { return f == 1 || f == 6; };
    const auto bishopHome = [](int f) { return f == 2 || f == 5; };
    const auto queenHome = [](int f) { return f == 3; };
    int score = 0;
    if (space != 0)
        score += space * (count(PAWN, 3, 5, centre) - count(-PAWN, 2, 4, centre));
    if (undeveloped != 0 || earlyQueen != 0) {
        const int white = count(KNIGHT, 0, 0, knightHome) + count(BISHOP, 0, 0, bishopHome);
        const int black = count(-KNIGHT, 7, 7, knightHome) + count(-BISHOP, 7, 7, bishopHome);
        score -= undeveloped * (white - black);
        // A queen that is out: there is one, and none stands at home.
        const auto queenOut = [&](int side, int homeRank) {
            return b->pieceList[side * QUEEN + 6].count > 0 &&
                   count(side * QUEEN, homeRank, homeRank, queenHome) == 0;
        };
        score -= earlyQueen * (white * queenOut(1, 0) - black * queenOut(-1, 7));
    }
    return score;
}

// The files (one bit each, a-file lowest) that hold a piece of the code.
unsigned filesOf(const Board *b, int code) {
    unsigned files = 0;
    const PieceList &l = b->pieceList[code + 6];
    for (int k = 0; k < l.count; ++k)
        files |= 1u << fileOf(l.squares[k]);
    return files;
}

// Rooks and queens on files without an own pawn, at most a file from the
// enemy king, white's less black's: an open line at the king is where a
// middle-game attack breaks through, and the square tables, built before
// the line opened, cannot see it. Both take the sides' pawn files from
// filesOf, found once for the two.
int heavyPiecesAtKingFiles(const Board *b, unsigned whitePawnFiles, unsigned blackPawnFiles) {
    auto count = [b](int side, unsigned ownPawnFiles) {
        const PieceList &enemyKing = b->pieceList[-side * KING + 6];
        if (enemyKing.count == 0)
            return 0;
        const int kingFile = fileOf(enemyKing.squares[0]);
        int n = 0;
        for (const int type : {ROOK, QUEEN}) {
            const PieceList &l = b->pieceList[side * type + 6];
            for (int k = 0; k < l.count; ++k) {
                const int file = fileOf(l.squares[k]);
                n += std::abs(file - kingFile) <= 1 && !((ownPawnFiles >> file) & 1);
            }
        }
        return n;
    };
    return count(1, whitePawnFiles) - count(-1, blackPawnFiles);
}

// Rooks on files without an own pawn, twice where the file holds no pawn
// at all, white's less black's: files open and close as pawns are taken in
// the lines below the root, whose square tables know only its files.
int rooksOnOpenFiles(const Board *b, unsigned whitePawnFiles, unsigned blackPawnFiles) {
    auto count = [b](int side, unsigned own, unsigned enemy) {
        const PieceList &l = b->pieceList[side * ROOK + 6];
        int n = 0;
        for (int k = 0; k < l.count; ++k) {
            const int file = fileOf(l.squares[k]);
            if (!((own >> file) & 1))
                n += 1 + !((enemy >> file) & 1);
        }
        return n;
    };
    return count(1, whitePawnFiles, blackPawnFiles) - count(-1, blackPawnFiles, whitePawnFiles);
}

const PawnHashEntry &pawnEntry(const Board *b) {
    const std::uint64_t key = pawnCacheKeyOf(b);
    PawnHashEntry &e = static_cast<PawnHashEntry *>(pawnHash.table)[cacheIndex(pawnHash, key)];
    const std::uint32_t lock = lockOf(key);
    ++pawnHash.probes;
    if (e.lock == lock) {
        ++pawnHash.hits;
        return e;
    }
    PawnFiles p;
    summarise(b, &p);
    if (e.lock == 0) ++pawnHash.fill;
    ++pawnHash.stores;
    e.lock = lock;
    int passed;
    e.pawnScore = static_cast<std::int16_t>(pawnScore(b, p, &passed));
    e.passedScore = static_cast<std::int16_t>(passed);
    e.whiteShelter = static_cast<std::int16_t>(shelter(b, p, 1));
    e.blackShelter = static_cast<std::int16_t>(-shelter(b, p, -1));
    return e;
}

const PieceHashEntry &pieceEntry(const Board *b, HashTable &t, std::uint64_t key, int side) {
    PieceHashEntry &e = static_cast<PieceHashEntry *>(t.table)[cacheIndex(t, key)];
    const std::uint32_t lock = lockOf(key);
    ++t.probes;
    if (e.lock == lock) {
        ++t.hits;
        return e;
    }
    if (e.lock == 0) ++t.fill;
    ++t.stores;
    e.lock = lock;
    e.bishopPair = static_cast<std::int16_t>(
        b->pieceList[side * BISHOP + 6].count >= 2 ? side * evalParams.weights.bishopPair : 0);
    e.attack = static_cast<std::int16_t>(side * attstr[attackSum(b, side)]);
    return e;
}

// Everything but the piece activity, in 1/64 pawn, with the weight of the
// middle game it was blended by.
long double scoreBeforeActivity(Board *b, long double *middle) {
    const PawnHashEntry &pawns = pawnEntry(b);
    const PieceHashEntry &white = pieceEntry(b, whiteHash, b->whitePieceKey, 1);
    const PieceHashEntry &black = pieceEntry(b, blackHash, b->blackPieceKey, -1);
    const long double m = mwght[std::min(b->nonPawnMaterial, 255)];
    *middle = m;
    const long double ws = pawns.whiteShelter, bs = pawns.blackShelter;
    long double whiteAttack = (ATTACK_SCALE + bs) * white.attack / ATTACK_DIVISOR;
    long double blackAttack = (ATTACK_SCALE - ws) * black.attack / ATTACK_DIVISOR;
    if (evalParams.attackScale != 100) {
        whiteAttack = whiteAttack * evalParams.attackScale / 100;
        blackAttack = blackAttack * evalParams.attackScale / 100;
    }
    // Summed in this order so that the standard terms round as they always have.
    long double v = pawns.pawnScore + (ws + bs) * m + white.bishopPair + black.bishopPair;
    v += whiteAttack;
    v += blackAttack;
    // The middle game may weigh passed pawns apart; the ending, which the
    // weight m no longer counts, keeps their full value.
    if (evalParams.passedMiddle != 100)
        v += pawns.passedScore * (evalParams.passedMiddle - 100) / 100.0L * m;
    if (evalParams.kingFileAttack != 0 || evalParams.rookFiles != 0) {
        const unsigned white = filesOf(b, PAWN), black = filesOf(b, -PAWN);
        if (evalParams.kingFileAttack != 0)
            v += evalParams.kingFileAttack * heavyPiecesAtKingFiles(b, white, black) * m;
        if (evalParams.rookFiles != 0)
            v += evalParams.rookFiles * rooksOnOpenFiles(b, white, black);
    }
    if (evalParams.space != 0 || evalParams.undeveloped != 0 || evalParams.earlyQueen != 0)
        v += spaceAndDevelopment(b, evalParams.space, evalParams.undeveloped,
                                 evalParams.earlyQueen) *
             m;
    return v;
}

float inPawns(long double v) { return static_cast<float>(std::rint(v) * (1.0L / 64)); }

} // namespace

float dynEval(Board *b) {
    long double m;
    long double v = scoreBeforeActivity(b, &m);
    if (evalParams.activity())
        v += cachedActivityScore(b, static_cast<double>(m));
    if (evalParams.passers())
        v += passerScore(b, evalParams, static_cast<double>(m));
    return inPawns(v);
}

namespace {

// Rooks 5, queens 9, minor pieces 3: what a side (+1 white, -1 black) has
// besides pawns.
int piecesOf(const Board *b, int side) {
    return 5 * pieceCount(b, side * ROOK) + 9 * pieceCount(b, side * QUEEN) +
           3 * (pieceCount(b, side * BISHOP) + pieceCount(b, side * KNIGHT));
}

bool bishopsAlone(const Board *b) {
    return b->pieceList[BISHOP + 6].count == 1 && b->pieceList[-BISHOP + 6].count == 1 &&
           piecesOf(b, 1) == 3 && piecesOf(b, -1) == 3;
}

// Whether the material may cut the score, whichever side is ahead: cheap
// enough to ask at every node.
bool mayBeDrawish(const Board *b) {
    return b->pieceList[PAWN + 6].count == 0 || b->pieceList[-PAWN + 6].count == 0 ||
           bishopsAlone(b);
}

} // namespace

int drawishShare(const Board *b, float score) {
    if (evalParams.drawShare == 100 || score == 0)
        return 100;
    const int ahead = score > 0 ? 1 : -1;
    if (b->pieceList[ahead * PAWN + 6].count == 0 && piecesOf(b, ahead) - piecesOf(b, -ahead) <= 3)
        return evalParams.drawShare;
    if (bishopsAlone(b)) {
        if (squareColour(b->pieceList[BISHOP + 6].squares[0]) !=
            squareColour(b->pieceList[-BISHOP + 6].squares[0]))
            return (100 + evalParams.drawShare) / 2;
    }
    return 100;
}

float dynEvalInWindow(Board *b, float placement, float bonus, float alpha, float beta) {
    const bool drawish = evalParams.drawShare != 100 && mayBeDrawish(b);
    // A score that may still be cut needs all of its terms.
    if (evalParams.lazyMargin == 0 || !evalParams.activity() || drawish) {
        const float dyn = dynEval(b);
        if (!drawish)
            return dyn;
        const float whole = dyn + placement;
        const int share = drawishShare(b, whole);
        return share == 100 ? dyn : whole * static_cast<float>(share) / 100.0f - placement;
    }
    long double m;
    long double v = scoreBeforeActivity(b, &m);
    const long double passers =
        evalParams.passers() ? passerScore(b, evalParams, static_cast<double>(m)) : 0.0L;
    const float margin = static_cast<float>(evalParams.lazyMargin) / 64.0f;
    const float rest = b->sideToMove * (inPawns(v + passers) + placement) + bonus;
    if (rest - margin < beta && rest + margin > alpha)
        v += cachedActivityScore(b, static_cast<double>(m));
    // Added after the activity, as dynEval adds it.
    v += passers;
    return inPawns(v);
}
