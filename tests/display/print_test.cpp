/*
 * Checks the text forms of a move and of a board: the long move notation and the diagram followed
 * by its EPD line. Moves are put together by hand, so each notation is tested without a position.
 * Boards are printed to a temporary file and compared as strings. The board tests use the global
 * board, and the last one puts the initial position back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "display/print.h"

namespace {

Move makeMove(int piece, int from, int to, int type = MOVE_NORMAL, bool capture = false,
              bool check = false) {
    // Fields that are not set below stay zero.
    Move m{};
    m.piece = static_cast<std::int8_t>(piece);
    m.from = from;
    m.to = to;
    m.type = static_cast<std::int8_t>(type);
    m.isCapture = capture;
    m.givesCheck = check;
    return m;
}

std::string printed(const Board *b) {
    std::FILE *f = std::tmpfile();
    printBoard(b, f);
    // A stream that was written must be repositioned before it is read; this also goes back to the
    // start of the text.
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

} // namespace

TEST(LongMoveText, FormsOfMoves) {
    // squareCode takes rank and file counted from zero, so (0, 6) is g1. Black's pieces are
    // negative but print the same capital letter, pawns print none, and castling prints no plus
    // sign even when it gives check.
    struct Case {
        Move move;
        const char *text;
    } cases[] = {
        {makeMove(KNIGHT, squareCode(0, 6), squareCode(2, 5)), "Ng1-f3"},
        {makeMove(-KNIGHT, squareCode(7, 6), squareCode(5, 5)), "Ng8-f6"},
        {makeMove(PAWN, squareCode(1, 4), squareCode(3, 4), MOVE_DOUBLE_STEP), "e2-e4"},
        {makeMove(QUEEN, squareCode(0, 3), squareCode(6, 3), MOVE_NORMAL, true, true), "Qd1xd7+"},
        {makeMove(PAWN, squareCode(6, 4), squareCode(7, 4), MOVE_PROMOTE_QUEEN), "e7-e8Q"},
        {makeMove(-PAWN, squareCode(1, 0), squareCode(0, 1), MOVE_PROMOTE_KNIGHT, true), "a2xb1N"},
        {makeMove(PAWN, squareCode(4, 4), squareCode(5, 3), MOVE_EN_PASSANT, true), "e5xd6"},
        {makeMove(KING, SQ_E1, SQ_G1, MOVE_CASTLE_SHORT, false, true), "0-0"},
        {makeMove(-KING, SQ_E8, SQ_C8, MOVE_CASTLE_LONG), "0-0-0"},
        {makeMove(-ROOK, SQ_H8, SQ_H1, MOVE_ROOK_WITH_RIGHTS, true), "Rh8xh1"},
    };
    for (const Case &c : cases) EXPECT_STREQ(longMoveText(&c.move), c.text);
}

TEST(PrintBoard, InitialPositionDiagramAndEpd) {
    initBoard();
    const std::string rule = "       +---+---+---+---+---+---+---+---+\n";
    std::string expected = "\n" + rule;
    const char *rows[] = {"| r | n | b | q | k | b | n | r |", "| p | p | p | p | p | p | p | p |",
                          "|   |   |   |   |   |   |   |   |", "|   |   |   |   |   |   |   |   |",
                          "|   |   |   |   |   |   |   |   |", "|   |   |   |   |   |   |   |   |",
                          "| P | P | P | P | P | P | P | P |", "| R | N | B | Q | K | B | N | R |"};
    // Rows run from rank 8 down to rank 1, so row 0 gets the label 8.
    for (int i = 0; i < 8; ++i)
        expected += "    " + std::to_string(8 - i) + "  " + rows[i] + "\n" + rule;
    expected += "         a   b   c   d   e   f   g   h\n\n";
    expected += "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n\n";
    EXPECT_EQ(printed(&board), expected);
}

TEST(PrintBoard, SetUpPositionWithEnPassantTarget) {
    ASSERT_EQ(importEPD("4k3/8/8/3pP3/8/8/8/4K3 w - d6"), 0);
    std::string text = printed(&board);
    EXPECT_NE(text.find("    5  |   |   |   | p | P |   |   |   |\n"), std::string::npos);
    EXPECT_NE(text.find("    8  |   |   |   |   | k |   |   |   |\n"), std::string::npos);
    // Starting the match at the last file letter pins the EPD line directly below the diagram,
    // with the d6 target kept.
    EXPECT_NE(text.find("h\n\n4k3/8/8/3pP3/8/8/8/4K3 w - d6\n\n"), std::string::npos);
    initBoard();
}
