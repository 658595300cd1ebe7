/*
 * Gathers input bytes into lines; add() and finish() both end a line through endLine(), and its
 * text stays readable until the next add() clears it.
 */
#include "shell/line_reader.h"

LineReader::Result LineReader::add(char c) {
    if (complete_) {
        line_.clear();
        length_ = 0;
        complete_ = false;
    }
    if (c == '\n')
        return endLine();
    ++length_;
    if (length_ <= maxBytes_) {
        line_.push_back(c);
    } else if (!line_.empty()) {
        // From here on the line is only counted; give the memory back.
        std::string().swap(line_);
    }
    return Result::PENDING;
}

LineReader::Result LineReader::finish() {
    if (complete_ || length_ == 0)
        return Result::PENDING;
    return endLine();
}

LineReader::Result LineReader::endLine() {
    complete_ = true;
    // A carriage return still counts towards the length here, as it is removed only below.
    if (length_ > maxBytes_) {
        overlongBytes_ = length_;
        line_.clear();
        return Result::TOO_LONG;
    }
    if (!line_.empty() && line_.back() == '\r')
        line_.pop_back();
    return Result::LINE;
}
