#include <fstream>
#include <sstream>

#include "book/opening_lines.h"
#include "book_fixture.h"

namespace {

class OpeningLinesTest : public BookTest {};

} // namespace

TEST_F(OpeningLinesTest, EcoEntriesGiveTheirPositions) {
    // The second entry runs over two lines and ends with a black knight
    // move written without its origin: the c6 knight could go to e7 too,
    // were it not pinned by the bishop on b5.
    const std::string text = "# comment 1.h4 *\n"
                             "C20 \"King's pawn\"  1.e4 e5 *\n"
                             "C41 \"Philidor: 3.d4 Nc6, 4.Bb5\"\n"
                             "  1.e4 e5 2.Nf3 d6 3.d4 Nc6 4.Bb5 Ne7 *\n"
                             "A40 \"Queen's pawn\"  1.d4 Nf9 2.c4 *\n";
    OpeningLineReader reader;
    std::vector<std::string> messages;
    reader.read(text, "lines.eco", &messages);
    EXPECT_EQ(reader.lineCount(), 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("lines.eco:5: unreadable move \"Nf9\"", 0), 0u) << messages[0];

    EXPECT_EQ(reader.linesThrough(keyAfter({"e2e4"})), 2);
    EXPECT_EQ(reader.linesThrough(keyAfter({"e2e4", "e7e5"})), 2);
    EXPECT_EQ(reader.linesThrough(
                  keyAfter({"e2e4", "e7e5", "g1f3", "d7d6", "d2d4", "b8c6", "f1b5", "g8e7"})),
              1);
    // The line with the bad move keeps what came before it.
    EXPECT_EQ(reader.linesThrough(keyAfter({"d2d4"})), 1);
    EXPECT_EQ(reader.linesThrough(keyAfter({"h2h4"})), 0);

    const std::vector<BookRecord> records = reader.records();
    EXPECT_EQ(records.size(), 9u);
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), keyBefore));
    setBook(records);
    EXPECT_FLOAT_EQ(bookLookup(keyAfter({"e2e4"}))->value, 0.25f);
    EXPECT_FLOAT_EQ(bookLookup(keyAfter({"d2d4"}))->value, 0.0f);
}

TEST_F(OpeningLinesTest, PgnMovetextAndPlyLimit) {
    const std::string text = "[Event \"x [1]\"]\n[Result \"1-0\"]\n\n"
                             "1. d4 {a comment} d5 (1... Nf6 2. c4) 2. c4 $1 dxc4 3. e4 ; rest\n"
                             "1-0\n";
    OpeningLineReader reader(3);
    std::vector<std::string> messages;
    reader.read(text, "game.pgn", &messages);
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(reader.lineCount(), 1);
    EXPECT_EQ(reader.linesThrough(keyAfter({"d2d4", "d7d5", "c2c4"})), 1);
    EXPECT_EQ(reader.linesThrough(keyAfter({"d2d4", "g8f6"})), 0);
    EXPECT_EQ(reader.linesThrough(keyAfter({"d2d4", "d7d5", "c2c4", "d5c4"})), 0);
}

namespace {

bool readFile(const char *path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

} // namespace

// The shipped book's sources, when the ECO file is installed: the main
// lines stay within the book's choice margin of each other, the sidelines
// do not, and every first move of White has a reply.
TEST_F(OpeningLinesTest, ShippedBookSources) {
    std::string eco, extra;
    if (!readFile(KELVO_ECO_FILE, &eco))
        GTEST_SKIP() << "scid-data is not installed";
    ASSERT_TRUE(readFile(KELVO_EXTRA_LINES, &extra));
    OpeningLineReader reader;
    std::vector<std::string> messages;
    reader.read(eco, "scid.eco", &messages);
    EXPECT_TRUE(messages.empty()) << messages.size() << ": " << messages[0];
    EXPECT_EQ(reader.linesThrough(keyAfter({"d2d4"})), 4941);
    EXPECT_EQ(reader.linesThrough(keyAfter({"e2e4"})), 4434);
    EXPECT_EQ(reader.linesThrough(keyAfter({"c2c4"})), 662);
    EXPECT_EQ(reader.linesThrough(keyAfter({"f2f3"})), 2);
    EXPECT_LT(linesValue(4941) - linesValue(4434), bookLimit);
    EXPECT_GT(linesValue(4434) - linesValue(662), bookLimit);

    reader.read(extra, "openings-extra.pgn", &messages);
    EXPECT_TRUE(messages.empty()) << messages.size() << ": " << messages[0];
    setBook(reader.records());
    Move first[MAX_MOVES];
    const Move *end = movegen(&board, first);
    ASSERT_EQ(end - first, 20);
    for (const Move *m = first; m < end; m++) {
        doMove(&board, m);
        board.sideToMove = -board.sideToMove;
        Move replies[MAX_MOVES];
        EXPECT_GT(bookMoves(replies) - replies, 0) << coordinates(*m);
        takeBack(1);
    }
}
