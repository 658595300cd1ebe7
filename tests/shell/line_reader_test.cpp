// Assembly of input bytes into lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/line_reader.h"

namespace {

// Feeds the bytes and then ends the input; returns one entry per finished
// line: its text, or "<too long N>".
std::vector<std::string> linesOf(const std::string &bytes, std::size_t maxBytes) {
    LineReader reader(maxBytes);
    std::vector<std::string> got;
    auto take = [&](LineReader::Result r) {
        if (r == LineReader::Result::LINE)
            got.push_back(reader.line());
        if (r == LineReader::Result::TOO_LONG)
            got.push_back("<too long " + std::to_string(reader.overlongBytes()) + ">");
    };
    for (char c : bytes)
        take(reader.add(c));
    take(reader.finish());
    return got;
}

} // namespace

TEST(LineReader, SplitsAtLineFeedsAndDropsOverlongLinesWhole) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string input;
        Lines lines;
    };
    const Case cases[] = {
        {"go\n", {"go"}},
        {"go\r\nping 1\r\n", {"go", "ping 1"}},
        {"a\rb\n", {"a\rb"}}, // only a carriage return at the end is a line end
        {"\n\r\n", {"", ""}},
        {"quit", {"quit"}},           // the end of input ends the last line
        {"12345678\n", {"12345678"}}, // exactly the limit
        {"123456789 quit\nping 2\n", {"<too long 14>", "ping 2"}},
        {"123456789", {"<too long 9>"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesOf(c.input, 8), c.lines) << c.input;
}

TEST(LineReader, DefaultLimitIsOneMebibyte) {
    std::string big(MAX_INPUT_LINE, 'x');
    EXPECT_EQ(linesOf(big + "\n", MAX_INPUT_LINE).front().size(), MAX_INPUT_LINE);
    EXPECT_EQ(linesOf(big + "y\nok\n", MAX_INPUT_LINE),
              (std::vector<std::string>{"<too long 1048577>", "ok"}));
}
