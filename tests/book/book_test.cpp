/*
 * Checks the opening book from its file format up to the engine's choice of a move. A record pairs
 * the key of a position with a value, and a move is a book move when the position it leads to has
 * a record. The tests fill the book in memory with setBook, loadBook or addPos, then ask bookMoves
 * for the candidates or let searchm choose one, which it leaves in returnMove. File names are
 * relative and land in the fixture's scratch directory.
 */
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>

#include "book_fixture.h"
#include "shell/engine_options.h"

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file. The stream buffer
// iterators read raw bytes and skip no white space.
std::vector<unsigned char> fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the records in the order given and can add a broken tail, so that tests can build files
// that are unsorted or cut short.
void writeBytes(const std::string &path, const std::vector<BookRecord> &records,
                std::size_t extraBytes = 0) {
    std::ofstream out(path, std::ios::binary);
    unsigned char bytes[BOOK_RECORD_BYTES];
    for (const BookRecord &r : records) {
        encodeBookRecord(r, bytes);
        out.write(reinterpret_cast<const char *>(bytes), sizeof bytes);
    }
    for (std::size_t i = 0; i < extraBytes; i++)
        out.put('\x7f');
}

// How often each move was played in n book choices from the board.
std::map<std::string, int> choices(int n) {
    std::map<std::string, int> played;
    for (int i = 0; i < n; i++) {
        // The result is left in the global returnMove, which must be read before the next call
        // replaces it.
        searchm(2 * 256);
        played[BookTest::coordinates(returnMove)]++;
    }
    return played;
}

// Compares false with any number, itself included, so a search for the best value has to deal with
// it on purpose.
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

} // namespace

// The same placement gets a different key for each side: with White to move all bits of mainKey
// are inverted, after White's move the lowest bit is flipped.
TEST_F(BookTest, KeysNameTheSideThatMoved) {
    EXPECT_EQ(bookKey(&board), ~board.mainKey);
    play({"e2e4"});
    EXPECT_EQ(bookKey(&board), board.mainKey ^ 1);
}

// As a signed number the high key would be negative and sort first. The records are handed over
// unsorted, so setBook must order them before a lookup can rely on it.
TEST_F(BookTest, KeysOrderAsUnsignedNumbers) {
    const BookRecord high{0x8000000000000000ull, 0}, low{0x7fffffffffffffffull, 0};
    EXPECT_EQ(compare(low, high), -1);
    EXPECT_EQ(compare(high, low), 1);
    EXPECT_EQ(compare(high, high), 0);
    setBook({high, {1, 0}, low});
    EXPECT_EQ(bookRecords().back().key, high.key);
    EXPECT_NE(bookLookup(high.key), nullptr);
    EXPECT_NE(bookLookup(1), nullptr);
    // 2 lies between two stored keys, so the lookup must miss without returning a neighbour.
    EXPECT_EQ(bookLookup(2), nullptr);
}

TEST_F(BookTest, RecordsAreLittleEndianWithZeroPadding) {
    unsigned char bytes[BOOK_RECORD_BYTES];
    // The filler makes padding bytes that the encoder forgets to write show up as 0xee instead of
    // passing as zero.
    std::fill(bytes, bytes + sizeof bytes, 0xee);
    encodeBookRecord({0x0102030405060708ull, 1.0f}, bytes);
    // Eight bytes of key, lowest first, then the float and four zero bytes. 1.0f is 0x3f800000,
    // hence 0, 0, 0x80, 0x3f.
    const unsigned char expected[BOOK_RECORD_BYTES] = {8, 7, 6,    5,    4, 3, 2, 1,
                                                       0, 0, 0x80, 0x3f, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(bytes, bytes + sizeof bytes, expected));
    const BookRecord back = decodeBookRecord(bytes);
    EXPECT_EQ(back.key, 0x0102030405060708ull);
    EXPECT_EQ(back.value, 1.0f);
}

