// Static evaluation: builds the square-value table of a root position.
//
// Every value of a piece on a square holds material, placement by game
// phase, pawn-structure consequences, development, king attack and the
// trade incentive, all judged from the root position. The move generators
// keep the running score by adding and subtracting these values.
#include "eval/eval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "eval/eval_params.h"
#include "eval/eval_tables.h"

namespace {

// Material units by piece type 0 .. 6 (rook, bishop, queen, knight, pawn, king).
constexpr int matlist[7] = {0, 5, 3, 9, 3, 1, 0};

constexpr long double PLACEMENT_SCALE = 1.0L / 64; // source tables are in 1/64 pawn

// Weights in 1/64 pawn as pawns; exact, since 64 is a power of two.
float pawns(int sixtyFourths) { return static_cast<float>(sixtyFourths) / 64; }

// A placement table entry scaled by a weight in percent (the entries are
// small whole numbers, so 100 percent gives the entry back exactly).
float scaled(float entry, int percent) { return entry * static_cast<float>(percent) / 100; }

constexpr float TRADE_LIMIT = 0.25f;
constexpr float KING_TABLE_SCALE = 1.0f / 128; // pawnless king tables

// King, bishop and knight against a bare king: the stronger king shadows
// the bare king from the side away from the corner of the bishop's colour
// where it is to be mated, and leans towards such corners. Units of 1/128
// pawn per square of distance.
constexpr int KBN_KING_PULL = 3;       // towards the square beside the bare king
constexpr int KBN_CORNER_PULL = 1;     // towards the corners of the bishop's colour
constexpr int KBN_SHADOW_DISTANCE = 2; // files (or ranks) between the kings

const char *const EVAL_DUMP_FILE = "eval.csv";

float &value(Board *b, int code, int rank, int file) {
    return b->pieceSquareValue[code + 6][16 * rank + file];
}

bool onBoard(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

bool isPawnOf(const Board *b, int code, int rank, int file) {
    return onBoard(rank, file) && pieceAt(b, squareCode(rank, file)) == code;
}

// Twice the Manhattan distance to the centre: 2 .. 14.
int centreDistance(int rank, int file) { return std::abs(7 - 2 * file) + std::abs(7 - 2 * rank); }

void baseValues(Board *b, float m, float e) {
    const EvalWeights &w = evalParams.weights;
    const long double mw = m, ew = e;
    const float(*const pieceTables[5])[8] = {nullptr, rook1, bishop1, queen1, knight1};
    // Base values in pawns by piece type (exact: 1/64 pawn units). A
    // middle-game pawn value, where set, blends into the pawn's by the
    // root's phase.
    const long double pawnValue =
        evalParams.middlePawnValue == 0
            ? w.pawnValue / 64.0L
            : (evalParams.middlePawnValue * mw + w.pawnValue * ew) / 64.0L;
    const long double base[7] = {0,
                                 w.rookValue / 64.0L,
                                 w.bishopValue / 64.0L,
                                 w.queenValue / 64.0L,
                                 w.knightValue / 64.0L,
                                 pawnValue,
                                 0};
    const int queenTable = w.pieceTable * evalParams.queenPlacement / 100;
    auto piece = [&](int t, int r, int f) {
        return scaled(pieceTables[t][r][f], t == QUEEN ? queenTable : w.pieceTable);
    };
    const int kingMiddleTable = w.kingMiddle * evalParams.kingPlacement / 100;
    auto kingMiddle = [&](int r, int f) { return scaled(king1[r][f], kingMiddleTable); };
    auto kingEnd = [&](int r, int f) { return scaled(king2[r][f], w.kingEnd); };
    auto pawnMiddle = [&](int r, int f) { return scaled(pawn1[r][f], w.pawnMiddle); };
    auto pawnEnd = [&](int r, int f) { return scaled(pawn2[r][f], w.pawnEnd); };
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            for (int t = ROOK; t <= KNIGHT; ++t) {
                value(b, t, r, f) =
                    static_cast<float>(base[t] + PLACEMENT_SCALE * piece(t, r, f) * (mw + ew));
                value(b, -t, r, f) =
                    static_cast<float>(-base[t] - PLACEMENT_SCALE * piece(t, 7 - r, f) * (mw + ew));
            }
            value(b, KING, r, f) =
                static_cast<float>(PLACEMENT_SCALE * (mw * kingMiddle(r, f) + ew * kingEnd(r, f)));
            value(b, -KING, r, f) = static_cast<float>(
                -PLACEMENT_SCALE * (mw * kingMiddle(7 - r, f) + ew * kingEnd(7 - r, f)));
            value(b, PAWN, r, f) = static_cast<float>(
                base[PAWN] + PLACEMENT_SCALE * (mw * pawnMiddle(r, f) + ew * pawnEnd(r, f)));
            value(b, -PAWN, r, f) =
                static_cast<float>(-base[PAWN] - PLACEMENT_SCALE * (mw * pawnMiddle(7 - r, f) +
                                                                    ew * pawnEnd(7 - r, f)));
        }
}

// Everything the base values are built from besides the phase.
struct BaseInputs {
    EvalWeights weights;
    int middlePawnValue = -1;
    int queenPlacement = -1;
    int kingPlacement = -1;

