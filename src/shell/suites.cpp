/*
 * Runs EPD records through the engine's search and reports how long it takes to find the expected
 * moves. The timed suites load a record with loadRecord, put its expected move into breakMove with
 * readExpectedMove, search with searchFor and then read solutionTime and solutionMoves, the
 * globals that carry the result. The order matters, because the expected move is matched against
 * the move list of the loaded position. Three of the commands start with prepareSuiteRun and leave
 * through endSuiteRun; testCommand only loads a position and returns to its caller.
 */
#include "shell/suites.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/print.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/output.h"
#include "shell/suite_support.h"

namespace {

constexpr const char *TEST_SUITE_FILE = "testsuite.epd";
constexpr const char *LCT_FILE = "LCT2.EPD";
constexpr const char *LCT_REPORT_FILE = "out1.txt";
constexpr const char *BENCHSEARCH_FILE = "all.epd";
constexpr const char *HARDER_SUITE_FILE = "100.epd";

constexpr int SUITE_DEPTH = 16384;
constexpr std::uint64_t MICROS_PER_SECOND = 1000000;
constexpr std::uint64_t WORKLOAD_MICROS = 1 * MICROS_PER_SECOND;
// Equal to the last limit in pointSteps, so a position charged with the full time earns no points.
constexpr std::uint64_t LCT_MICROS = 600 * MICROS_PER_SECOND;
// One microsecond above the highest time keepsForHarderSuite accepts, so a search that used the
// whole budget is not kept.
constexpr std::uint64_t BENCHSEARCH_MICROS = 100 * MICROS_PER_SECOND;

// Has to agree with the position ranges in lctGroup, which sorts by the place in the file.
constexpr int LCT_POSITIONS = 35;
// Added once to the points of all groups: 35 positions at 30 points each would give 1050 + 1900 =
// 2950.
constexpr int LCT_BASE_POINTS = 1900;
// Null-move reduction of the timed suite, 1/256 ply.
constexpr std::int32_t LCT_NULL_MOVE = 768;

// Smallest figures that enter a geometric mean: 1 us and one move.
constexpr double LEAST_SECONDS = 1e-6;
constexpr double LEAST_KMOVES = 1e-3;

// Built-in workload: the FEN with its expected move, id and comment; only
// the position is searched.
const char *const workloadPositions[] = {
    "4r1k1/p1pb1ppp/Qbp1r3/8/1P6/2Pq1B2/R2P1PPP/2B2RK1 b - - bm Qxf3; id \"BS2830.01\"; c0 "
    "\"Qxf3\";",
    "7r/2qpkp2/p3p3/6P1/1p2b2r/7P/PPP2QP1/R2N1RK1 b - - bm f5; id \"BS2830.02\"; c0 \"f5\";",
    "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - - bm Bh3+; id \"BS2830.03\"; "
    "c0 \"Bh3+\";",
    "8/2kPR3/5q2/5N2/8/1p1P4/1p6/1K6 w - - bm Nd4; id \"BS2830.04\"; c0 \"Nd4\";",
    "2r1r3/p3bk1p/1pnqpppB/3n4/3P2Q1/PB3N2/1P3PPP/3RR1K1 w - - bm Rxe6; id \"BS2830.05\"; c0 "
    "\"Rxe6\";",
    "8/2p5/7p/pP2k1pP/5pP1/8/1P2PPK1/8 w - - bm f3; id \"BS2830.06\"; c0 \"f3\";",
    "8/5p1p/1p2pPk1/p1p1P3/P1P1K2b/4B3/1P5P/8 w - - bm b4; id \"BS2830.07\"; c0 \"b4\";",
    "rn2r1k1/pp3ppp/8/1qNp4/3BnQb1/5N2/PPP2PPP/2KR3R b - - bm Bh5; id \"BS2830.08\"; c0 \"Bh5\";",
    "r3kb1r/1p1b1p2/p1nppp2/7p/4PP2/qNN5/P1PQB1PP/R4R1K w kq - bm Nb1; id \"BS2830.09\"; c0 "
    "\"Nb1\";",
    "r3r1k1/pp1bp2p/1n2q1P1/6b1/1B2B3/5Q2/5PPP/1R3RK1 w - - bm Bd2; id \"BS2830.10\"; c0 \"Bd2\";",
    "r3k2r/pb3pp1/2p1qnnp/1pp1P3/Q1N4B/2PB1P2/P5PP/R4RK1 w kq - bm exf6; id \"BS2830.11\"; c0 "
    "\"exf6\";",
    "r1b1r1k1/ppp2ppp/2nb1q2/8/2B5/1P1Q1N2/P1PP1PPP/R1B2RK1 w - - bm Bb2; id \"BS2830.12\"; c0 "
    "\"Bb2\";",
    "rnb1kb1r/1p3ppp/p5q1/4p3/3N4/4BB2/PPPQ1P1P/R3K2R w KQkq - bm O-O-O; id \"BS2830.13\"; c0 "
    "\"O-O-O\";",
    "r1bqr1k1/pp1n1ppp/5b2/4N1B1/3p3P/8/PPPQ1PP1/2K1RB1R w - - bm Nxf7; id \"BS2830.14\"; c0 "
    "\"Nxf7\";",
    "2r2rk1/1bpR1p2/1pq1pQp1/p3P2p/P1PR3P/5N2/2P2PPK/8 w - - bm Kg3; id \"BS2830.15\"; c0 \"Kg3\";",
    "8/pR4pk/1b6/2p5/N1p5/8/PP1r2PP/6K1 b - - bm Rxb2; id \"BS2830.16\"; c0 \"Rxb2\";",
    "r1b1qrk1/ppBnppb1/2n4p/1NN1P1p1/3p4/8/PPP1BPPP/R2Q1R1K w - - bm Ne6; id \"BS2830.17\"; c0 "
    "\"Ne6\";",
    "8/8/4b1p1/2Bp3p/5P1P/1pK1Pk2/8/8 b - - bm g5; id \"BS2830.18\"; c0 \"g5\";",
    "r3k2r/pp1n1ppp/1qpnp3/3bN1PP/3P2Q1/2B1R3/PPP2P2/2KR1B2 w kq - bm Be1; id \"BS2830.19\"; c0 "
    "\"Be1\";",
    "r1bqk2r/pppp1Npp/8/2bnP3/8/6K1/PB4PP/RN1Q3R b kq - bm O-O; id \"BS2830.20\"; c0 \"O-O\";",
    "r4r1k/pbnq1ppp/np3b2/3p1N2/5B2/2N3PB/PP3P1P/R2QR1K1 w - - bm Ne4; id \"BS2830.21\"; c0 "
    "\"Ne4\";",
    "r2qr2k/pbp3pp/1p2Bb2/2p5/2P2P2/3R2P1/PP2Q1NP/5RK1 b - - bm Qxd3; id \"BS2830.22\"; c0 "
    "\"Qxd3\";",
    "5r2/1p4r1/3kp1b1/1Pp1p2p/2PpP3/q2B1PP1/3Q2K1/1R5R b - - bm Rxf3; id \"BS2830.23\"; c0 "
    "\"Rxf3\";",
    "8/7p/8/7P/1p6/1p5P/1P2Q1pk/1K6 w - - bm Ka1; id \"BS2830.24\"; c0 \"Ka1\";",
    "r5k1/p4n1p/6p1/2qPp3/2p1P1Q1/8/1rB3PP/R4R1K b - - bm Rf8; id \"BS2830.25\"; c0 \"Rf8\";",
    "1r4k1/1q2pN1p/3pPnp1/8/2pQ4/P5PP/5P2/3R2K1 b - - bm Qd5; id \"BS2830.26\"; c0 \"Qd5\";",
    "2rq1rk1/pb3ppp/1p2pn2/4N3/1b1PPB2/4R1P1/P4PBP/R2Q2K1 w - - bm d5; id \"BS2830.27\"; c0 "
    "\"d5\";",
};

// The record's position without its line end: what the board reader gets.
std::string positionText(const std::string &line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// Sets up the record's position; false (board untouched) when it does not
// describe a legal position.
bool loadRecord(const std::string &line) {
    const std::string text = positionText(line);
    char normalised[EPD_BUFFER_SIZE];
    // Serves as the check only: the normalised text is dropped and importEPD gets the record's own
    // text, so a refused record never reaches the board.
    if (!normaliseEPD(text.c_str(), normalised))
        return false;
    importEPD(text.c_str());
    // Must follow the import, since readExpectedMove looks the move up between mList and eList.
    refreshMoveList();
    positionInvalid = false;
    return true;
}

// The expected move of the record into breakMove: its first word must name
// exactly one legal move, else breakMove stays empty and nothing counts as
// a solution.
void readExpectedMove(const SuiteLine &line, const std::string &bm) {
    // Cleared first, so a record without a usable move does not inherit the one before it.
    breakMove = Move{};
    // With "Bd2 Bc3" only "Bd2" is looked up; without a blank, find gives npos and the whole text
    // is taken.
    const std::string first = bm.substr(0, bm.find(' '));
    Move found{};
    if (!first.empty() && str2move(first.c_str(), &found, mList, eList) == 1)
        breakMove = found;
    else
        output("line %d: bm \"%s\" names no single legal move\n", line.number, bm.c_str());
}

// Whole seconds, rounded down: 1999999 us after start still reads as 1.
std::uint64_t runSeconds(std::uint64_t start) { return (searchTime() - start) / MICROS_PER_SECOND; }

// Searches the loaded position with both budgets set to the same time. The solution figures are
// zeroed first, because callers take a solutionTime of 0 after the search as "not solved" and
// would otherwise see the previous record's result.
void searchFor(std::uint64_t micros) {
    t0 = micros;
    t1 = micros;
    solutionTime = 0;
    solutionMoves = 0;
    searchm(SUITE_DEPTH);
}

// Lines of a suite file, or the reason and the end of the run.
std::vector<SuiteLine> suiteLinesOrExit(const char *path) {
    std::vector<SuiteLine> lines;
    std::string problem;
    if (!readSuiteFile(path, &lines, &problem)) {
        output("%s\n", problem.c_str());
        // Does not return, so the lines below are handed out only after a successful read.
        endSuiteRun(1);
    }
    return lines;
}

// Opens a result file in the fopen mode given by how: "w" empties an existing file, "a" keeps it
// and adds at the end.
std::FILE *openReportOrExit(const char *path, const char *how) {
    std::FILE *file = std::fopen(path, how);
    if (!file) {
        output("%s\n", fileProblem(path, errno, true).c_str());
        endSuiteRun(1);
    }
    return file;
}

// "text" to standard output and to the report file.
void report(std::FILE *file, const std::string &text) {
    // The text goes through "%s" because it holds ids from the suite file, where a percent sign
    // must not act as a format.
    output("%s", text.c_str());
    std::fputs(text.c_str(), file);
    // Flushed after each report, so the results so far are in the file if a long run is broken
    // off.
    std::fflush(file);
}

// Formats in two passes: the first only measures, the second writes into a string of that length.
// The extra 1 in the second call is for the terminating null, which lands on the string's own
// terminator. A formatting error, reported as a negative length, gives an empty string.
template <typename... Args> std::string format(const char *pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

} // namespace

void testCommand(const char *match) {
    // The position may change: a search on the old one is of no use.
    unPonder();
    // Has to be asked before stop(), which ends the very search it asks about.
    if (!stopped())
        computerTurn = false;
    stop();
    searchFini = false;

    // The file is closed on every path, so repeated lookups never run out
    // of file handles.
    std::FILE *file = std::fopen(TEST_SUITE_FILE, "r");
    if (!file) {
        output("%s\n", fileProblem(TEST_SUITE_FILE, errno).c_str());
        return;
    }
    // The first matching line whose position reads; a matching line that
    // holds no position is reported and passed over.
    std::string line;
    int number = 0;
    bool loaded = false;
    // loaded is tested first, so the matching record is still in line when its id and comment are
    // looked up after the loop.
    while (!loaded && readWholeLine(file, &line)) {
        ++number;
        // A plain, case-sensitive search of the whole record, so match may hit the position, the
        // id or the comment.
        if (line.find(match) == std::string::npos)
            continue;
        loaded = loadRecord(line);
        if (!loaded)
            output("line %d: bad position\n", number);
    }
    std::fclose(file);
    if (!loaded) {
        output("position %s not found\n", match);
        return;
    }
    const std::optional<std::string> id = epdOperation(line, "id");
    if (!id)
        return;
    std::string message = "position " + *id + " ";
    if (const std::optional<std::string> comment = epdOperation(line, "c0"))
        message += "(" + *comment + ") ";
    message += "loaded\n";
    output("%s", message.c_str());
}

void workloadCommand() {
    // The suite searches on this thread: the search thread must be idle.
    prepareSuiteRun(std::nullopt);
    // The moves in the built-in records are not read here; clearing breakMove keeps one set by an
    // earlier command out of these searches.
    breakMove = Move{};
    for (const char *record : workloadPositions) {
        output(".");
        // A dot without a line end could otherwise sit in the buffer until the run is over.
        std::fflush(stdout);
        importEPD(record);
        searchFor(WORKLOAD_MICROS);
    }
    output("\n");
    endSuiteRun(0);
}

void lctCommand() {
    prepareSuiteRun(true);
    // Every file is checked before the first search.
    const std::vector<SuiteLine> lines = suiteLinesOrExit(LCT_FILE);
    // Records past the 35th are ignored. Too few end the run before the report is opened, so an
    // earlier report is not emptied.
    if (static_cast<int>(lines.size()) < LCT_POSITIONS) {
        output("%s: %d positions, %d needed\n", LCT_FILE, static_cast<int>(lines.size()),
               LCT_POSITIONS);
        endSuiteRun(1);
    }
    std::FILE *out = openReportOrExit(LCT_REPORT_FILE, "w");
    // Has to come before the first write, as setvbuf is only valid on a stream not yet used.
    std::setvbuf(out, nullptr, _IOLBF, BUFSIZ);

    // 768 in units of 1/256 ply is 3 plies. The old value is not restored, since this command ends
    // the engine.
    maxNullMove = LCT_NULL_MOVE;
    int points[3] = {};
    GeometricMean seconds, kmoves;
    const std::uint64_t start = searchTime();
    for (int n = 1; n <= LCT_POSITIONS; ++n) {
        const SuiteLine &line = lines[static_cast<std::size_t>(n - 1)];
        output("[%d/%d, %llu s]\n", n, LCT_POSITIONS,
               static_cast<unsigned long long>(runSeconds(start)));
        const std::string id = epdText(line.text, "id");
        if (!loadRecord(line.text)) {
            output("line %d: bad position\n", line.number);
            // An unreadable position earns no points but enters the mean with the full 600 s; its
            // zero moves are raised to LEAST_KMOVES below.
            solutionTime = LCT_MICROS;
            solutionMoves = 0;
        } else {
            const std::string bm = epdText(line.text, "bm");
            output("*** %s", epdText(line.text, "c0").c_str());
            output(" *** %s\n", bm.c_str());
            readExpectedMove(line, bm);
            searchFor(LCT_MICROS);
            // Without a solution the whole budget and all moves searched are charged. lctPoints
            // then gets 600000000, which is below no limit, and returns 0.
            if (solutionTime == 0) {
                solutionTime = LCT_MICROS;
                solutionMoves = stats.searchMoves + stats.quiesceMoves;
            }
            points[lctGroup(n)] += lctPoints(solutionTime);
        }
        // For example, 12345678 us is printed as 12.346 and earned 25 points above.
        const double time = static_cast<double>(solutionTime) / MICROS_PER_SECOND;
        const double thousands = static_cast<double>(solutionMoves) / 1000;
        report(out, format("%s: %4.3f solution time, %6.0f kmoves\n", id.c_str(), time, thousands));
        seconds.add(time, LEAST_SECONDS);
        kmoves.add(thousands, LEAST_KMOVES);
    }
    const int total = points[0] + points[1] + points[2] + LCT_BASE_POINTS;
    // The first four figures are search settings in hexadecimal, cast because %x takes an unsigned
    // value; a maxNullMove of 768 prints as 300.
    report(out, format("***** %x %x %x %x pos %d, cmb %d, end %d, total %d, mean time %4.3f s, "
                       "mean kmoves %6.0f\n",
                       static_cast<unsigned>(extThreat), static_cast<unsigned>(extCheck),
                       static_cast<unsigned>(extLevel), static_cast<unsigned>(maxNullMove),
                       points[0], points[1], points[2], total, seconds.value(), kmoves.value()));
    // Closing writes what is still buffered, so a write error may show only here, and the result
    // decides the exit status.
    const bool written = std::fclose(out) == 0;
    if (!written) {
        output("%s\n", fileProblem(LCT_REPORT_FILE, errno, true).c_str());
        endSuiteRun(1);
    }
    endSuiteRun(0);
}

void benchsearchCommand() {
    prepareSuiteRun(true);
    const std::vector<SuiteLine> lines = suiteLinesOrExit(BENCHSEARCH_FILE);
    // Opened before the first search, so a file that cannot be opened ends the run at once. Append
    // mode keeps the records of earlier runs, and a repeated run can add the same ones again.
    std::FILE *harder = openReportOrExit(HARDER_SUITE_FILE, "a");

    GeometricMean seconds;
    const std::uint64_t start = searchTime();
    const int count = static_cast<int>(lines.size());
    for (int n = 1; n <= count; ++n) {
        const SuiteLine &line = lines[static_cast<std::size_t>(n - 1)];
        output("[%d/%d, %llu s]\n", n, count, static_cast<unsigned long long>(runSeconds(start)));
        if (!loadRecord(line.text)) {
            output("line %d: bad position\n", line.number);
            // Unlike in lctCommand, a bad position is left out of the mean altogether.
            continue;
        }
        const std::string bm = epdText(line.text, "bm");
        output("***** %s ", epdText(line.text, "c0").c_str());
        readExpectedMove(line, bm);
        output("***** %s\n", bm.c_str());
        printBoard(&board, stdout);
        searchFor(BENCHSEARCH_MICROS);
        // The raw time is kept beside the one used for the mean: 2500000 us counts as 2.500 s and
        // the record is appended, while 0 counts as 100 s and is not.
        const std::uint64_t solved = solutionTime;
        const std::uint64_t micros = solved ? solved : BENCHSEARCH_MICROS;
        const double time = static_cast<double>(micros) / MICROS_PER_SECOND;
        output("%s: %4.3f solution time\n\n", epdText(line.text, "id").c_str(), time);
        seconds.add(time, LEAST_SECONDS);
        if (keepsForHarderSuite(solved)) {
            // Each record on a line of its own, also after a last line
            // without a line end.
            std::fputs(line.text.c_str(), harder);
            std::fputc('\n', harder);
            // Flushing after each record shows a write error at once instead of at the end of the
            // run.
            if (std::fflush(harder) != 0) {
                output("%s\n", fileProblem(HARDER_SUITE_FILE, errno, true).c_str());
                std::fclose(harder);
                endSuiteRun(1);
            }
        }
    }
    // With no record searched, value() would divide zero by zero, so the mean is printed only when
    // there is one.
    if (seconds.empty())
        output("no positions\n");
    else
        output("Mean time (geometric) %4.3f s\n", seconds.value());
    std::fclose(harder);
    endSuiteRun(0);
}