TEST_F(BookTest, BookMovesCarryTheirValuesInGenerationOrder) {
    // keyAfter plays the move and takes it back, so both keys are reached from the start position.
    setBook({{keyAfter({"e2e4"}), 0.10f}, {keyAfter({"d2d4"}), 0.40f}});
    Move list[MAX_MOVES];
    const std::uint64_t before = board.mainKey;
    const Move *end = bookMoves(list);
    ASSERT_EQ(end - list, 2);
    std::map<std::string, float> scores;
    for (const Move *m = list; m < end; m++)
        scores[coordinates(*m)] = m->score;
    // The stored value arrives in score as it is, with no change of sign for the side to move.
    EXPECT_FLOAT_EQ(scores["e2e4"], 0.10f);
    EXPECT_FLOAT_EQ(scores["d2d4"], 0.40f);
    // Candidates are found by the positions they lead to, yet the board must come back unchanged.
    EXPECT_EQ(board.mainKey, before);
}

// Only moves within bookLimit (0.25) of the best are chosen, evenly.
TEST_F(BookTest, ChoiceStaysWithinTheLimitOfTheBest) {
    struct Case {
        float e4, d4;
        int minE4, maxE4; // of 200 choices
    };
    // 0.10 lies 0.30 below 0.40 and is out; against 0.30 the gap is 0.20, so both share the 200
    // choices, about 100 each with room for chance. Two values of -200 must still count as usable,
    // so the best cannot start from a higher floor. The not-a-number rows put it on either move,
    // as it must neither be chosen nor hide the other one.
    const Case cases[] = {
        {0.10f, 0.40f, 0, 0},          {0.10f, 0.30f, 70, 130},
        {-200.0f, -200.0f, 70, 130}, // mate values of a re-valued book
        {NOT_A_NUMBER, -200.0f, 0, 0}, {-200.0f, NOT_A_NUMBER, 200, 200},
    };
    for (const Case &c : cases) {
        setBook({{keyAfter({"e2e4"}), c.e4}, {keyAfter({"d2d4"}), c.d4}});
        std::map<std::string, int> played = choices(200);
        // The sum rules out any third move and also fixes the count of d2d4, which has no bounds
        // of its own.
        EXPECT_EQ(played["e2e4"] + played["d2d4"], 200) << c.e4 << " " << c.d4;
        EXPECT_GE(played["e2e4"], c.minE4) << c.e4 << " " << c.d4;
        EXPECT_LE(played["e2e4"], c.maxE4) << c.e4 << " " << c.d4;
    }
}

TEST_F(BookTest, NoUsableBookMoveMeansASearch) {
    for (float value : {NOT_A_NUMBER}) {
        setBook({{keyAfter({"e2e4"}), value}});
        searchm(2 * 256);
        EXPECT_GT(stats.searchMoves, 0u);
        // Both squares 0 would mean that no move was returned.
        EXPECT_FALSE(returnMove.from == 0 && returnMove.to == 0);
    }
    // Switched off, or asked to analyse, the engine searches even with book moves.
    setBook({{keyAfter({"e2e4"}), 0.0f}});
    flags.noBook = true;
    searchm(2 * 256);
    EXPECT_GT(stats.searchMoves, 0u);
    // The book is switched on again, so that in the last check the mode alone can cause the
    // search.
    flags.noBook = false;
    mode = MODE_ANALYZE;
    searchm(2 * 256);
    EXPECT_GT(stats.searchMoves, 0u);
}

TEST_F(BookTest, MovesLeavingTheKingInCheckAreNoBookMoves) {
    // The bishop on e2 is pinned to its king by the rook on e8.
    load("4r1k1/8/8/8/8/8/4B3/4K3 w - -");
    // The pinned bishop's move has the far better value, so it would win the choice if its
    // legality were not tested. keyAfter can still play it, because the fixture accepts
    // pseudo-legal moves.
    setBook({{keyAfter({"e2d3"}), 5.0f}, {keyAfter({"e1d1"}), 0.0f}});
    Move list[MAX_MOVES];
    const Move *end = bookMoves(list);
    ASSERT_EQ(end - list, 1);
    EXPECT_EQ(coordinates(list[0]), "e1d1");
    for (int i = 0; i < 20; i++) {
        searchm(2 * 256);
        EXPECT_EQ(coordinates(returnMove), "e1d1");
    }
}

