/*
 * Follows a game on the engine's global board, turning move texts into moves and back. The class
 * holds no state of its own, so two GameBoard objects share one position, and creating another
 * resets it.
 */
#include "game_board.h"

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"

GameBoard::GameBoard() {
    // The tables are set up once per process, before the first position is loaded.
    static bool prepared = false;
    if (!prepared) {
        initEval();
        initHash();
        prepared = true;
    }
    reset();
}

void GameBoard::reset() { importEPD(INITIAL_POSITION); }

std::vector<Move> GameBoard::legalMoves() {
    Move list[MAX_MOVES];
    Move *end = movegen(&board, list);
    std::vector<Move> legal;
    // movegen may list moves that leave the mover's own king in check, so each is made, tested and
    // taken back.
    int mover = board.sideToMove;
    for (Move *p = list; p < end; ++p) {
        doMove(&board, p);
        if (!inCheck(&board, mover)) legal.push_back(*p);
        undoMove(&board);
    }
    return legal;
}

bool GameBoard::play(const std::string &text) {
    std::vector<Move> legal = legalMoves();
    Move m{};
    if (legal.empty() || !str2move(text.c_str(), &m, legal.data(), legal.data() + legal.size()))
        return false;
    doMove(&board, &m);
    // The side is switched before insertRep, which thus records the position with the opponent to
    // move.
    board.sideToMove = -board.sideToMove;
    insertRep(&board);
    return true;
}

std::string GameBoard::coordinates(const Move &m) {
    std::string text;
    for (int square : {m.from, m.to}) {
        // Files and ranks count from 0: file 4 and rank 1 give "e2".
        text += static_cast<char>('a' + fileOf(square));
        text += static_cast<char>('1' + rankOf(square));
    }
    switch (m.type) {
    case MOVE_PROMOTE_QUEEN: text += 'q'; break;
    case MOVE_PROMOTE_KNIGHT: text += 'n'; break;
    case MOVE_PROMOTE_BISHOP: text += 'b'; break;
    case MOVE_PROMOTE_ROOK: text += 'r'; break;
    default: break;
    }
    return text;
}

std::string engineMoveText(const std::string &output) {
    // Takes the last "move " in the output. For "move e2e4\n" the line end is at 9, and 9 - 0 - 5
    // leaves four characters.
    std::size_t at = output.rfind("move ");
    if (at == std::string::npos) return "";
    std::size_t end = output.find('\n', at);
    return output.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
}
