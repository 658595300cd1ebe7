// Assembles the bytes read from standard input into whole lines.
//
// A line may be up to MAX_INPUT_LINE bytes long. The bytes of a longer
// line are counted but not kept, and the line is reported as too long when
// it ends, so that no part of it is ever taken for a command. A carriage
// return before the line feed (CR LF line ends) is not part of the line.
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t MAX_INPUT_LINE = std::size_t{1} << 20; // bytes

class LineReader {
  public:
    enum class Result {
        PENDING,  // the line goes on
        LINE,     // a line ended: see line()
        TOO_LONG, // an overlong line ended: see overlongBytes()
    };

    explicit LineReader(std::size_t maxBytes = MAX_INPUT_LINE) : maxBytes_(maxBytes) {}

    // Takes one input byte. After LINE the line (without its line end) is
    // in line() until the next call; after TOO_LONG, overlongBytes() gives
    // the length of the discarded line.
    Result add(char c);
    // Ends an unfinished line at the end of input: LINE, TOO_LONG, or
    // PENDING when nothing was pending.
    Result finish();

    const std::string &line() const { return line_; }
    std::size_t overlongBytes() const { return overlongBytes_; }

  private:
    Result endLine();

    std::size_t maxBytes_;
    std::string line_;
    std::size_t length_ = 0; // bytes of the current line, kept or not
    std::size_t overlongBytes_ = 0;
    bool complete_ = false; // line_ holds a finished line
};
