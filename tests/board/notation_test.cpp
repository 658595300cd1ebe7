/*
 * Checks the two directions of move notation: str2move finds typed text in a list of moves, and
 * moveToStr writes a move as long text. The reader gets the list and no board, so nearly all of
 * its tests use lists built by hand. It returns 1 when the text settles on one move and 0 when
 * nothing fits or the choice stays open. The last test repeats some readings against lists from
 * the generator.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board_test_util.h"
#include "hash/keys.h"
#include "movegen/movegen.h"

namespace {

// A white move list as the generator would write it for a position with
// knights on b1, e3 and f3, a pawn on b2 that can take on c3, a bishop that
// can reach c3, a pawn on e7 before a black rook on d8, and short castling.
std::vector<Move> sampleList() {
    // The moves need not fit one position, as the king that leaves both g1 and e1 shows. Their
    // order matters to one test: b1-d2 must stand before f3-d2.
    return {
        makeMove(KNIGHT, "b1", "d2", MOVE_NORMAL),
        makeMove(KNIGHT, "f3", "d2", MOVE_NORMAL),
        makeMove(KNIGHT, "f3", "d4", MOVE_NORMAL),
        makeMove(KNIGHT, "e3", "d5", MOVE_NORMAL),
        makeMove(BISHOP, "a5", "c3", MOVE_NORMAL),
        makeMove(ROOK, "e1", "e2", MOVE_NORMAL),
        makeMove(ROOK, "a2", "e2", MOVE_NORMAL),
        makeMove(KING, "g1", "h1", MOVE_NORMAL),
        makeMove(PAWN, "b2", "c3", MOVE_NORMAL, 1),
        makeMove(PAWN, "e4", "d5", MOVE_NORMAL, 1),
        makeMove(PAWN, "h2", "h4", MOVE_DOUBLE_STEP),
        makeMove(PAWN, "e7", "d8", MOVE_PROMOTE_QUEEN, 1),
        makeMove(PAWN, "e7", "d8", MOVE_PROMOTE_ROOK, 1),
        makeMove(PAWN, "e7", "d8", MOVE_PROMOTE_KNIGHT, 1),
        makeMove(PAWN, "e7", "d8", MOVE_PROMOTE_BISHOP, 1),
        makeMove(PAWN, "e7", "e8", MOVE_PROMOTE_QUEEN),
        makeMove(PAWN, "e7", "e8", MOVE_PROMOTE_ROOK),
        makeMove(PAWN, "e7", "e8", MOVE_PROMOTE_KNIGHT),
        makeMove(PAWN, "e7", "e8", MOVE_PROMOTE_BISHOP),
        makeMove(KING, "e1", "g1", MOVE_CASTLE_SHORT),
    };
}

// from and to are null when result is 0, so they must not be passed to sq then.
struct ReadCase {
    const char *text;
    int result;
    const char *from; // expected move when result is 1
    const char *to;
    int type;
};

// Piece letters may be small, with one clash: a small b is first read as the b-file, so "bc3" is
// the pawn, and a capital B is the bishop. Dashes, a check sign and marks such as "!?" do not
// hinder a match. A file or a rank can separate two like pieces: "Rae2" and "R1e2" each name one
// rook, while "Re2" fits both and gives 0.
const ReadCase readCases[] = {
    {"f3d4", 1, "f3", "d4", MOVE_NORMAL},
    {"f3-d4", 1, "f3", "d4", MOVE_NORMAL},
    {"Nf3d4", 1, "f3", "d4", MOVE_NORMAL},
    {"nd4", 1, "f3", "d4", MOVE_NORMAL},
    {"Nd2", 0, nullptr, nullptr, 0}, // two knights can go there
    {"Nbd2", 1, "b1", "d2", MOVE_NORMAL},
    {"Nfd2", 1, "f3", "d2", MOVE_NORMAL},
    {"R1e2", 1, "e1", "e2", MOVE_NORMAL},
    {"Rae2", 1, "a2", "e2", MOVE_NORMAL},
    {"Re2", 0, nullptr, nullptr, 0},
    {"h4", 1, "h2", "h4", MOVE_DOUBLE_STEP},
    {"h2h4!?", 1, "h2", "h4", MOVE_DOUBLE_STEP},
    {"exd5", 1, "e4", "d5", MOVE_NORMAL}, // the pawn, though the e3 knight goes there too
    {"Ned5", 1, "e3", "d5", MOVE_NORMAL},
    {"ed5+", 1, "e4", "d5", MOVE_NORMAL},
    {"bxc3", 1, "b2", "c3", MOVE_NORMAL}, // the pawn before the bishop
    {"bc3", 1, "b2", "c3", MOVE_NORMAL},
    {"Bc3", 1, "a5", "c3", MOVE_NORMAL},
    {"Kh1", 1, "g1", "h1", MOVE_NORMAL},
    {"e8=Q", 1, "e7", "e8", MOVE_PROMOTE_QUEEN},
    {"e7e8n", 1, "e7", "e8", MOVE_PROMOTE_KNIGHT},
    {"exd8R", 1, "e7", "d8", MOVE_PROMOTE_ROOK},
    {"e7e8", 0, nullptr, nullptr, 0}, // a promotion must name its piece
    {"O-O", 1, "e1", "g1", MOVE_CASTLE_SHORT},
    {"0-0", 1, "e1", "g1", MOVE_CASTLE_SHORT},
    {"o-o", 1, "e1", "g1", MOVE_CASTLE_SHORT},
    {"e1g1", 1, "e1", "g1", MOVE_CASTLE_SHORT},
    {"O-O-O", 0, nullptr, nullptr, 0}, // not in the list
    {"Pe4", 0, nullptr, nullptr, 0},
    {"e", 0, nullptr, nullptr, 0},
    {"e2e4e5", 0, nullptr, nullptr, 0},
    {"", 0, nullptr, nullptr, 0},
    {"xx--++", 0, nullptr, nullptr, 0},
    {"Z9", 0, nullptr, nullptr, 0},
    {"Qd4", 0, nullptr, nullptr, 0},
};

} // namespace

TEST(Notation, ReadsTypedMovesAgainstTheList) {
    std::vector<Move> list = sampleList();
    for (const ReadCase &c : readCases) {
        SCOPED_TRACE(c.text);
        Move out{};
        int result = str2move(c.text, &out, list.data(), list.data() + list.size());
        EXPECT_EQ(result, c.result);
        // out is compared for a found move alone, because a failed reading may still have written
        // to it.
        if (c.result == 1) {
            EXPECT_EQ(out.from, sq(c.from));
            EXPECT_EQ(out.to, sq(c.to));
            EXPECT_EQ(out.type, c.type);
        }
    }
}

// With no pawn on the b-file the small b falls back to the bishop. The pawn on d2 also takes on
// c3, but its file does not fit the text.
TEST(Notation, BishopIsReadWhenNoPawnTakesFromTheBFile) {
    std::vector<Move> list = {makeMove(BISHOP, "a5", "c3", MOVE_NORMAL),
                              makeMove(PAWN, "d2", "c3", MOVE_NORMAL, 1)};
    Move out{};
    EXPECT_EQ(str2move("bc3", &out, list.data(), list.data() + list.size()), 1);
    EXPECT_EQ(out.piece, BISHOP);
}

// Callers must look at the result before they use out, since a return of 0 does not mean that out
// was left untouched.
TEST(Notation, AmbiguousTextStillCopiesTheLastMatch) {
    std::vector<Move> list = sampleList();
    Move out{};
    EXPECT_EQ(str2move("Nd2", &out, list.data(), list.data() + list.size()), 0);
    // The knight from f3 comes after the one from b1 in sampleList, so it is the match that
    // remains.
    EXPECT_EQ(out.from, sq("f3"));
}

TEST(Notation, OverLongTextIsRejected) {
    std::vector<Move> list = sampleList();
    // The letter e is a valid file, so the text cannot be turned down for a foreign character; its
    // length has to be handled.
    std::string text(100000, 'e');
    Move out{};
    EXPECT_EQ(str2move(text.c_str(), &out, list.data(), list.data() + list.size()), 0);
}

// The text is the piece letter, the two squares joined by a dash or an x, the promotion letter and
// a plus for check. Black pieces get capitals too, pawns get no letter, and en passant looks like
// any other capture.
TEST(Notation, WritesTheLongMoveText) {
    struct Case {
        Move move;
        int check;
        const char *text;
    } cases[] = {
        {makeMove(KNIGHT, "g1", "f3", MOVE_NORMAL), 0, "Ng1-f3"},
        {makeMove(-KNIGHT, "g8", "f6", MOVE_NORMAL), 0, "Ng8-f6"},
        {makeMove(PAWN, "e4", "d5", MOVE_NORMAL, 1), 0, "e4xd5"},
        {makeMove(PAWN, "e7", "e8", MOVE_PROMOTE_QUEEN), 1, "e7-e8Q+"},
        {makeMove(-PAWN, "b2", "a1", MOVE_PROMOTE_KNIGHT, 1), 0, "b2xa1N"},
        {makeMove(PAWN, "a7", "a8", MOVE_PROMOTE_BISHOP), 0, "a7-a8B"},
        {makeMove(PAWN, "h7", "g8", MOVE_PROMOTE_ROOK, 1), 0, "h7xg8R"},
        {makeMove(PAWN, "e5", "d6", MOVE_EN_PASSANT, 1), 0, "e5xd6"},
        {makeMove(ROOK, "a1", "a8", MOVE_ROOK_WITH_RIGHTS, 1), 1, "Ra1xa8+"},
        {makeMove(QUEEN, "d1", "h5", MOVE_NORMAL), 0, "Qd1-h5"},
        {makeMove(BISHOP, "f1", "b5", MOVE_NORMAL), 1, "Bf1-b5+"},
        {makeMove(-KING, "e8", "e7", MOVE_KING_WITH_RIGHTS), 0, "Ke8-e7"},
        {makeMove(KING, "e1", "g1", MOVE_CASTLE_SHORT), 1, "0-0"},
        {makeMove(-KING, "e8", "c8", MOVE_CASTLE_LONG), 0, "0-0-0"},
    };
    for (Case &c : cases) {
        // makeMove is given no check argument in this table, so the flag is set here. The short
        // castling row has it set and still expects "0-0" without a plus.
        c.move.givesCheck = static_cast<std::uint8_t>(c.check);
        EXPECT_STREQ(moveToStr(&c.move), c.text);
    }
}

// Against the generator's own list of a real position.
TEST(Notation, ReadsMovesOfAGeneratedList) {
    // This test has no fixture, so it prepares the hash keys itself before loading a position.
    initHash();
    ASSERT_EQ(importEPD("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"), 0);
    Move list[MAX_MOVES];
    Move *end = movegen(&board, list);
    if (end == list)
        GTEST_SKIP() << "needs the move generator";
    Move out{};
    EXPECT_EQ(str2move("O-O", &out, list, end), 1);
    EXPECT_EQ(out.type, MOVE_CASTLE_SHORT);
    EXPECT_EQ(str2move("0-0-0", &out, list, end), 1);
    EXPECT_EQ(out.type, MOVE_CASTLE_LONG);
    EXPECT_EQ(str2move("Rh1h8", &out, list, end), 1);
    // The typed text has no x; the capture flag comes from the list move that was copied to out.
    EXPECT_EQ(out.isCapture, 1);

    ASSERT_EQ(importEPD(INITIAL_POSITION), 0);
    // The list is overwritten, so end must be taken anew; the old pointer belongs to the other
    // position's move count.
    end = movegen(&board, list);
    EXPECT_EQ(str2move("e4", &out, list, end), 1);
    EXPECT_EQ(out.type, MOVE_DOUBLE_STEP);
    EXPECT_EQ(str2move("Nf3", &out, list, end), 1);
    // Bishop and knight still stand between king and rook, so castling is not in the list.
    EXPECT_EQ(str2move("O-O", &out, list, end), 0);
}