    bool operator==(const BaseInputs &) const = default;
};

// The base values depend on nothing but the phase and BaseInputs, and a
// search meets few phases: the search copies them from tables it builds
// once per phase instead of building them again at every node. Only the
// search thread (or the console thread while the search thread is idle)
// uses it.
struct BaseValueCache {
    BaseInputs inputs;
    bool built[256] = {};
    float values[256][12][64]; // by phase, piece code (-6 .. 6 without 0), square
};

BaseValueCache baseValueCache;

void cachedBaseValues(Board *b, int phase) {
    BaseValueCache &c = baseValueCache;
    const BaseInputs now{evalParams.weights, evalParams.middlePawnValue, evalParams.queenPlacement,
                         evalParams.kingPlacement};
    if (!(c.inputs == now)) {
        c.inputs = now;
        std::fill(std::begin(c.built), std::end(c.built), false);
    }
    const bool built = c.built[phase];
    if (!built) {
        baseValues(b, mwght[phase], ewght[phase]);
        c.built[phase] = true;
    }
    // Each board row of a piece code against its eight cached squares.
    for (int code = -KING, slot = 0; code <= KING; ++code) {
        if (code == 0)
            continue;
        for (int r = 0; r < 8; ++r) {
            float *row = &value(b, code, r, 0), *kept = &c.values[phase][slot][8 * r];
            if (built)
                std::copy_n(kept, 8, row);
            else
                std::copy_n(row, 8, kept);
        }
        ++slot;
    }
}

// Manhattan distance to the nearer corner of the colour of (rank, file)
// parity `colour` (0: a1 and h8, 1: a8 and h1).
int cornerDistance(int rank, int file, int colour) {
    if (colour == 0) return std::min(rank + file, (7 - rank) + (7 - file));
    return std::min((7 - rank) + file, rank + (7 - file));
}

// King tables without pawns: the weaker king is pushed to the edge three
// times as hard as the stronger one is drawn to the centre. With equal
// material there is no weaker side and both kings are drawn to the centre
// alike, so that mirrored positions score the same for both colours.
void pawnlessKingTables(Board *b, int whiteUnits, int blackUnits, bool kingBishopKnight) {
    const int lead = whiteUnits - blackUnits;
    const int weakPush = 3, strongPull = 1;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            const float d = static_cast<float>(centreDistance(r, f));
            if (lead >= 1) {
                value(b, -KING, r, f) = weakPush * d * KING_TABLE_SCALE;
                value(b, KING, r, f) = -strongPull * d * KING_TABLE_SCALE;
            } else if (lead <= -1) {
                value(b, -KING, r, f) = strongPull * d * KING_TABLE_SCALE;
                value(b, KING, r, f) = -weakPush * d * KING_TABLE_SCALE;
            } else {
                value(b, -KING, r, f) = strongPull * d * KING_TABLE_SCALE;
                value(b, KING, r, f) = -strongPull * d * KING_TABLE_SCALE;
            }
        }
    if (!kingBishopKnight) return;

