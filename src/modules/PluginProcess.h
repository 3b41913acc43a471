// Running a plugin program: directly, without a shell, with a time limit, and reaped.
#pragma once

#include <string>
#include <vector>

namespace Morvel {

/// What a run of a plugin program gave.
struct PluginRun {
    /// The exit status of a program that exited; 128 + the signal's number for one a signal
    /// ended; PLUGIN_TIMEOUT_CODE for one killed after the time limit; PLUGIN_START_CODE when no
    /// process could be started; 127 or 126 when the program could not be executed (missing, or
    /// not executable), as a shell reports it.
    int code = 0;
    /// The program's standard output, when it was asked for.
    std::string output;
};

/// The code of a plugin killed because it did not finish within the time limit.
constexpr int PLUGIN_TIMEOUT_CODE = 124;
/// The code when no process could be started at all.
constexpr int PLUGIN_START_CODE = 125;
/// How long a plugin may run, in milliseconds.
constexpr int PLUGIN_TIME_LIMIT_MS = 10000;

/// Runs the program with the words as its arguments (argv[1] on), standard input from the null
/// device and standard error to the null device; standard output is captured when
/// capture_output is set and discarded otherwise. No descriptor of the interpreter reaches the
/// program, and the process is always reaped; after time_limit_ms it is killed.
PluginRun run_plugin_program(const std::string& program, const std::vector<std::string>& words,
                             bool capture_output, int time_limit_ms = PLUGIN_TIME_LIMIT_MS);

}  // namespace Morvel
