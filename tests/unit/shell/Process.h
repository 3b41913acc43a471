// Test support: the built interpreter run as a process, over pipes or on a pseudo-terminal, in a
// scratch working directory of its own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Morvel::testing {

/// A fresh directory holding the files (name to content); removed with everything in it.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::map<std::string, std::string>& files = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& content) const;

  private:
    std::string path_;
};

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or -1 when the process did not exit normally
};

/// Runs the interpreter with the arguments in the folder, its standard input a pipe holding the
/// text, and waits for it. A nonzero address_space_limit (bytes) caps the process's virtual
/// memory, so that allocations fail past it.
ProcessResult run_interpreter(const ScratchFolder& folder,
                              const std::vector<std::string>& arguments,
                              const std::string& input = "", std::size_t address_space_limit = 0);

/// The interpreter on a pseudo-terminal (standard input, output and error), typed at like a
/// user. Waits are bounded, so a test that fails cannot hang.
class TerminalSession {
  public:
    TerminalSession(const ScratchFolder& folder, const std::vector<std::string>& arguments = {});
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    void type(const std::string& keys);
    /// Waits until the text appears in what the terminal shows after the point the last
    /// successful wait stopped at; true when it does in time, and the point moves past it.
    bool wait_for(const std::string& text,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
    /// Waits for the prompt "# " and then for the line editor to take the terminal out of line
    /// mode: the editor shows its prompt just before, and a key typed in between would reach
    /// the terminal's own line discipline (Ctrl-C as a signal).
    bool wait_for_prompt(std::chrono::milliseconds limit = std::chrono::seconds(20));
    /// Everything the terminal has shown so far.
    const std::string& screen() const { return screen_; }
    /// Reads to the end and returns the exit status (-1 when it did not exit in time or
    /// normally).
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(20));
    pid_t pid() const { return pid_; }

  private:
    // Reads what is there within the time; false at the end of output.
    bool read_some(std::chrono::milliseconds wait);

    pid_t pid_ = -1;
    int master_ = -1;
    bool exited_ = false;
    std::string screen_;
    std::size_t seen_ = 0;
};

}  // namespace Morvel::testing
