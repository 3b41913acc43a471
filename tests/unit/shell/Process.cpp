// Running the built interpreter over pipes and on a pseudo-terminal.
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Morvel::testing {

namespace {

// In the child: replaces the process by the interpreter, run in the folder.
[[noreturn]] void exec_interpreter(const std::string& folder,
                                   const std::vector<std::string>& arguments) {
    // Changing folder first makes relative file names in the arguments resolve inside the scratch
    // folder. Status 127 reports that chdir or execv failed, so the interpreter never ran.
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    // execv takes non-const char*, so the program path and the arguments are copied into strings
    // that live until execv replaces the process.
    std::string program = VESK_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    // execv needs the argument vector to end with a null pointer.
    argv.push_back(nullptr);
    execv(VESK_BINARY, argv.data());
    _exit(127);
}

// -1 for a process ended by a signal, matching the default in ProcessResult.
int exit_status(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::map<std::string, std::string>& files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-shell-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory; failure throws before any
    // file is written.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    for (const auto& [name, content] : files) write(name, content);
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, error);
}

void ScratchFolder::write(const std::string& name, const std::string& content) const {
    // Binary mode writes the content byte for byte; an existing file of that name is replaced.
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
}

ProcessResult run_interpreter(const ScratchFolder& folder,
                              const std::vector<std::string>& arguments, const std::string& input,
                              std::size_t address_space_limit) {
    // Input goes through a file, so that a large input cannot block against unread output.
    const std::string in = folder.path() + "/.stdin";
    const std::string out = folder.path() + "/.stdout";
    const std::string err = folder.path() + "/.stderr";
    // Input is written before the fork, so the child finds the whole text at its first read.
    folder.write(".stdin", input);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Any open failure ends the child with 127. O_TRUNC clears output left by an earlier run
        // in the same folder.
        const int in_fd = open(in.c_str(), O_RDONLY);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(127);
        dup2(in_fd, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        // The limit is set only in the child, with soft and hard values equal; 126 means it was
        // refused.
        if (address_space_limit != 0) {
            const rlimit limit{address_space_limit, address_space_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        exec_interpreter(folder.path(), arguments);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ProcessResult result;
    auto slurp = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    result.out = slurp(out);
    result.err = slurp(err);
    result.status = exit_status(status);
    // The three files are removed, so the folder holds only the test's own files between runs.
    for (const std::string& path : {in, out, err}) std::remove(path.c_str());
    return result;
}

TerminalSession::TerminalSession(const ScratchFolder& folder,
                                 const std::vector<std::string>& arguments) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 200;
    // forkpty makes the pseudo-terminal the child's standard input, output and error, with 24 rows
    // and 200 columns.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // A terminal type every system knows, whatever the test runs under.
        setenv("TERM", "vt100", 1);
        exec_interpreter(folder.path(), arguments);
    }
}

TerminalSession::~TerminalSession() {
    // A child that wait_exit has not reaped is killed and then waited for, so no zombie is left.
    if (!exited_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    close(master_);
}

// Partial writes are continued from where they stopped; EINTR is retried, and any other error
// drops the remaining keys.
void TerminalSession::type(const std::string& keys) {
    std::size_t written = 0;
    while (written < keys.size()) {
        const ssize_t count = write(master_, keys.data() + written, keys.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

bool TerminalSession::read_some(std::chrono::milliseconds wait) {
    pollfd ready{master_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(wait.count()));
    // A timeout or poll error counts as still open with nothing read; only a closed or failing
    // read ends the output.
    if (polled <= 0) return true;
    char buffer[4096];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    // Linux reports the end of a pseudo-terminal whose other side closed as EIO.
    if (count <= 0) return count < 0 && errno == EINTR;
    screen_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

bool TerminalSession::wait_for(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The search starts at seen_, so text matched by an earlier wait cannot satisfy this one.
        const std::size_t found = screen_.find(text, seen_);
        if (found != std::string::npos) {
            seen_ = found + text.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Reads in slices of at most 100 ms to keep to the deadline; on timeout or end of output,
        // one last search decides.
        if (left.count() <= 0 || !read_some(std::min(left, std::chrono::milliseconds(100)))) {
            return screen_.find(text, seen_) != std::string::npos;
        }
    }
}

bool TerminalSession::wait_for_prompt(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    if (!wait_for("# ", limit)) return false;
    // The two ends of a pseudo-terminal share one set of modes.
    termios modes{};
    // Output is drained in 5 ms slices until the editor clears ICANON, putting the terminal in raw
    // mode.
    while (tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ICANON) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        read_some(std::chrono::milliseconds(5));
    }
    return true;
}

int TerminalSession::wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The output ends when the interpreter has exited and closed the terminal.
    while (std::chrono::steady_clock::now() < deadline &&
           read_some(std::chrono::milliseconds(50))) {
    }
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Polled every 10 ms with WNOHANG; exited_ tells the destructor not to kill a reaped pid.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return exit_status(status);
        }
        usleep(10000);
    }
    return -1;
}

}  // namespace Morvel::testing
