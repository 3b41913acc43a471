// Test support: one whole interpreter session run in this process, the way a user at the prompt
// would run it, with everything it prints captured; and the pieces such a run is made of, for
// tests that drive the interpreter themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Morvel::testing {

struct SessionOutput {
    std::string out;  // standard output: banner, prompts, answers, listings, traces, farewell
    std::string err;  // standard error: the messages
    double cpu_seconds = 0;  // processor time the interpreter took (not the wall clock)
};

/// Writes the files (name to content) into a fresh scratch directory, makes it the working
/// directory, runs an interpreter over the typed lines (each line ended by a newline) until the
/// exit command or their end, and returns what it printed. The interpreter runs on a thread with a
/// large stack, as in the program. The working directory and the standard streams are restored
/// and the scratch directory removed afterwards.
SessionOutput run_session(const std::string& lines,
                          const std::map<std::string, std::string>& files = {});

/// The whole number the environment variable holds, or the fallback when it is unset or empty;
/// a test fails when it holds anything else.
std::uint32_t environment_count(const char* name, std::uint32_t fallback);

/// One case of tests/transcripts: its folder's name, the lines typed and its program files.
struct TranscriptCase {
    std::string name;
    std::string lines;
    std::map<std::string, std::string> files;
};

/// Every transcript case, in name order.
std::vector<TranscriptCase> transcript_cases();

/// Runs the work on a thread with the stack the interpreter has in the program (see
/// src/shell/main.cpp), so that deep input and long chains recurse as they do there; an exception
/// the work throws is thrown again here.
void on_deep_stack(const std::function<void()>& work);

/// A fresh directory holding the files (name to content, in folders where the name has them),
/// made the working directory for as long as it lives, then removed.
class ScratchDirectory {
  public:
    explicit ScratchDirectory(const std::map<std::string, std::string>& files = {});
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

/// Points a standard stream at a string buffer for as long as it lives.
class Capture {
  public:
    explicit Capture(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() { stream_.rdbuf(saved_); }
    std::string text() const { return text_.str(); }

  private:
    std::ostream& stream_;
    std::ostringstream text_;
    std::streambuf* saved_;
};

}  // namespace Morvel::testing
