// Transcripts of the engine talking to a UCI interface over pipes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine_process.h"
#include "game_board.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Drives the engine through the UCI protocol and checks its replies, its moves and how soon they
// come. A small wrapper performs the handshake when it is created and turns a group of commands
// into one reply by sending isready behind them and reading up to readyok. Moves are judged on a
// separate board kept by the test, so a search may choose freely as long as its move is legal.
// Time limits are measured from the moment a command is sent and are widened when a sanitizer is
// compiled in.
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The feature test stands in an #if of its own, because a preprocessor without __has_feature could
// not parse it in the line that asks whether it is defined.
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif
// Sanitizer builds answer later by what their instrumentation costs.
constexpr std::chrono::milliseconds SLACK = SANITIZED ? 250ms : 0ms;

// The rook goes to a8 and mates the king on g8, shut in by its own pawns on f7, g7 and h7.
const char *const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

// An engine that has answered "uci".
struct UciEngine {
    EngineProcess engine;
    std::string handshake;

    UciEngine() {
        engine.sendLine("uci");
        // Keeps the lines up to and including uciok. The fallback text lets a missing answer show
        // up in the messages of failed checks.
        handshake = engine.readUntil("uciok\n").value_or("<no uciok>");
    }
    // Everything the engine says before answering an isready sent now.
    std::string ready() {
        // Commands are answered in order, so readyok marks the end of the replies to what was sent
        // before. During a search it marks no end of the search, whose lines may still follow.
        engine.sendLine("isready");
        return engine.readUntil("readyok\n").value_or("<no readyok>");
    }
    // The move of the next bestmove line, "<none>" when none arrives, and
    // the line's text in *line.
    std::string bestMove(std::chrono::milliseconds limit = 20s, std::string *line = nullptr) {
        // This consumes the info lines before the move as well, so a test that wants them has to
        // read them itself first.
        auto before = engine.readUntil("bestmove ", limit);
        if (!before)
            return "<none>";
        std::string rest = engine.readUntil("\n", 5s).value_or("");
        if (line)
            *line = "bestmove " + rest;
        // Cuts at the first blank or line end: "e2e4 ponder e7e5" yields "e2e4".
        return rest.substr(0, rest.find_first_of(" \n"));
    }
    // Searches every position instead of playing book moves.
    void searchOnly() { EXPECT_EQ(replyTo("setoption name OwnBook value false\n"), ""); }
    // Reply lines (without readyok) to the lines sent.
    std::string replyTo(const std::string &lines) {
        // The lines must end with a line end, or the isready sent next would become part of the
        // last command.
        engine.send(lines);
        std::string reply = ready();
        // Without readyok nothing is found and the whole fallback text is returned, so a
        // comparison with an empty reply still fails.
        return reply.substr(0, reply.rfind("readyok\n"));
    }
};

std::string knightShuffle(int plies) {
    // Four plies bring both knights home, so a multiple of four restores the initial position with
    // White to move. Each move gets a leading blank and can follow "moves" directly.
    const char *const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string moves;
    for (int i = 0; i < plies; ++i)
        moves += std::string(" ") + cycle[i % 4];
    return moves;
}

bool legalFromStart(const std::string &move) {
    // A new board for each call, since play also carries the move out.
    GameBoard game;
    return game.play(move);
}

} // namespace

TEST(Uci, HandshakeNamesTheEngineAndOffersItsOptions) {
    UciEngine uci;
    const std::string &h = uci.handshake;
    EXPECT_EQ(h.rfind("id name Kelvo 0.4.4\nid author the Kelvo authors\n", 0), 0u) << h;
    for (const char *option :
         {"option name Hash type spin default ", "option name Ponder type check default ",
          "option name OwnBook type check default true\n",
          "option name Move Overhead type spin default 30 min 0 max "})
        EXPECT_NE(h.find(std::string("\n") + option), std::string::npos) << option << "\n" << h;
    // Feature lines belong to the xboard protocol and must not appear in a UCI handshake.
    EXPECT_EQ(h.find("feature"), std::string::npos);
}

