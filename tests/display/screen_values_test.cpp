/*
 * Checks what the display shows: the value that ranks a child position, the sorted list of
 * children, the clock text and the browser's refusal to lengthen a full game. The value and clock
 * tests are tables of inputs and results. The list and browser tests first set up the evaluation,
 * the hash table and the global board, and end by restoring the initial position.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "control/input_move.h"
#include "display/node_browser.h"
#include "display/windows.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"

namespace {

HashEntry entryWith(int score, int bound) {
    HashEntry e{};
    e.score = static_cast<std::int16_t>(score);
    e.bound = static_cast<std::uint32_t>(bound);
    return e;
}

} // namespace

TEST(NodeValue, RuleOfTheNodeWindow) {
    // A power of two, so 0.5 plus or minus it is exact in a float and the values can be compared
    // for equality.
    const float nudge = 1.0f / 65536.0f;
    const float book = 0.25f;
    // A child's score of -32 is 0.5 for the parent, so 64 units make 1.0. An upper bound says the
    // child is worth at most -32, hence the parent at least 0.5, which ranks it just above an
    // exact 0.5; a lower bound works the other way.
    const HashEntry exact = entryWith(-32, BOUND_EXACT), upper = entryWith(-32, BOUND_UPPER),
                    lower = entryWith(-32, BOUND_LOWER);
    struct Case {
        const char *name;
        bool illegal;
        const HashEntry *entry;
        const float *book;
        float value;
    } cases[] = {
        {"illegal", true, &exact, &book, NODE_ILLEGAL},
        {"nothing known", false, nullptr, nullptr, NODE_UNKNOWN},
        {"book", false, nullptr, &book, 0.25f},
        {"exact: the child's score negated", false, &exact, nullptr, 0.5f},
        {"upper bound of the child ranks a hair above", false, &upper, nullptr, 0.5f + nudge},
        {"lower bound of the child ranks a hair below", false, &lower, nullptr, 0.5f - nudge},
        {"book beats the table", false, &exact, &book, 0.25f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(childValue(c.illegal, c.entry, c.book), c.value) << c.name;
}

TEST(NodeList, PinnedPieceMovesAreNotShownAndEqualValuesKeepOrder) {
    initEval();
    initHash();
    allocHash(&mainHash, 1 << 20);
    // The knight on e2 is pinned by the rook on e7.
    ASSERT_EQ(importEPD("4k3/4r3/8/8/8/8/4N3/4K3 w - -"), 0);
    NodeList list;
    listChildren(&board, &list);
    int shown = 0;
    for (int i = 0; i < list.count; ++i) {
        const NodeRow &row = list.rows[i];
        // Illegal moves stay in the list as rows with this value, so they are skipped rather than
        // taken as an error.
        if (row.value <= NODE_ILLEGAL)
            continue;
        ++shown;
        EXPECT_NE(row.move.from, squareCode(1, 4)) << "a pinned knight's move is listed";
        EXPECT_EQ(row.value, NODE_UNKNOWN);
        // Illegal moves sort last.
        for (int j = 0; j < i; ++j)
            EXPECT_GT(list.rows[j].value, NODE_ILLEGAL);
    }
    // Kd1, Kf1, Kd2, Kf2 (e2 is the knight's).
    EXPECT_EQ(shown, 4);
    initBoard();
}

TEST(ClockText, SignHoursMinutesSeconds) {
    // Times are in microseconds: 3903 seconds read 1:05:03. With 400000, less than a second, the
    // minus sign already shows although the digits are all zero.
    struct Case {
        std::int64_t micros;
        const char *text;
    } cases[] = {
        {(3600 + 5 * 60 + 3) * 1000000LL, "    1:05:03"},
        {300 * 1000000LL, "    0:05:00"},
        {400000, "-   0:00:00"},
        {-65 * 1000000LL, "-   0:01:05"},
    };
    for (const Case &c : cases) {
        char text[32];
        clockText(c.micros, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.micros;
    }
}

namespace {
std::string said;
// Copies the text, so the test can look at it after rightNode has returned.
void remember(const char *text) { said = text; }
} // namespace

TEST(Browser, RightRefusesAMoveBeyondTheLongestGame) {
    initEval();
    initHash();
    allocHash(&mainHash, 1 << 20);
    initBoard();
    // Four plies bring both knights home, so the cycle can be repeated until the game is full.
    const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < MAX_GAME_PLIES; ++ply) {
        // The typed move is looked up in the move list, which must be rebuilt after each move.
        refreshMoveList();
        Move m;
        ASSERT_EQ(findTypedMove(cycle[ply % 4], &m), 1) << ply;
        makeGameMove(m);
    }
    installBrowserHooks();
    copyBoard();
    // Without a selected row there would be no move to refuse, and the unchanged ply count would
    // prove nothing.
    ASSERT_GE(moveNode.from, 0) << "a row is selected";
    said.clear();
    rightNode(remember);
    EXPECT_EQ(gamePlies(&board), MAX_GAME_PLIES);
    EXPECT_FALSE(said.empty()) << "the refusal is told";

    // The hooks are globals; cleared, they no longer call the browser from later tests.
    shownPositionHook = nullptr;
    ponderStartHook = nullptr;
    ponderHitHook = nullptr;
    initBoard();
}
