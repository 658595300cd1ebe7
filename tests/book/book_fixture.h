// Shared set-up of the book tests: keys and tables ready, a position from
// FEN, moves played from coordinate text, and a scratch working directory
// for the files the book writes.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "book/book.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/movegen.h"
#include "search/options.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

class BookTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (ready)
            return;
        ready = true;
        initEval();
        initHash();
        allocHash(&mainHash, 1 << 20);
        allocHash(&pawnHash, 1 << 20);
        allocHash(&whiteHash, 1 << 20);
        allocHash(&blackHash, 1 << 20);
    }
    void SetUp() override {
        char buffer[PATH_MAX];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        previousDirectory = buffer;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvo-book-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        ASSERT_EQ(chdir(scratch.c_str()), 0);
        setBook({});
        load(INITIAL_POSITION);
        t0 = 0;
        t1 = 0;
        flags.noBook = false;
        mode = MODE_FORCE;
        rootHooks = RootSearchHooks{};
        rootHooks.bookMoves = bookMoves;
    }
    void TearDown() override {
        rootHooks = RootSearchHooks{};
        flags.noBook = true;
        setBook({});
        ASSERT_EQ(chdir(previousDirectory.c_str()), 0);
        std::filesystem::remove_all(scratch);
    }

    static void load(const char *fen) { ASSERT_EQ(importEPD(fen), 0) << fen; }

    // Plays the moves (coordinate text) on the board; pseudo-legal moves
    // are allowed so that a test can reach an illegal position.
    static void play(const std::vector<std::string> &moves) {
        for (const std::string &text : moves) {
            Move list[MAX_MOVES], m;
            Move *end = movegen(&board, list);
            ASSERT_EQ(str2move(text.c_str(), &m, list, end), 1) << text;
            doMove(&board, &m);
            board.sideToMove = -board.sideToMove;
        }
    }
    static void takeBack(int plies) {
        for (int i = 0; i < plies; i++) {
            board.sideToMove = -board.sideToMove;
            undoMove(&board);
        }
    }
    // Book key of the position the moves lead to; the board is unchanged.
    static std::uint64_t keyAfter(const std::vector<std::string> &moves) {
        play(moves);
        const std::uint64_t key = bookKey(&board);
        takeBack(static_cast<int>(moves.size()));
        return key;
    }

  public:
    static std::string squareText(int code) {
        return {static_cast<char>('a' + fileOf(code)), static_cast<char>('1' + rankOf(code))};
    }
    static std::string coordinates(const Move &m) { return squareText(m.from) + squareText(m.to); }

  protected:
    std::string previousDirectory;
    std::string scratch;
};
