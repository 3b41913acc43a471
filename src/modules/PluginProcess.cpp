// Running a plugin program with fork and exec: the arguments reach it as words exactly as given
// (no shell interprets them), and it may not run longer than the time limit.
#include "modules/PluginProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace Morvel {

namespace {

using Clock = std::chrono::steady_clock;

// In the child: the standard streams, no other descriptor, then the program. Only calls that
// are safe after fork are made here.
[[noreturn]] void exec_child(const std::string& program, char* const argv[], int output_fd) {
    const int null_in = open("/dev/null", O_RDONLY);
    const int null_out = open("/dev/null", O_WRONLY);
    if (null_in < 0 || null_out < 0) _exit(126);
    dup2(null_in, STDIN_FILENO);
    dup2(output_fd >= 0 ? output_fd : null_out, STDOUT_FILENO);
    dup2(null_out, STDERR_FILENO);
    // Every other descriptor is closed, whether or not it was opened close-on-exec.
    if (close_range(3, ~0U, 0) != 0) {
        const long limit = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) {
            close(static_cast<int>(fd));
        }
    }
    // execvp runs a file without an interpreter line through /bin/sh, as a shell would.
    execvp(program.c_str(), argv);
    _exit(errno == ENOENT || errno == ENOTDIR ? 127 : 126);
}

int code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return PLUGIN_START_CODE;
}

// Waits for the child until the deadline; kills it after that. Returns its code.
int reap(pid_t child, Clock::time_point deadline) {
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return code_of(status);
        if (done < 0 && errno != EINTR) return PLUGIN_START_CODE;
        if (Clock::now() >= deadline) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return PLUGIN_TIMEOUT_CODE;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

// Reads the pipe until its end or the deadline.
void read_until_end(int fd, Clock::time_point deadline, std::string& output) {
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        output.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

PluginRun run_plugin_program(const std::string& program, const std::vector<std::string>& words,
                             bool capture_output, int time_limit_ms) {
    PluginRun run;
    std::vector<std::string> arguments;
    arguments.reserve(words.size() + 1);
    arguments.push_back(program);
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipe_fds[2] = {-1, -1};
    if (capture_output && pipe2(pipe_fds, O_CLOEXEC) != 0) {
        run.code = PLUGIN_START_CODE;
        return run;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(time_limit_ms);
    const pid_t child = fork();
    if (child == 0) exec_child(program, argv.data(), pipe_fds[1]);
    if (capture_output) close(pipe_fds[1]);
    if (child < 0) {
        if (capture_output) close(pipe_fds[0]);
        run.code = PLUGIN_START_CODE;
        return run;
    }
    if (capture_output) {
        read_until_end(pipe_fds[0], deadline, run.output);
        close(pipe_fds[0]);
    }
    run.code = reap(child, deadline);
    return run;
}

}  // namespace Morvel
