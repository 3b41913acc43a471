// Options: the command line of the interpreter, read with getopt_long.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Morvel {

struct Options {
    bool help = false;
    bool version = false;
    std::vector<std::string> files;       // imported in order before anything else
    std::vector<std::string> statements;  // -e: run in order; standard input is not read then
    bool status_on_error = false;         // --on-error=status: exit 1 when an error was reported
    bool gnu_errors = false;              // --gnu-errors: FILE:LINE:COLUMN: syntax errors
    std::string history_file;             // --history=FILE: kept across sessions; empty: none
    std::size_t memory_limit_mib = 0;     // --memory-limit=MIB: the memory bound; 0: default
};

/// What reading the command line found.
enum options_result {
    OPTIONS_RUN = 0,    // run the interpreter
    OPTIONS_EXIT = 1,   // --help or --version was printed: exit with status 0
    OPTIONS_USAGE = 2,  // a usage error was printed on standard error: exit with status 2
};

/// Reads the arguments into the options; prints --help, --version and usage errors itself (on
/// standard output and standard error respectively).
options_result parse_options(int argc, char** argv, Options& options);

/// The text of --help.
std::string usage_text(const std::string& program);

}  // namespace Morvel
