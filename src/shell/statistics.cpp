/*
 * Reports the search's counters as an HTML table and times a perft run. printStatistics reads the
 * counters of stats and of the four hash tables as they stand and resets none of them. The table
 * goes out row by row through output(), but forms a single line of text, because only the closing
 * tag carries a line end. Ratio rows are left out while their divisor is zero.
 */
#include "shell/statistics.h"

#include <cstdint>

#include "hash/tables.h"
#include "movegen/perft.h"
#include "search/search.h"
#include "search/time_control.h"
#include "shell/output.h"

namespace {

// The table shows counts in thousands.
constexpr double THOUSANDS = 0.001;
// Depths count 1/256 ply, so an iterationDepth of 1920 prints as 7.50.
constexpr double DEPTH_UNIT_PLIES = 1.0 / 256;

// Counts of events in decimal thousands: 2500000 becomes 2500.
double k(std::uint64_t count) { return static_cast<double>(count) * THOUSANDS; }
// Table sizes in units of 1024, unlike k(): 1048576 entries become 1024.
int kEntries(std::uint32_t count) { return static_cast<int>(count >> 10); }

} // namespace

void printStatistics() {
    // searchTime() counts microseconds, so elapsed does too.
    const double elapsed = static_cast<double>(searchTime() - stats.searchStart.load());
    // Main search and quiescence together; the percentages further down give the quiescence part
    // of these sums.
    const std::uint64_t positions = stats.searchGenerated + stats.quiesceGenerated;
    const std::uint64_t moves = stats.searchMoves + stats.quiesceMoves;

    output("stat <table>");
    output("<tr><td>ply</td><td>%.2f</td><td></td></tr>", stats.iterationDepth * DEPTH_UNIT_PLIES);
    // rootMoveIndex counts from 0, the display from 1.
    output("<tr><td>move #</td><td>%d/%d</td></tr>", stats.rootMoveIndex + 1, stats.rootMoves.load());
    // The last column is thousands per second: with elapsed in microseconds, 3000000 positions in
    // 2000000 come to 3000000 * 1000 / 2000000 = 1500.
    output("<tr><td>positions</td><td>%.0f</td><td>%.0f</td></tr>", k(positions),
           static_cast<double>(positions) * 1000 / elapsed);
    output("<tr><td>moves done</td><td>%.0f</td><td>%.0f</td></tr>", k(moves),
           static_cast<double>(moves) * 1000 / elapsed);
    // Both sums serve as divisors in the row, so both must be nonzero.
    if (positions && moves)
        output("<tr><td>quiescence positions/moves</td><td>%.2f%%</td><td>%.2f%%</td></tr>",
               100.0 * static_cast<double>(stats.quiesceGenerated) / static_cast<double>(positions),
               100.0 * static_cast<double>(stats.quiesceMoves) / static_cast<double>(moves));
    output("<tr><td>main TT probes</td><td>%.0f</td></tr>", k(mainHash.probes));
    output("<tr><td>main TT 1st level stores</td><td>%.0f</td></tr>", k(mainHash.stores));
    output("<tr><td>main TT 2nd level stores</td><td>%.0f</td></tr>", k(stats.secondLevelStores));
    output("<tr><td>main TT stores & shift</td><td>%.0f</td></tr>", k(stats.storeShifts));
    // Used and total entries, both in units of 1024.
    output("<tr><td>main TT fill</td><td>%d/%d</td></tr>", kEntries(mainHash.fill), kEntries(mainHash.entries));
    output("<tr><td>main TT 1st level hits</td><td>%.0f</td></tr>", k(mainHash.hits));
    output("<tr><td>main TT 2nd level hits</td><td>%.0f</td></tr>", k(stats.secondLevelHits));
    // Hits of both levels count against the one number of probes: 300 and 100 hits in 1000 probes
    // give 40%.
    if (mainHash.probes)
        output("<tr><td>main TT hit ratio</td><td>%.0f%%</td></tr>",
               static_cast<double>(mainHash.hits + stats.secondLevelHits) * 100 /
                   static_cast<double>(mainHash.probes));
    output("<tr><td>main TT return</td><td>%.0f</td></tr>", k(stats.exactReturns));
    output("<tr><td>main TT alpha return</td><td>%.0f</td></tr>", k(stats.alphaReturns));
    output("<tr><td>main TT beta return</td><td>%.0f</td></tr>", k(stats.betaReturns));
    output("<tr><td>main TT pre cut</td><td>%.0f</td></tr>", k(stats.preCuts));
    output("<tr><td>main TT best move</td><td>%.0f</td></tr>", k(stats.hashMoves));
    output("<tr><td>pawn TT probes</td><td>%.0f</td></tr>", k(pawnHash.probes));
    output("<tr><td>pawn TT stores</td><td>%.0f</td></tr>", k(pawnHash.stores));
    output("<tr><td>pawn TT fill</td><td>%d/%d</td></tr>", kEntries(pawnHash.fill), kEntries(pawnHash.entries));
    output("<tr><td>pawn TT hits</td><td>%.0f</td></tr>", k(pawnHash.hits));
    // Stores stand in for misses here: 50 stores in 1000 probes show as 5%.
    if (pawnHash.probes)
        output("<tr><td>pawn TT miss ratio</td><td>%.0f%%</td></tr>",
               static_cast<double>(pawnHash.stores) * 100 / static_cast<double>(pawnHash.probes));
    // The piece tables are kept per colour, so these rows carry two values, white first and black
    // second.
    output("<tr><td>piece TT probes</td><td>%.0f</td><td>%.0f</td></tr>", k(whiteHash.probes), k(blackHash.probes));
    output("<tr><td>piece TT stores</td><td>%.0f</td><td>%.0f</td></tr>", k(whiteHash.stores), k(blackHash.stores));
    output("<tr><td>piece TT fill</td><td>%d/%d</td><td>%d/%d</td></tr>", kEntries(whiteHash.fill),
           kEntries(whiteHash.entries), kEntries(blackHash.fill), kEntries(blackHash.entries));
    output("<tr><td>piece TT hits</td><td>%.0f</td><td>%.0f</td></tr>", k(whiteHash.hits), k(blackHash.hits));
    // One row holds both ratios, so it appears only when both tables have been probed.
    if (whiteHash.probes && blackHash.probes)
        output("<tr><td>piece TT miss ratio</td><td>%.0f%%</td><td>%.0f%%</td></tr>",
               static_cast<double>(whiteHash.stores) * 100 / static_cast<double>(whiteHash.probes),
               static_cast<double>(blackHash.stores) * 100 / static_cast<double>(blackHash.probes));
    output("<tr><td>pawn extension</td><td>%.0f</td></tr>", k(stats.pawnExtensions));
    output("<tr><td>mate extension</td><td>%.0f</td></tr>", k(stats.mateExtensions));
    output("<tr><td>check extension</td><td>%.0f</td></tr>", k(stats.checkExtensions));
    output("<tr><td>threat extension</td><td>%.0f</td></tr>", k(stats.threatExtensions));
    output("<tr><td>recapture extension</td><td>%.0f</td></tr>", k(stats.recaptureExtensions));
    output("<tr><td>null move cutoff</td><td>%.0f</td></tr>", k(stats.nullCutoffs));
    // Completes the row above: the cutoffs came out of this many null move tries.
    output("<tr><td>of</td><td>%.0f</td></tr>", k(stats.nullTries));
    output("<tr><td>zugzwang detected</td><td>%.0f</td></tr>", k(stats.nullFails));
    // The only line end of the table; a front end that reads by lines gets all the rows at once.
    output("</table>\n");
}

void runPerft(int depth) {
    // Read right before the walk and again right after it, so the printing is not part of the
    // time.
    const std::uint64_t begin = searchTime();
    const std::uint64_t nodes = perft(&board, depth);
    // Microseconds to seconds: 2500000 prints as 2.500.
    const double seconds = static_cast<double>(searchTime() - begin) * 1e-6;
    // The cast makes the argument match %llu on platforms where std::uint64_t is unsigned long.
    output("nodes %llu\n", static_cast<unsigned long long>(nodes));
    output("time %.3f s\n", seconds);
}
