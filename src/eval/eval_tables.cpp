// Evaluation tables: the constant placement and pawn tables, and the
// phase weights, attack-strength curve and attack weights computed once
// at start-up.
#include "eval/eval_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Supplies the weights that scoring code looks up: fixed placement and pawn tables written out
// here, and lookup tables that initEval fills so that no error function or distance walk is needed
// later. Those computed arrays are plain globals holding zeros until initEval has run, so it must
// come before any reading of them. For the attack weights it first walks knight distances outwards
// from an origin on a scratch grid, then turns each offset between a piece and a king into one
// small number per piece type.
const float pawn1[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 2, 1, 1, 1}, {0, 0, 2, 3, 3, 2, 0, 0},
    {0, 0, 2, 6, 5, 2, 0, 0}, {0, 2, 3, 6, 5, 2, 2, 0}, {2, 3, 4, 6, 4, 3, 3, 2},
    {2, 2, 2, 2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0},
};
const float pawn2[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},         {1, 1, 1, 1, 1, 1, 1, 1},
    {3, 3, 3, 3, 3, 3, 3, 3},         {6, 6, 6, 6, 6, 6, 6, 6},
    {10, 10, 10, 10, 10, 10, 10, 10}, {0, 0, 0, 0, 0, 0, 0, 0},
};
// Knight and bishop share these values but stay separate arrays, so one can be changed alone by
// giving it its own initialiser.
#define KELVO_MINOR_TABLE                                                                          \
    {                                                                                              \
        {-7, -6, -5, -5, -5, -5, -6, -7}, {-6, -3, 0, 1, 1, 0, -3, -6},                            \
            {-5, 1, 2, 2, 2, 2, 1, -5}, {-5, 1, 3, 4, 4, 3, 1, -5}, {-5, 2, 4, 5, 5, 4, 2, -5},    \
            {-5, 2, 4, 4, 4, 4, 2, -5}, {-11, -7, 2, 3, 3, 2, -7, -11},                            \
            {-15, -8, -5, -5, -5, -5, -8, -15},                                                    \
    }
const float knight1[8][8] = KELVO_MINOR_TABLE;
const float bishop1[8][8] = KELVO_MINOR_TABLE;
#undef KELVO_MINOR_TABLE
const float rook1[8][8] = {
    {0, 0, 2, 3, 3, 2, 0, 0}, {0, 0, 2, 3, 3, 2, 0, 0}, {0, 0, 2, 3, 3, 2, 0, 0},
    {0, 0, 2, 3, 3, 2, 0, 0}, {0, 0, 2, 3, 3, 2, 0, 0}, {2, 3, 4, 5, 5, 4, 3, 2},
    {3, 3, 5, 6, 6, 5, 3, 3}, {3, 3, 5, 6, 6, 5, 3, 3},
};
const float queen1[8][8] = {
    {-3, -2, 1, 1, 1, 1, -2, -3}, {-2, 2, 4, 5, 5, 4, 2, -2}, {-2, -1, 3, 6, 6, 3, -1, -2},
    {-1, 3, 6, 7, 7, 6, 3, -1},   {3, 3, 6, 7, 7, 6, 3, 3},   {3, 4, 5, 7, 7, 5, 4, 3},
    {-2, 3, 5, 5, 5, 5, 3, -2},   {2, 2, 2, 3, 3, 2, 2, 2},
};
const float king1[8][8] = {
    {0, 0, -4, -4, -4, -4, 0, 0},
    {-4, -8, -32, -16, -16, -8, -4, 0},
    {-64, -64, -64, -64, -64, -64, -64, -64},
    {-64, -64, -64, -64, -64, -64, -64, -64},
    {-64, -64, -64, -64, -64, -64, -64, -64},
    {-64, -64, -64, -64, -64, -64, -64, -64},
    {-64, -64, -64, -64, -64, -64, -64, -64},
    {-64, -64, -64, -64, -64, -64, -64, -64},
};
const float king2[8][8] = {
    {-16, -8, -4, -4, -4, -4, -8, -16}, {-8, -4, 0, 0, 0, 0, -4, -8},
    {-4, 0, 4, 4, 4, 4, 0, -4},         {-4, 0, 4, 6, 6, 4, 0, -4},
    {-4, 0, 6, 6, 6, 6, 0, -4},         {-4, 0, 4, 6, 6, 4, 0, -4},
    {-6, -2, 2, 2, 2, 2, -2, -6},       {-16, -8, -4, -4, -4, -4, -8, -16},
};

const std::int32_t passedPawn[8] = {0, 92, 72, 54, 38, 24, 24, 0};
const std::int32_t connectedPPawn[8] = {0, 64, 32, 16, 0, 0, 0, 0};
const std::int32_t supportedPPawn[8] = {0, 16, 16, 16, 8, 0, 0, 0};
const std::int32_t possiblePPawn[8] = {0, 0, 36, 27, 18, 0, 0, 0};
// Indexed by the pawn count itself, so 0 and 1 cost nothing, two pawns read -12 and three read
// -48.
const std::int32_t doublepawn[8] = {0, 0, -12, -48, -96, -160, -224, -288};

float mwght[256];
float ewght[256];
std::int32_t attstr[ATTACK_SUM_LIMIT + 1];
std::int32_t attackTable[7][256];