TEST_F(BookTest, AddedPositionIsABookMoveAndWritten) {
    play({"e2e4"});
    std::string message;
    ASSERT_TRUE(addPos(&message)) << message;
    // addPos records the position on the board, after e2e4. Taking the move back reaches the
    // position from which it is a book move.
    takeBack(1);
    Move list[MAX_MOVES];
    const Move *end = bookMoves(list);
    ASSERT_EQ(end - list, 1);
    EXPECT_EQ(coordinates(list[0]), "e2e4");
    EXPECT_EQ(list[0].score, 0.0f);

    std::vector<BookRecord> written;
    std::string problem;
    ASSERT_EQ(readBookFile(NEW_BOOK_FILE_NAME, &written, &problem), BookReadResult::ok);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(written.size(), 1u);
    // Memory and file must agree: the written key is that of the position after the move.
    EXPECT_EQ(written[0].key, keyAfter({"e2e4"}));
}

// The same key may be stored twice, and a deletion takes one record at a time.
TEST_F(BookTest, DuplicateAddThenDeleteRemovesOneMemoryOnly) {
    const std::uint64_t key = keyAfter({"e2e4"});
    setBook({{key, 0.5f}});
    play({"e2e4"});
    std::string message;
    ASSERT_TRUE(addPos(&message)) << message;
    EXPECT_EQ(bookNum(), 2);
    const std::vector<unsigned char> written = fileBytes(NEW_BOOK_FILE_NAME);
    // The file holds the whole book, the record from setBook as well as the added one.
    EXPECT_EQ(written.size(), 2 * BOOK_RECORD_BYTES);

    ASSERT_TRUE(delPos(&message)) << message;
    EXPECT_EQ(bookNum(), 1);
    // The added record is the one that went; the older value 0.5 is still found.
    EXPECT_EQ(bookLookup(key)->value, 0.5f);
    // delPos changes the book in memory and leaves the file as addPos wrote it.
    EXPECT_EQ(fileBytes(NEW_BOOK_FILE_NAME), written);

    ASSERT_TRUE(delPos(&message));
    EXPECT_FALSE(delPos(&message));
    EXPECT_EQ(message, "position not in book");
    EXPECT_EQ(bookNum(), 0);
}

// One position is added over and over; the duplicates are kept, so memory and file both reach 1001
// records.
TEST_F(BookTest, AddsGrowTheBookPastAThousand) {
    std::string message;
    for (int i = 0; i < 1001; i++)
        ASSERT_TRUE(addPos(&message)) << i << ": " << message;
    EXPECT_EQ(bookNum(), 1001);
    EXPECT_EQ(fileBytes(NEW_BOOK_FILE_NAME).size(), 1001 * BOOK_RECORD_BYTES);
}

TEST_F(BookTest, UnwritableNewBookChangesNothing) {
    // A directory in the file's place cannot be replaced, even by root.
    ASSERT_EQ(mkdir(NEW_BOOK_FILE_NAME, 0755), 0);
    // A file inside keeps the directory from being removed or replaced as an empty one.
    writeBytes(std::string(NEW_BOOK_FILE_NAME) + "/kept", {{1, 0}});
    setBook({{7, 1.0f}});
    std::string message;
    EXPECT_FALSE(addPos(&message));
    // rfind with position 0 tests for a prefix; the text after it, the reason, is left open.
    EXPECT_EQ(message.rfind("book not written: ", 0), 0u) << message;
    // A failed write must not leave the new position in memory either, or book and file would
    // part.
    EXPECT_EQ(bookNum(), 1);
    EXPECT_EQ(fileBytes(std::string(NEW_BOOK_FILE_NAME) + "/kept").size(), BOOK_RECORD_BYTES);
    // No temporary file is left behind.
    for (const auto &entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind("newbook.bin.", 0), std::string::npos)
            << entry.path();
}