    // The stronger side's king row. The bare king must be mated in a corner
    // of the bishop's colour: the nearer one to where it stands now is the
    // target. The stronger king is drawn to the square beside the bare king
    // on the side away from that corner, one row further in, where it takes
    // away the bare king's squares away from the corner and towards the
    // centre, so that the bishop and knight drive it on towards the corner.
    const int strong = lead > 0 ? 1 : -1;
    const int bishopSquare = b->pieceList[strong * BISHOP + 6].squares[0];
    const int colour = (rankOf(bishopSquare) + fileOf(bishopSquare)) & 1;
    const int bareKing = b->pieceList[-strong * KING + 6].squares[0];
    const int kr = rankOf(bareKing), kf = fileOf(bareKing);
    const int cornerRanks[2][2] = {{0, 7}, {7, 0}}; // corners a1, h8 / a8, h1
    const int cornerFiles[2] = {0, 7};
    int cr = cornerRanks[colour][0], cf = cornerFiles[0];
    if (std::abs(kr - cornerRanks[colour][1]) + std::abs(kf - cornerFiles[1]) <
        std::abs(kr - cr) + std::abs(kf - cf)) {
        cr = cornerRanks[colour][1];
        cf = cornerFiles[1];
    }
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    auto inward = [](int v) { return v < 4 ? 1 : -1; };
    int hr, hf;
    if (std::abs(kf - cf) >= std::abs(kr - cr)) { // the way to the corner runs along the rank
        hf = kf + KBN_SHADOW_DISTANCE * (sign(kf - cf) ? sign(kf - cf) : inward(kf));
        hr = kr + inward(kr);
    } else {
        hr = kr + KBN_SHADOW_DISTANCE * (sign(kr - cr) ? sign(kr - cr) : inward(kr));
        hf = kf + inward(kf);
    }
    if (!onBoard(hr, hf)) { // no room behind the bare king: face it from the centre side
        hr = kr + KBN_SHADOW_DISTANCE * inward(kr);
        hf = kf + KBN_SHADOW_DISTANCE * inward(kf);
    }
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            const int distance = std::max(std::abs(r - hr), std::abs(f - hf));
            const int penalty = KBN_KING_PULL * distance + KBN_CORNER_PULL * cornerDistance(r, f, colour);
            value(b, strong * KING, r, f) = static_cast<float>(-strong * penalty) * KING_TABLE_SCALE;
        }
}

// Per-file pawn summary with empty sentinel files 0 and 9.
struct PawnFiles {
    int wcount[10], bcount[10];
    int wlow[10], whigh[10]; // lowest / highest white pawn rank (7 / 0 if none)
    int blow[10], bhigh[10]; // lowest / highest black pawn rank (7 / 0 if none)
};

PawnFiles pawnFiles(const Board *b) {
    PawnFiles p;
    for (int f = 0; f < 10; ++f) {
        p.wcount[f] = p.bcount[f] = 0;
        p.wlow[f] = p.blow[f] = 7;
        p.whigh[f] = p.bhigh[f] = 0;
    }
    const PieceList &white = b->pieceList[PAWN + 6];
    for (int k = 0; k < white.count; ++k) {
        const int f = fileOf(white.squares[k]) + 1, r = rankOf(white.squares[k]);
        ++p.wcount[f];
        p.wlow[f] = std::min(p.wlow[f], r);
        p.whigh[f] = std::max(p.whigh[f], r);
    }
    const PieceList &black = b->pieceList[-PAWN + 6];
    for (int k = 0; k < black.count; ++k) {
        const int f = fileOf(black.squares[k]) + 1, r = rankOf(black.squares[k]);
        ++p.bcount[f];
        p.blow[f] = std::min(p.blow[f], r);
        p.bhigh[f] = std::max(p.bhigh[f], r);
    }
    return p;
}

