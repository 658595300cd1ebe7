// Runs the engine binary with its standard streams on pipes, for tests
// that talk to it as an interface would. Every read has a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class EngineProcess {
  public:
    explicit EngineProcess(const std::vector<std::string> &arguments = {});
    ~EngineProcess();
    EngineProcess(const EngineProcess &) = delete;
    EngineProcess &operator=(const EngineProcess &) = delete;

    // Writes text as it is (add "\n" for a line end).
    void send(const std::string &text);
    void sendLine(const std::string &line) { send(line + "\n"); }
    // Closes the engine's standard input.
    void closeInput();

    // Reads until the output received since the last read contains text;
    // returns everything up to and including it, or nothing on timeout.
    std::optional<std::string> readUntil(const std::string &text,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Sends "ping <n>" and returns what came before "pong <n>\n".
    std::optional<std::string> sync(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Everything that arrives within the given time.
    std::string readFor(std::chrono::milliseconds duration);
    // Output received but not yet returned by a read.
    const std::string &pending() const { return buffer_; }

    // Waits for the process to end; its exit status, or nothing on timeout
    // (the process is then killed).
    std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // What the engine wrote to standard error (complete after waitExit).
    std::string errorOutput() const;

  private:
    // 1 when output arrived, 0 on timeout, -1 when the output is closed.
    int readSome(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string errorFile_;
    std::string buffer_;
    int pingCounter_ = 1000;
    bool exited_ = false;
    bool outputClosed_ = false;
};

// Path of the engine binary under test.
const char *engineBinary();
