// Pieces shared by the test suites and benchmarks: the switch to a plain
// run on the console thread, EPD operations, whole-line reading, scoring
// and geometric means.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Closes the screen, stops a running search and switches to line mode with
// thinking lines on or off (left as they are without a value); the opening
// book stays out of every run, so a position is always searched.
void prepareSuiteRun(std::optional<bool> post);
// Ends the engine after a run with the given exit status.
[[noreturn]] void endSuiteRun(int status);

// The text of an EPD operation ("bm", "id", "c0") of a record: what follows
// the opcode and one blank up to the next ";" (one inside quotes does not
// count) or the end of the line, quotes kept; nothing when the record has
// no such operation. An opcode counts only where an operation starts, after
// the four position fields or after "; ", so the same letters inside
// another operation's text are not taken for it.
std::optional<std::string> epdOperation(std::string_view line, std::string_view opcode);
// The same, with an empty text for a missing operation.
std::string epdText(std::string_view line, std::string_view opcode);

// Reads one whole line of any length, without its "\n" (a "\r" before it
// stays); false at the end of the file (a last line without a line end is
// still a line).
bool readWholeLine(std::FILE *file, std::string *line);

// The lines of a text file that hold a record (not only blanks), each with
// its line number from 1. On failure *error says why and nothing is read.
struct SuiteLine {
    int number;
    std::string text;
};
bool readSuiteFile(const char *path, std::vector<SuiteLine> *lines, std::string *error);
// Why a file could not be opened or read, for errno: "file NAME not found"
// when it does not exist, otherwise "cannot read NAME: reason".
std::string fileProblem(const char *path, int error, bool writing = false);

// Geometric mean of positive figures; each figure is raised to a floor
// first, so a zero time or count cannot make it 0 or NaN.
class GeometricMean {
  public:
    void add(double value, double floor) {
        logSum_ += std::log(value < floor ? floor : value);
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    int count() const { return count_; }
    double value() const { return std::exp(logSum_ / count_); }

  private:
    double logSum_ = 0;
    int count_ = 0;
};

// Points of a timed suite position solved after `micros` (0: not solved).
int lctPoints(std::uint64_t micros);
// Group of the n-th position (from 1) of the timed suite: 0 positional
// (1-14), 1 combinations (15-26), 2 endgames (27-35).
int lctGroup(int n);
// Whether a position solved after `micros` (0: not solved) goes into the
// file of harder positions: solved in more than 1 s but within 100 s.
bool keepsForHarderSuite(std::uint64_t micros);
