/*
 * Formats the text of commands and sends it to one of three places. In xboard mode it goes to
 * outputSink if one is set, else to standard output; otherwise it replaces the contents of
 * responseBuffer. One mutex covers both the buffer and the writes to standard output, and it is
 * not held while the sink runs.
 */
#include "shell/output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "search/options.h"

char responseBuffer[RESPONSE_BUFFER_SIZE];
void (*outputSink)(const char *text) = nullptr;

namespace {
// Guards responseBuffer and orders whole texts on standard output.
std::mutex outputMutex;
std::once_flag unbufferedOnce;
} // namespace

void unbufferOutput() {
    std::call_once(unbufferedOnce, [] {
        // Sends out what is already buffered before the buffer is given up.
        std::fflush(stdout);
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    });
}

void clearResponse() {
    std::lock_guard<std::mutex> lock(outputMutex);
    responseBuffer[0] = 0;
}

void copyResponse(char *out, std::size_t size) {
    // With no room even for the terminating zero, out is left untouched.
    if (size == 0)
        return;
    std::lock_guard<std::mutex> lock(outputMutex);
    std::snprintf(out, size, "%s", responseBuffer);
}

void output(const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    if (flags.xboardMode) {
        unbufferOutput();
        char local[1024];
        // Measuring the text uses up an argument list, so the first pass takes a copy and args
        // stays fresh for a second pass.
        std::va_list copy;
        va_copy(copy, args);
        int length = std::vsnprintf(local, sizeof local, format, copy);
        va_end(copy);
        if (length >= 0 && outputSink) {
            // The length excludes the terminating zero: 1023 characters fit in local, 1024 need
            // the vector.
            if (static_cast<std::size_t>(length) < sizeof local) {
                outputSink(local);
            } else {
                std::vector<char> big(static_cast<std::size_t>(length) + 1);
                std::vsnprintf(big.data(), big.size(), format, args);
                outputSink(big.data());
            }
        } else if (length >= 0) {
            std::lock_guard<std::mutex> lock(outputMutex);
            if (static_cast<std::size_t>(length) < sizeof local) {
                std::fwrite(local, 1, static_cast<std::size_t>(length), stdout);
            } else {
                std::vector<char> big(static_cast<std::size_t>(length) + 1);
                std::vsnprintf(big.data(), big.size(), format, args);
                std::fwrite(big.data(), 1, static_cast<std::size_t>(length), stdout);
            }
        }
    } else {
        std::lock_guard<std::mutex> lock(outputMutex);
        // Longer text is cut to 255 characters and a terminating zero.
        std::vsnprintf(responseBuffer, sizeof responseBuffer, format, args);
    }
    va_end(args);
}
