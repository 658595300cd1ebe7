/*
 * Checks the text a search produces: score strings, lines of play in short algebraic notation,
 * protocol lines on standard output and numbered log files. Most tests set up a position, store
 * best moves in the hash table or fill in the search statistics by hand, and compare the resulting
 * text. Board, tables, flags and statistics are globals, so a fixture resets board, tables and
 * flags before each of its tests. A second fixture adds a scratch working directory for the tests
 * that look for log files by relative name.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "board/fen.h"
#include "board/make_move.h"
#include "display/thinking.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

namespace {

constexpr std::int64_t TEST_TABLE_BYTES = 1 << 20;
// Ten seconds in microseconds, far more than a three-ply search needs, so depth and not time
// should end it.
constexpr std::uint64_t SEARCH_BUDGET_US = 10000000;

class Thinking : public ::testing::Test {
protected:
    // Runs once per suite, and therefore again for the suite of the derived fixture.
    static void SetUpTestSuite() {
        initEval();
        initHash();
        for (HashTable *t : {&mainHash, &pawnHash, &whiteHash, &blackHash})
            allocHash(t, TEST_TABLE_BYTES);
    }
    // Purging matters because lines are read from the hash table: a best move left by an earlier
    // test could lengthen or change the expected text.
    void SetUp() override {
        purgeHash();
        initBoard();
        flags.xboardMode = true;
        flags.post = true;
        flags.log = false;
    }
    // Also runs after a failed ASSERT has left the test body early, so a log left open there is
    // still closed.
    void TearDown() override {
        closeLog();
        flags.log = false;
        initBoard();
    }
};

// Takes a lower-case name such as "e2", which becomes squareCode(1, 4): rank first, then file,
// both from 0. The name is not checked.
int square(const char *name) { return squareCode(name[1] - '1', name[0] - 'a'); }

// The generated move from..to (of the given type when several share them).
Move findMove(const char *from, const char *to, int type = -1) {
    // Moves are generated for the global board, so a move must be looked up while its own position
    // is set up. With type -1 the first match wins, which is ambiguous for promotions. A failed
    // lookup marks the test as failed but returns an empty move, and the test runs on.
    Move list[MAX_MOVES];
    Move *end = movegen(&board, list);
    for (Move *m = list; m != end; ++m)
        if (m->from == square(from) && m->to == square(to) && (type < 0 || m->type == type))
            return *m;
    ADD_FAILURE() << "no move " << from << to;
    return Move{};
}

// The side to move is switched here in addition to doMove; without that the next findMove would
// generate moves for the wrong side.
void play(const Move &m) {
    doMove(&board, &m);
    board.sideToMove = -board.sideToMove;
}

// Reverses play step by step, so undoMove runs with the same side to move that doMove had.
void takeBack() {
    board.sideToMove = -board.sideToMove;
    undoMove(&board);
}

// Stores m as the best move of the current position, as the search would.
void storeBest(const Move &m) { writeHash(&board, 512, 0.0f, -1.0f, 1.0f, &m, 0); }

// The move must not have been played yet. The static buffer is overwritten by each call, but the
// returned string is a copy.
std::string lineOf(const Move &first) {
    static char text[LINE_TEXT_SIZE];
    line2str(&first, text);
    return text;
}

// Leaves the position at the end of the file, so a log still being written can be read here and
// then continued.
std::string fileText(std::FILE *f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

} // namespace

TEST(ScoreText, PawnsAndMates) {
    // Mate scores count down from 512: a positive score s shows 513 - s, so 511 gives M02, and a
    // negative one shows 512 - |s|, so -510 gives M02 and -400 gives M112. A score of 128 either
    // way still prints as pawns.
    struct Case {
        float score;
        const char *text;
    } cases[] = {
        {-510.0f, " -M02"}, {511.0f, " +M02"}, {128.0f, "+128.00"}, {-128.0f, "-128.00"},
        {0.0f, "+0.00"},    {-0.25f, "-0.25"}, {3.5f, "+3.50"},     {-511.0f, " -M01"},
        {512.0f, " +M01"},  {-400.0f, " -M112"},
    };
    for (const Case &c : cases) EXPECT_STREQ(scoreText(c.score), c.text) << c.score;
}

TEST_F(Thinking, LineFollowsTheTableWithMoveNumbers) {
    play(findMove("e2", "e4"));
    std::uint64_t keyBefore = board.mainKey;
    int pliesBefore = gamePlies(&board);

    Move e5 = findMove("e7", "e5");
    play(e5);
    // Each best move is stored before it is played, because the entry belongs to the position in
    // which the move is made.
    storeBest(findMove("g1", "f3"));
    play(findMove("g1", "f3"));
    storeBest(findMove("b8", "c6"));
    play(findMove("b8", "c6"));
    storeBest(findMove("f1", "b5"));
    // Three plies back is the position after e4, where e5 is still to be played as the first move
    // of the line.
    for (int i = 0; i < 3; ++i) takeBack();

    EXPECT_EQ(lineOf(e5), "...e5 2. Nf3 Nc6 3. Bb5");
    // Making the line must leave the board as it was: same key, same number of plies, same side to
    // move.
    EXPECT_EQ(board.mainKey, keyBefore);
    EXPECT_EQ(gamePlies(&board), pliesBefore);
    EXPECT_EQ(board.sideToMove, -1);
}

TEST_F(Thinking, LineStopsAfterTheMoveThatRepeats) {
    Move nf3 = findMove("g1", "f3");
    play(nf3);
    storeBest(findMove("g8", "f6"));
    play(findMove("g8", "f6"));
    storeBest(findMove("f3", "g1"));
    play(findMove("f3", "g1"));
    storeBest(findMove("f6", "g8"));
    play(findMove("f6", "g8"));
    // The knights are home again, so this entry closes a circle that the table could follow
    // without end. Returning to the starting position after Ng8 does not stop the line; the second
    // arrival at the position after Nf3 does, and that move is still shown.
    storeBest(nf3);
    for (int i = 0; i < 4; ++i) takeBack();

    EXPECT_EQ(lineOf(nf3), "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3");
}

TEST_F(Thinking, MovesAreNumberedFromTheSetUpMoveNumber) {
    ASSERT_EQ(importEPD("4k3/8/8/8/8/8/4P3/4K3 b - -"), 0);
    EXPECT_EQ(board.firstMoveNumber, 1);
    // Black moves first here, so Kd7 belongs to move 57 and White's reply is numbered 58.
    board.firstMoveNumber = 57;
    Move kd7 = findMove("e8", "d7");
    play(kd7);
    storeBest(findMove("e2", "e4"));
    takeBack();
    EXPECT_EQ(lineOf(kd7), "...Kd7 58. e4");
}

TEST_F(Thinking, ShortAlgebraicForms) {
    // A piece is told apart by file if that is enough (Nbd2), else by rank (N1d2), else by both:
    // the queen on h1 shares its rank with b1 and its file with h4, hence Qh1e4. Type -1 accepts
    // the first move between the two squares.
    struct Case {
        const char *fen;
        const char *from, *to;
        int type;
        const char *text;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "b1", "d2", -1, "1. Nbd2"},
        {"4k3/8/8/8/8/5N2/8/4KN2 w - -", "f1", "d2", -1, "1. N1d2"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - -", "g1", "f3", -1, "1. Nf3"},
        {"4k3/8/8/8/8/8/8/Q3K1Q1 w - -", "a1", "d4", -1, "1. Qad4"},
        {"6k1/8/8/8/7Q/8/8/1Q2K2Q w - -", "h1", "e4", -1, "1. Qh1e4"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", MOVE_EN_PASSANT, "1. d6"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4", "d5", -1, "1. exd5"},
        {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - -", "e4", "d5", -1, "1. exd5"},
        {"8/1P2k3/8/8/8/8/8/4K3 w - -", "b7", "b8", MOVE_PROMOTE_KNIGHT, "1. b8N"},
        {"2r1k3/1P6/8/8/8/8/8/4K3 w - -", "b7", "c8", MOVE_PROMOTE_QUEEN, "1. bxc8Q+"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1", "g1", MOVE_CASTLE_SHORT, "1. 0-0"},
        {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8", "c8", MOVE_CASTLE_LONG, "...0-0-0"},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1", "a8", -1, "1. Ra8+"},
        {"4k3/8/8/8/8/r7/8/4K3 b - -", "a3", "a2", -1, "...Ra2"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(importEPD(c.fen), 0) << c.fen;
        EXPECT_EQ(lineOf(findMove(c.from, c.to, c.type)), c.text) << c.fen;
    }
}

TEST_F(Thinking, MoveNotInThePositionGivesAnEmptyLine) {
    // Built by hand, since findMove would report a failure for a move that is not generated.
    Move bogus{};
    bogus.from = square("e2");
    bogus.to = square("e5");
    EXPECT_EQ(lineOf(bogus), "");
}

TEST_F(Thinking, ProtocolLineAndLog) {
    // Depth is kept in 1/256 ply: 2560 is shown as 10 in the protocol line and 10.0 in the log.
    stats.iterationDepth = 2560;
    stats.bestRootScore = 0.35f;
    stats.bestRootMove = findMove("e2", "e4");
    // The node column is the sum of both counters, 123000 + 456 = 123456.
    stats.searchMoves = 123000;
    stats.quiesceMoves = 456;
    // 1.496 s ago: the figures round to 150 cs and 1.5 s even when the
    // call itself takes a few milliseconds.
    stats.searchStart = searchTime() - 1496000;

    logfile = std::tmpfile();
    flags.log = true;
    ::testing::internal::CaptureStdout();
    postLines();
    // The time in centiseconds moves on while the line is made; a loaded
    // machine may take several of them.
    const std::string line = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(line, std::regex("10    35      15\\d       123456 1\\. e4\n")))
        << line;
    EXPECT_EQ(fileText(logfile), "10.0 +0.35      1.5 1. e4\n");

    // Posting off: nothing on standard output, the log still gets the line
    // (of the same age again, however long the first call took).
    flags.post = false;
    stats.searchStart = searchTime() - 1496000;
    ::testing::internal::CaptureStdout();
    postLines();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The second line follows the first because reading the log left its position at the end.
    EXPECT_EQ(fileText(logfile), "10.0 +0.35      1.5 1. e4\n10.0 +0.35      1.5 1. e4\n");
}

TEST_F(Thinking, MateScoresInTheProtocolLineAreInMoves) {
    // The time column depends on the machine's speed: only the columns
    // before and after it are compared.
    struct Case {
        // Mates are shown as 100000 plus the number of moves, with the sign of the score, so 511
        // becomes 100002; other scores are in hundredths of a pawn.
        float score;
        const char *head;
    } cases[] = {
        {512.0f, " 2 100001 "},
        {511.0f, " 2 100002 "},
        {-510.0f, " 2 -100002 "},
        {-128.0f, " 2 -12800 "},
    };
    const std::string tail = "            7 1. Nf3\n";
    for (const Case &c : cases) {
        // One unit short of three plies: 767 / 256 is cut to 2, not rounded up.
        stats.iterationDepth = 767;
        stats.bestRootScore = c.score;
        stats.bestRootMove = findMove("g1", "f3");
        stats.searchMoves = 7;
        stats.quiesceMoves = 0;
        stats.searchStart = searchTime();
        ::testing::internal::CaptureStdout();
        postLines();
        const std::string line = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(line.rfind(c.head, 0), 0u) << line;
        // A shorter line would make the subtraction below wrap around and substr throw.
        ASSERT_GE(line.size(), tail.size()) << line;
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    }
}

class LogFiles : public Thinking {
protected:
    void SetUp() override {
        Thinking::SetUp();
        // The process id keeps test runs going on at the same time out of each other's
        // directories.
        dir = std::filesystem::temp_directory_path() /
              ("kelvo-log-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        // The log is closed first and the old working directory restored before the scratch one is
        // removed.
        Thinking::TearDown();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    static void touch(const char *name) { std::fclose(std::fopen(name, "w")); }
    std::filesystem::path dir, previous;
};

TEST_F(LogFiles, FirstFreeNumberIsTaken) {
    // Numbers 0 and 2 are taken, so the first call must fill the gap at 1 and the next one go on
    // to 3.
    touch("kelvo0000.log");
    touch("kelvo0002.log");
    std::FILE *f = openLogFile();
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists("kelvo0001.log"));
    EXPECT_FALSE(std::filesystem::exists("kelvo0003.log"));

    f = openLogFile();
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists("kelvo0003.log"));
}

TEST_F(LogFiles, EachGameGetsItsOwnLogWithTheSearchedPositions) {
    flags.log = true;
    // Two starts without a close between them write two positions to the same file; only the start
    // after closeLog opens number 1.
    startLog();
    startLog();
    closeLog();
    startLog();
    closeLog();

    std::FILE *first = std::fopen("kelvo0000.log", "r");
    ASSERT_NE(first, nullptr);
    std::string text = fileText(first);
    std::fclose(first);
    const std::string epd = "RNBQKBNR w KQkq -\n\n";
    std::size_t at = text.find(epd);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(text.find(epd, at + 1), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists("kelvo0001.log"));
    EXPECT_FALSE(std::filesystem::exists("kelvo0002.log"));
}

TEST_F(LogFiles, NothingIsLoggedWhileLoggingIsOff) {
    startLog();
    EXPECT_EQ(logfile, nullptr);
    EXPECT_FALSE(std::filesystem::exists("kelvo0000.log"));
}

TEST_F(LogFiles, SearchPostsItsLinesAndLogsThePosition) {
    installDisplayHooks();
    flags.noBook = true;
    flags.log = true;
    ASSERT_EQ(importEPD("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -"), 0);
    t0 = SEARCH_BUDGET_US;
    t1 = SEARCH_BUDGET_US;
    ::testing::internal::CaptureStdout();
    // Three plies, in units of 1/256.
    searchm(3 * 256);
    std::string posted = ::testing::internal::GetCapturedStdout();
    closeLog();
    // The hooks are global and would otherwise stay installed for later tests.
    rootHooks = RootSearchHooks{};

    // Rd8 mates on the back rank, the king being shut in by its own pawns; the move is written
    // with a plain check sign, while the log shows the mate as +M01.
    EXPECT_NE(posted.find(" 1. Rd8+\n"), std::string::npos) << posted;
    std::FILE *log = std::fopen("kelvo0000.log", "r");
    ASSERT_NE(log, nullptr);
    std::string logged = fileText(log);
    std::fclose(log);
    EXPECT_NE(logged.find("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\n\n"), std::string::npos);
    EXPECT_NE(logged.find(" +M01 "), std::string::npos) << logged;
}