namespace {

// The eight knight steps as square-code differences.
constexpr int kdirtab[8] = {132, 72, 124, 56, -132, -72, -124, -56};

// Scratch grid of knight distances around an origin: row offsets -8 .. 9,
// column offsets -8 .. 7.
constexpr int GRID_ROW_MIN = -8, GRID_ROWS = 18;
constexpr int GRID_COL_MIN = -8, GRID_COLS = 16;
constexpr int UNREACHED = 999;
constexpr int KNIGHT_PASSES = 10;
// Cells at offset 7 or 8 keep UNREACHED, which makes knightWeight 0 as soon as either offset
// reaches 6 in size.
constexpr int KNIGHT_REACH = 6; // cells with both offsets in -6 .. 6 get distances

struct KnightGrid {
    int cell[GRID_ROWS][GRID_COLS];
    // Cells outside the grid read as never reached.
    int at(int dy, int dx) const {
        const int row = dy - GRID_ROW_MIN, col = dx - GRID_COL_MIN;
        // The walk needs this guard: from column offset 6 a step of +2 asks for 8, one past the
        // last column.
        if (row < 0 || row >= GRID_ROWS || col < 0 || col >= GRID_COLS) return UNREACHED;
        return cell[row][col];
    }
};

// Rank and file steps of a square-code difference.
void decodeStep(int code, int *dy, int *dx) {
    // Example: 132 gives 33 cells, so dy = 169 / 16 - 8 = 2 and dx = 1; -72 gives -18 cells, so dy
    // = 118 / 16 - 8 = -1 and dx = -2.
    const int cells = code / 4;
    *dy = (cells + 8 + 16 * 8) / 16 - 8; // nearest row, also for negative steps
    *dx = cells - 16 * *dy;
}

// Breadth-first by repeated sweeps: sweep a gives a + 1 to each unreached cell one knight step
// from a cell at distance a.
KnightGrid knightDistances() {
    KnightGrid g;
    for (auto &row : g.cell)
        for (int &c : row) c = UNREACHED;
    g.cell[-GRID_ROW_MIN][-GRID_COL_MIN] = 0;
    for (int a = 0; a < KNIGHT_PASSES; ++a)
        for (int dy = -KNIGHT_REACH; dy <= KNIGHT_REACH; ++dy)
            for (int dx = -KNIGHT_REACH; dx <= KNIGHT_REACH; ++dx) {
                int &c = g.cell[dy - GRID_ROW_MIN][dx - GRID_COL_MIN];
                // Keeps the shortest distance, since earlier sweeps set smaller values. Cells set
                // in this sweep hold a + 1, not a, so updating in place cannot disturb it.
                if (c != UNREACHED) continue;
                for (int step : kdirtab) {
                    int sy, sx;
                    decodeStep(step, &sy, &sx);
                    if (g.at(dy + sy, dx + sx) == a) {
                        c = a + 1;
                        break;
                    }
                }
            }
    return g;
}

// Sums the distances to the king's square and its eight neighbours. For offset (2, 0) the sum is
// 18, so the weight is 8 - 18 / 4 = 4; one UNREACHED cell forces it to 0.
int knightWeight(const KnightGrid &g, int dy, int dx) {
    int sum = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) sum += g.at(dy + j, dx + i);
    return std::max(0, std::min(4, 8 - sum / 4));
}

} // namespace

void initEval() {
    for (int i = 0; i < 256; ++i) {
        // The two weights cross at 0.5 where i is 30 and are nearly 0 or 1 six units to either
        // side.
        const double e = std::erf(0.333 * (i - 30));
        mwght[i] = static_cast<float>(0.5 + 0.5 * e);
        ewght[i] = static_cast<float>(0.5 - 0.5 * e);
    }
    // The curve is negative below a sum of 16, 0 at 16, and levels off near 96; a sum of 0 gives
    // -95.
    for (int j = 0; j <= ATTACK_SUM_LIMIT; ++j)
        attstr[j] = static_cast<std::int32_t>(std::lrint(96 * std::erf(0.121 * (j - 16)) + 0.5));

    // Row 0 and the indices no board offset reaches stay 0.
    for (auto &row : attackTable)
        for (std::int32_t &w : row) w = 0;
    const KnightGrid grid = knightDistances();
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = -7; dx <= 7; ++dx) {
            const int ax = std::abs(dx), ay = std::abs(dy);
            const int d = std::max(ax, ay);
            // s1 is 0 on a diagonal and s2 on a rank or file; both grow off those lines and, from
            // distance 5, with distance.
            const int s1 = std::abs(ax - ay) + std::max(0, 2 * d - 8);
            const int s2 = 2 * std::min(ax, ay) + std::max(0, 2 * d - 9);
            // Runs from 17 to 255, inside the row, and is unique per offset because dx stays
            // within 7 of a multiple of 16.
            const int index = ATTACK_TABLE_ORIGIN + 16 * dy + dx;
            attackTable[1][index] = std::min(4, std::max(0, 5 - s2));
            attackTable[2][index] = std::min(4, std::max(0, 5 - s1));
            // Takes the better of line and diagonal, one higher than rows 1 and 2: offset (1, 2)
            // has s1 = 1 and s2 = 2, giving 3, 4 and 5 in rows 1 to 3.
            attackTable[3][index] = std::max(0, std::min(5, std::max(6 - s1, 6 - s2)));
            attackTable[4][index] = knightWeight(grid, dy, dx);
            // Distance alone counts here: 4 up to two squares away, 2 at three, 0 beyond.
            attackTable[5][index] = std::min(4, std::max(0, 8 - 2 * d));
            attackTable[6][index] = std::min(4, std::max(0, 8 - 2 * d));
        }
}
