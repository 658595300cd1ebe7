/*
 * Switches the engine to a plain run, reads suite files, extracts operations from their records
 * and rates solution times. A suite command calls prepareSuiteRun first, gets its records from
 * readSuiteFile, looks up operands with epdText and rates times with lctPoints or
 * keepsForHarderSuite, then leaves through endSuiteRun. File errors travel as text from
 * fileProblem, so the caller decides where they are shown. Times are in microseconds, and 0 means
 * that no solution was found.
 */
#include "shell/suite_support.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "control/engine.h"
#include "display/screen.h"
#include "search/options.h"

namespace {

// Solution-time steps of the timed suite, in microseconds, with the points
// of a solution found before each.
struct PointStep {
    std::uint64_t before;
    int points;
};
// Ascending order matters: lctPoints takes the first step whose limit lies above the time, so 45 s
// passes 10 s and 30 s and earns 20 points, while exactly 10 s earns 25.
constexpr PointStep pointSteps[] = {
    {10000000, 30},  {30000000, 25},  {90000000, 20},
    {180000000, 15}, {390000000, 10}, {600000000, 5},
};

constexpr std::uint64_t HARDER_SUITE_LOWEST = 1000001;
constexpr std::uint64_t HARDER_SUITE_HIGHEST = 99999999;

constexpr int POSITIONAL_LAST = 14;
constexpr int COMBINATION_LAST = 26;

// Start of the operations: past the four position fields and the blanks
// after them.
std::size_t operationsStart(std::string_view line) {
    std::size_t p = 0;
    for (int field = 0; field < 4; ++field) {
        while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
            ++p;
        while (p < line.size() && !std::isspace(static_cast<unsigned char>(line[p])))
            ++p;
    }
    while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
        ++p;
    return p;
}

} // namespace

void prepareSuiteRun(std::optional<bool> post) {
    leaveScreen();
    unPonder();
    stop();
    flags.xboardMode = true;
    if (post)
        flags.post = *post;
    flags.noBook = true;
}

void endSuiteRun(int status) {
    stop();
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // written first.
    std::fflush(nullptr);
    std::_Exit(status);
}

std::optional<std::string> epdOperation(std::string_view line, std::string_view opcode) {
    std::size_t p = operationsStart(line);
    while (p < line.size()) {
        // Here an operation starts: its opcode, a blank, its operands up to
        // ";". A ";" inside a quoted operand does not end it.
        const std::size_t begin = p;
        bool quoted = false;
        while (p < line.size() && (quoted || line[p] != ';')) {
            if (line[p] == '"')
                quoted = !quoted;
            ++p;
        }
        std::string_view operation = line.substr(begin, p - begin);
        // The blank after the opcode keeps "c1" from matching "c10"; the size test comes first so
        // that the index stays inside the operation.
        if (operation.size() > opcode.size() && operation.substr(0, opcode.size()) == opcode &&
            operation[opcode.size()] == ' ') {
            std::string_view text = operation.substr(opcode.size() + 1);
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
                text.remove_suffix(1);
            return std::string(text);
        }
        // The next operation starts after "; " (or ";" and any blanks).
        if (p < line.size())
            ++p;
        while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
            ++p;
    }
    return std::nullopt;
}

std::string epdText(std::string_view line, std::string_view opcode) {
    return epdOperation(line, opcode).value_or(std::string());
}

bool readWholeLine(std::FILE *file, std::string *line) {
    line->clear();
    // An int, since EOF must stay distinct from every byte value.
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line->push_back(static_cast<char>(c));
    }
    // An empty line also counts as read, so the result cannot be taken from the length of the
    // text.
    return any;
}

std::string fileProblem(const char *path, int error, bool writing) {
    if (error == ENOENT && !writing)
        return std::string("file ") + path + " not found";
    return std::string(writing ? "cannot write " : "cannot read ") + path + ": " +
           std::strerror(error);
}

bool readSuiteFile(const char *path, std::vector<SuiteLine> *lines, std::string *error) {
    lines->clear();
    std::FILE *file = std::fopen(path, "r");
    if (!file) {
        *error = fileProblem(path, errno);
        return false;
    }
    std::string text;
    int number = 0;
    while (readWholeLine(file, &text)) {
        // Blank lines are counted though not stored, so messages give the line in the file, not
        // the index in the vector.
        ++number;
        if (text.find_first_not_of(" \t\r") != std::string::npos)
            lines->push_back({number, text});
    }
    // A directory opens but does not read; neither does a failing disk.
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        lines->clear();
        *error = fileProblem(path, readError);
        return false;
    }
    return true;
}

int lctPoints(std::uint64_t micros) {
    // Tested apart, because 0 is below the first limit and would earn 30 points.
    if (micros == 0)
        return 0;
    for (const PointStep &step : pointSteps)
        if (micros < step.before)
            return step.points;
    return 0;
}

int lctGroup(int n) {
    if (n <= POSITIONAL_LAST)
        return 0;
    if (n <= COMBINATION_LAST)
        return 1;
    return 2;
}

bool keepsForHarderSuite(std::uint64_t micros) {
    return micros >= HARDER_SUITE_LOWEST && micros <= HARDER_SUITE_HIGHEST;
}