TEST(Uci, OptionsAreSetByNameAndUnknownOnesChangeNothing) {
    UciEngine uci;
    // 48 MBytes for 4096 k entries make 12 bytes an entry; twice as many entries would take 96
    // MBytes, more than the 64 asked for.
    EXPECT_EQ(uci.replyTo("setoption name Hash value 64\n"),
              "info string main hashtable set to 48 MBytes, 4096 k Entrys\n");
    EXPECT_EQ(uci.replyTo("setoption name No Such Option value 3\n"),
              "info string unknown option No Such Option\n");
    EXPECT_NE(uci.replyTo("setoption name Hash value lots\n").find("info string Hash: lots"),
              std::string::npos);
    // The name is given in small letters here, so option names must match without regard to case.
    EXPECT_EQ(
        uci.replyTo("setoption name move overhead value 100\nsetoption name OwnBook value false\n"),
        "");

    uci.engine.sendLine("uci");
    std::string again = uci.engine.readUntil("uciok\n").value_or("");
    // A repeated uci reports current values as defaults. Hash shows the 48 really in use, neither
    // the 64 requested nor anything from the refused "lots".
    EXPECT_NE(again.find("option name Hash type spin default 48 "), std::string::npos) << again;
    EXPECT_NE(again.find("option name Move Overhead type spin default 100 "), std::string::npos);
    EXPECT_NE(again.find("option name OwnBook type check default false\n"), std::string::npos);
}