void pawnStructure(Board *b) {
    const PawnFiles p = pawnFiles(b);
    const float R = pawns(evalParams.weights.rookFile), N = pawns(evalParams.weights.outpost);
    for (int fi = 1; fi <= 8; ++fi) {
        const int f = fi - 1; // board file of numbered file fi

        // Knight outposts: squares no enemy pawn on a neighbouring file can
        // ever attack.
        for (int r = std::max(p.bhigh[fi - 1], p.bhigh[fi + 1]); r <= 6; ++r)
            value(b, KNIGHT, r, f) += N;
        for (int r = std::min(p.wlow[fi - 1], p.wlow[fi + 1]); r >= 1; --r)
            value(b, -KNIGHT, r, f) -= N;

        if (p.wcount[fi] > 0) {
            // Backward or isolated white pawn on a file open for black.
            if (p.bcount[fi] == 0 && p.wlow[fi] < p.wlow[fi - 1] && p.wlow[fi] < p.wlow[fi + 1])
                for (int r = p.wlow[fi] + 1; r <= 7; ++r) value(b, -ROOK, r, f) -= R;
            // Passed pawn: own pieces in front hinder it, enemy minor pieces
            // blockade it, rooks belong behind it.
            if (p.bhigh[fi - 1] <= p.wlow[fi] && p.bhigh[fi] < p.wlow[fi] &&
                p.bhigh[fi + 1] <= p.wlow[fi]) {
                for (int r = 7;; --r) {
                    value(b, ROOK, r, f) -= R;
                    value(b, KNIGHT, r, f) -= R;
                    value(b, BISHOP, r, f) -= R;
                    value(b, -KNIGHT, r, f) -= N;
                    value(b, -BISHOP, r, f) -= N;
                    if (r == 0 || isPawnOf(b, PAWN, r - 1, f)) break;
                }
                for (int r = p.whigh[fi]; r >= 0; --r) {
                    value(b, ROOK, r, f) += R;
                    value(b, -ROOK, r, f) -= R;
                }
            }
        }

        if (p.bcount[fi] == 0 && p.wcount[fi] == 0) // open file
            for (int r = 0; r < 8; ++r) {
                value(b, ROOK, r, f) += R;
                value(b, -ROOK, r, f) -= R;
            }

        if (p.bcount[fi] > 0) {
            if (p.wcount[fi] == 0 && p.bhigh[fi] > p.bhigh[fi - 1] && p.bhigh[fi] > p.bhigh[fi + 1])
                for (int r = p.bhigh[fi] - 1; r >= 0; --r) value(b, ROOK, r, f) += R;
            if (p.bhigh[fi] <= p.wlow[fi - 1] && p.bhigh[fi] < p.wlow[fi] &&
                p.bhigh[fi] <= p.wlow[fi + 1]) {
                for (int r = 0;; ++r) {
                    value(b, -ROOK, r, f) += R;
                    value(b, -KNIGHT, r, f) += R;
                    value(b, -BISHOP, r, f) += R;
                    value(b, KNIGHT, r, f) += N;
                    value(b, BISHOP, r, f) += N;
                    if (r == 7 || isPawnOf(b, -PAWN, r + 1, f)) break;
                }
                for (int r = p.blow[fi]; r <= 7; ++r) {
                    value(b, ROOK, r, f) += R;
                    value(b, -ROOK, r, f) -= R;
                }
            }
        }
    }
}

