/*
 * Checks the pass that gives an opening book new values: it walks the book's positions, searches
 * where the book ends and carries the scores back with the sign turned at each ply. The in-process
 * tests fill a book through the fixture, run minimaxRecords or minmaxBook on it and look at the
 * records, the counts in MinimaxResult or the written file. The fixture sets a short leaf depth
 * that leafScore uses as well, so expected values can be computed in the test. The last test pipes
 * commands into the engine binary and reads what it prints.
 */
#include <cstdio>
#include <map>

#include "book/minimax.h"
#include "book_fixture.h"

namespace {

// Leaf searches of two plies keep the walks quick.
constexpr std::int32_t TEST_LEAF_PLIES = 2;

class Minimax : public BookTest {
  protected:
    void SetUp() override {
        // bookMinmaxPly is a global, so its value is saved before the change and TearDown puts it
        // back; otherwise later tests in the process would search at this depth.
        BookTest::SetUp();
        savedPlies = bookMinmaxPly;
        bookMinmaxPly = TEST_LEAF_PLIES;
    }
    void TearDown() override {
        bookMinmaxPly = savedPlies;
        BookTest::TearDown();
    }

    // Value of each key; a key written twice fails the test.
    static std::map<std::uint64_t, float> byKey(const std::vector<BookRecord> &records) {
        std::map<std::uint64_t, float> values;
        // emplace refuses a key that is already there and returns false, so the first value stays
        // and the test fails.
        for (const BookRecord &r : records)
            EXPECT_TRUE(values.emplace(r.key, r.value).second) << "key written twice";
        return values;
    }

    // Score of a leaf search, for its side to move, after the moves.
    static float leafScore(const std::vector<std::string> &moves) {
        play(moves);
        searchm(TEST_LEAF_PLIES * ONE_PLY);
        // The score is read before the moves are taken back, and taking back leaves the board
        // where the caller had it.
        const float score = stats.bestRootScore;
        takeBack(static_cast<int>(moves.size()));
        return score;
    }

    // Book of two move orders into one position.
    void transposingBook() {
        // 1.Nf3 Nf6 2.Nc3 and 1.Nc3 Nf6 2.Nf3 end in the same position, so five records cover both
        // orders and the shared end is the only leaf.
        setBook({
            {keyAfter({"g1f3"}), 0.0f},
            {keyAfter({"b1c3"}), 0.0f},
            {keyAfter({"g1f3", "g8f6"}), 0.0f},
            {keyAfter({"b1c3", "g8f6"}), 0.0f},
            {keyAfter({"g1f3", "g8f6", "b1c3"}), 0.0f},
        });
    }

    std::int32_t savedPlies = 0;
};

} // namespace

TEST_F(Minimax, InnerPositionTakesTheNegatedValueOfItsLeaf) {
    const std::uint64_t afterE4 = keyAfter({"e2e4"});
    const std::uint64_t afterE5 = keyAfter({"e2e4", "e7e5"});
    setBook({{afterE4, 0.5f}, {afterE5, 0.5f}});
    const float s = leafScore({"e2e4", "e7e5"});

    MinimaxResult result;
    auto values = byKey(minimaxRecords({}, &result));
    EXPECT_EQ(result.previous, 2);
    EXPECT_EQ(result.leaves, 1);
    ASSERT_EQ(values.size(), 2u);
    // A record's value is for the side that moved into the position. White is to move after e5, so
    // a score s of 0.2 gives Black's e5 -0.2 and White's e4 0.2. Both records start at 0.5, which
    // would show if a value were left alone.
    EXPECT_EQ(values[afterE5], -s);
    EXPECT_EQ(values[afterE4], s);
    EXPECT_TRUE(flags.noBook) << "the book stays off";
}

TEST_F(Minimax, TransposedPositionIsSearchedAndWrittenOnce) {
    transposingBook();
    MinimaxResult result;
    auto values = byKey(minimaxRecords({}, &result));
    EXPECT_EQ(result.leaves, 1);
    EXPECT_EQ(values.size(), 5u);
    EXPECT_EQ(result.written, 5);
}

TEST_F(Minimax, SecondRunWritesTheSameRecords) {
    transposingBook();
    MinimaxResult first, second;
    const auto a = minimaxRecords({}, &first);
    const auto b = minimaxRecords({}, &second);
    ASSERT_EQ(a.size(), b.size());
    // Comparing by index demands the same order as well as the same keys and values.
    for (std::size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].key, b[i].key);
        EXPECT_EQ(a[i].value, b[i].value);
    }
    EXPECT_EQ(second.leaves, first.leaves);
}

TEST_F(Minimax, FullTableOfFinishedPositionsEnds) {
    transposingBook();
    MinimaxResult result;
    const auto records = minimaxRecords({}, &result, 2);
    // The table forgets what it has no room for: the transposition is
    // walked twice, but the walk ends.
    EXPECT_GE(result.leaves, 1);
    // A position walked twice may also be written twice, so this is a lower bound and byKey, which
    // rejects repeated keys, is not used.
    EXPECT_GE(records.size(), 5u);
}

TEST_F(Minimax, TableHasRoomForTwiceTheBook) {
    EXPECT_EQ(minimaxTableSlots(0), 1024u);
    // Twice 5000 is 10000, and the next power of two is 16384; an empty book still gets 1024
    // slots.
    EXPECT_EQ(minimaxTableSlots(5000), 16384u);
    EXPECT_GE(minimaxTableSlots(1 << 22), std::size_t{2} << 22);
}

TEST_F(Minimax, NewBookFileAndUnwritableFile) {
    setBook({{keyAfter({"d2d4"}), 0.0f}});
    MinimaxResult result = minmaxBook({}, MINIMAX_BOOK_FILE_NAME);
    ASSERT_TRUE(result.fileWritten) << result.error;
    std::vector<BookRecord> read;
    std::string problem;
    ASSERT_EQ(readBookFile(MINIMAX_BOOK_FILE_NAME, &read, &problem), BookReadResult::ok);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].key, keyAfter({"d2d4"}));

    result = minmaxBook({}, "no-such-directory/openings.tmp");
    EXPECT_FALSE(result.fileWritten);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(Minimax, LineModeShowsProgressLinesWithoutEscapes) {
    load("4k3/8/8/8/8/8/4P3/4K3 w - -");
    std::string error;
    ASSERT_TRUE(writeBookFile("openings.bin", {{keyAfter({"e2e4"}), 0.0f}}, &error)) << error;
    // The engine inherits the working directory, where openings.bin was just written. The doubled
    // backslashes reach the shell's printf as \n, which it turns into line ends.
    std::FILE *engine = popen(
        "printf 'setboard 4k3/8/8/8/8/8/4P3/4K3 w - -\\nminmaxbook\\nquit\\n' | " KELVO_BINARY,
        "r");
    ASSERT_NE(engine, nullptr);
    std::string text;
    // Reading to the end of the output lets the engine finish before pclose, which returns the
    // status of the pipeline's last command, the engine.
    for (int c; (c = std::fgetc(engine)) != EOF;)
        text += static_cast<char>(c);
    EXPECT_EQ(pclose(engine), 0);
    EXPECT_NE(text.find("previous: 1, now 0, endpoints 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("previous: 1, now 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("not using opening book"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << "escape codes in line mode";
    EXPECT_TRUE(std::filesystem::exists(MINIMAX_BOOK_FILE_NAME));
}
