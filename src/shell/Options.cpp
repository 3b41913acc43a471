// Reading the command line: the options, the files to import and the statements to run.
#include "shell/Options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/MemoryBound.h"
#include "shell/Application.h"

namespace Morvel {

namespace {

enum long_only_option {
    OPTION_HELP = 256,
    OPTION_VERSION = 257,
    OPTION_ON_ERROR = 258,
    OPTION_GNU_ERRORS = 259,
    OPTION_HISTORY = 260,
    OPTION_MEMORY_LIMIT = 261,
};

std::string program_name(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr) return "vesk";
    const char* slash = std::strrchr(argv[0], '/');
    return slash != nullptr ? slash + 1 : argv[0];
}

// The option getopt_long has just refused: a short one by its letter (it may stand inside a
// group such as -xe), a long one as it was written.
std::string option_text(char** argv) {
    // optopt holds the letter of a short option, the code of a long one that lacks its value and
    // 0 for a long option that does not exist.
    if (optopt > 0 && optopt < OPTION_HELP) return std::string("-") + static_cast<char>(optopt);
    const std::string written = argv[optind - 1];
    return written.substr(0, written.find('='));
}

options_result usage_error(const std::string& program, const std::string& problem) {
    std::cerr << program << ": " << problem << " (try '" << program << " --help')\n";
    return OPTIONS_USAGE;
}

// What is wrong with a setting the environment gives where no option does, or an empty text: a
// number there is checked as the option's would be (an empty variable counts as unset).
std::string environment_problem(const Options& options) {
    const char* bound = std::getenv("VESK_MEMORY_LIMIT_MB");
    if (options.memory_limit_mib > 0 || bound == nullptr || *bound == '\0') return "";
    if (parse_mebibytes(bound) > 0) return "";
    return "invalid value '" + std::string(bound) + "' for VESK_MEMORY_LIMIT_MB (a number of MiB)";
}

// The field an option without a value switches on, or null for the other options.
bool* switch_of(int choice, Options& options) {
    if (choice == OPTION_HELP) return &options.help;
    if (choice == OPTION_VERSION) return &options.version;
    if (choice == OPTION_GNU_ERRORS) return &options.gnu_errors;
    return nullptr;
}

// Records the option getopt_long has just read (optarg holds its value). Returns the problem
// with it, or an empty text when there is none.
std::string apply_option(int choice, char** argv, Options& options) {
    if (bool* field = switch_of(choice, options)) {
        *field = true;
        return "";
    }
    switch (choice) {
        case 'e':
            options.statements.emplace_back(optarg);
            return "";
        case OPTION_ON_ERROR:
            if (std::strcmp(optarg, "status") != 0) {
                return "invalid value '" + std::string(optarg) +
                       "' for --on-error (the one value is 'status')";
            }
            options.status_on_error = true;
            return "";
        case OPTION_HISTORY:
            if (*optarg == '\0') return "--history needs a file name";
            options.history_file = optarg;
            return "";
        case OPTION_MEMORY_LIMIT: {
            const std::size_t mebibytes = parse_mebibytes(optarg);
            if (mebibytes == 0) {
                return "invalid value '" + std::string(optarg) +
                       "' for --memory-limit (a number of MiB)";
            }
            options.memory_limit_mib = mebibytes;
            return "";
        }
        case ':':
            return "option '" + option_text(argv) + "' requires an argument";
        default:
            return "unrecognized option '" + option_text(argv) + "'";
    }
}

}  // namespace

std::string usage_text(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]... [FILE]...\n"
           "Interpreter for Vesk. Imports each FILE in order, then reads statements from\n"
           "standard input (with line editing when it is a terminal).\n"
           "\n"
           "  -e, --execute=STATEMENT  run STATEMENT as if typed (repeatable); standard input\n"
           "                           is not read then\n"
           "      --on-error=status    exit with status 1 when any error was reported\n"
           "      --gnu-errors         report syntax errors of files as FILE:LINE:COLUMN: message\n"
           "      --history=FILE       keep the line history in FILE across sessions\n"
           "      --memory-limit=MIB   stop a command whose table of tuples would need more\n"
           "                           than MIB mebibytes (default: half the memory)\n"
           "      --help               print this help and exit\n"
           "      --version            print the version and exit\n"
           "\n"
           "Exit status: 0, or 1 with --on-error=status after an error; 2 for a usage error.\n";
}

options_result parse_options(int argc, char** argv, Options& options) {
    const std::string program = program_name(argc, argv);
    static const option long_options[] = {
        {"execute", required_argument, nullptr, 'e'},
        {"help", no_argument, nullptr, OPTION_HELP},
        {"version", no_argument, nullptr, OPTION_VERSION},
        {"on-error", required_argument, nullptr, OPTION_ON_ERROR},
        {"gnu-errors", no_argument, nullptr, OPTION_GNU_ERRORS},
        {"history", required_argument, nullptr, OPTION_HISTORY},
        {"memory-limit", required_argument, nullptr, OPTION_MEMORY_LIMIT},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long keeps its position in globals: start over on every call (0 also resets its
    // state inside grouped short options), and report errors in our own words. Options may
    // follow file names; after "--" every argument is a file name.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int choice = getopt_long(argc, argv, ":e:", long_options, nullptr);
        if (choice == -1) break;
        const std::string problem = apply_option(choice, argv, options);
        if (!problem.empty()) return usage_error(program, problem);
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    if (options.help) {
        std::cout << usage_text(program);
        return OPTIONS_EXIT;
    }
    if (options.version) {
        std::cout << "Interpreter for Vesk, version " << INTERPRETER_VERSION << ", "
                  << PROJECT_ADDRESS << "\n";
        return OPTIONS_EXIT;
    }
    const std::string problem = environment_problem(options);
    if (!problem.empty()) return usage_error(program, problem);
    return OPTIONS_RUN;
}

}  // namespace Morvel