// Pawns on the squares of a lone bishop's colour are worth less to either
// side: the own ones block it, the enemy ones are its targets.
void loneBishopColour(Board *b) {
    const float penalty = pawns(evalParams.weights.bishopColour);
    for (int side : {-1, 1}) {
        const PieceList &bishops = b->pieceList[side * BISHOP + 6];
        if (bishops.count != 1) continue;
        const int parity = (rankOf(bishops.squares[0]) + fileOf(bishops.squares[0])) & 1;
        for (int r = 0; r < 8; ++r)
            for (int f = 0; f < 8; ++f)
                if (((r + f) & 1) == parity) {
                    value(b, PAWN, r, f) -= penalty;
                    value(b, -PAWN, r, f) += penalty;
                }
    }
}

void development(Board *b, float A) {
    for (int f = 2; f <= 5; ++f)
        for (int r = 2; r <= 5; ++r) {
            value(b, PAWN, r, f) += A;
            value(b, -PAWN, 7 - r, f) -= A;
        }
    for (int f = 3; f <= 4; ++f) {
        for (int r = 3; r <= 5; ++r) {
            value(b, PAWN, r, f) += A;
            value(b, -PAWN, 7 - r, f) -= A;
        }
        value(b, PAWN, 1, f) -= 2 * A;
        value(b, -PAWN, 6, f) += 2 * A;
    }
    for (int f : {2, 5}) {
        value(b, BISHOP, 0, f) -= A;
        value(b, -BISHOP, 7, f) += A;
    }
    for (int f : {1, 6}) {
        value(b, KNIGHT, 0, f) -= 2 * A;
        value(b, -KNIGHT, 7, f) += 2 * A;
    }
}

// Bonus v for the attacker's pieces along a ray towards the enemy king,
// halved behind every pawn.
void attackRay(Board *b, int side, int rank, int file, int rankStep, int fileStep, float A,
               int piece) {
    float v = A;
    for (; onBoard(rank, file); rank += rankStep, file += fileStep) {
        value(b, side * piece, rank, file) += side * v;
        value(b, side * QUEEN, rank, file) += side * v / 2;
        const int occupant = pieceAt(b, squareCode(rank, file));
        if (occupant == PAWN || occupant == -PAWN) v /= 2;
    }
}

// King attack (unit A) and pawn storm (unit S) against the king of colour
// -side.
void kingAttack(Board *b, int side, float A, float S) {
    const int king = b->pieceList[-side * KING + 6].squares[0];
    const int kr = rankOf(king), kf = fileOf(king);
    const int t = -side; // rank step from the king towards the attacker
    const int F = std::clamp(kf, 1, 6);
    for (int z = F - 1; z <= F + 1; ++z) {
        attackRay(b, side, kr + 2 * t, z, t, 0, A, ROOK);
        attackRay(b, side, kr + 2 * t, z + 1, t, 1, A, BISHOP);
        attackRay(b, side, kr + 2 * t, z - 1, t, -1, A, BISHOP);
        attackRay(b, side, kr + t, z + 1, t, 1, A, BISHOP);
        attackRay(b, side, kr + t, z - 1, t, -1, A, BISHOP);
    }
    // Pawn storm: the attacker's 4th to 7th ranks on the zone files.
    const float storm[4] = {S, 2 * S, 2 * S, 4 * S};
    for (int z = F - 1; z <= F + 1; ++z)
        for (int k = 0; k < 4; ++k) {
            const int r = side > 0 ? 3 + k : 4 - k;
            value(b, side * PAWN, r, z) += side * storm[k];
        }
}

void tradeIncentive(Board *b, int whiteUnits, int blackUnits) {
    if (whiteUnits == blackUnits) return;
    const float D = std::clamp((whiteUnits - blackUnits) * pawns(evalParams.weights.tradeStep),
                               -TRADE_LIMIT, TRADE_LIMIT);
    for (int c = -KNIGHT; c <= KNIGHT; ++c) {
        if (c == 0) continue;
        for (int r = 0; r < 8; ++r)
            for (int f = 0; f < 8; ++f) value(b, c, r, f) -= D;
        b->undoTop->move.score += D * pieceCount(b, c);
    }
}