TEST(Uci, PositionsAreSetUpAsSent) {
    struct Case {
        const char *commands;
        const char *reply;
    };
    const Case cases[] = {
        {"position startpos\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 12 40\n", "4k3/8/8/8/8/8/8/4K2R w K - 12 40"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R b K -\n", "4k3/8/8/8/8/8/8/4K2R b K - 0 1"},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8\n",
         "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6\n",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        {"position fen 8/P6k/8/8/8/8/7p/K7 w - - 0 1 moves a7a8n h2h1q\n",
         "N7/7k/8/8/8/8/8/K6q w - - 0 2"},
        // Blanks, tabs and a carriage return between and after the words.
        {"position\tstartpos  moves \t e2e4 \r\n",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    };
    // One engine takes the cases in turn, so each position command must replace the board and
    // counters of the one before completely.
    UciEngine uci;
    for (const Case &c : cases)
        EXPECT_EQ(uci.replyTo(std::string(c.commands) + "d\n"),
                  std::string("info string fen ") + c.reply + "\n")
            << c.commands;
}

TEST(Uci, BadPositionsAreRefusedWithoutLosingTheGoodPart) {
    UciEngine uci;
    // A move that is no legal move ends the list; the moves before it stand.
    EXPECT_EQ(uci.replyTo("position startpos moves e2e4 e7e5 e1e3 g1f3\nd\n"),
              "info string illegal move e1e3\n"
              "info string fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n");
    EXPECT_EQ(uci.replyTo("position startpos moves e2e5\n"), "info string illegal move e2e5\n");

    // A bad FEN leaves no position: every go answers that there is no move.
    for (const char *fen : {"8/8/8/8/8/8/8/8 w - -", "rnbqkbnr/pppppppp/8/8 w KQkq - 0 1", "x", "",
                            "4k3/8/8/8/8/8/8/4K3 w - - half 1"}) {
        // The moves behind the bad FEN draw no message of their own, hence exactly one line of
        // reply.
        EXPECT_EQ(uci.replyTo(std::string("position fen ") + fen + " moves e2e4\n"),
                  "info string bad fen\n")
            << fen;
        uci.engine.sendLine("go depth 3");
        // 0000 is the null move of UCI, which still gives the waiting interface its bestmove line.
        EXPECT_EQ(uci.bestMove(), "0000") << fen;
    }
    // A valid position command must bring the engine back after the refused ones.
    uci.engine.sendLine("position startpos");
    uci.engine.sendLine("go depth 3");
    EXPECT_TRUE(legalFromStart(uci.bestMove()));
}

TEST(Uci, LongMoveListsAreReadWhole) {
    UciEngine uci;
    // Far past any short line limit; after the shuffle only g7g6 answers
    // the check.
    uci.engine.sendLine("position startpos moves" + knightShuffle(300) + " e2e4 f7f6 d1h5");
    uci.engine.sendLine("go depth 6");
    EXPECT_EQ(uci.bestMove(), "g7g6");

    // The game-length limit stops the list with a message.
    const int limit = MAX_GAME_PLIES - MAX_GAME_PLIES % 4;
    // The expected FEN below has the initial placement, which holds only if the limit is a
    // multiple of four.
    ASSERT_EQ(limit, MAX_GAME_PLIES) << "the shuffle must end at the start position";
    std::string reply =
        uci.replyTo("position startpos moves" + knightShuffle(limit) + " e2e4 e7e5\nd\n");
    EXPECT_NE(reply.find("info string game too long: e2e4"), std::string::npos) << reply;
    // Knight moves neither capture nor move a pawn, so the half-move clock equals the plies
    // played. The move number grows every second ply: 400 plies would give "400 201".
    EXPECT_NE(reply.find("info string fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - " +
                         std::to_string(limit) + " " + std::to_string(limit / 2 + 1) + "\n"),
              std::string::npos)
        << reply;
}

TEST(Uci, ClockBudgetsAnswerInTime) {
    struct Case {
        const char *go;
        std::chrono::milliseconds earliest, latest;
    };
    // Move Overhead is 30 ms by default and comes off the time allowed: movetime 500 aims near
    // 470, and with 2000 ms for one last move the answer is due by 1970. Missing, negative or
    // unreadable times must still produce a legal move quickly.
    const Case cases[] = {
        {"go movetime 500", 440ms, 560ms},
        {"go wtime 100 btime 100", 0ms, 150ms},
        {"go wtime -5 btime -5 winc 0 binc 0", 0ms, 150ms},
        {"go movetime 0", 0ms, 150ms},
        {"go depth 0", 0ms, 150ms},
        {"go nodes 0", 0ms, 250ms},
        {"go wtime 2000 btime 2000 movestogo 1", 0ms, 1970ms},
        {"go wtime 100 btime many movetime x", 0ms, 150ms},
        // Only the opponent's clock: the side to move has no time left.
        {"go btime 100000 binc 1000", 0ms, 150ms},
    };
    UciEngine uci;
    // Every search first empties the main table; a small one keeps that
    // out of the figures.
    uci.replyTo("setoption name Hash value 1\n");
    // A book move would come at once and miss the lower bound of the movetime case.
    uci.searchOnly();
    for (const Case &c : cases) {
        uci.engine.sendLine("position startpos");
        // Waiting for readyok keeps the setup of the position out of the measured time.
        uci.ready();
        const auto sent = Clock::now();
        uci.engine.sendLine(c.go);
        const std::string move = uci.bestMove(5s);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        EXPECT_TRUE(legalFromStart(move)) << c.go << ": " << move;
        EXPECT_GE(took, c.earliest) << c.go;
        // The slack widens the upper bound alone, as instrumentation can make an answer later but
        // not excuse an early one.
        EXPECT_LE(took, c.latest + SLACK) << c.go;
    }
}

TEST(Uci, InfiniteSearchHoldsItsMoveUntilStop) {
    UciEngine uci;
    uci.searchOnly();
    uci.engine.sendLine(std::string("position fen ") + MATE_IN_ONE);
    uci.engine.sendLine("go infinite");
    // The mate ends the search, but its move waits for "stop".
    auto found = uci.engine.readUntil("score mate 1 ");
    ASSERT_TRUE(found);
    // The text read so far ends at the mate score, so a bestmove in it would have come before the
    // mate was reported.
    EXPECT_EQ(found->find("bestmove"), std::string::npos);
    EXPECT_EQ(uci.engine.readFor(1s).find("bestmove"), std::string::npos);
    const auto sent = Clock::now();
    EXPECT_NE(uci.ready().find("readyok"), std::string::npos);
    // isready must be answered while the finished search still holds its move, without waiting for
    // stop.
    EXPECT_LE(Clock::now() - sent, 50ms + SLACK);
    uci.engine.sendLine("stop");
    EXPECT_EQ(uci.bestMove(1s), "a1a8");

    // Readiness is answered while a long analysis runs, too.
    uci.engine.sendLine("position startpos");
    uci.engine.sendLine("go infinite");
    // Gives the analysis time to get going, so the next isready meets a search at work.
    uci.engine.readFor(200ms);
    const auto asked = Clock::now();
    EXPECT_NE(uci.ready().find("readyok"), std::string::npos);
    EXPECT_LE(Clock::now() - asked, 50ms + SLACK);
    uci.engine.sendLine("stop");
    EXPECT_TRUE(legalFromStart(uci.bestMove(1s)));
}

TEST(Uci, HeldSearchesThinkInsteadOfPlayingFromTheBook) {
    // The book knows the initial position; a held search shows its own
    // lines all the same, and the book is back for the next timed search.
    for (const char *go : {"go infinite", "go ponder wtime 60000 btime 60000"}) {
        // A new engine for each form of go, so the OwnBook value checked at the end can have been
        // changed by this one search alone.
        UciEngine uci;
        uci.engine.sendLine("position startpos");
        uci.engine.sendLine(go);
        const auto thinking = uci.engine.readUntil("info depth 4 ", 10s);
        // An info line for depth 4 with no bestmove before it shows that the engine is searching
        // and has not answered from the book.
        EXPECT_TRUE(thinking && thinking->find("bestmove") == std::string::npos) << go;
        uci.engine.sendLine("stop");
        EXPECT_TRUE(legalFromStart(uci.bestMove(1s))) << go;
        EXPECT_NE(uci.replyTo("uci\n").find("option name OwnBook type check default true"),
                  std::string::npos)
            << go;
    }
}

TEST(Uci, PonderSearchBecomesTheRealOneAtAHit) {
    UciEngine uci;
    uci.searchOnly();
    // Hit: from then on the clock of the go counts.
    uci.engine.sendLine("position startpos moves e2e4 e7e5");
    uci.engine.sendLine("go ponder wtime 1000 btime 1000");
    // Half of the 1000 ms passes here while pondering. It must not count, because the clock starts
    // with ponderhit.
    EXPECT_EQ(uci.engine.readFor(500ms).find("bestmove"), std::string::npos);
    auto hit = Clock::now();
    uci.engine.sendLine("ponderhit");
    std::string line;
    EXPECT_NE(uci.bestMove(5s, &line), "<none>");
    // The limit is the 1000 ms on the clock less the default Move Overhead of 30.
    EXPECT_LE(Clock::now() - hit, 970ms + SLACK) << line;

    // Miss: stop answers at once, the interface ignores the move.
    uci.engine.sendLine("go ponder wtime 1000 btime 1000");
    uci.engine.readFor(200ms);
    uci.engine.sendLine("stop");
    // The move has to be read even though it is of no use, or it would be taken for the answer to
    // the next go.
    EXPECT_NE(uci.bestMove(1s), "<none>");

    // A ponder search that ended by itself keeps its move until the hit.
    uci.engine.sendLine(std::string("position fen ") + MATE_IN_ONE);
    uci.engine.sendLine("go ponder wtime 1000 btime 1000");
    auto found = uci.engine.readUntil("score mate 1 ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->find("bestmove"), std::string::npos);
    // The mate is already found, yet the move may not be sent before ponderhit.
    EXPECT_EQ(uci.engine.readFor(500ms).find("bestmove"), std::string::npos);
    uci.engine.sendLine("ponderhit");
    EXPECT_EQ(uci.bestMove(1s), "a1a8");
}

TEST(Uci, MateScoresCountMovesForTheSideToMove) {
    struct Case {
        const char *fen;
        const char *score;
        const char *best;
    };
    // Scores count moves, not plies: in the second case Re8+, Rxe8, Rxe8 is three plies and gives
    // mate 2. They are negative when the side to move gets mated, and 0 with the move 0000 when it
    // already is.
    const Case cases[] = {
        {MATE_IN_ONE, "score mate 1 ", "a1a8"},
        {"r5k1/5ppp/8/8/8/8/4R3/4R1K1 w - - 0 1", "score mate 2 ", "e2e8"},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "score mate -1 ", "h8g8"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "score mate 0 ", "0000"},
    };
    UciEngine uci;
    for (const Case &c : cases) {
        uci.engine.sendLine(std::string("position fen ") + c.fen);
        uci.engine.sendLine("go depth 6");
        auto lines = uci.engine.readUntil("bestmove ");
        ASSERT_TRUE(lines) << c.fen;
        // Earlier iterations may report other scores, so the last info line before the move is the
        // one checked.
        const std::size_t last = lines->rfind("info depth ");
        ASSERT_NE(last, std::string::npos) << *lines;
        const std::string info = lines->substr(last, lines->find('\n', last) - last);
        // The scores searched for end in a blank so that "mate 1 " does not match "mate 12"; the
        // blank added here lets a score at the end of the line match too.
        EXPECT_NE((info + " ").find(c.score), std::string::npos) << c.fen << ": " << info;
        EXPECT_EQ(info.find(" cp "), std::string::npos) << info;
        // Four characters cover from and to squares and leave out the line end or a ponder move
        // behind them.
        EXPECT_EQ(uci.engine.readUntil("\n").value_or("").substr(0, 4),
                  std::string(c.best).substr(0, 4));
    }
}

TEST(Uci, InfoLinesCarryTheLineInCoordinates) {
    UciEngine uci;
    uci.searchOnly();
    uci.engine.sendLine("position startpos moves e2e4");
    uci.engine.sendLine("go depth 5");
    auto lines = uci.engine.readUntil("bestmove ");
    ASSERT_TRUE(lines);
    const std::size_t last = lines->rfind("info depth ");
    ASSERT_NE(last, std::string::npos) << *lines;
    const std::string info = lines->substr(last, lines->find('\n', last) - last);
    for (const char *field : {" score cp ", " time ", " nodes ", " nps ", " pv "})
        EXPECT_NE(info.find(field), std::string::npos) << field << " in " << info;
    // The first move of the line is the move played; every move is legal.
    GameBoard game;
    // The test board must make the same first move as the engine's position, or the line would be
    // replayed from the wrong side.
    ASSERT_TRUE(game.play("e2e4"));
    // Skips the four characters of " pv " and takes the rest of the line, so the moves must be the
    // last field.
    const std::string pv = info.substr(info.find(" pv ") + 4);
    std::string first = pv.substr(0, pv.find(' '));
    std::size_t at = 0;
    while (at < pv.size()) {
        std::size_t end = pv.find(' ', at);
        std::string move = pv.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // play also advances the board, so each move is checked in the position its predecessors
        // lead to.
        EXPECT_TRUE(game.play(move)) << move << " in " << pv;
        at = end == std::string::npos ? pv.size() : end + 1;
    }
    EXPECT_EQ(uci.engine.readUntil("\n").value_or("").substr(0, first.size()), first);
}

TEST(Uci, OtherInputIsAnsweredAsInfoStrings) {
    UciEngine uci;
    // new is an xboard command and therefore unknown here, while lines that are empty or hold just
    // blanks and tabs get no answer.
    EXPECT_EQ(uci.replyTo("frobnicate now\nnew\n\n   \t\n"),
              "info string unknown command frobnicate\ninfo string unknown command new\n");
    EXPECT_EQ(uci.replyTo("position startpos moves " + std::string(1 << 20, 'x') + "\n"),
              "info string line too long\n");
    // With no search running, stop and ponderhit must not produce a stray bestmove.
    EXPECT_EQ(uci.replyTo("ucinewgame\nposition startpos\nstop\nponderhit\ndebug on\n"), "");
    uci.engine.sendLine("quit");
    EXPECT_EQ(uci.engine.waitExit(), 0);
}

TEST(Uci, EndOfInputEndsTheEngine) {
    UciEngine uci;
    uci.engine.sendLine("position startpos");
    // Sent without a line end, so the input closes in the middle of the last line, and no stop or
    // quit follows.
    uci.engine.send("go infinite");
    uci.engine.closeInput();
    EXPECT_EQ(uci.engine.waitExit(5s), 0);
}

TEST(Uci, UciIsNoSwitchOnceTheXboardProtocolWasChosen) {
    for (const char *start : {"xboard\n", "protover 2\n"}) {
        EngineProcess engine;
        engine.send(std::string(start) + "uci\n");
        auto reply = engine.sync();
        ASSERT_TRUE(reply) << start;
        // Once either command has chosen the xboard protocol, uci is read like any other unknown
        // word, as a move, and refused as one.
        EXPECT_NE(reply->find("Illegal move: uci\n"), std::string::npos) << *reply;
        EXPECT_EQ(reply->find("uciok"), std::string::npos) << *reply;
    }
}