TEST_F(BookTest, DamagedFilesGiveTheirWholeRecordsSorted) {
    struct Case {
        std::size_t records, extraBytes;
        bool reversed;
        std::size_t expected;
        bool problem;
    };
    // A tail shorter than a record is dropped and reported, as is a wrong order, which is then
    // sorted: the reversed keys 100, 99, 98 must all be found. An empty file is a sound book with
    // no records.
    const Case cases[] = {
        {0, 15, false, 0, true}, {1, 1, false, 1, true},  {2, 1, false, 2, true},
        {3, 0, true, 3, true},   {3, 0, false, 3, false}, {0, 0, false, 0, false},
    };
    for (const Case &c : cases) {
        std::vector<BookRecord> records;
        for (std::size_t i = 0; i < c.records; i++)
            records.push_back({c.reversed ? 100 - i : 100 + i, static_cast<float>(i)});
        writeBytes("openings.bin", records, c.extraBytes);
        // Damage does not make loading fail; the whole records are still used.
        EXPECT_TRUE(loadBook("openings.bin"));
        EXPECT_EQ(static_cast<std::size_t>(bookNum()), c.expected)
            << c.records << "+" << c.extraBytes;
        for (const BookRecord &r : records)
            EXPECT_NE(bookLookup(r.key), nullptr);
        std::vector<BookRecord> read;
        std::string problem;
        readBookFile("openings.bin", &read, &problem);
        EXPECT_EQ(!problem.empty(), c.problem) << problem;
    }
}

// A missing file is told apart from a refused one: the first has no problem text, the second must
// have one.
TEST_F(BookTest, UnusableFilesGiveAnEmptyBook) {
    std::vector<BookRecord> read;
    std::string problem;
    EXPECT_EQ(readBookFile("absent.bin", &read, &problem), BookReadResult::missing);
    EXPECT_EQ(problem, "");

    // Sparse: one record more than the largest book, without the disk space.
    { std::ofstream out("huge.bin", std::ios::binary); }
    std::filesystem::resize_file("huge.bin", (MAX_BOOK_RECORDS + 1) * BOOK_RECORD_BYTES);
    ASSERT_EQ(mkdir("directory.bin", 0755), 0);
    for (const char *path : {"huge.bin", "directory.bin"}) {
        // A record is put in first, so that a count of 0 shows the old book being dropped when
        // loading fails.
        setBook({{1, 0}});
        EXPECT_FALSE(loadBook(path));
        EXPECT_EQ(bookNum(), 0);
        EXPECT_EQ(readBookFile(path, &read, &problem), BookReadResult::refused);
        EXPECT_NE(problem, "");
    }
}

TEST_F(BookTest, WrittenFileReadsBack) {
    // Unsorted on purpose and with key 3 twice. Read back, the largest key comes last and the
    // equal keys keep their order, 0.5 before 2.0.
    std::vector<BookRecord> records = {{3, 0.5f}, {0xffffffffffffffffull, -1.0f}, {3, 2.0f}};
    std::string error;
    ASSERT_TRUE(writeBookFile("book.bin", records, &error)) << error;
    std::vector<BookRecord> read;
    std::string problem;
    ASSERT_EQ(readBookFile("book.bin", &read, &problem), BookReadResult::ok);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].value, 0.5f);
    EXPECT_EQ(read[1].value, 2.0f);
    EXPECT_EQ(read[2].key, 0xffffffffffffffffull);
}

TEST_F(BookTest, ListingShowsMovesAndValues) {
    EXPECT_EQ(bookMoveListing(), "\tno book\n\n");
    setBook({{keyAfter({"e2e4"}), 3.03f}, {keyAfter({"a2a3"}), -1.0f}});
    EXPECT_EQ(bookMoveListing(), "\te2-e4 3.03\n\ta2-a3 -1.00\n\n");
    play({"e2e4"});
    // Differs from the empty book above: records exist, but no move from this position leads to
    // one.
    EXPECT_EQ(bookMoveListing(), "\tno book moves\n\n");
}

TEST_F(BookTest, OwnBookOptionSwitchesTheBook) {
    std::string message;
    ASSERT_TRUE(setEngineOption("OwnBook", "false", &message)) << message;
    // The option and the flag are opposites: turning OwnBook off sets noBook.
    EXPECT_TRUE(flags.noBook);
    EXPECT_EQ(xboardOptionFeature(*findEngineOption("OwnBook")), "option=\"OwnBook -check 0\"");
    ASSERT_TRUE(setEngineOption("OwnBook", "1", &message)) << message;
    EXPECT_FALSE(flags.noBook);
}