// v rounded to the nearest 1/64, ties to even, bit for bit as rounding 64 v
// in double would give, but in float arithmetic alone, without a call or a
// conversion. 64 v is exact. Below 2^23, adding 2^23 and taking it away
// again rounds a magnitude to a whole number, as the floats from 2^23 on
// are whole numbers; from there on 64 v is whole already, so v is left as
// it is (as are infinities and NaN).
float quantised(float v) {
    constexpr float WHOLE = 8388608.0f; // 2^23
    const float x = 64.0f * v;
    const float magnitude = std::fabs(x);
    return magnitude < WHOLE ? std::copysign((magnitude + WHOLE) - WHOLE, x) / 64.0f : v;
}

void quantise(Board *b) {
    for (int c = -6; c <= 6; ++c) {
        if (c == 0) continue;
        for (int r = 0; r < 8; ++r) {
            float *row = &value(b, c, r, 0);
            for (int f = 0; f < 8; ++f)
                row[f] = quantised(row[f]);
        }
    }
}

void addRootScore(Board *b) {
    float sum = 0;
    for (int c = -6; c <= 6; ++c) {
        if (c == 0) continue;
        const PieceList &l = b->pieceList[c + 6];
        for (int k = 0; k < l.count; ++k) sum += b->pieceSquareValue[c + 6][l.squares[k] / 4];
    }
    b->undoTop->move.score += sum;
}

void dumpTables(const Board *b) {
    std::FILE *out = std::fopen(EVAL_DUMP_FILE, "w");
    if (!out) return;
    for (int c = -6; c <= 6; ++c) {
        if (c == 0) continue;
        for (int r = 7; r >= 0; --r)
            for (int f = 0; f < 8; ++f)
                std::fprintf(out, f < 7 ? "%f " : "%f\n", b->pieceSquareValue[c + 6][16 * r + f]);
    }
    std::fclose(out);
}

} // namespace

std::atomic<bool> evalDumpWanted{false};

namespace {

// The tables and the running score of the position, or false with drawn
// material, where nothing is prepared.
bool buildTables(Board *b, bool inSearch) {
    int whiteUnits = 0, blackUnits = 0;
    bool present[7] = {};
    for (int t = ROOK; t <= KING; ++t) {
        whiteUnits += matlist[t] * pieceCount(b, t);
        blackUnits += matlist[t] * pieceCount(b, -t);
        present[t] = pieceCount(b, t) + pieceCount(b, -t) > 0;
    }
    const int total = whiteUnits + blackUnits;
    if (total == 0 || (total == 3 && (present[BISHOP] || present[KNIGHT])) ||
        (total == 6 && whiteUnits == blackUnits && !present[PAWN]))
        return false;
    b->undoTop->move.score = 0;

    const int phase = std::clamp(b->nonPawnMaterial, 0, 255);
    const float m = mwght[phase], e = ewght[phase];
    const EvalWeights &w = evalParams.weights;
    const float A = pawns(w.development) * m;
    const float rays = pawns(w.kingRay) * m, storm = pawns(w.storm) * m;
    if (inSearch)
        cachedBaseValues(b, phase);
    else
        baseValues(b, m, e);

    if (!present[PAWN]) {
        const bool kingBishopKnight = total == 6 && std::abs(whiteUnits - blackUnits) == 6 &&
                                      present[BISHOP] && present[KNIGHT];
        pawnlessKingTables(b, whiteUnits, blackUnits, kingBishopKnight);
    } else {
        pawnStructure(b);
        loneBishopColour(b);
        development(b, A);
        kingAttack(b, 1, rays, storm);
        kingAttack(b, -1, rays, storm);
    }

    tradeIncentive(b, whiteUnits, blackUnits);
    quantise(b);
    addRootScore(b);
    return true;
}

} // namespace

void eval(Board *b) {
    if (!buildTables(b, false)) {
        b->undoTop->move.score = 0;
        return;
    }
    if (evalDumpWanted.load(std::memory_order_relaxed))
        dumpTables(b);
}

bool evalInSearch(Board *b) { return buildTables(b, true); }
