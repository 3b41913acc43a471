// Test support: one whole interpreter session run in this process, the way a user at the prompt
// would run it, with everything it prints captured.
#pragma once

#include <map>
#include <string>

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

}  // namespace Morvel::testing
