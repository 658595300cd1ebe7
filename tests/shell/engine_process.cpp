/*
 * Starts the engine as a child process and exchanges text with it through two pipes, while its
 * standard error goes to a temporary file. The reading methods share one buffer that readSome
 * fills, so text beyond what one call returns waits for the next. Deadlines use the steady clock,
 * which changes of the system time do not move.
 */
#include "engine_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

const char *engineBinary() { return KELVO_BINARY; }

EngineProcess::EngineProcess(const std::vector<std::string> &arguments) {
    // Writing to an engine that has ended then fails with an error in send instead of killing the
    // test program.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    // mkstemp writes the final name over the X's, so this must be a writable array.
    char errorTemplate[] = "/tmp/kelvo-test-stderr-XXXXXX";
    int errorFd = mkstemp(errorTemplate);
    if (errorFd < 0) throw std::runtime_error("mkstemp");
    errorFile_ = errorTemplate;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    // If the child kept its copy of this write end, closing ours would never give it an end of
    // input.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(engineBinary()));
    for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, engineBinary(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // While the parent holds this write end, reading would never report that the engine closed its
    // output.
    close(out[1]);
    close(errorFd);
    if (rc != 0) throw std::runtime_error("posix_spawn");
    toEngine_ = in[1];
    fromEngine_ = out[0];
    // Keeps an engine started later from inheriting these ends and holding the pipes open.
    fcntl(toEngine_, F_SETFD, FD_CLOEXEC);
    fcntl(fromEngine_, F_SETFD, FD_CLOEXEC);
}

EngineProcess::~EngineProcess() {
    if (!exited_ && pid_ > 0) {
        // Waiting after the kill reaps the child and lets its error file be complete before it is
        // read below.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // A sanitizer build of the engine reports its findings on standard error.
    std::string errors = errorOutput();
    for (const char *finding : {"ThreadSanitizer", "AddressSanitizer", "runtime error"})
        if (errors.find(finding) != std::string::npos) ADD_FAILURE() << errors;
    if (toEngine_ >= 0) close(toEngine_);
    if (fromEngine_ >= 0) close(fromEngine_);
    if (!errorFile_.empty()) unlink(errorFile_.c_str());
}

// A pipe may take part of the text, so the loop goes on from what was written. Other errors end it
// silently, and the test notices by a missing answer.
void EngineProcess::send(const std::string &text) {
    if (toEngine_ < 0) return;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void EngineProcess::closeInput() {
    if (toEngine_ >= 0) close(toEngine_);
    toEngine_ = -1;
}

// An interrupted call also returns 0, so callers check their own deadline and try again.
int EngineProcess::readSome(std::chrono::milliseconds limit) {
    if (outputClosed_) return -1;
    pollfd p{fromEngine_, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(limit.count()));
    if (ready <= 0) return 0;
    char bytes[4096];
    ssize_t n = read(fromEngine_, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) return 0;
    if (n <= 0) {
        outputClosed_ = true;
        return -1;
    }
    buffer_.append(bytes, static_cast<std::size_t>(n));
    return 1;
}

std::optional<std::string> EngineProcess::readUntil(const std::string &text,
                                                    std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The buffer is searched before the clock is checked, so text already received is found
        // even with no time left. On a timeout the buffer keeps its contents.
        std::size_t at = buffer_.find(text);
        if (at != std::string::npos) {
            std::string head = buffer_.substr(0, at + text.size());
            buffer_.erase(0, at + text.size());
            return head;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (readSome(left) < 0) return std::nullopt;
    }
}

std::optional<std::string> EngineProcess::sync(std::chrono::milliseconds limit) {
    // The first ping is 1001. A fresh number each time keeps a late pong from an earlier,
    // timed-out call from being taken for this one.
    std::string n = std::to_string(++pingCounter_);
    sendLine("ping " + n);
    std::string pong = "pong " + n + "\n";
    auto got = readUntil(pong, limit);
    if (!got) return std::nullopt;
    return got->substr(0, got->size() - pong.size());
}

std::string EngineProcess::readFor(std::chrono::milliseconds duration) {
    auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (readSome(left) < 0) break;
    }
    std::string all;
    // This includes output that was waiting before the call, and leaves the buffer empty.
    all.swap(buffer_);
    return all;
}

std::optional<int> EngineProcess::waitExit(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Once the output is closed readSome returns at once, so the sleep below paces the loop.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // The process is reaped now, so the destructor must not signal its number again. Death
            // by signal 9 is reported as 128 + 9 = 137.
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Keep the output pipe drained so the engine never blocks on it.
        if (readSome(std::chrono::milliseconds(10)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::string EngineProcess::errorOutput() const {
    std::ifstream in(errorFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
